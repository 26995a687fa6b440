/*
 * Runs the page setup dialog, which edits paper size, orientation, margins and facing-page options
 * on the dialog's own model and print info. Set has to be called before DoModal; OnInitDialog then
 * builds the controls in code and fills them, and Accept checks everything and writes it back.
 * Lengths are kept in document units beside the text shown for them, so that a box left alone
 * gives its exact value and not a rounded one. The paper list, the two size boxes and the
 * orientation buttons follow one another, with m_bFilling holding off the edit notifications that
 * the code itself causes.
 */
#include <QuarnUiGdi/PageSetupDialog.h>

#include "DialogTemplate.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)

namespace {

// One answer shared by all instances of the dialog. While it is set, OnInitDialog asks it for a
// result instead of waiting for the user.
CPageSetupDialog::Answer& SetupAnswer()
{
    static CPageSetupDialog::Answer answer;
    return answer;
}

constexpr LPCTSTR kCustom = L"Custom";
// The paper box's item data: a standard paper's index + 1, 0 for the custom
// entry.
constexpr DWORD_PTR kCustomItem = 0;

// Puts the shorter side first so that papers compare without regard to orientation: 792 x 612 and
// 612 x 792 both become 612 x 792.
CSize Upright(const CSize& size) { return CSize(std::min(size.cx, size.cy), std::max(size.cx, size.cy)); }

// Each side may differ by the tolerance itself, so a size typed in rounded inches or millimetres
// can still match a standard paper.
bool NearSize(const CSize& a, const CSize& b)
{
    return std::abs(a.cx - b.cx) <= QCPaperSizes::kTolerance && std::abs(a.cy - b.cy) <= QCPaperSizes::kTolerance;
}

} // namespace

CPageSetupDialog::CPageSetupDialog(const QCUnit::UnitId& display, CWnd* pParent) : CDialog(), m_display(display)
{
    m_pParentWnd = pParent;
    m_papers.LoadDefaults();
}

void CPageSetupDialog::SetAnswer(Answer answer) { SetupAnswer() = std::move(answer); }

void CPageSetupDialog::Set(const CDocModel& model, const CDocPrintInfo& info)
{
    m_model = model;
    m_info = info;
}

INT_PTR CPageSetupDialog::DoModal()
{
    // The template has to outlive the modal loop, since InitModalIndirect keeps the pointer it is
    // given; as a local it lasts until DoModal returns.
    const CDialogTemplate dialog(L"Page Setup", 240, 200);
    InitModalIndirect(dialog.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

// Shows the sides in the display unit and in the order given, so turning a custom sheet also
// changes its text.
CString CPageSetupDialog::CustomPaperText(const CSize& sheet) const
{
    QCUnit width(sheet.cx, QCUnit::DocUnits), height(sheet.cy, QCUnit::DocUnits);
    width.ConvertTo(m_display);
    height.ConvertTo(m_display);
    CString text;
    text.Format(L"%s (%s, %s)", kCustom, width.FormatUnits(true).GetString(), height.FormatUnits(true).GetString());
    return text;
}

// Lays the controls out in client pixels. Creation order is also the tab order, and each label
// comes right before the box that its access key should reach.
void CPageSetupDialog::CreateControls()
{
    CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    auto label = [&](LPCTSTR text, const CRect& rect) {
        // The labels are owned by m_labels because destroying a CStatic would destroy its window
        // as well.
        auto& pStatic = m_labels.emplace_back(std::make_unique<CStatic>());
        pStatic->Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT, rect, this);
        pStatic->SetFont(pFont);
    };
    auto edit = [&](Length& length, UINT id, const CRect& rect) {
        length.edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, rect,
                             this, id);
        length.edit.SetFont(pFont);
    };
    auto button = [&](CButton& control, LPCTSTR text, DWORD style, const CRect& rect, UINT id) {
        control.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, this, id);
        control.SetFont(pFont);
    };

    label(L"&Paper:", CRect(10, 12, 98, 30));
    m_paper.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(100, 8, 390, 220), this,
                   IdPaper);
    m_paper.SetFont(pFont);
    label(L"&Width:", CRect(10, 42, 98, 60));
    edit(m_width, IdWidth, CRect(100, 38, 190, 60));
    label(L"&Height:", CRect(210, 42, 298, 60));
    edit(m_height, IdHeight, CRect(300, 38, 390, 60));
    // WS_GROUP opens the radio group here and the next WS_GROUP, on the facing box, closes it; the
    // automatic radio buttons clear one another only within that span.
    button(m_portrait, L"P&ortrait", BS_AUTORADIOBUTTON | WS_GROUP, CRect(100, 68, 200, 88), IdPortrait);
    button(m_landscape, L"L&andscape", BS_AUTORADIOBUTTON, CRect(210, 68, 320, 88), IdLandscape);

    label(L"&Left margin:", CRect(10, 104, 98, 122));
    edit(m_left, IdLeft, CRect(100, 100, 190, 122));
    label(L"&Right margin:", CRect(210, 104, 298, 122));
    edit(m_right, IdRight, CRect(300, 100, 390, 122));
    label(L"&Top margin:", CRect(10, 134, 98, 152));
    edit(m_top, IdTop, CRect(100, 130, 190, 152));
    label(L"&Bottom margin:", CRect(210, 134, 298, 152));
    edit(m_bottom, IdBottom, CRect(300, 130, 390, 152));

    button(m_facing, L"&Facing pages", BS_AUTOCHECKBOX | WS_GROUP, CRect(10, 166, 200, 186), IdFacing);
    button(m_leftStart, L"&Start on a left page", BS_AUTOCHECKBOX, CRect(210, 166, 390, 186), IdLeftStart);
    button(m_mirrored, L"&Mirror margins", BS_AUTOCHECKBOX, CRect(10, 192, 200, 212), IdMirrored);
    button(m_balanced, L"Ba&lance margins", BS_AUTOCHECKBOX, CRect(210, 192, 390, 212), IdBalanced);
    button(m_fit, L"F&it to the printer's paper", BS_AUTOCHECKBOX, CRect(10, 222, 390, 242), IdFitToPaper);

    button(m_ok, L"OK", BS_DEFPUSHBUTTON | WS_GROUP, CRect(220, 258, 300, 282), IDOK);
    button(m_cancel, L"Cancel", BS_PUSHBUTTON, CRect(310, 258, 390, 282), IDCANCEL);
}

BOOL CPageSetupDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Sizes the client area to 400 x 292, adding whatever the frame takes. The last controls end
    // at 390 and 282, which leaves a border of 10.
    SetWindowPos(nullptr, 0, 0, 400 + window.Width() - client.Width(), 292 + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    CreateControls();

    // Held until the boxes, the buttons and the paper list agree; otherwise each text set below
    // would run OnSizeEdited on a half-filled dialog.
    m_bFilling = true;
    const CSize sheet = m_model.GetDocSheetSize();
    ShowLength(m_width, sheet.cx);
    ShowLength(m_height, sheet.cy);
    const CRect margins = m_model.GetMargins();
    ShowLength(m_left, margins.left);
    ShowLength(m_top, margins.top);
    ShowLength(m_right, margins.right);
    ShowLength(m_bottom, margins.bottom);
    (sheet.cx > sheet.cy ? m_landscape : m_portrait).SetCheck(BST_CHECKED);
    m_facing.SetCheck(m_model.IsOptionalFacingPages() ? BST_CHECKED : BST_UNCHECKED);
    m_leftStart.SetCheck(m_model.IsLeftStart() ? BST_CHECKED : BST_UNCHECKED);
    m_mirrored.SetCheck(m_model.IsMirroredMargins() ? BST_CHECKED : BST_UNCHECKED);
    m_balanced.SetCheck(m_model.IsBalancedMargins() ? BST_CHECKED : BST_UNCHECKED);
    m_fit.SetCheck(m_info.GetBestFit() ? BST_CHECKED : BST_UNCHECKED);
    // Only drawings have facing pages.
    m_facing.EnableWindow(m_model.GetType() == DocModel::TypeDrawing);
    // The order matters: the list needs its papers before one can be selected, the selection reads
    // the size boxes filled above, and the facing options depend on the state of the facing box.
    FillPapers();
    SelectPaperOfSize();
    EnableFacingOptions();
    m_bFilling = false;

    // Works on a copy, so the answer may replace or clear the shared one while it runs. A result
    // of 0 leaves the dialog open for the user.
    if (Answer answer = SetupAnswer()) {
        const int result = answer(*this);
        if (result == IDOK) {
            // If the values are refused the dialog ends as cancelled, as nobody may be there to
            // correct them.
            if (Accept())
                EndDialog(IDOK);
            else
                EndDialog(IDCANCEL);
        } else if (result != 0) {
            EndDialog(result);
        }
    }
    return TRUE;
}

// Remembers the exact value together with its displayed text, the pair that ReadLength relies on.
// SetWindowText raises EN_CHANGE at once, so m_bFilling is set around it and then put back to what
// it was, which lets callers that already hold it nest this call.
void CPageSetupDialog::ShowLength(Length& length, int value)
{
    QCUnit shown(value, QCUnit::DocUnits);
    shown.ConvertTo(m_display);
    length.value = value;
    length.shown = shown.FormatUnits(true);
    const bool filling = std::exchange(m_bFilling, true);
    length.edit.SetWindowText(length.shown);
    m_bFilling = filling;
}

// Gives the length in a box in document units, or false with value untouched when the text does
// not parse, is no length or is out of range.
bool CPageSetupDialog::ReadLength(const Length& length, int& value) const
{
    CString text;
    length.edit.GetWindowText(text);
    text.Trim();
    // Untouched text returns the stored value, so opening the dialog and pressing OK does not
    // round a size or margin to the digits on display.
    if (text == length.shown) {
        value = length.value;
        return true;
    }
    QCUnit typed;
    if (!QCUnit::ParseUnits(text, m_display.m_unit, typed) || !QCUnit::IsLength(typed.GetUnit().m_unit))
        return false;
    const double units = typed.GetValue(QCUnit::UnitId(QCUnit::DocUnits));
    // Written as a negation so that NaN fails too. The bound keeps the cast within int, and also
    // the sum of two margins in Accept.
    if (!(units > -1e9 && units < 1e9))
        return false;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where a plain cast would cut
    // towards zero.
    value = static_cast<int>(units < 0 ? units - 0.5 : units + 0.5);
    return true;
}

void CPageSetupDialog::FillPapers()
{
    m_paper.ResetContent();
    for (int i = 0; i < m_papers.GetCount(); ++i) {
        const int item = m_paper.AddString(m_papers.GetAt(i).GetName());
        if (item >= 0)
            m_paper.SetItemData(item, static_cast<DWORD_PTR>(i + 1));
    }
}

// Makes the list show the paper that matches the size boxes, in either orientation; the first
// match wins. Without a match it selects a single custom entry, made on first need. Text that
// cannot be read leaves the selection alone.
void CPageSetupDialog::SelectPaperOfSize()
{
    int width = 0, height = 0;
    if (!ReadLength(m_width, width) || !ReadLength(m_height, height))
        return;
    const CSize upright = Upright(CSize(width, height));
    int custom = -1;
    for (int item = 0; item < m_paper.GetCount(); ++item) {
        const DWORD_PTR data = m_paper.GetItemData(item);
        if (data == kCustomItem) {
            custom = item;
            continue;
        }
        if (NearSize(Upright(m_papers.GetAt(static_cast<int>(data) - 1).AsCSize()), upright)) {
            m_paper.SetCurSel(item);
            return;
        }
    }
    // The custom entry takes the new size in its text, in its place.
    const CString text = CustomPaperText(CSize(width, height));
    if (custom >= 0) {
        CString was;
        m_paper.GetLBText(custom, was);
        if (was == text) {
            m_paper.SetCurSel(custom);
            return;
        }
        // A combo box cannot change an item's text, so the entry is deleted and inserted again at
        // the same index. Its item data goes with it and is set again below.
        m_paper.DeleteString(custom);
        custom = m_paper.InsertString(custom, text);
    } else {
        custom = m_paper.AddString(text);
    }
    if (custom >= 0)
        m_paper.SetItemData(custom, kCustomItem);
    m_paper.SetCurSel(custom);
}

// Puts the chosen paper into the size boxes and keeps the orientation: 612 x 792 chosen while
// landscape is checked shows a width of 792 and a height of 612.
void CPageSetupDialog::OnPaperChosen()
{
    const int item = m_paper.GetCurSel();
    if (item < 0)
        return;
    const DWORD_PTR data = m_paper.GetItemData(item);
    if (data == kCustomItem) {
        // A custom size is typed.
        m_width.edit.SetFocus();
        m_width.edit.SetSel(0, -1);
        return;
    }
    const CSize upright = Upright(m_papers.GetAt(static_cast<int>(data) - 1).AsCSize());
    const bool landscape = m_landscape.GetCheck() == BST_CHECKED;
    ShowLength(m_width, landscape ? upright.cy : upright.cx);
    ShowLength(m_height, landscape ? upright.cx : upright.cy);
}

// Follows typing in either size box, first with the orientation and then with the paper.
// Half-typed text that does not parse changes nothing, and a square size keeps the orientation
// already checked.
void CPageSetupDialog::OnSizeEdited()
{
    int width = 0, height = 0;
    if (m_bFilling || !ReadLength(m_width, width) || !ReadLength(m_height, height))
        return;
    if (width != height) {
        m_landscape.SetCheck(width > height ? BST_CHECKED : BST_UNCHECKED);
        m_portrait.SetCheck(width > height ? BST_UNCHECKED : BST_CHECKED);
    }
    const bool filling = std::exchange(m_bFilling, true);
    SelectPaperOfSize();
    m_bFilling = filling;
}

// Swaps width and height when they do not fit the orientation asked for. 612 x 792 turned to
// landscape becomes 792 x 612; a sheet already lying that way, or a square one, stays. The margins
// are not turned.
void CPageSetupDialog::Turn(bool landscape)
{
    int width = 0, height = 0;
    if (!ReadLength(m_width, width) || !ReadLength(m_height, height))
        return;
    if ((width > height) == landscape || width == height)
        return;
    // Exact values change places with their boxes.
    ShowLength(m_width, height);
    ShowLength(m_height, width);
    const bool filling = std::exchange(m_bFilling, true);
    SelectPaperOfSize();
    m_bFilling = filling;
}

void CPageSetupDialog::EnableFacingOptions()
{
    // The box can be checked and yet disabled, when the model carries the flag but is no drawing,
    // so both are tested.
    const bool facing = m_facing.GetCheck() == BST_CHECKED && m_facing.IsWindowEnabled();
    m_leftStart.EnableWindow(facing);
    m_mirrored.EnableWindow(facing);
    m_balanced.EnableWindow(facing);
}

// Returns false in every case, so a failed check in Accept can report, put the focus on the box at
// fault and leave in one statement.
bool CPageSetupDialog::Refuse(Length& length, LPCTSTR message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    length.edit.SetFocus();
    length.edit.SetSel(0, -1);
    return false;
}

// Checks every box before the first write, so a refusal leaves m_model and m_info as they were.
bool CPageSetupDialog::Accept()
{
    int width = 0, height = 0;
    CString range;
    {
        QCUnit low(kMinSide, QCUnit::DocUnits), high(kMaxSide, QCUnit::DocUnits);
        low.ConvertTo(m_display);
        high.ConvertTo(m_display);
        range.Format(L"Please enter a size between %s and %s.", low.FormatUnits(true).GetString(),
                     high.FormatUnits(true).GetString());
    }
    if (!ReadLength(m_width, width) || width < kMinSide || width > kMaxSide)
        return Refuse(m_width, range);
    if (!ReadLength(m_height, height) || height < kMinSide || height > kMaxSide)
        return Refuse(m_height, range);
    CRect margins;
    const std::pair<Length*, LONG*> boxes[] = { { &m_left, &margins.left },
                                                { &m_top, &margins.top },
                                                { &m_right, &margins.right },
                                                { &m_bottom, &margins.bottom } };
    for (const auto& [pBox, pValue] : boxes) {
        int value = 0;
        if (!ReadLength(*pBox, value) || value < 0)
            return Refuse(*pBox, L"Please enter a margin of zero or more.");
        *pValue = value;
    }
    // Equality is refused as well: margins of 500 and 500 on a width of 1000 would leave a page of
    // no width.
    if (margins.left + margins.right >= width)
        return Refuse(m_left, L"The left and right margins leave no room on the page.");
    if (margins.top + margins.bottom >= height)
        return Refuse(m_top, L"The top and bottom margins leave no room on the page.");

    // A size left as it was keeps the model's own paper; a standard paper
    // chosen or typed is named by its code.
    const CSize sheet(width, height);
    if (sheet != m_model.GetDocSheetSize()) {
        const int item = m_paper.GetCurSel();
        const DWORD_PTR data = item >= 0 ? m_paper.GetItemData(item) : kCustomItem;
        const QCPaperSize* pPaper = data != kCustomItem ? &m_papers.GetAt(static_cast<int>(data) - 1) : nullptr;
        // The paper's code and name are taken with the sheet as entered, which keeps its
        // orientation and exact size. The size is compared again so that the code is not given to
        // a sheet that does not match the selected entry.
        if (pPaper != nullptr && NearSize(Upright(pPaper->AsCSize()), Upright(sheet)))
            m_model.SetDocSheetSize(QCPaperSize(pPaper->GetPaperCode(), sheet, pPaper->GetName()));
        else
            m_model.SetDocSheetSize(sheet);
    }
    m_model.SetMargins(margins);
    // For a model that is no drawing the facing box is disabled, and its facing settings stay
    // untouched.
    if (m_facing.IsWindowEnabled()) {
        m_model.SetIsOptionalFacingPages(m_facing.GetCheck() == BST_CHECKED);
        m_model.SetIsLeftStart(m_leftStart.GetCheck() == BST_CHECKED);
        m_model.SetIsMirroredMargins(m_mirrored.GetCheck() == BST_CHECKED);
        m_model.SetIsBalancedMargins(m_balanced.GetCheck() == BST_CHECKED);
    }
    m_info.SetBestFit(m_fit.GetCheck() == BST_CHECKED);
    return true;
}

void CPageSetupDialog::OnOK()
{
    // A refused value leaves the dialog open with the focus on the box to correct.
    if (Accept())
        EndDialog(IDOK);
}

// Handles the paper, size, orientation and facing controls itself. OK, Cancel and the other ids go
// on to CDialog, which calls OnOK and OnCancel.
BOOL CPageSetupDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case IdPaper:
        if (code == CBN_SELCHANGE)
            OnPaperChosen();
        return TRUE;
    case IdWidth:
    case IdHeight:
        if (code == EN_CHANGE)
            OnSizeEdited();
        return TRUE;
    case IdPortrait:
    case IdLandscape:
        if (code == BN_CLICKED) {
            m_portrait.SetCheck(id == IdPortrait ? BST_CHECKED : BST_UNCHECKED);
            m_landscape.SetCheck(id == IdLandscape ? BST_CHECKED : BST_UNCHECKED);
            Turn(id == IdLandscape);
        }
        return TRUE;
    case IdFacing:
        if (code == BN_CLICKED)
            EnableFacingOptions();
        return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

} // namespace QuarnUiGdi
