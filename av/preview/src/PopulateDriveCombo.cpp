/*
 * Fills a combo box with drives, the root as the text and the drive number as the item data. The
 * number and root visits only store their values; the type visit filters and adds, so it has to
 * come last for a drive.
 */
#include "AVPreview/PopulateDriveCombo.h"

#include <afxwin.h>

#include <new>

namespace QuarnAV {

CPopulateDriveCombo::CPopulateDriveCombo() : m_requiredTypes(10) {}

long CPopulateDriveCombo::AddDriveType(unsigned driveType)
{
    try {
        m_requiredTypes.AddTail(driveType);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return 0;
}

long CPopulateDriveCombo::RemoveDriveTypes()
{
    m_requiredTypes.RemoveAll();
    return 0;
}

long CPopulateDriveCombo::Populate(CComboBox* combo)
{
    m_combo = combo;
    long result = TraverseDrives();
    // The combo is held just for the traversal; outside it AddDrive fails with E_FAIL.
    m_combo = nullptr;
    return result;
}

long CPopulateDriveCombo::VisitDrive(int driveNumber)
{
    m_driveNumber = driveNumber;
    return 0;
}

long CPopulateDriveCombo::VisitDriveRoot(const wchar_t* root)
{
    try {
        m_root = root;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return 0;
}

long CPopulateDriveCombo::VisitDriveType(unsigned driveType)
{
    // A drive filtered out is no error, so the traversal gets 0.
    if (IsRequiredDriveType(driveType) != 0)
        return 0;
    return AddDrive(m_driveNumber, m_root, driveType);
}

// Zero means wanted. With only 3 in the list, type 3 gives 0 and type 5 gives 1; an empty list
// wants every type.
long CPopulateDriveCombo::IsRequiredDriveType(unsigned driveType) const
{
    if (m_requiredTypes.IsEmpty() || m_requiredTypes.Find(driveType) != nullptr)
        return 0;
    return 1;
}

long CPopulateDriveCombo::AddDrive(int driveNumber, const wchar_t* root, unsigned /*driveType*/)
{
    if (!m_combo)
        return E_FAIL;
    int item = m_combo->AddString(root);
    if (item == CB_ERR)
        return E_FAIL;
    // AddString returns where the item landed, which in a sorted combo need not be the end.
    if (m_combo->SetItemData(item, static_cast<DWORD_PTR>(driveNumber)) == CB_ERR)
        return E_FAIL;
    return 0;
}

} // namespace QuarnAV
