/*
 * Edits one export record in place, the one Load was last given, and asks the dialog for a new
 * preview when a setting changes. Load leads to SetUp, which fills the controls from the record
 * while m_loading keeps their notifications from being taken for user input. From then on
 * OnCommand, OnTimer and OnHScroll carry the user's input into the record. Some set-up steps
 * change the record as well as the controls, because the format, depth and palette limit each
 * other.
 */
#include "importexport/export/ExportOptionsPage.h"

#include "Vectrine/ExportRes.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/export/ExportOptionsDialog.h"
#include "importexport/export/ExportOptionsList.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// One bit for each colour depth, so that the depths a format offers fit in one value: D8 | D24 is
// 12.
enum DepthBits : unsigned { D1 = 1, D4 = 2, D8 = 4, D24 = 8, D32 = 16 };
enum Compression { NoList, TiffList, BmpList };

// What the page offers for one format. A depths value of 0 hides the depth buttons, and the other
// fields each decide whether their own controls appear.
struct FormatTraits
{
    int format;
    unsigned depths;
    bool colours;
    bool quality;
    Compression compression;
    bool transparency;
    bool interlaced;
};

constexpr FormatTraits kTraits[] = {
    { 1, D1 | D4 | D8 | D24, false, false, NoList, false, false },
    { 2, 0, true, false, NoList, true, true },
    { 3, D1 | D4 | D8 | D24 | D32, false, false, TiffList, true, false },
    { 4, D8 | D24 | D32, false, false, NoList, false, false },
    { 6, D1 | D4 | D8 | D24 | D32, false, false, BmpList, false, false },
    { 10, 0, false, true, NoList, false, false },
    { 15, D8 | D24, false, false, NoList, false, false },
    { 80, D8 | D24, false, false, NoList, false, false },
    { 16, D8, false, false, NoList, false, false },
    { 51, D1, false, false, NoList, false, false },
    { 52, D1, false, false, NoList, false, false },
    { 53, D1, false, false, NoList, false, false },
    { 54, D1 | D4 | D8, false, false, NoList, false, false },
    { 55, D1 | D4 | D8 | D24 | D32, false, false, NoList, false, false },
    { 56, D1 | D4 | D8 | D24 | D32, false, false, NoList, false, false },
    { 75, D1 | D4 | D8 | D24 | D32, false, false, NoList, true, false },
    { 76, D1 | D8 | D24, false, false, NoList, false, false },
};

// A format that is not in the table gets an entry that offers nothing, so ShowControls leaves such
// a bitmap format only the anti-aliasing box.
FormatTraits TraitsOf(int format)
{
    for (const FormatTraits& traits : kTraits)
        if (traits.format == format)
            return traits;
    return FormatTraits { format, 0, false, false, NoList, false, false };
}

// This array and the two after it run in parallel: one index means the same depth in each, so they
// must be reordered or extended together, along with the loops that count to 5.
constexpr int kDepths[] = { 32, 24, 8, 4, 1 };
constexpr int kDepthIds[] = { IDC_EXPORT_DEPTH_32, IDC_EXPORT_DEPTH_24, IDC_EXPORT_DEPTH_8, IDC_EXPORT_DEPTH_4,
                              IDC_EXPORT_DEPTH_1 };
constexpr unsigned kDepthBits[] = { D32, D24, D8, D4, D1 };
constexpr int kGif = 2;
constexpr int kTiff = 3;
constexpr int kBmp = 6;
constexpr int kPng = 75;

// Without the LZW switch (never on here) TIFF offers None and Packbits.
constexpr bool kLzwSwitch = false;


} // namespace

BEGIN_MESSAGE_MAP(CExportOptionsPage, CPropertyPage)
    ON_WM_HSCROLL()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CExportOptionsPage::CExportOptionsPage(CExportOptionsDialog& dialog, CExportOptions* pRecord)
    : CPropertyPage(IDD_EXPORT_FORMAT), m_dialog(dialog), m_pRecord(pRecord)
{
    // Animation filters are listed only for an animated document. m_formats turns a position in
    // the format box into a filter index; once a filter is skipped the two numbers differ.
    const bool animation = dialog.GetDocument() != nullptr && dialog.GetDocument()->IsAnimation();
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    for (int i = 0; i < int(filters.GetSize()); ++i)
        if (animation || !filters[i]->IsAnimation())
            m_formats.push_back(i);
}

// Rounds up to the next count the web-safe list offers: 3 becomes 16 and 17 becomes 256. The steps
// must match the web-safe list in ColourChoices.
int CExportOptionsPage::SnapWebSafe(int colours)
{
    return colours <= 2 ? 2 : colours <= 16 ? 16 : 256;
}

std::vector<int> CExportOptionsPage::ColourChoices(int palette)
{
    if (palette == CExportOptions::PaletteWebSafe)
        return { 2, 16, 256 };
    return { 2, 4, 8, 16, 32, 64, 128, 256 };
}

// The smallest of the depths 1, 4 and 8 whose palette can hold the colours: 16 colours give 4
// bits, 17 give 8.
int CExportOptionsPage::GifDepth(int colours)
{
    return colours > 16 ? 8 : colours > 2 ? 4 : 1;
}

// An index outside the export list answers -1, which matches no table entry, so TraitsOf then
// offers nothing.
int CExportOptionsPage::Format() const
{
    const CFilter* pFilter = ExportFilterAt(m_pRecord->m_nFilterIndex);
    return pFilter != nullptr ? pFilter->GetFormat() : -1;
}

bool CExportOptionsPage::IsVector() const
{
    const CFilter* pFilter = ExportFilterAt(m_pRecord->m_nFilterIndex);
    return pFilter != nullptr && pFilter->IsVector();
}

// Whether the user may choose transparency at the current depth. The table's flag only shows the
// box; this enables it. PNG, for instance, has the choice at 24 bits but not at 32, where
// UpdateEnabling sets the flag itself.
bool CExportOptionsPage::TransparencyOffered() const
{
    const int format = Format();
    const int depth = m_pRecord->m_nBitDepth;
    return format == kGif || (format == kPng && depth <= 24) || (format == kTiff && depth == 24);
}

void CExportOptionsPage::Show(int id, bool shown)
{
    if (CWnd* pItem = GetDlgItem(id))
        pItem->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CExportOptionsPage::Enable(int id, bool enabled)
{
    if (CWnd* pItem = GetDlgItem(id))
        pItem->EnableWindow(enabled ? TRUE : FALSE);
}

// Makes the record the one the page edits; the page keeps the pointer, so the record must outlive
// its use here. Before the window exists only the record and the preferences are touched, and
// OnInitDialog calls Load again to fill the controls.
void CExportOptionsPage::Load(CExportOptions* pRecord)
{
    m_pRecord = pRecord;
    if (Format() == kGif && m_pRecord->m_nNumColours == 0)
        m_pRecord->m_nNumColours = 256;
    // The band count also lives in the file preferences, so a change of record has to carry the
    // new record's count there.
    CPreferences::Files().SetFillBands(m_pRecord->m_nMetafileBands);
    if (GetSafeHwnd() != nullptr)
        SetUp();
}

BOOL CExportOptionsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    // The names go in by the order of m_formats, and a selection is later read as a position in
    // it. The box must therefore not sort its entries.
    for (int index : m_formats)
        SendDlgItemMessage(IDC_EXPORT_FORMAT, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(filters[index]->GetDisplayName().GetString()));
    // The position in this list is the value kept in m_nTransparencyDither, so the order of the
    // texts matters.
    for (LPCTSTR text : { L"None", L"Ordered", L"Error Diffusion" })
        SendDlgItemMessage(IDC_EXPORT_TDITHER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // One slider step is 5 points of quality, so positions 0 to 20 cover 0 to 100.
    SendDlgItemMessage(IDC_EXPORT_QUALITY, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
    SendDlgItemMessage(IDC_EXPORT_BANDS_SPIN, UDM_SETRANGE32, 3, 100);
    // Comes last, because it selects entries and sets positions in the lists and ranges prepared
    // above.
    Load(m_pRecord);
    return TRUE;
}

void CExportOptionsPage::SetUp()
{
    // Setting the band count below makes the edit field send EN_CHANGE; with this flag up
    // OnCommand passes it on without touching the record.
    m_loading = true;
    // The whole page is set up for the record's format: every record that
    // passed here flattens its alpha onto white below 32 bits.
    m_pRecord->m_bMatte = 1;
    m_pRecord->m_matteColour = RGB(255, 255, 255);
    const auto found = std::find(m_formats.begin(), m_formats.end(), m_pRecord->m_nFilterIndex);
    // A filter that is not listed clears the selection with -1.
    SendDlgItemMessage(IDC_EXPORT_FORMAT, CB_SETCURSEL,
                       found != m_formats.end() ? static_cast<WPARAM>(found - m_formats.begin()) : static_cast<WPARAM>(-1));
    for (int i = 0; i < 5; ++i)
        CheckDlgButton(kDepthIds[i], m_pRecord->m_nBitDepth == kDepths[i] ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(IDC_EXPORT_WEB_SAFE, IDC_EXPORT_OPTIMIZED, IDC_EXPORT_WEB_SAFE);
    CheckDlgButton(IDC_EXPORT_WEB_SAFE, m_pRecord->m_nPalette == CExportOptions::PaletteWebSafe);
    CheckDlgButton(IDC_EXPORT_OPTIMIZED, m_pRecord->m_nPalette == CExportOptions::PaletteOptimized);
    CheckDlgButton(IDC_EXPORT_DITHER_NONE, m_pRecord->m_nDither == CExportOptions::DitherNone);
    CheckDlgButton(IDC_EXPORT_DITHER_ORDERED, m_pRecord->m_nDither == CExportOptions::DitherOrdered);
    CheckDlgButton(IDC_EXPORT_DITHER_DIFFUSION, m_pRecord->m_nDither == CExportOptions::DitherErrorDiffusion);
    CheckDlgButton(IDC_EXPORT_ANTIALIASED, m_pRecord->m_bAntiAliased ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EXPORT_INTERLACED, m_pRecord->m_bInterlaced ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessage(IDC_EXPORT_TDITHER, CB_SETCURSEL, static_cast<WPARAM>(m_pRecord->m_nTransparencyDither));
    // The division drops the remainder: a quality of 77 shows at position 15, which stands for 75,
    // but the record keeps 77 until the slider is moved.
    SendDlgItemMessage(IDC_EXPORT_QUALITY, TBM_SETPOS, TRUE, m_pRecord->m_nQuality / 5);
    // Taken as the quality the preview shows, for OnHScroll to compare with.
    m_renderedQuality = m_pRecord->m_nQuality;
    SetDlgItemInt(IDC_EXPORT_BANDS, static_cast<UINT>(m_pRecord->m_nMetafileBands), FALSE);
    // UpdateEnabling must stay last: FillColours can change the bit depth, and the enabling is
    // worked out from that depth.
    ShowControls();
    FillCompression();
    FillColours();
    UpdateEnabling();
    m_loading = false;
}

// Shows the controls that suit the record's format and hides the others. A vector filter gets the
// band controls and the note, whatever the table says of its format; a bitmap filter gets what its
// table entry offers.
void CExportOptionsPage::ShowControls()
{
    const bool vector = IsVector();
    const FormatTraits traits = TraitsOf(Format());
    for (int id : { IDC_EXPORT_BANDS_GROUP, IDC_EXPORT_BANDS_LABEL, IDC_EXPORT_BANDS, IDC_EXPORT_BANDS_SPIN,
                    IDC_EXPORT_VECTOR_NOTE })
        Show(id, vector);
    Show(IDC_EXPORT_ANTIALIASED, !vector);
    const bool depths = !vector && traits.depths != 0;
    Show(IDC_EXPORT_DEPTH_GROUP, depths);
    for (int i = 0; i < 5; ++i) {
        Show(kDepthIds[i], depths);
        // With the group shown, the depths a format lacks stay visible but disabled.
        Enable(kDepthIds[i], (traits.depths & kDepthBits[i]) != 0);
    }
    const bool colours = !vector && traits.colours;
    Show(IDC_EXPORT_COLOURS_LABEL, colours);
    Show(IDC_EXPORT_COLOURS, colours);
    // GIF has no depth buttons, so its table entry lists no depths, yet it always writes a
    // palette; hence the separate test.
    const bool palette = !vector && ((traits.depths & (D1 | D4 | D8)) != 0 || Format() == kGif);
    for (int id : { IDC_EXPORT_PALETTE_GROUP, IDC_EXPORT_WEB_SAFE, IDC_EXPORT_OPTIMIZED, IDC_EXPORT_DITHER_GROUP,
                    IDC_EXPORT_DITHER_NONE, IDC_EXPORT_DITHER_ORDERED, IDC_EXPORT_DITHER_DIFFUSION })
        Show(id, palette);
    const bool quality = !vector && traits.quality;
    for (int id : { IDC_EXPORT_QUALITY_GROUP, IDC_EXPORT_QUALITY_LOW, IDC_EXPORT_QUALITY, IDC_EXPORT_QUALITY_HIGH })
        Show(id, quality);
    const bool compression = !vector && traits.compression != NoList;
    Show(IDC_EXPORT_COMPRESSION_GROUP, compression);
    Show(IDC_EXPORT_COMPRESSION, compression);
    const bool transparency = !vector && traits.transparency;
    Show(IDC_EXPORT_TRANSPARENCY_GROUP, transparency);
    Show(IDC_EXPORT_TRANSPARENCY, transparency);
    Show(IDC_EXPORT_TDITHER_LABEL, transparency && palette);
    Show(IDC_EXPORT_TDITHER, transparency && palette);
    Show(IDC_EXPORT_INTERLACED, !vector && traits.interlaced);
}

// Rebuilds the compression list for the format. A format without a list, or a vector filter,
// returns before the record's compression is touched.
void CExportOptionsPage::FillCompression()
{
    SendDlgItemMessage(IDC_EXPORT_COMPRESSION, CB_RESETCONTENT);
    const Compression kind = TraitsOf(Format()).compression;
    if (kind == NoList || IsVector())
        return;
    std::vector<LPCTSTR> entries;
    if (kind == TiffList) {
        entries = { L"None" };
        if (kLzwSwitch)
            entries.push_back(L"LZW");
        entries.push_back(L"Packbits");
    } else {
        entries = { L"None", L"RLE" };
    }
    for (LPCTSTR entry : entries)
        SendDlgItemMessage(IDC_EXPORT_COMPRESSION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // Setting the list up starts it on its first entry.
    SendDlgItemMessage(IDC_EXPORT_COMPRESSION, CB_SETCURSEL, 0);
    m_pRecord->m_nCompression = 0;
}

void CExportOptionsPage::FillColours()
{
    if (Format() != kGif)
        return;
    // The web-safe list has only three counts, so the record is moved to one of them and its depth
    // follows: 64 colours become 256 at 8 bits. With the optimized palette the count stays as it
    // is.
    if (m_pRecord->m_nPalette == CExportOptions::PaletteWebSafe) {
        m_pRecord->m_nNumColours = SnapWebSafe(m_pRecord->m_nNumColours);
        m_pRecord->m_nBitDepth = GifDepth(m_pRecord->m_nNumColours);
    }
    SendDlgItemMessage(IDC_EXPORT_COLOURS, CB_RESETCONTENT);
    for (int count : ColourChoices(m_pRecord->m_nPalette)) {
        CString text;
        text.Format(L"%d", count);
        SendDlgItemMessage(IDC_EXPORT_COLOURS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
    // The count is set as text and not as a list selection, since a typed count such as 100 has no
    // entry in the list.
    CString text;
    text.Format(L"%d", m_pRecord->m_nNumColours);
    SetDlgItemText(IDC_EXPORT_COLOURS, text);
}

// Works out which controls can be used from the record's depth, palette and format. It also
// corrects the record's transparency flag, so it must run after such a change and before the
// preview is rendered.
void CExportOptionsPage::UpdateEnabling()
{
    const int depth = m_pRecord->m_nBitDepth;
    const bool reduced = depth < 24;
    const bool webSafe = m_pRecord->m_nPalette == CExportOptions::PaletteWebSafe;
    for (int id : { IDC_EXPORT_WEB_SAFE, IDC_EXPORT_OPTIMIZED, IDC_EXPORT_DITHER_NONE, IDC_EXPORT_DITHER_DIFFUSION })
        Enable(id, reduced);
    // Ordered dithering goes with the web-safe palette only; OnCommand replaces it when the
    // optimized palette is chosen.
    Enable(IDC_EXPORT_DITHER_ORDERED, reduced && webSafe);
    const Compression kind = TraitsOf(Format()).compression;
    // RLE in a BMP exists for 4 and 8 bits only, so at other depths its list is disabled. The TIFF
    // list can be used at every depth.
    Enable(IDC_EXPORT_COMPRESSION, kind == TiffList || (kind == BmpList && (depth == 8 || depth == 4)));
    const bool offered = TransparencyOffered();
    if (!offered) {
        // Without a choice the depth decides: 32 bits carry their alpha.
        m_pRecord->m_bTransparent = depth == 32 ? 1 : 0;
    }
    CheckDlgButton(IDC_EXPORT_TRANSPARENCY, m_pRecord->m_bTransparent ? BST_CHECKED : BST_UNCHECKED);
    Enable(IDC_EXPORT_TRANSPARENCY, offered);
    // Needs a palette depth as well as transparency: a transparent PNG at 8 bits enables the list,
    // one at 24 bits does not.
    Enable(IDC_EXPORT_TDITHER, offered && m_pRecord->m_bTransparent && depth <= 8);
}

// Takes a new colour count from the chosen list entry or from the typed text. The entry has to be
// read from the list itself, because the edit field does not yet hold it when CBN_SELCHANGE
// arrives.
void CExportOptionsPage::TakeColourText(bool fromList)
{
    CString text;
    if (fromList) {
        const int chosen = static_cast<int>(SendDlgItemMessage(IDC_EXPORT_COLOURS, CB_GETCURSEL));
        if (chosen < 0)
            return;
        const int length = static_cast<int>(SendDlgItemMessage(IDC_EXPORT_COLOURS, CB_GETLBTEXTLEN, chosen));
        // CB_GETLBTEXTLEN leaves out the terminating null, so the buffer gets one character more;
        // ReleaseBuffer then cuts the string back to its real length.
        SendDlgItemMessage(IDC_EXPORT_COLOURS, CB_GETLBTEXT, chosen,
                           reinterpret_cast<LPARAM>(text.GetBufferSetLength(length + 1)));
        text.ReleaseBuffer();
    } else {
        GetDlgItemText(IDC_EXPORT_COLOURS, text);
    }
    int colours = _ttoi(text);
    // Empty text or text that does not start with a number converts to 0 and leaves the record as
    // it was.
    if (colours <= 0)
        return;
    // Keeps the count between 2 and 256: 1 becomes 2, 255 stays and 300 becomes 256.
    colours = colours > 255 ? 256 : std::max(colours, 2);
    if (colours == m_pRecord->m_nNumColours)
        return;
    m_pRecord->m_nNumColours = colours;
    m_pRecord->m_nBitDepth = GifDepth(colours);
    // Writes the count back, so that a value limited above shows as it was taken.
    if (!fromList) {
        CString shown;
        shown.Format(L"%d", colours);
        SetDlgItemText(IDC_EXPORT_COLOURS, shown);
    }
    UpdateEnabling();
    m_dialog.RenderCurrentPreview();
}

// Carries the user's input into the record. A notification from one of the page's own controls is
// answered with TRUE even when its code calls for no action; other ids go to the base class.
BOOL CExportOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_loading || m_pRecord == nullptr)
        return CPropertyPage::OnCommand(wParam, lParam);
    CExportOptions& record = *m_pRecord;
    // Clicking a choice that is already set stops here and costs no new export. The enabling comes
    // before the rendering, because it may change the transparency flag that the preview is made
    // with.
    auto changed = [this](int& field, int value, bool render = true) {
        if (field == value)
            return;
        field = value;
        UpdateEnabling();
        if (render)
            m_dialog.RenderCurrentPreview();
    };
    switch (id) {
    case IDC_EXPORT_FORMAT:
        if (code == CBN_SELCHANGE) {
            const int chosen = static_cast<int>(SendDlgItemMessage(IDC_EXPORT_FORMAT, CB_GETCURSEL));
            if (chosen >= 0 && chosen < int(m_formats.size()) && m_formats[static_cast<size_t>(chosen)] != record.m_nFilterIndex)
                m_dialog.ChangeFormat(record.m_nFilterIndex, m_formats[static_cast<size_t>(chosen)]);
        }
        return TRUE;
    case IDC_EXPORT_DEPTH_32:
    case IDC_EXPORT_DEPTH_24:
    case IDC_EXPORT_DEPTH_8:
    case IDC_EXPORT_DEPTH_4:
    case IDC_EXPORT_DEPTH_1:
        if (code == BN_CLICKED)
            for (int i = 0; i < 5; ++i)
                if (kDepthIds[i] == id)
                    changed(record.m_nBitDepth, kDepths[i]);
        return TRUE;
    case IDC_EXPORT_WEB_SAFE:
        // The palette does not go through the helper above, since FillColours has to run before
        // the enabling and the preview: it may move the colour count and depth to web-safe values.
        if (code == BN_CLICKED && record.m_nPalette != CExportOptions::PaletteWebSafe) {
            record.m_nPalette = CExportOptions::PaletteWebSafe;
            FillColours();
            UpdateEnabling();
            m_dialog.RenderCurrentPreview();
        }
        return TRUE;
    case IDC_EXPORT_OPTIMIZED:
        if (code == BN_CLICKED && record.m_nPalette != CExportOptions::PaletteOptimized) {
            record.m_nPalette = CExportOptions::PaletteOptimized;
            // Ordered dithering is not offered with this palette, so the record moves to error
            // diffusion. The two buttons are set by hand, as SetUp does not run here.
            if (record.m_nDither == CExportOptions::DitherOrdered) {
                record.m_nDither = CExportOptions::DitherErrorDiffusion;
                CheckDlgButton(IDC_EXPORT_DITHER_ORDERED, BST_UNCHECKED);
                CheckDlgButton(IDC_EXPORT_DITHER_DIFFUSION, BST_CHECKED);
            }
            FillColours();
            UpdateEnabling();
            m_dialog.RenderCurrentPreview();
        }
        return TRUE;
    case IDC_EXPORT_DITHER_NONE:
        if (code == BN_CLICKED)
            changed(record.m_nDither, CExportOptions::DitherNone);
        return TRUE;
    case IDC_EXPORT_DITHER_ORDERED:
        if (code == BN_CLICKED)
            changed(record.m_nDither, CExportOptions::DitherOrdered);
        return TRUE;
    case IDC_EXPORT_DITHER_DIFFUSION:
        if (code == BN_CLICKED)
            changed(record.m_nDither, CExportOptions::DitherErrorDiffusion);
        return TRUE;
    case IDC_EXPORT_TDITHER:
        if (code == CBN_SELCHANGE)
            changed(record.m_nTransparencyDither, static_cast<int>(SendDlgItemMessage(IDC_EXPORT_TDITHER, CB_GETCURSEL)));
        return TRUE;
    case IDC_EXPORT_COMPRESSION:
        if (code == CBN_SELCHANGE) {
            int chosen = static_cast<int>(SendDlgItemMessage(IDC_EXPORT_COMPRESSION, CB_GETCURSEL));
            // Without LZW, TIFF's second entry is Packbits (2).
            if (TraitsOf(Format()).compression == TiffList && !kLzwSwitch && chosen == 1)
                chosen = 2;
            if (chosen >= 0)
                changed(record.m_nCompression, chosen);
        }
        return TRUE;
    case IDC_EXPORT_ANTIALIASED:
        if (code == BN_CLICKED)
            changed(record.m_bAntiAliased, IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
        return TRUE;
    case IDC_EXPORT_TRANSPARENCY:
        if (code == BN_CLICKED)
            changed(record.m_bTransparent, IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
        return TRUE;
    case IDC_EXPORT_INTERLACED:
        // Kept without a new preview: interlacing changes the order in which the rows are stored,
        // not the finished picture.
        if (code == BN_CLICKED)
            record.m_bInterlaced = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        return TRUE;
    case IDC_EXPORT_BANDS:
        if (code == EN_CHANGE) {
            BOOL ok = FALSE;
            const int bands = static_cast<int>(GetDlgItemInt(IDC_EXPORT_BANDS, &ok, FALSE));
            // An empty field fails the conversion and changes nothing. Other numbers are held to
            // the spin control's range, so typing 12 passes through 1, taken as 3, and then gives
            // 12.
            if (ok) {
                const int kept = std::clamp(bands, 3, 100);
                // Set before the record, so that the preferences already hold the new count when
                // the preview is rendered.
                CPreferences::Files().SetFillBands(kept);
                changed(record.m_nMetafileBands, kept);
            }
        }
        return TRUE;
    case IDC_EXPORT_COLOURS:
        // A list choice takes effect at once, while typing waits for a second's pause. Each
        // keystroke starts the same timer afresh, so typing 128 without a pause is read once, as a
        // whole.
        if (code == CBN_SELCHANGE)
            TakeColourText(true);
        else if (code == CBN_EDITCHANGE)
            SetTimer(kColourTimer, 1000, nullptr);
        return TRUE;
    default:
        return CPropertyPage::OnCommand(wParam, lParam);
    }
}

void CExportOptionsPage::OnTimer(UINT_PTR id)
{
    if (id != kColourTimer)
        return;
    // A window timer repeats until it is stopped; without this the text would be read again every
    // second.
    KillTimer(kColourTimer);
    TakeColourText(false);
}

// The record follows each movement of the slider, but a preview is a whole export, so it waits for
// the end of the movement.
void CExportOptionsPage::OnHScroll(UINT code, UINT, CScrollBar*)
{
    if (m_pRecord == nullptr || m_loading)
        return;
    m_pRecord->m_nQuality = static_cast<int>(SendDlgItemMessage(IDC_EXPORT_QUALITY, TBM_GETPOS)) * 5;
    // The preview follows when the thumb is let go.
    if ((code == TB_ENDTRACK || code == TB_THUMBPOSITION) && m_pRecord->m_nQuality != m_renderedQuality) {
        // Letting the thumb go can send both codes, one after the other. Storing the rendered
        // value makes the second one find no difference, so the export runs once.
        m_renderedQuality = m_pRecord->m_nQuality;
        m_dialog.RenderCurrentPreview();
    }
}
