/*
 * Edits, for each font face, the ordered list of faces that stand in for it. The combo box picks a
 * face, one list shows its substitutes and another the installed faces that could be added. Each
 * change reads the face's list from m_map, alters the copy, writes it back at once and refills the
 * controls from the map. The list positions double as indexes into the map's list, so the two must
 * stay in the same order. Import and export pass the whole map through a file as text.
 */
#include "dialogs/document/FontMapperDlg.h"

#include "Vectrine/FontSubstRes.h"

#include <Common/PanoseMapper.h>
#include <Story/FontMap.h>

#include <afxdlgs.h>
#include <vnpath.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

bool SameFace(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

bool Holds(const std::vector<CString>& faces, const CString& face)
{
    return std::any_of(faces.begin(), faces.end(), [&](const CString& f) { return SameFace(f, face); });
}

QCPanoseMapper& Fonts()
{
    QCPanoseMapper& fonts = QCPanoseMapper::Instance();
    // The mapper is one shared instance, opened on first use by whichever call comes first.
    if (!fonts.IsOpen())
        fonts.Open();
    return fonts;
}

} // namespace

BEGIN_MESSAGE_MAP(FontMapperDlg, CAnsweredDialog)
    ON_CBN_SELCHANGE(IDC_FONTMAP_FONTS, &FontMapperDlg::OnFontChanged)
    ON_LBN_SELCHANGE(IDC_FONTMAP_SUBSTITUTES, &FontMapperDlg::OnSubstituteChanged)
    ON_LBN_SELCHANGE(IDC_FONTMAP_AVAILABLE, &FontMapperDlg::OnAvailableChanged)
    ON_BN_CLICKED(IDC_FONTMAP_ADD, &FontMapperDlg::AddSubstitute)
    ON_BN_CLICKED(IDC_FONTMAP_DELETE, &FontMapperDlg::DeleteSubstitute)
    ON_BN_CLICKED(IDC_FONTMAP_UP, &FontMapperDlg::OnMoveUp)
    ON_BN_CLICKED(IDC_FONTMAP_DOWN, &FontMapperDlg::OnMoveDown)
    ON_BN_CLICKED(IDC_FONTMAP_DEFAULT, &FontMapperDlg::ResetSubstitutes)
    ON_BN_CLICKED(IDC_FONTMAP_IMPORT, &FontMapperDlg::OnImport)
    ON_BN_CLICKED(IDC_FONTMAP_EXPORT, &FontMapperDlg::OnExport)
END_MESSAGE_MAP()

FontMapperDlg::FontMapperDlg(CWnd* pParent, Story::CFontMap& map, std::vector<CString> faces)
    : CAnsweredDialog(IDD_FONT_SUBSTITUTIONS, pParent), m_map(map), m_faces(std::move(faces))
{
    m_installed = Fonts().GetInstalledFamilies();
}

void FontMapperDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FONTMAP_FONTS, m_fonts);
    DDX_Control(pDX, IDC_FONTMAP_SUBSTITUTES, m_substitutes);
    DDX_Control(pDX, IDC_FONTMAP_AVAILABLE, m_available);
}

void FontMapperDlg::OnControlsReady()
{
    // The document's faces first, alphabetically, then those only the map
    // names, in its order.
    std::sort(m_faces.begin(), m_faces.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    // std::unique drops only neighbours that match, so the sort has to come first and ignore case
    // in the same way: "Arial" and "ARIAL" end up side by side and one stays.
    m_faces.erase(std::unique(m_faces.begin(), m_faces.end(), SameFace), m_faces.end());
    for (const CString& face : m_map.GetFaces())
        if (!Holds(m_faces, face))
            m_faces.push_back(face);
    SelectInitialFont();
}

bool FontMapperDlg::IsDrawable(const CString& face) const
{
    return Holds(m_installed, face) || !Fonts().GetStandIn(face).IsEmpty();
}

CString FontMapperDlg::ShownName(const CString& face) const { return IsDrawable(face) ? face : L"? " + face; }

void FontMapperDlg::SelectInitialFont()
{
    m_fonts.ResetContent();
    int selected = -1, firstMissing = -1;
    for (size_t i = 0; i < m_faces.size(); ++i) {
        const int item = m_fonts.AddString(ShownName(m_faces[i]));
        // The index into m_faces travels with the item, so finding the face again does not depend
        // on the shown text, which may start with "? ".
        m_fonts.SetItemData(item, i);
        if (!m_strInitialFace.IsEmpty() && SameFace(m_faces[i], m_strInitialFace))
            selected = item;
        if (firstMissing < 0 && !IsDrawable(m_faces[i]))
            firstMissing = item;
    }
    // The requested face comes first, then the first one that cannot be drawn, then the top item.
    if (selected < 0)
        selected = firstMissing >= 0 ? firstMissing : 0;
    m_fonts.SetCurSel(m_faces.empty() ? -1 : selected);
    // SetCurSel sends no change notification, so the lists are filled by an explicit call.
    OnFontChanged();
}

CString FontMapperDlg::GetSelectedFace() const
{
    const int item = m_fonts.GetCurSel();
    if (item < 0)
        return CString();
    const size_t index = m_fonts.GetItemData(item);
    return index < m_faces.size() ? m_faces[index] : CString();
}

void FontMapperDlg::OnFontChanged()
{
    FillSubstitutes(0);
    FillAvailable();
    UpdateButtons();
}

void FontMapperDlg::FillSubstitutes(int select)
{
    m_substitutes.ResetContent();
    for (const CString& face : m_map.GetSubstitutes(GetSelectedFace()))
        m_substitutes.AddString(ShownName(face));
    // After the last of three entries is deleted, index 2 is asked for with two left, and the
    // clamp selects index 1.
    if (m_substitutes.GetCount() > 0)
        m_substitutes.SetCurSel(std::clamp(select, 0, m_substitutes.GetCount() - 1));
    OnSubstituteChanged();
}

// Installed faces that the entry does not hold yet (nor is itself).
void FontMapperDlg::FillAvailable()
{
    // Remembered by name, because refilling clears the selection and can shift the positions. If
    // the face is no longer listed, FindStringExact gives -1 and nothing is selected.
    CString selected;
    if (m_available.GetCurSel() >= 0)
        m_available.GetText(m_available.GetCurSel(), selected);
    m_available.ResetContent();
    const CString face = GetSelectedFace();
    const std::vector<CString> held = m_map.GetSubstitutes(face);
    for (const CString& installed : m_installed)
        if (!face.IsEmpty() && !SameFace(installed, face) && !Holds(held, installed))
            m_available.AddString(installed);
    if (!selected.IsEmpty())
        m_available.SetCurSel(m_available.FindStringExact(-1, selected));
}

CString FontMapperDlg::OfferedFace() const
{
    CString face;
    if (m_available.GetCurSel() >= 0)
        m_available.GetText(m_available.GetCurSel(), face);
    return face;
}

void FontMapperDlg::UpdateButtons()
{
    const CString face = GetSelectedFace();
    const CString offered = OfferedFace();
    const int selected = m_substitutes.GetCurSel();
    const int count = m_substitutes.GetCount();
    // The same conditions that AddSubstitute checks again before it changes the map.
    GetDlgItem(IDC_FONTMAP_ADD)->EnableWindow(!face.IsEmpty() && !offered.IsEmpty()
                                              && !Holds(m_map.GetSubstitutes(face), offered));
    GetDlgItem(IDC_FONTMAP_DELETE)->EnableWindow(selected >= 0);
    GetDlgItem(IDC_FONTMAP_UP)->EnableWindow(selected - 1 >= 0 && selected - 1 < count);
    GetDlgItem(IDC_FONTMAP_DOWN)->EnableWindow(selected >= 0 && selected + 1 < count);
    GetDlgItem(IDC_FONTMAP_DEFAULT)->EnableWindow(!face.IsEmpty());
}

void FontMapperDlg::Preview(const CString& face)
{
    CWnd* pPreview = GetDlgItem(IDC_FONTMAP_PREVIEW);
    if (pPreview == nullptr)
        return;
    m_previewFont.DeleteObject();
    // CreatePointFont counts in tenths of a point, so 140 is 14 points.
    if (!face.IsEmpty() && m_previewFont.CreatePointFont(140, face))
        pPreview->SetFont(&m_previewFont);
    pPreview->SetWindowText(face);
}

void FontMapperDlg::OnSubstituteChanged()
{
    // The name is taken from the map, since the list's text may carry the "? " mark.
    const std::vector<CString> held = m_map.GetSubstitutes(GetSelectedFace());
    const int selected = m_substitutes.GetCurSel();
    Preview(selected >= 0 && selected < static_cast<int>(held.size()) ? held[selected] : CString());
    UpdateButtons();
}

void FontMapperDlg::OnAvailableChanged()
{
    Preview(OfferedFace());
    UpdateButtons();
}

void FontMapperDlg::AddSubstitute()
{
    const CString face = GetSelectedFace();
    const CString offered = OfferedFace();
    std::vector<CString> held = m_map.GetSubstitutes(face);
    if (face.IsEmpty() || offered.IsEmpty() || Holds(held, offered))
        return;
    held.push_back(offered);
    m_map.SetSubstitutes(face, held);
    FillSubstitutes(static_cast<int>(held.size()) - 1);
    FillAvailable();
    // FillSubstitutes has updated the buttons already, but before FillAvailable took the added
    // face out of the other list; Add has to be judged again now that the offer is gone.
    UpdateButtons();
}

void FontMapperDlg::DeleteSubstitute()
{
    const CString face = GetSelectedFace();
    std::vector<CString> held = m_map.GetSubstitutes(face);
    const int selected = m_substitutes.GetCurSel();
    if (selected < 0 || selected >= static_cast<int>(held.size()))
        return;
    // Copied before the erase, because the name is needed afterwards to select the face in the
    // available list, where Add can bring it back. A face that is not installed is not found there
    // and leaves no selection.
    const CString removed = held[selected];
    held.erase(held.begin() + selected);
    m_map.SetSubstitutes(face, held);
    FillSubstitutes(selected);
    FillAvailable();
    m_available.SetCurSel(m_available.FindStringExact(-1, removed));
    UpdateButtons();
}

void FontMapperDlg::MoveSubstitute(int step)
{
    const CString face = GetSelectedFace();
    std::vector<CString> held = m_map.GetSubstitutes(face);
    const int selected = m_substitutes.GetCurSel();
    const int target = selected + step;
    // The selection needs its own test: with nothing selected (-1) and a step of 1 the target
    // would be 0, which looks valid.
    if (selected < 0 || target < 0 || target >= static_cast<int>(held.size()))
        return;
    std::swap(held[selected], held[target]);
    m_map.SetSubstitutes(face, held);
    // Moving changes only the order, so the available faces need no refill.
    FillSubstitutes(target);
}

// Back to no substitutes, or, for a face that cannot be drawn as itself,
// the face the font configuration would choose for it.
void FontMapperDlg::ResetSubstitutes()
{
    const CString face = GetSelectedFace();
    if (face.IsEmpty())
        return;
    std::vector<CString> held;
    if (!IsDrawable(face)) {
        QCPanoseMapper::Request request;
        request.family = face;
        const CString chosen = Fonts().MapFont(request);
        if (!chosen.IsEmpty())
            held.push_back(chosen);
    }
    // An empty list is stored when the face can be drawn or the mapper finds no match.
    m_map.SetSubstitutes(face, held);
    FillSubstitutes(0);
    FillAvailable();
    UpdateButtons();
}

bool FontMapperDlg::ImportFile(const CString& path)
{
    std::ifstream file(VnToNativePath(path.GetString()), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // The map changes only when the whole file reads.
    if (!file || !m_map.FromFileText(bytes.str())) {
        CString message;
        message.Format(IDS_FONTMAP_LOAD_FAILED, path.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The controls exist only while the dialog has a window; without one, just the map is loaded.
    if (GetSafeHwnd() != nullptr)
        SelectInitialFont();
    return true;
}

bool FontMapperDlg::ExportFile(const CString& path)
{
    const std::string text = m_map.ToFileText();
    std::ofstream file(VnToNativePath(path.GetString()), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closed before the test, because buffered text may reach the disk only now and a failure then
    // shows in the stream's state. A file that could not be opened is caught by the same test.
    file.close();
    if (!file) {
        CString message;
        message.Format(IDS_FONTMAP_SAVE_FAILED, path.GetString());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

namespace {

CString FontMapFilter()
{
    CString extension, name, filter;
    extension.LoadString(IDS_FONTMAP_EXTENSION);
    name.LoadString(IDS_FONTMAP_FILTER);
    // MFC expects pairs of description and pattern separated by bars, with two bars at the end.
    filter.Format(L"%s (*.%s)|*.%s|All Files (*.*)|*.*||", name.GetString(), extension.GetString(), extension.GetString());
    return filter;
}

} // namespace

void FontMapperDlg::OnImport()
{
    CString extension;
    extension.LoadString(IDS_FONTMAP_EXTENSION);
    // The extension is also the default one, added when a name is typed without any.
    CFileDialog dialog(TRUE, extension, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, FontMapFilter(), this);
    if (dialog.DoModal() == IDOK)
        ImportFile(dialog.GetPathName());
}

void FontMapperDlg::OnExport()
{
    CString extension;
    extension.LoadString(IDS_FONTMAP_EXTENSION);
    CFileDialog dialog(FALSE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FontMapFilter(), this);
    if (dialog.DoModal() == IDOK)
        ExportFile(dialog.GetPathName());
}
