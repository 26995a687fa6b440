/*
 * Turns a button press into one align command for the current document. OnCreate paints the images
 * and builds the controls, OnSize centres them as a block, and UpdateEnabling fits them to the
 * number of selected objects. A button's id, counted from IdTop, is its index in both m_buttons
 * and kButtons, so the ids, the table and the message map's range have to stay in step. The check
 * boxes and the gap are read when a button is pressed.
 */
#include "studio/panes/AlignPane.h"

#include "model/commands/CmdAlign.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"
#include "Vectrine/StudioRes.h"

#include <cmath>

IMPLEMENT_DYNCREATE(AlignPane, VNDockPane)

BEGIN_MESSAGE_MAP(AlignPane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_CONTROL_RANGE(BN_CLICKED, AlignPane::IdTop, AlignPane::IdDistributeV, &AlignPane::OnAlign)
    ON_BN_CLICKED(AlignPane::IdSpaced, &AlignPane::OnSpaced)
END_MESSAGE_MAP()

namespace {

// Hints after which the buttons follow the selection.
constexpr LPARAM kAlignHints = 0x844;
constexpr int kImage = 18;

// In each row exactly one of horizontal and vertical is nonzero. The image is a cell of the strip,
// and for the two distributes it does not follow the id order.
struct AlignButton {
    int image;
    const wchar_t* tip;
    int horizontal;
    int vertical;
};

// By id from the top button; the distribute modes are for even gaps ("Spaced" picks 8 and 7).
constexpr AlignButton kButtons[] = {
    { 0, L"Align Top", 0, 2 },          { 1, L"Align Bottom", 0, 4 },    { 2, L"Align Left", 1, 0 },
    { 3, L"Align Right", 3, 0 },        { 4, L"Horizontal Centre", 5, 0 }, { 5, L"Vertical Centre", 0, 6 },
    { 7, L"Horizontal Distribute", 9, 0 }, { 6, L"Vertical Distribute", 0, 10 },
};

// The strip: edges and centres as a bar against a rule, distributes as three bars.
void DrawStrip(CBitmap& strip)
{
    CClientDC screen(static_cast<CWnd*>(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    // Made compatible with the screen, because a fresh memory DC holds a monochrome bitmap and
    // would give a strip without colours.
    strip.CreateCompatibleBitmap(&screen, kImage * 8, kImage);
    CBitmap* pOld = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, kImage * 8, kImage, GetSysColor(COLOR_BTNFACE));
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    const COLORREF rule = RGB(200, 0, 0);
    const auto cell = [](int i) { return i * kImage; };
    dc.FillSolidRect(cell(0) + 1, 1, 16, 1, rule), dc.FillSolidRect(cell(0) + 4, 2, 4, 10, ink), dc.FillSolidRect(cell(0) + 10, 2, 4, 6, ink);
    dc.FillSolidRect(cell(1) + 1, 16, 16, 1, rule), dc.FillSolidRect(cell(1) + 4, 6, 4, 10, ink), dc.FillSolidRect(cell(1) + 10, 10, 4, 6, ink);
    dc.FillSolidRect(cell(2) + 1, 1, 1, 16, rule), dc.FillSolidRect(cell(2) + 2, 4, 10, 4, ink), dc.FillSolidRect(cell(2) + 2, 10, 6, 4, ink);
    dc.FillSolidRect(cell(3) + 16, 1, 1, 16, rule), dc.FillSolidRect(cell(3) + 6, 4, 10, 4, ink), dc.FillSolidRect(cell(3) + 10, 10, 6, 4, ink);
    dc.FillSolidRect(cell(4) + 8, 1, 1, 16, rule), dc.FillSolidRect(cell(4) + 3, 4, 11, 4, ink), dc.FillSolidRect(cell(4) + 5, 10, 7, 4, ink);
    dc.FillSolidRect(cell(5) + 1, 8, 16, 1, rule), dc.FillSolidRect(cell(5) + 4, 3, 4, 11, ink), dc.FillSolidRect(cell(5) + 10, 5, 4, 7, ink);
    for (int i = 0; i < 3; ++i) {
        dc.FillSolidRect(cell(6) + 3, 2 + 6 * i, 12, 3, ink);
        dc.FillSolidRect(cell(7) + 2 + 6 * i, 3, 3, 12, ink);
    }
    dc.SelectObject(pOld);
}

// The stock font needs no deleting; the CFont is a temporary wrapper, fit for immediate use but
// not for keeping.
CFont* AlignFont()
{
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

} // namespace

AlignPane::AlignPane() : VNDockPane(IDS_PANE_ALIGN, CSize(250, 92), CSize(250, 92), CSize(250, 92)) {}

// The window is destroyed while the members still exist, so the child windows go before the
// control objects and the image strip.
AlignPane::~AlignPane()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT AlignPane::GetTabCommandID() const { return ID_TAB_ALIGN; }

int AlignPane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    DrawStrip(m_images);
    const CRect none(0, 0, 0, 0);
    m_divider.Create(none, this, 0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i].Create(none, this, IdTop + static_cast<UINT>(i));
        m_buttons[i].SetImage(&m_images, kButtons[i].image);
        m_buttons[i].SetTooltip(kButtons[i].tip);
    }
    const DWORD checkStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    // This box has no click handler: it toggles itself, and OnAlign reads its state.
    m_includePage.Create(L"Include Page", checkStyle, none, this, IdIncludePage);
    m_includePage.SetFont(AlignFont());
    m_spaced.Create(L"Spaced", checkStyle, none, this, IdSpaced);
    m_spaced.SetFont(AlignFont());
    m_spacing.CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, none, this, IdSpacing);
    m_spacing.SetFont(AlignFont());
    m_spacing.SetDisplayUnit(QCUnit::UnitId(QCUnit::Inches, 1.0));
    // The limits are the range of int, so that OnAlign's cast of the value cannot overflow.
    m_spacing.Setup(QCUnit(-2147483648.0, QCUnit::DocUnits), QCUnit(2147483647.0, QCUnit::DocUnits), QCUnit(1, QCUnit::DocUnits));
    m_spacing.SetValue(QCUnit(0, QCUnit::DocUnits), true);
    m_spacing.EnableWindow(FALSE);
    UpdateEnabling();
    return 0;
}

void AlignPane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // A size message can arrive while the base class is still creating the window. The spacing
    // edit is created last, so its handle shows that the other controls were set up before it.
    if (cx < 1 || cy < 1 || m_spacing.GetSafeHwnd() == nullptr)
        return;
    // Left edge of the centred block: a width of 250 gives (250 - 192) * 0.5 = 29. The six align
    // buttons then start at 29, 61 and so on to 189, and the distributes at 157 and 189, below the
    // last two.
    const int a = static_cast<int>((cx - kBlockWidth) * 0.5);
    const auto place = [](CWnd& w, int x, int y, int width, int height) {
        w.SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (int i = 0; i < 6; ++i)
        place(m_buttons[size_t(i)], a + 32 * i, 3, 30, 30);
    place(m_divider, a, 33, kBlockWidth, 10);
    place(m_buttons[6], a + 128, 39, 30, 30);
    place(m_buttons[7], a + 160, 39, 30, 30);
    place(m_spaced, a, 43, 60, 20);
    place(m_spacing, a + 60, 43, 66, 20);
    place(m_includePage, a, 64, 150, 20);
}

void AlignPane::SetDrawingScale(DrawingScaleUnit scale)
{
    if (m_spacing.GetSafeHwnd() == nullptr)
        return;
    m_spacing.SetDisplayUnit(QCUnit::UnitId(scale.unitId, scale.ratio));
    m_spacing.SetValue(m_spacing.GetValue(), true);
}

void AlignPane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    if (GetSafeHwnd() == nullptr || !IsWindowVisible() || m_pDoc == nullptr || m_pView == nullptr)
        return;
    // A zero hint refreshes too; any other needs a bit in common with the mask: 0x4 passes, 0x1
    // does not.
    if (hint != 0 && (hint & kAlignHints) == 0)
        return;
    UpdateEnabling();
}

void AlignPane::UpdateEnabling()
{
    // Without a document the count is 0 and all of these controls are disabled. One object enables
    // the six align buttons, two enable the rest, though the gap edit also needs Spaced checked.
    const int selected = m_pDoc != nullptr ? m_pDoc->GetSelection().GetCount() : 0;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].EnableWindow(selected >= (i < 6 ? 1 : 2));
    m_includePage.EnableWindow(selected >= 2);
    m_spaced.EnableWindow(selected >= 2);
    m_spacing.EnableWindow(selected >= 2 && m_spaced.GetCheck() == BST_CHECKED);
}

void AlignPane::OnSpaced()
{
    m_spacing.EnableWindow(m_spaced.GetCheck() == BST_CHECKED);
}

void AlignPane::OnAlign(UINT id)
{
    if (m_pDoc == nullptr || id < IdTop || id > IdDistributeV)
        return;
    const AlignButton& button = kButtons[id - IdTop];
    // A single object is aligned to the page whatever the check box says, as the box is disabled
    // below two objects.
    const bool page = m_pDoc->GetSelection().GetCount() == 1 || m_includePage.GetCheck() == BST_CHECKED;
    const bool spaced = m_spaced.GetCheck() == BST_CHECKED;
    int horizontal = button.horizontal;
    int vertical = button.vertical;
    int gapX = 0;
    int gapY = 0;
    if (id == IdDistributeH || id == IdDistributeV) {
        // The edit gives up the focus first, so that a typed gap counts.
        SetFocus();
        // Fractions of a document unit are cut toward zero: 12.9 gives 12 and -12.9 gives -12.
        const int gap = static_cast<int>(std::trunc(m_spacing.GetValue().GetValue(QCUnit::DocUnits)));
        if (id == IdDistributeH) {
            horizontal = spaced ? 8 : 9;
            gapX = gap;
        } else {
            vertical = spaced ? 7 : 10;
            gapY = gap;
        }
    }
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdAlign(horizontal, vertical, gapX, gapY, page)));
}
