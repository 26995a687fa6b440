/*
 * Lets the user switch colour management on or off and choose profile files for four uses from
 * combo boxes. The constructor reads the current settings, OnControlsReady fills the lists once
 * the controls are attached, and OnOK writes the choices back. Behind each combo box stands a flat
 * string array of pairs, name then file; it must not change while the list is shown, because the
 * items hold indexes into it.
 */
#include "studio/colour/ColourSpaceDlg.h"

#include "Vectrine/ColourPanesRes.h"
#include "model/colour/CmykMappingTable.h"
#include "model/colour/ColourManagement.h"
#include "model/colour/ColourProfiles.h"
#include "model/document/VectrineDoc.h"

#include <Common/FileName.h>

#include <algorithm>
#include <vector>

BEGIN_MESSAGE_MAP(ColourSpaceDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_CM_ENABLE, &ColourSpaceDlg::OnEnable)
    ON_BN_CLICKED(IDC_CM_PROOF, &ColourSpaceDlg::OnProof)
END_MESSAGE_MAP()

namespace {

const wchar_t* const kLogicalSRGB = L"sRGB Logical Colour Space";
const wchar_t* const kNotAProfile = L"NOTAPROFILE";

// The sort ignores case and is not stable, so two profiles with equal names may come in either
// order.
void List(ColourProfileUse use, CStringArray& pairs)
{
    ListColourProfiles(use, pairs);
    // In name order (the pairs keep together).
    std::vector<std::pair<CString, CString>> sorted;
    // The test on i + 1 drops a trailing name that has no file: five strings give the two pairs at
    // 0 and 2.
    for (INT_PTR i = 0; i + 1 < pairs.GetSize(); i += 2)
        sorted.emplace_back(pairs[i], pairs[i + 1]);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    pairs.RemoveAll();
    for (const auto& pair : sorted) {
        pairs.Add(pair.first);
        pairs.Add(pair.second);
    }
}

void PutFirst(CStringArray& pairs, const CString& name, const CString& file)
{
    // The file goes in first; inserting the name at 0 then pushes it to 1, which keeps the name,
    // file order.
    pairs.InsertAt(0, file);
    pairs.InsertAt(0, name);
}

} // namespace

ColourSpaceDlg::ColourSpaceDlg(CVectrineDoc* pDoc, CWnd* pParent) : CAnsweredDialog(IDD_COLOUR_MANAGEMENT, pParent), m_pDoc(pDoc)
{
    m_enable = CColourManagement::GetDcsMethod() == 1 ? 1 : 0;
    m_proof = CColourManagement::IsEnabled(CColourManagement::ScreenProofing) ? 1 : 0;
    CColourManagement::GetProfile(CColourManagement::BitmapRgb, m_rgbProfile);
    CColourManagement::GetProfile(CColourManagement::BitmapCmyk, m_cmykProfile);
    CColourManagement::GetProfile(CColourManagement::Screen, m_monitorProfile);
    CColourManagement::GetProfile(CColourManagement::Printing, m_printerProfile);
    CColourManagement::GetProfile(CColourManagement::ScreenProofing, m_proofingProfile);
}

void ColourSpaceDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CM_PROOF, m_proof);
    DDX_Check(pDX, IDC_CM_ENABLE, m_enable);
    DDX_Control(pDX, IDC_CM_PROOF, m_proofButton);
    DDX_Control(pDX, IDC_CM_ENABLE, m_enableButton);
    DDX_Control(pDX, IDC_CM_RGB_LIST, m_rgbList);
    DDX_Control(pDX, IDC_CM_CMYK_LIST, m_cmykList);
    DDX_Control(pDX, IDC_CM_PRINTER_LIST, m_printerList);
    DDX_Control(pDX, IDC_CM_MONITOR_LIST, m_monitorList);
}

// An item carries the index of its file string, not of its name: the pair at 2 and 3 gets item
// data 3. ChosenFile therefore finds the right file even if the combo box orders its items
// differently from the array.
void ColourSpaceDlg::FillList(CComboBox& list, const CStringArray& pairs, const CString& current)
{
    list.ResetContent();
    int match = -1;
    for (INT_PTR i = 0; i + 1 < pairs.GetSize(); i += 2) {
        const int item = list.AddString(pairs[i]);
        list.SetItemData(item, static_cast<DWORD_PTR>(i + 1));
        if (match < 0 && pairs[i + 1] == current)
            match = static_cast<int>(i);
    }
    // The match is an array index, not an item number, so the item is looked up by its name. With
    // no match, or when the search returns -1, the first item is selected.
    list.SetCurSel(match < 0 ? 0 : std::max(0, list.FindStringExact(-1, pairs[match])));
}

CString ColourSpaceDlg::ChosenFile(const CComboBox& list, const CStringArray& pairs)
{
    const int item = list.GetCurSel();
    if (item < 0)
        return CString();
    // GetItemData returns -1 on an error, which the range test turns into an empty string, the
    // same answer as for no selection.
    const auto index = static_cast<INT_PTR>(list.GetItemData(item));
    return index >= 0 && index < pairs.GetSize() ? pairs[index] : CString();
}

void ColourSpaceDlg::OnControlsReady()
{
    if (CWnd* pGroup = GetDlgItem(IDC_CM_GROUP))
        pGroup->ModifyStyle(0, WS_CLIPSIBLINGS);
    const CString mapping = GetCmykMappingTablePath();
    const CString fallback = !mapping.IsEmpty() && QCFileName::Exists(mapping) ? QCFileName::GetName(mapping) : CString(L"NO CMYK FILES");
    const CString internal = QCFileName::GetTitle(fallback) + L" (internal)";

    List(ColourProfileUse::Rgb, m_rgbPairs);
    PutFirst(m_rgbPairs, kLogicalSRGB, L"");
    FillList(m_rgbList, m_rgbPairs, m_rgbProfile);

    List(ColourProfileUse::Cmyk, m_cmykPairs);
    // An empty list gets one internal entry, and the flag keeps the list disabled even while
    // management is on. The printer list below works the same way, and its flag blocks the
    // proofing check box too.
    if (m_cmykPairs.IsEmpty()) {
        m_cmykPairs.Add(internal);
        m_cmykPairs.Add(kNotAProfile);
        m_cmykPresent = false;
    }
    FillList(m_cmykList, m_cmykPairs, m_cmykProfile);

    List(ColourProfileUse::Monitor, m_monitorPairs);
    PutFirst(m_monitorPairs, kLogicalSRGB, L"");
    FillList(m_monitorList, m_monitorPairs, m_monitorProfile);

    List(ColourProfileUse::Printer, m_printerPairs);
    if (m_printerPairs.IsEmpty()) {
        m_printerPairs.Add(internal);
        m_printerPairs.Add(kNotAProfile);
        m_printerPresent = false;
    }
    FillList(m_printerList, m_printerPairs, m_printerProfile);
    UpdateEnabling();
}

void ColourSpaceDlg::UpdateEnabling()
{
    m_enable = m_enableButton.GetCheck() == BST_CHECKED ? 1 : 0;
    m_proof = m_proofButton.GetCheck() == BST_CHECKED ? 1 : 0;
    const BOOL on = m_enable != 0;
    m_rgbList.EnableWindow(on);
    m_monitorList.EnableWindow(on);
    for (UINT label : { IDC_CM_RGB_LABEL, IDC_CM_MONITOR_LABEL, IDC_CM_CMYK_LABEL })
        if (CWnd* pLabel = GetDlgItem(label))
            pLabel->EnableWindow(on);
    m_cmykList.EnableWindow(on && m_cmykPresent);
    m_proofButton.EnableWindow(on && m_printerPresent);
    if (CWnd* pLabel = GetDlgItem(IDC_CM_PRINTER_LABEL))
        pLabel->EnableWindow(on && m_printerPresent);
    m_printerList.EnableWindow(on && m_printerPresent && m_proof != 0);
}

void ColourSpaceDlg::OnEnable()
{
    UpdateEnabling();
}

void ColourSpaceDlg::OnProof()
{
    m_proof = m_proofButton.GetCheck() == BST_CHECKED ? 1 : 0;
    // The proofing button is enabled only while management is on and a printer profile was found,
    // so after a click its own state is enough to decide.
    m_printerList.EnableWindow(m_proof != 0);
}

void ColourSpaceDlg::OnOK()
{
    // The choices are read before the base class handles OK, while the combo boxes still have
    // their windows.
    const CString printer = ChosenFile(m_printerList, m_printerPairs);
    const CString monitor = ChosenFile(m_monitorList, m_monitorPairs);
    const CString rgb = ChosenFile(m_rgbList, m_rgbPairs);
    const CString cmyk = ChosenFile(m_cmykList, m_cmykPairs);
    CAnsweredDialog::OnOK();
    CColourManagement::SetDcsMethod(m_enable != 0 ? 1 : 0);
    const bool on = m_enable != 0;
    CColourManagement::SetEnabled(CColourManagement::BitmapRgb, on);
    CColourManagement::SetEnabled(CColourManagement::BitmapCmyk, on);
    CColourManagement::SetEnabled(CColourManagement::Screen, on);
    CColourManagement::SetEnabled(CColourManagement::ScreenProofing, !printer.IsEmpty() && m_proof != 0);
    // With management off the profiles are not written, so the stored ones stay as they were.
    if (on) {
        CColourManagement::SetProfile(CColourManagement::BitmapRgb, rgb);
        CColourManagement::SetProfile(CColourManagement::BitmapCmyk, cmyk);
        CColourManagement::SetProfile(CColourManagement::Screen, monitor);
        CColourManagement::SetProfile(CColourManagement::Printing, printer);
    }
    if (m_pDoc != nullptr)
        m_pDoc->UpdateAllViews(nullptr, 1);
}
