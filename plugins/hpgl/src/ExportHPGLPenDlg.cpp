/*
 * Edits the 256 pens of the export and the libraries they come from. The settings' pens are the
 * working copy and m_current is the library last selected or saved; UpdateButtons compares the two
 * for the Reset and Save buttons. An edit changes a pen in the settings, then RefreshRow rewrites
 * its row; ShowSelectedPen takes a pen back into the fields. m_ready is off while the code itself
 * writes into the fields, so that the change handlers do not take this for typing. Saved libraries
 * and custom colours go to the registry at once, whether or not the sheet ends with OK.
 */
#include <QuarnHPGL/ExportHPGLPenDlg.h>
#include <QuarnHPGL/HPGLColourPickerDlg.h>
#include <QuarnHPGL/HPGLModule.h>
#include <QuarnHPGL/HPGLText.h>

#include "QuarnHPGLImportExportRes.h"

#include <QuarnGDI/colour/Colour.h>

#include <algorithm>
#include <cmath>

namespace QuarnHPGL {

BEGIN_MESSAGE_MAP(CExportHPGLPenDlg, CPropertyPage)
    ON_LBN_SELCHANGE(IDC_HPGL_PEN_LIST, &CExportHPGLPenDlg::OnPenSelected)
    ON_EN_CHANGE(IDC_HPGL_PEN_WIDTH, &CExportHPGLPenDlg::OnWidthChanged)
    ON_EN_KILLFOCUS(IDC_HPGL_PEN_WIDTH, &CExportHPGLPenDlg::OnWidthKillFocus)
    ON_NOTIFY(UDN_DELTAPOS, IDC_HPGL_PEN_WIDTH_SPIN, &CExportHPGLPenDlg::OnWidthSpin)
    ON_EN_CHANGE(IDC_HPGL_PEN_VELOCITY, &CExportHPGLPenDlg::OnVelocityChanged)
    ON_EN_KILLFOCUS(IDC_HPGL_PEN_VELOCITY, &CExportHPGLPenDlg::OnVelocityKillFocus)
    ON_BN_CLICKED(IDC_HPGL_PEN_UNUSED, &CExportHPGLPenDlg::OnPenUnused)
    ON_CBN_SELCHANGE(IDC_HPGL_PEN_COLOUR, &CExportHPGLPenDlg::OnColourChosen)
    ON_BN_CLICKED(IDC_HPGL_PEN_RESET, &CExportHPGLPenDlg::OnReset)
    ON_CBN_EDITCHANGE(IDC_HPGL_LIBRARY, &CExportHPGLPenDlg::OnLibraryEdited)
    ON_CBN_SELCHANGE(IDC_HPGL_LIBRARY, &CExportHPGLPenDlg::OnLibrarySelected)
    ON_BN_CLICKED(IDC_HPGL_LIBRARY_SAVE, &CExportHPGLPenDlg::OnLibrarySave)
    ON_BN_CLICKED(IDC_HPGL_LIBRARY_DELETE, &CExportHPGLPenDlg::OnLibraryDelete)
END_MESSAGE_MAP()

CExportHPGLPenDlg::CExportHPGLPenDlg(CPropertySheet*, CHPGLSettings* pSettings)
    : CPropertyPage(IDD_HPGL_PENS), m_pSettings(pSettings), m_unusedText(LoadHPGLString(IDS_HPGL_UNUSED)),
      m_customText(LoadHPGLString(IDS_HPGL_CUSTOM))
{
}

// Tabs separate the columns: a red pen 3 with width 35 and velocity 5 reads "3", "Red", "0.35mm"
// and "05cm/s".
CString CExportHPGLPenDlg::FormatRow(int pen, const CHPGLPen& data)
{
    CString row;
    row.Format(L"%d\t%s\t%smm\t%02dcm/s", pen, data.colourName.GetString(), FormatFixed(data.width / 100.0, 2).GetString(),
               data.velocity);
    return row;
}

void CExportHPGLPenDlg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HPGL_PEN_LIST, m_pens);
    DDX_Control(pDX, IDC_HPGL_PEN_COLOUR, m_colours);
    DDX_Control(pDX, IDC_HPGL_PEN_WIDTH_SPIN, m_widthSpin);
    DDX_Control(pDX, IDC_HPGL_PEN_VELOCITY_SPIN, m_velocitySpin);
    DDX_Control(pDX, IDC_HPGL_LIBRARY, m_libraryBox);
    // These two members only mirror the edit fields; the pens get their values from the change and
    // spin handlers.
    DDX_Text(pDX, IDC_HPGL_PEN_VELOCITY, m_velocity);
    DDX_Text(pDX, IDC_HPGL_PEN_WIDTH, m_widthText);
}

BOOL CExportHPGLPenDlg::OnInitDialog()
{
    // The base's exchange attaches the control members, so nothing may use them before it.
    CPropertyPage::OnInitDialog();
    for (const CBuiltInColour& colour : kBuiltInColours) {
        const CString name = LoadHPGLString(colour.nameId);
        m_pSettings->colours[name] = colour.colour;
        m_colours.AddString(name);
    }
    for (const auto& [name, colour] : m_store.LoadColours()) {
        m_pSettings->colours[name] = colour;
        m_colours.AddString(name);
    }
    // These two entries stay last: ChooseColour inserts new colours at GetCount() - 2, just ahead
    // of them.
    m_colours.AddString(m_customText);
    m_colours.AddString(m_unusedText);

    m_libraries.clear();
    // The default library has to be first; deleting and the Delete button go by that position, not
    // by its name.
    m_libraries.push_back(MakeDefaultLibrary());
    for (const CString& name : m_store.GetLibraryNames())
        m_libraries.push_back(m_store.LoadLibrary(name));

    // The columns under their headings (dialog units from the list's left edge).
    const int tabs[] = { 15, 58, 93 };
    m_pens.SetTabStops(3, const_cast<int*>(tabs));
    m_pens.ResetContent();
    for (int i = 0; i < kPenCount; ++i)
        m_pens.AddString(FormatRow(i + 1, m_pSettings->pens[i]));
    m_widthSpin.SetRange32(0, kMaxPenWidth);
    m_velocitySpin.SetRange32(0, kMaxPenVelocity);
    m_ready = true;
    m_pens.SetCurSel(0);
    ShowSelectedPen();

    for (const CHPGLPenLibrary& library : m_libraries)
        m_libraryBox.AddString(library.name);
    m_libraryBox.SetCurSel(m_libraryBox.FindStringExact(-1, m_libraries.front().name));
    // SetCurSel from code sends no CBN_SELCHANGE, so the handler is called here; it copies the
    // default library into the settings' pens.
    OnLibrarySelected();
    return TRUE;
}

int CExportHPGLPenDlg::SelectedPen() const
{
    const int index = m_pens.GetCurSel();
    return index >= 0 && index < kPenCount ? index : -1;
}

void CExportHPGLPenDlg::ShowSelectedPen()
{
    const int index = SelectedPen();
    if (index < 0)
        return;
    const CHPGLPen& pen = m_pSettings->pens[index];
    const int entry = m_colours.FindString(-1, pen.colourName);
    if (entry >= 0)
        m_colours.SetCurSel(entry);
    m_widthText = FormatFixed(pen.width / 100.0, 2);
    m_velocity = pen.velocity;
    // Writing the fields sends EN_CHANGE; the flag's earlier value is restored afterwards rather
    // than assumed.
    const bool ready = m_ready;
    m_ready = false;
    UpdateData(FALSE);
    m_ready = ready;
    UpdateButtons();
}

void CExportHPGLPenDlg::UpdateButtons()
{
    const bool changed = !std::equal(m_pSettings->pens.begin(), m_pSettings->pens.end(), m_current.pens.begin());
    GetDlgItem(IDC_HPGL_PEN_RESET)->EnableWindow(changed);
    GetDlgItem(IDC_HPGL_LIBRARY_SAVE)->EnableWindow(changed);
}

// A list box cannot change a row's text, so the row is deleted and inserted again. Deleting loses
// the selection, and the rewritten row is therefore selected: callers that rewrite other rows have
// to set the selection again themselves.
void CExportHPGLPenDlg::RefreshRow(int index)
{
    if (index < 0)
        return;
    const bool ready = m_ready;
    m_ready = false;
    m_pens.DeleteString(index);
    m_pens.InsertString(index, FormatRow(index + 1, m_pSettings->pens[index]));
    m_pens.SetCurSel(index);
    m_ready = ready;
    UpdateButtons();
}

void CExportHPGLPenDlg::OnPenSelected()
{
    ShowSelectedPen();
}

// Stores the width as it is typed and leaves the field alone until it loses focus, so the cursor
// does not jump. "0.357" is cut to 35 hundredths; "7" is stored as 500 and shown in the row as
// 5.00mm, while the field keeps "7" for now.
void CExportHPGLPenDlg::OnWidthChanged()
{
    const int index = SelectedPen();
    if (!m_ready || index < 0)
        return;
    // Only the width is read: the velocity may be half typed.
    GetDlgItemText(IDC_HPGL_PEN_WIDTH, m_widthText);
    const double width = std::trunc(ReadLeadingNumber(m_widthText) * 100.0);
    m_pSettings->pens[index].width = width < 0 ? 0 : width > kMaxPenWidth ? kMaxPenWidth : static_cast<int>(width);
    RefreshRow(index);
}

void CExportHPGLPenDlg::OnWidthKillFocus()
{
    const int index = SelectedPen();
    if (index < 0)
        return;
    m_widthText = FormatFixed(m_pSettings->pens[index].width / 100.0, 2);
    m_ready = false;
    UpdateData(FALSE);
    m_ready = true;
}

void CExportHPGLPenDlg::OnWidthSpin(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    const int index = SelectedPen();
    if (index < 0)
        return;
    const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pNotify);
    CHPGLPen& pen = m_pSettings->pens[index];
    // A delta of 1 is 0.1 mm: 35 becomes 45, and 495 stops at 500.
    pen.width = std::clamp(pen.width + 10 * pUpDown->iDelta, 0, kMaxPenWidth);
    m_widthText = FormatFixed(pen.width / 100.0, 2);
    RefreshRow(index);
    m_ready = false;
    UpdateData(FALSE);
    m_ready = true;
}

void CExportHPGLPenDlg::OnVelocityChanged()
{
    const int index = SelectedPen();
    if (!m_ready || index < 0)
        return;
    // Read as text because DDX_Text on an int shows an error message for an empty field; here an
    // empty field counts as 0 and "7.9" as 7.
    CString text;
    GetDlgItemText(IDC_HPGL_PEN_VELOCITY, text);
    const double velocity = ReadLeadingNumber(text);
    m_pSettings->pens[index].velocity =
        velocity < 0 ? 0 : velocity > kMaxPenVelocity ? kMaxPenVelocity : static_cast<int>(velocity);
    RefreshRow(index);
}

void CExportHPGLPenDlg::OnVelocityKillFocus()
{
    const int index = SelectedPen();
    if (index < 0)
        return;
    m_velocity = m_pSettings->pens[index].velocity;
    m_ready = false;
    UpdateData(FALSE);
    m_ready = true;
}

void CExportHPGLPenDlg::OnPenUnused()
{
    const int index = SelectedPen();
    if (index < 0)
        return;
    // Only the name marks a pen unused; its width and velocity stay as they were.
    m_pSettings->pens[index].colourName = m_unusedText;
    RefreshRow(index);
    ShowSelectedPen();
}

void CExportHPGLPenDlg::OnColourChosen()
{
    ChooseColour(true);
}

// Gives the selected pen the chosen colour. With custom true, the custom entry opens the picker,
// and the picked colour is entered under its name, selected and applied by a second call with
// false. That call takes the entry's text as it is, so the picker cannot open again even when the
// name equals the custom text.
void CExportHPGLPenDlg::ChooseColour(bool custom)
{
    const int index = SelectedPen();
    const int entry = m_colours.GetCurSel();
    if (index < 0 || entry < 0)
        return;
    CString text;
    m_colours.GetLBText(entry, text);
    if (text != m_customText || !custom) {
        m_pSettings->pens[index].colourName = text;
        RefreshRow(index);
        return;
    }
    CHPGLColourPickerDlg picker(this);
    // After a cancel the combo box still shows the custom entry, so it is set back to the pen's
    // colour.
    if (picker.DoModal() != IDOK || picker.GetColour() == nullptr) {
        ShowSelectedPen();
        RefreshRow(index);
        return;
    }
    const QuarnGDI::CColour& colour = *picker.GetColour();
    // Names are kept to seven characters, as the registry stores them.
    const CString name = colour.GetName().Left(7);
    if (name.IsEmpty()) {
        ShowSelectedPen();
        return;
    }
    // A name already in the table gets the new colour, also for other pens that use it; the mask
    // keeps the 24 RGB bits.
    m_pSettings->colours[name] = colour.GetRGB() & 0xFFFFFF;
    int found = m_colours.FindStringExact(-1, name);
    if (found < 0)
        found = m_colours.InsertString(m_colours.GetCount() - 2, name);
    m_store.SaveColours(m_pSettings->colours);
    m_colours.SetCurSel(found);
    ChooseColour(false);
}

void CExportHPGLPenDlg::OnReset()
{
    for (int i = 0; i < kPenCount; ++i) {
        if (!(m_pSettings->pens[i] == m_current.pens[i])) {
            m_pSettings->pens[i] = m_current.pens[i];
            RefreshRow(i);
        }
    }
    // RefreshRow has left the last restored row selected; when no row is selected, the first is
    // taken.
    m_pens.SetCurSel(std::max(0, SelectedPen()));
    ShowSelectedPen();
    GetDlgItem(IDC_HPGL_LIBRARY_SAVE)->EnableWindow(FALSE);
}

void CExportHPGLPenDlg::OnLibraryEdited()
{
    m_libraryBox.GetWindowText(m_current.name);
    GetDlgItem(IDC_HPGL_LIBRARY_SAVE)->EnableWindow(TRUE);
    GetDlgItem(IDC_HPGL_LIBRARY_DELETE)->EnableWindow(FALSE);
}

void CExportHPGLPenDlg::OnLibrarySelected()
{
    const int entry = m_libraryBox.GetCurSel();
    if (entry < 0)
        return;
    // The box is sorted and the list is not: the library is found by name.
    CString name;
    m_libraryBox.GetLBText(entry, name);
    const auto library = std::find_if(m_libraries.begin(), m_libraries.end(),
                                      [&name](const CHPGLPenLibrary& l) { return l.name == name; });
    if (library == m_libraries.end())
        return;
    m_current = *library;
    GetDlgItem(IDC_HPGL_LIBRARY_DELETE)->EnableWindow(library != m_libraries.begin());
    GetDlgItem(IDC_HPGL_LIBRARY_SAVE)->EnableWindow(FALSE);
    ApplyLibrary();
}

// Copies m_current into the settings' pens, rewriting only rows that differ. The selection is
// noted first since RefreshRow moves it: with row 4 selected and row 9 changed, 9 would be left
// selected.
void CExportHPGLPenDlg::ApplyLibrary()
{
    const int selected = std::max(0, SelectedPen());
    for (int i = 0; i < kPenCount; ++i) {
        if (!(m_pSettings->pens[i] == m_current.pens[i])) {
            m_pSettings->pens[i] = m_current.pens[i];
            RefreshRow(i);
        }
    }
    GetDlgItem(IDC_HPGL_PEN_RESET)->EnableWindow(FALSE);
    m_pens.SetCurSel(selected);
    ShowSelectedPen();
}

void CExportHPGLPenDlg::OnLibrarySave()
{
    CString name;
    m_libraryBox.GetWindowText(name);
    if (name.IsEmpty())
        return;
    m_current.name = name;
    const auto library = std::find_if(m_libraries.begin(), m_libraries.end(),
                                      [&name](const CHPGLPenLibrary& l) { return l.name == name; });
    // Set before UpdateButtons, which then finds no difference and turns Reset off as well.
    m_current.pens = m_pSettings->pens;
    if (library != m_libraries.end()) {
        library->pens = m_pSettings->pens;
    } else {
        // Appending keeps the default library in front. AddString returns the place the sorted box
        // gave the name.
        m_libraries.push_back(m_current);
        m_libraryBox.SetCurSel(m_libraryBox.AddString(name));
    }
    GetDlgItem(IDC_HPGL_LIBRARY_SAVE)->EnableWindow(FALSE);
    UpdateButtons();
    m_store.SaveLibrary(m_current);
}

void CExportHPGLPenDlg::OnLibraryDelete()
{
    const int entry = m_libraryBox.GetCurSel();
    if (entry < 0)
        return;
    CString name;
    m_libraryBox.GetLBText(entry, name);
    // "(Default)" is the first library and is never deleted.
    const auto library = std::find_if(m_libraries.begin() + 1, m_libraries.end(),
                                      [&name](const CHPGLPenLibrary& l) { return l.name == name; });
    if (library == m_libraries.end())
        return;
    m_libraries.erase(library);
    m_libraryBox.DeleteString(entry);
    m_store.DeleteLibrary(name);
    // The pens fall back to the default library, since the handler applies whatever is selected.
    m_libraryBox.SetCurSel(m_libraryBox.FindStringExact(-1, m_libraries.front().name));
    OnLibrarySelected();
}

} // namespace QuarnHPGL
