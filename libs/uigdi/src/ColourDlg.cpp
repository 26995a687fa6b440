/*
 * Modal colour editor with two pages: a wheel with RGB sliders and a name field, or a palette
 * grid. The dialog works on its own clone of the colour and keeps a second clone to show old
 * beside new. A change in the wheel, sliders or grid arrives in OnNotify, goes through
 * OnSetNewColour into the working colour and is then pushed back to the wheel and sliders. Palette
 * storage is reached through calls such as GetColourAt and AddColour, after which the grid is
 * refilled. The child controls exist only from OnInitDialog on.
 */
#include <QuarnUiGdi/ColourDlg.h>

#include "DialogTemplate.h"

#include <QuarnUiGdi/ColourGridCell.h>
#include <QuarnUiGdi/ColourRGBSliderCtrl.h>
#include <QuarnUiGdi/ColourTriangleCtrl.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <QuarnGDI/colour/RGBColour.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CColourDlg, CDialog)

BEGIN_MESSAGE_MAP(CColourDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

CColourDlg::Answer& ColourDlgAnswer()
{
    // One answer is shared by all dialogs of this class and stays in force until SetAnswer
    // replaces it.
    static CColourDlg::Answer answer;
    return answer;
}

// Client size in pixels. The template in DoModal is measured in dialog units, so OnInitDialog
// resizes the window to this.
constexpr int kWidth = 380;
constexpr int kHeight = 250;

} // namespace

// A null colour starts as black. m_pOriginal is cloned from m_pColour, so m_pColour must stay
// declared before it in the class, since members are initialised in declaration order.
CColourDlg::CColourDlg(const QuarnGDI::CColour* pColour, bool flag, CWnd* pParent, DWORD mode)
    : CDialog(), m_pColour(pColour != nullptr ? pColour->Clone() : new QuarnGDI::CRGBColour(RGB(0, 0, 0))),
      m_pOriginal(m_pColour->Clone()), m_flag(flag), m_page(mode == 1 ? 1 : 0)
{
    m_pParentWnd = pParent;
}

CColourDlg::~CColourDlg() = default;

void CColourDlg::SetAnswer(Answer answer)
{
    ColourDlgAnswer() = std::move(answer);
}

INT_PTR CColourDlg::DoModal()
{
    const CDialogTemplate dialog(L"Colour", 250, 160);
    // The template is used by pointer, so the local object has to live until the modal loop
    // returns.
    InitModalIndirect(dialog.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CColourDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // Window size less client size is the room taken by frame and caption. With a window 16 pixels
    // wider than its client, the width becomes 396 and the client is exactly 380.
    SetWindowPos(nullptr, 0, 0, kWidth + window.Width() - client.Width(), kHeight + window.Height() - client.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    m_colourPage.Create(L"Colour", child | BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_GROUP, CRect(8, 8, 88, 30), this, IdColourPage);
    m_palettePage.Create(L"Palette", child | BS_AUTORADIOBUTTON | BS_PUSHLIKE, CRect(92, 8, 172, 30), this, IdPalettePage);
    m_pWheel = std::make_unique<ColourTriangleCtrl>();
    m_pWheel->Create(child, CRect(8, 38, 168, 198), this, IdWheel);
    m_pSliders = std::make_unique<ColourRGBSliderCtrl>();
    m_pSliders->Create(child, CRect(176, 38, kWidth - 8, 108), this, IdSliders);
    m_oldNew = CRect(176, 116, 256, 156);
    m_nameLabel.Create(L"Name:", child, CRect(176, 168, 216, 188), this, IDC_STATIC);
    m_name.Create(child | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, CRect(220, 166, kWidth - 8, 188), this, IdName);
    m_pGrid = std::make_unique<CGridCtrl>();
    // The grid takes the same area as the wheel and sliders and is created hidden. ShowPage
    // decides which of them is seen.
    m_pGrid->Create(WS_CHILD | WS_BORDER, CRect(8, 38, kWidth - 8, 198), this, IdPalette);
    m_pGrid->SetCellSize(20);
    m_options.Create(L"Options", child | BS_PUSHBUTTON, CRect(8, kHeight - 34, 88, kHeight - 10), this, IdOptions);
    m_help.Create(L"Help", child | BS_PUSHBUTTON, CRect(92, kHeight - 34, 172, kHeight - 10), this, IdHelp);
    m_ok.Create(L"OK", child | BS_DEFPUSHBUTTON | WS_TABSTOP, CRect(kWidth - 176, kHeight - 34, kWidth - 96, kHeight - 10), this, IDOK);
    m_cancel.Create(L"Cancel", child | BS_PUSHBUTTON | WS_TABSTOP, CRect(kWidth - 88, kHeight - 34, kWidth - 8, kHeight - 10), this, IDCANCEL);
    for (CWnd* pWnd : { static_cast<CWnd*>(&m_colourPage), static_cast<CWnd*>(&m_palettePage), static_cast<CWnd*>(&m_nameLabel),
                        static_cast<CWnd*>(&m_name), static_cast<CWnd*>(&m_options), static_cast<CWnd*>(&m_help),
                        static_cast<CWnd*>(&m_ok), static_cast<CWnd*>(&m_cancel) })
        pWnd->SetFont(CFont::FromHandle(font));
    m_updating = true;
    m_name.SetWindowText(m_pColour->GetName());
    m_updating = false;
    ShowColourInControls();
    RefreshPalette();
    ShowPage();
    // The answer is copied first, so it stays alive even if it calls SetAnswer while it runs.
    if (Answer answer = ColourDlgAnswer()) {
        const int button = answer(*this);
        // IDOK goes through OnOK so that the typed name is stored as with a real click. Other
        // values close the dialog directly, and 0 leaves it open for the user.
        if (button == IDOK)
            OnOK();
        else if (button != 0)
            EndDialog(button);
    }
    return TRUE;
}

void CColourDlg::ShowPage()
{
    m_colourPage.SetCheck(m_page == 0 ? BST_CHECKED : BST_UNCHECKED);
    m_palettePage.SetCheck(m_page == 1 ? BST_CHECKED : BST_UNCHECKED);
    const int colour = m_page == 0 ? SW_SHOW : SW_HIDE;
    m_pWheel->ShowWindow(colour);
    m_pSliders->ShowWindow(colour);
    m_name.ShowWindow(colour);
    m_nameLabel.ShowWindow(colour);
    m_pGrid->ShowWindow(m_page == 1 ? SW_SHOW : SW_HIDE);
    Invalidate();
}

void CColourDlg::SetActivePage(int page)
{
    // Any value but 1 means the colour page. Before the window exists the page is only remembered,
    // and OnInitDialog shows it.
    m_page = page == 1 ? 1 : 0;
    if (GetSafeHwnd() != nullptr)
        ShowPage();
}

void CColourDlg::SetColour(const QuarnGDI::CColour& colour)
{
    m_pColour.reset(colour.Clone());
    if (GetSafeHwnd() != nullptr)
        ShowColourInControls();
}

void CColourDlg::ShowColourInControls()
{
    // While the flag is set, OnNotify skips its own handling, so filling the controls cannot come
    // back as a choice by the user.
    m_updating = true;
    // Each control takes ownership of what it is given, so each needs a clone of its own.
    m_pWheel->SetNewColour(m_pColour->Clone());
    m_pSliders->SetNewColour(m_pColour->Clone());
    m_updating = false;
    InvalidateRect(m_oldNew, FALSE);
}

void CColourDlg::OnSetNewColour(const QuarnGDI::CColour& colour)
{
    // A colour picked by position has no name, so the current name is carried over. A named
    // colour, such as one from the palette, keeps its own.
    const CString name = m_pColour->GetName();
    m_pColour.reset(colour.Clone());
    if (m_pColour->GetName().IsEmpty())
        m_pColour->SetName(name);
    // The argument may be the wheel's or sliders' own colour, which this call replaces. It must
    // not be used afterwards.
    ShowColourInControls();
}

int CColourDlg::GetSelectedColourIndex() const
{
    return m_pGrid ? m_pGrid->GetCurSel() : -1;
}

void CColourDlg::SelectPaletteColour(int index)
{
    if (m_pGrid)
        m_pGrid->SetCurSel(index);
}

void CColourDlg::RefreshPalette()
{
    if (!m_pGrid)
        return;
    const int selected = m_pGrid->GetCurSel();
    m_pGrid->RemoveAll();
    const int count = GetCount();
    // Cells are added in index order, because OnNotify passes the number of the selected cell to
    // GetColourAt.
    for (int i = 0; i < count; ++i)
        if (const QuarnGDI::CColour* pColour = GetColourAt(i))
            m_pGrid->AddCell(new CColourGridCell(*pColour));
    // The selection is kept by position. If cell 4 of five was selected and four remain, 4 is past
    // the end and nothing is selected.
    m_pGrid->SetCurSel(selected < m_pGrid->GetCount() ? selected : -1);
}

CString CColourDlg::GetNameText() const
{
    CString text;
    if (m_name.GetSafeHwnd() != nullptr)
        m_name.GetWindowText(text);
    text.Trim();
    return text;
}

void CColourDlg::ShowColourInPaletteWarning()
{
    AfxMessageBox(L"That colour is already in the palette.", MB_OK | MB_ICONINFORMATION);
}

void CColourDlg::OnAddToPalette()
{
    // The typed name goes on a copy, so adding to the palette does not rename the colour being
    // edited.
    std::unique_ptr<QuarnGDI::CColour> colour(m_pColour->Clone());
    const CString name = GetNameText();
    if (!name.IsEmpty())
        colour->SetName(name);
    if (IsInPalette(*colour))
        ShowColourInPaletteWarning();
    else
        AddColour(*colour);
    RefreshPalette();
}

void CColourDlg::OnSavePalette()
{
    SavePaletteFile();
}

void CColourDlg::OnLoadPalette()
{
    LoadPaletteFile();
    RefreshPalette();
}

void CColourDlg::OnDeleteFromPalette()
{
    DeleteSelected();
    RefreshPalette();
}

CRect CColourDlg::GetOptionsButtonRect() const
{
    // The rectangle is in screen coordinates.
    CRect rect;
    m_options.GetWindowRect(&rect);
    return rect;
}

void CColourDlg::OnOK()
{
    const CString name = GetNameText();
    // A blank field keeps the old name.
    if (name != m_pColour->GetName() && !name.IsEmpty())
        m_pColour->SetName(name);
    CDialog::OnOK();
}

BOOL CColourDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && !m_updating) {
        if (pHeader->idFrom == IdWheel || pHeader->idFrom == IdSliders) {
            if (pHeader->code == ColourControl::ColourChangedCode) {
                const ColourControl* pControl = pHeader->idFrom == IdWheel ? static_cast<ColourControl*>(m_pWheel.get())
                                                                           : static_cast<ColourControl*>(m_pSliders.get());
                if (pControl->GetColour() != nullptr)
                    OnSetNewColour(*pControl->GetColour());
            }
            // Other codes from the wheel and sliders are taken as handled too and do not reach the
            // base class.
            return TRUE;
        }
        if (pHeader->idFrom == IdPalette && pHeader->code == CGridCtrl::Clicked) {
            if (const QuarnGDI::CColour* pColour = GetColourAt(m_pGrid->GetCurSel()))
                OnSetNewColour(*pColour);
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CColourDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IdColourPage: SetActivePage(0); return TRUE;
    case IdPalettePage: SetActivePage(1); return TRUE;
    case IdOptions: ShowOptionsMenu(); return TRUE;
    case IdHelp: ShowHelp(); return TRUE;
    default: break;
    }
    // OK and Cancel are left to CDialog, which leads IDOK back to OnOK above.
    return CDialog::OnCommand(wParam, lParam);
}

void CColourDlg::OnPaint()
{
    // Constructed before the page test because it validates the update region. Returning without
    // it would bring WM_PAINT back again and again.
    CPaintDC dc(this);
    if (m_page != 0)
        return;
    // The colour the dialog was opened with beside the one chosen.
    CRect left(m_oldNew.left, m_oldNew.top, m_oldNew.CenterPoint().x, m_oldNew.bottom);
    // Both halves meet at the centre: with m_oldNew from 176 to 256, the split is at x = 216.
    CRect right(left.right, m_oldNew.top, m_oldNew.right, m_oldNew.bottom);
    dc.FillSolidRect(left, m_pOriginal->GetRGB());
    dc.FillSolidRect(right, m_pColour->GetRGB());
    dc.FrameRect(m_oldNew, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
}

} // namespace QuarnUiGdi
