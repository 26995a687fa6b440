// Fills a combo box with the drives of chosen types (all types when none is
// chosen): each item shows the drive's root and carries its drive number.
// It lives beside the window outputs because it fills a window; the walk
// itself is the engine's.
#pragma once

#include "export/cd/DriveVisitor.h"

#include <afxtempl.h>

class CComboBox;

namespace QuarnAV {

class CPopulateDriveCombo : public CDriveVisitor
{
public:
    CPopulateDriveCombo();

    long VisitDrive(int driveNumber) override;
    long VisitDriveRoot(const wchar_t* root) override;
    long VisitDriveType(unsigned driveType) override;

    virtual long AddDriveType(unsigned driveType);
    virtual long RemoveDriveTypes();
    // Adds to what the combo box holds; the walk's result.
    virtual long Populate(CComboBox* combo);

protected:
    virtual long AddDrive(int driveNumber, const wchar_t* root, unsigned driveType);
    // 0 when the type is wanted, 1 when not.
    virtual long IsRequiredDriveType(unsigned driveType) const;

private:
    CList<unsigned, unsigned> m_requiredTypes;
    int m_driveNumber { 0 };
    CString m_root;
    CComboBox* m_combo { nullptr };
};

} // namespace QuarnAV
