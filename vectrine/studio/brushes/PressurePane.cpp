/*
 * Turns the controls of the pane into a CStroke_Pressure and back. ShowFromSelection reads the
 * style that ShownStyle picks and fills the curve window and the two edits; it runs on document
 * updates. In the other direction OnCommand and the curve window call ApplyPressure, which gathers
 * the controls again and writes to the selection's brush strokes or to the object defaults. Both
 * profile lists are filled from the shared PressureProfileTable and keep pointers to its entries
 * as item data, so they have to be refilled after the table loses an entry.
 */
#include "studio/brushes/PressurePane.h"

#include "Vectrine/BrushesRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "Vectrine/StudioRes.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"
#include "model/tables/brushes/ObjectStrokePressureUpdateVisitor.h"
#include "model/tables/brushes/PressureProfileTable.h"
#include "model/objects/FilledDo.h"
#include "model/undo/DocEditScope.h"
#include "studio/colour/SwatchPaneParts.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <QUI/MenuMgr.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/PressureProfile.h>
#include <QuarnGDI/lines/Stroke_Pressure.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

constexpr int kItemHeight = 25;

// Three cases, in this order: the first brush stroke found in the selection supplies the style; a
// selection without any gives null; with nothing selected the defaults supply it. A line style
// that is not a CLineStyleStroke also ends as null through the cast, so callers must test the
// result.
const QuarnGDI::CLineStyleStroke* ShownStyle(CVectrineDoc* pDoc)
{
    if (pDoc == nullptr)
        return nullptr;
    CSelection& selection = pDoc->GetSelection();
    CObjectStrokeBrushUIVisitor brushes;
    brushes.VisitSelection(&selection);
    if (brushes.GetFirst() != nullptr)
        return dynamic_cast<const QuarnGDI::CLineStyleStroke*>(brushes.GetFirst()->GetLineStyle());
    // A selection without brush strokes shows none.
    if (selection.GetCount() > 0)
        return nullptr;
    return dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&pDoc->GetObjectDefaults().GetBrushLineStyle());
}

} // namespace

// --- the stored profiles' lists -------------------------------------------------------------------

BOOL CPressureProfileCombo::Create(const RECT& rect, CWnd* pParent, UINT id)
{
    if (!CComboBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                               CBS_DISABLENOSCROLL,
                           rect, pParent, id))
        return FALSE;
    // Index -1 addresses the closed combo's own field, which is thus 15 pixels high while the rows
    // of the dropped list get their height from MeasureItem.
    SetItemHeight(-1, 15);
    return TRUE;
}

// The text stays empty because the item is painted by the table; what counts is the pointer in the
// item data. The combo does not own the profile, which must outlive the item. The style has no
// CBS_SORT, so items keep the order in which they were added.
void CPressureProfileCombo::AddProfile(const QuarnGDI::CPressureProfile* pProfile)
{
    const int index = AddString(L"");
    SetItemDataPtr(index, const_cast<QuarnGDI::CPressureProfile*>(pProfile));
}

// An index out of range, such as the -1 of an empty choice, gives null, which the curve window's
// SetCurve takes as "no curve".
const QuarnGDI::CPressureProfile* CPressureProfileCombo::GetProfile(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<const QuarnGDI::CPressureProfile*>(GetItemDataPtr(index));
}

void CPressureProfileCombo::Refill()
{
    ResetContent();
    const PressureProfileTable& table = PressureProfileTable::Instance();
    for (int i = 0; i < table.GetCount(); ++i)
        AddProfile(table.GetAt(i));
}

void CPressureProfileCombo::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    pMeasure->itemHeight = kItemHeight;
}

void CPressureProfileCombo::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    PressureProfileTable::Instance().DrawItem(*pDraw);
}

// Adds the entries in table order to an unsorted list, so a list index is also a table index;
// OnDelete relies on that.
void CPressureProfileList::Refill()
{
    ResetContent();
    const PressureProfileTable& table = PressureProfileTable::Instance();
    for (int i = 0; i < table.GetCount(); ++i) {
        const int index = AddString(L"");
        // The list box is owner-drawn without LBS_HASSTRINGS, so AddString stored the address of
        // the literal as item data. This call replaces it with the profile.
        SetItemDataPtr(index, const_cast<QuarnGDI::CPressureProfile*>(table.GetAt(i)));
    }
}

void CPressureProfileList::MeasureItem(LPMEASUREITEMSTRUCT pMeasure)
{
    CRect client;
    GetClientRect(&client);
    pMeasure->itemWidth = static_cast<UINT>(client.Width());
    pMeasure->itemHeight = kItemHeight;
}

void CPressureProfileList::DrawItem(LPDRAWITEMSTRUCT pDraw)
{
    PressureProfileTable::Instance().DrawItem(*pDraw);
}

// --- "Pressure Profiles" --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPressureProfileManagerDlg, CAnsweredDialog)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_PRESSURE_PROFILE_DELETE, &CPressureProfileManagerDlg::OnDelete)
END_MESSAGE_MAP()

CPressureProfileManagerDlg::CPressureProfileManagerDlg(CWnd* pParent) : CAnsweredDialog(IDD_PRESSURE_PROFILES, pParent) {}

// The list is created here in code rather than by the dialog template, above a strip of 30 pixels
// left at the bottom. The initial index is checked against the count because the table may be
// empty or shorter than the caller assumed.
void CPressureProfileManagerDlg::OnControlsReady()
{
    CRect client;
    GetClientRect(&client);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY,
                  CRect(5, 5, client.right - 5, client.bottom - 30), this, IDC_PRESSURE_PROFILE_LIST);
    m_list.Refill();
    if (m_initial >= 0 && m_initial < m_list.GetCount()) {
        m_list.SetCurSel(m_initial);
        m_list.SetTopIndex(m_initial);
    }
    GetDlgItem(IDC_PRESSURE_PROFILE_DELETE)->EnableWindow(m_list.GetCount() > 0 ? TRUE : FALSE);
}

void CPressureProfileManagerDlg::OnSize(UINT type, int cx, int cy)
{
    CAnsweredDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive before OnControlsReady has created the list, hence the test of its
    // handle.
    if (cx > 0 && cy > 0 && m_list.GetSafeHwnd() != nullptr)
        m_list.MoveWindow(5, 5, cx - 10, cy - 30);
}

// Removes the table entry at the list's index and refills, as the remaining items move up. The
// choice stays at the same position or falls back to the new last one: deleting index 2 of 3
// leaves 2 entries and selects index 1. Once the table is empty the button is disabled.
void CPressureProfileManagerDlg::OnDelete()
{
    const int index = m_list.GetCurSel();
    if (index < 0)
        return;
    PressureProfileTable::Instance().Remove(index, true);
    m_list.Refill();
    if (m_list.GetCount() > 0) {
        m_initial = std::max(0, std::min(index, m_list.GetCount() - 1));
        m_list.SetCurSel(m_initial);
    } else {
        GetDlgItem(IDC_PRESSURE_PROFILE_DELETE)->EnableWindow(FALSE);
    }
}

// --- the pane -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(PressurePane, VNDockPane)

BEGIN_MESSAGE_MAP(PressurePane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

PressurePane::PressurePane() : VNDockPane(IDS_PANE_PRESSURE, CSize(250, 115), CSize(250, 120), CSize(250, 140)) {}

// The window is destroyed here, while the child control members still exist; by the time the base
// destructor runs they would be gone.
PressurePane::~PressurePane()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT PressurePane::GetTabCommandID() const { return ID_TAB_PRESSURE; }

// Any control that cannot be created makes this return -1, which cancels the creation of the pane.
// The rectangles are placeholders, since OnSize does the layout. The combo's height of 500
// includes its dropped list.
int PressurePane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    if (!m_curve.Create(CRect(0, 0, 1, 1), this, IDC_PRESSURE_CURVE))
        return -1;
    CFont* pFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    for (auto [pEdit, id] : { std::pair { &m_width, IDC_PRESSURE_WIDTH }, std::pair { &m_opacity, IDC_PRESSURE_OPACITY } }) {
        if (!pEdit->CreateEx(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(),
                             this, id))
            return -1;
        pEdit->SetFont(pFont);
        pEdit->SetWindowText(L"100");
    }
    if (!m_reset.Create(QCResString(IDS_PRESSURE_RESET), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(), this,
                        IDC_PRESSURE_RESET))
        return -1;
    m_reset.SetFont(pFont);
    if (!m_profiles.Create(CRect(0, 0, 10, 500), this, IDC_PRESSURE_PROFILES))
        return -1;
    m_profiles.Refill();
    return 0;
}

// Lays out from the bottom up: two rows of 21 pixels at cy - 50 and cy - 25, with the curve taking
// the rest. At 250 x 140 the curve gets 244 x 81 pixels, the edits start at x = 182, and the
// button and combo are 154 wide. The std::max calls keep a small pane from producing negative
// sizes.
void PressurePane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    if (cx <= 0 || cy < 1 || m_curve.GetSafeHwnd() == nullptr)
        return;
    m_curve.MoveWindow(3, 5, cx - 6, std::max(cy - 59, 1));
    m_width.MoveWindow(cx - 68, cy - 50, 65, 21);
    m_opacity.MoveWindow(cx - 68, cy - 25, 65, 21);
    m_reset.MoveWindow(3, cy - 50, std::max(0, cx - 96), 21);
    m_profiles.MoveWindow(3, cy - 25, std::max(0, cx - 96), 500);
    // The icons hang on the right and bottom edges, so a new size moves them and the old ones must
    // be painted over.
    Invalidate();
}

// Paints the two icons and a separator line into the gap that OnSize leaves between the left
// column and the edits; the offsets from w and h here must change together with those there.
void PressurePane::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    // The width icon: a stroke thinning to the right; the opacity icon: a
    // square half filled.
    const POINT wedge[] = { { w - 87, h - 44 }, { w - 72, h - 40 }, { w - 87, h - 36 } };
    CBrush dark(::GetSysColor(COLOR_BTNTEXT));
    CBrush* pOldBrush = dc.SelectObject(&dark);
    // Without a pen the polygon has no outline. Pen and brush are put back afterwards, because a
    // GDI object must not be destroyed while it is selected in a device context.
    CPen* pOldPen = static_cast<CPen*>(dc.SelectStockObject(NULL_PEN));
    dc.Polygon(wedge, 3);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
    CBrush frame(::GetSysColor(COLOR_BTNTEXT));
    dc.FrameRect(CRect(w - 86, h - 21, w - 74, h - 9), &frame);
    dc.FillSolidRect(CRect(w - 86, h - 21, w - 80, h - 9), ::GetSysColor(COLOR_BTNTEXT));
    dc.FillSolidRect(CRect(w - 89, h - 50, w - 88, h - 4), ::GetSysColor(COLOR_BTNSHADOW));
}

HMENU PressurePane::GetContextMenu()
{
    HMENU hMenu = QUIMenuMgr::Instance().GetDefaultMenu(L"VectrineStudioSwatch");
    if (hMenu == nullptr)
        return nullptr;
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    AppendNamedMenuItems(hMenu, L"VectrinePressurePane");
    // With no stored profile there is nothing to manage, so the command is shown greyed.
    if (PressureProfileTable::Instance().GetCount() == 0)
        ::EnableMenuItem(hMenu, ID_PRESSURE_MANAGE_PROFILES, MF_BYCOMMAND | MF_GRAYED);
    return hMenu;
}

// Spaces and trailing percent signs are cut off, then wcstod reads the leading number: "50 %"
// gives 50, "150" is limited to 100, "-5" to 0, and "abc", an empty text or "inf" give 100. The
// result is a percentage; ApplyPressure turns it into a scale.
double PressurePane::Percent(const CEdit& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    text.TrimRight(L'%');
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    if (text.IsEmpty() || end == static_cast<LPCWSTR>(text) || !std::isfinite(value))
        return 100.0;
    return std::clamp(value, 0.0, 100.0);
}

// Limits the scale to 0..1 and rounds to one decimal of a percent: 0.3333 becomes 333 tenths and
// shows as "33.3", while 0.5 shows as "50", because %g drops trailing zeros.
void PressurePane::ShowPercent(CEdit& edit, double scale)
{
    CString text;
    text.Format(L"%g", std::round(std::clamp(scale, 0.0, 1.0) * 1000.0) / 10.0);
    edit.SetWindowText(text);
}

// A hidden pane ignores updates. When visible it reloads for the hint 0 or for a hint with bit 4
// set.
void PressurePane::OnDocumentUpdate(CView*, LPARAM hint, CObject*)
{
    if (m_curve.GetSafeHwnd() == nullptr || !IsWindowVisible())
        return;
    if (hint == 0 || (hint & 4) != 0)
        ShowFromSelection();
}

// Loading does not write back to the document: SetCurve and SetRange do not call Apply, and
// setting an edit's text does not send the EN_KILLFOCUS that OnCommand waits for.
void PressurePane::ShowFromSelection()
{
    if (m_curve.GetSafeHwnd() == nullptr)
        return;
    if (const QuarnGDI::CLineStyleStroke* pStyle = ShownStyle(m_pDoc)) {
        const QuarnGDI::CStroke_Pressure& pressure = pStyle->GetStroke().GetPressure();
        // The range comes before the curve because SetRange does not repaint; the SetCurve after
        // it invalidates the window for both.
        m_curve.SetRange(pressure.GetUpper(), pressure.GetLower());
        m_curve.SetCurve(pressure.GetPressure());
        ShowPercent(m_width, pressure.m_widthScale);
        ShowPercent(m_opacity, pressure.m_opacityScale);
    } else {
        m_curve.SetCurve(nullptr);
        m_width.SetWindowText(L"100");
        m_opacity.SetWindowText(L"100");
    }
}

// Builds a complete pressure from the controls, so one edit writes curve, range and both scales
// together, not just the value that changed. With a selection the defaults stay as they are, even
// when it holds no brush stroke.
void PressurePane::ApplyPressure()
{
    if (m_curve.GetSafeHwnd() == nullptr || m_width.GetSafeHwnd() == nullptr || m_opacity.GetSafeHwnd() == nullptr ||
        m_pDoc == nullptr)
        return;
    QuarnGDI::CStroke_Pressure pressure;
    pressure.m_widthScale = Percent(m_width) * 0.01;
    pressure.m_opacityScale = Percent(m_opacity) * 0.01;
    const double upper = m_curve.GetUpper(), lower = m_curve.GetLower();
    pressure.SetPressureRange(&upper, &lower);
    const auto profile = m_curve.GetCurve();
    // The profile is null when the window shows no curve. It belongs to this function and lives
    // until its end.
    pressure.SetPressure(profile.get());
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() > 0) {
        CObjectStrokeBrushUIVisitor brushes;
        brushes.VisitSelection(&selection);
        // Leaving before the edit scope is opened means that a selection without brush strokes
        // starts no edit.
        if (brushes.GetFirst() == nullptr)
            return;
        const CString description = QCResString(IDS_PRESSURE_EDIT);
        // The scope receives the address of the description, which is declared first and so
        // outlives it. The update has to run while the scope is open.
        CDocEditScope scope(*m_pDoc, &description);
        CObjectStrokePressureUpdateVisitor update(&pressure);
        update.VisitSelection(&selection);
        return;
    }
    const auto* pDefault =
        dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&m_pDoc->GetObjectDefaults().GetBrushLineStyle());
    if (pDefault == nullptr)
        return;
    // The defaults hand out a const style, so a copy is changed and set back as a whole; its other
    // properties keep their values.
    QuarnGDI::CLineStyleStroke style(*pDefault);
    style.GetStroke().SetPressure(pressure);
    m_pDoc->GetObjectDefaults().SetBrushLineStyle(style, 0xFFFFFFFF);
}

// The combo is given the last entry of the table, not the local profile, which is deleted when
// this returns.
void PressurePane::AddProfile()
{
    if (m_profiles.GetSafeHwnd() == nullptr || m_curve.GetSafeHwnd() == nullptr)
        return;
    std::unique_ptr<QuarnGDI::CPressureProfile> profile = m_curve.GetCurve();
    if (!profile)
        profile = MakeSmoothProfile({ Q2DDblPoint(0, 1), Q2DDblPoint(1, 1) });
    PressureProfileTable& table = PressureProfileTable::Instance();
    table.Add(profile.get(), true);
    m_profiles.AddProfile(table.GetAt(table.GetCount() - 1));
    m_profiles.SetCurSel(m_profiles.GetCount() - 1);
}

// SetInitialIndex raises the -1 of an empty choice to 0, so the dialog starts on the first
// profile. The combo is refilled even if nothing was deleted, because its items point to table
// entries. The curve window is unaffected, since it keeps nodes of its own.
void PressurePane::ManageProfiles()
{
    CPressureProfileManagerDlg dialog(this);
    dialog.SetInitialIndex(m_profiles.GetCurSel());
    dialog.DoModal();
    m_profiles.Refill();
    m_profiles.SetCurSel(-1);
}

// Commands handled here return TRUE; other ids and other notification codes go on to the base
// class. Edits are applied when they lose the focus, not on each typed character.
BOOL PressurePane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDC_PRESSURE_WIDTH:
    case IDC_PRESSURE_OPACITY:
        if (code == EN_KILLFOCUS) {
            ApplyPressure();
            return TRUE;
        }
        break;
    case IDC_PRESSURE_RESET:
        if (code == BN_CLICKED) {
            // Clears the curve alone; the range and both scales stay and are applied with it.
            m_curve.SetCurve(nullptr);
            ApplyPressure();
            return TRUE;
        }
        break;
    case IDC_PRESSURE_PROFILES:
        if (code == CBN_SELCHANGE) {
            m_curve.SetCurve(m_profiles.GetProfile(m_profiles.GetCurSel()));
            ApplyPressure();
            return TRUE;
        }
        break;
    case ID_PRESSURE_ADD_PROFILE:
        // A menu command has an lParam of 0, while a control's notification carries the control's
        // window handle there.
        if (lParam == 0) {
            AddProfile();
            return TRUE;
        }
        break;
    case ID_PRESSURE_MANAGE_PROFILES:
        if (lParam == 0) {
            ManageProfiles();
            return TRUE;
        }
        break;
    default: break;
    }
    return VNDockPane::OnCommand(wParam, lParam);
}
