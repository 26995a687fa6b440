/*
 * Shows a modal sheet with two pages that edit one CDisplayList: its settings and its elements.
 * Both pages take their values when they are constructed, the settings converted to points,
 * degrees and percent, and write to the list in OnOK, so cancelling leaves it as it was. The
 * settings pass through DoDataExchange, where Check stops values outside kRanges before OnOK
 * converts them back. The elements page passes clicks and scrolling to a CDisplayListEditModel and
 * then calls Refresh, which brings the cells, scroll bar and buttons in line with it.
 */
#include "studio/lines/DisplayListPropSheet.h"

#include "Vectrine/BrushesRes.h"
#include "model/tables/gallery/DisplayList.h"

#include <Common/ResString.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/contexts/TransformSession.h>

#include <Q2DLtGeneral.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Document units in a point, hundredths of a degree in a degree.
constexpr double kUnitsPerPoint = 1000.0;
constexpr double kAngleUnits = 100.0;

// Both limits are inclusive and in the units the page shows, not those stored in the list.
struct Range {
    UINT id;
    double minimum;
    double maximum;
};

const Range kRanges[] = {
    { IDC_CHAIN_GAP, 0.01, 2147483647.0 },         { IDC_CHAIN_DABS, 1, 2147483647.0 },
    { IDC_CHAIN_ANGLE, 0, 2147483647.0 },          { IDC_CHAIN_ANGLE_INCREMENT, 0, 2147483647.0 },
    { IDC_CHAIN_OFFSET, 0, 2147483647.0 },         { IDC_CHAIN_SCALE, 0.1, 100000.0 },
    { IDC_CHAIN_SCALE_INCREMENT, 0.1, 100000.0 },
};

const Range* RangeOf(UINT id)
{
    for (const Range& range : kRanges)
        if (range.id == id)
            return &range;
    return nullptr;
}

// The exchange's range check: a message, and the page stays.
void Check(CDataExchange* pDX, UINT id, double value)
{
    // Values on their way from the members to the controls are not checked, so the page can open
    // with a setting that lies outside its range.
    if (!pDX->m_bSaveAndValidate || CDisplayListDlg::InRange(id, value))
        return;
    // Not null here: InRange accepts an id without an entry in kRanges, so such an id has already
    // returned.
    const Range* pRange = RangeOf(id);
    CString low, high, text;
    low.Format(L"%g", pRange->minimum);
    high.Format(L"%g", pRange->maximum);
    text.Format(QCResString(IDS_CHAIN_OUT_OF_RANGE), low.GetString(), high.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    // Fail throws, so the fields after this one are not read. It puts the focus back on the
    // control of the last DDX call, which is why each Check directly follows the DDX_Text of its
    // own field.
    pDX->Fail();
}


// A static inside a function is built on the first call, so it does not depend on the order in
// which files are initialised.
CDisplayListPropSheet::Answer& TestAnswer()
{
    static CDisplayListPropSheet::Answer answer;
    return answer;
}

} // namespace

// --- Options --------------------------------------------------------------------------------------

CDisplayListDlg::CDisplayListDlg(CDisplayList& list)
    : CPropertyPage(IDD_DISPLAY_LIST_OPTIONS), m_gap(list.GetSpacing() / kUnitsPerPoint), m_dabs(list.GetDabs()),
      m_order(list.GetOrderType()), m_angle(list.GetRotation() / kAngleUnits),
      m_angleIncrement(list.GetRotationIncrement() / kAngleUnits), m_followPath(list.IsFollowPath() ? TRUE : FALSE),
      m_offsetType(list.GetOffsetType()), m_offset(list.GetOffset() / kUnitsPerPoint), m_scale(list.GetScale() * 100.0),
      m_scaleIncrement(list.GetScaleIncrement() * 100.0), m_list(list)
{
}

bool CDisplayListDlg::InRange(UINT editId, double value)
{
    const Range* pRange = RangeOf(editId);
    // The test for finite values matters for fields with a range; an id without one accepts
    // whatever it is given.
    return pRange == nullptr || (std::isfinite(value) && value >= pRange->minimum && value <= pRange->maximum);
}

BOOL CDisplayListDlg::OnInitDialog()
{
    // The boxes are filled before the base call, whose UpdateData(FALSE) selects their entries by
    // index. A text's position is the number kept in the list (Sequentially 0, Randomly 1, By
    // Direction 2), so the texts must keep their order and the boxes must not sort them.
    auto* pOrder = static_cast<CComboBox*>(GetDlgItem(IDC_CHAIN_ORDER));
    for (LPCWSTR text : { L"Sequentially", L"Randomly", L"By Direction" })
        pOrder->AddString(text);
    auto* pOffset = static_cast<CComboBox*>(GetDlgItem(IDC_CHAIN_OFFSET_TYPE));
    for (LPCWSTR text : { L"Left", L"Right", L"Alternate", L"Random" })
        pOffset->AddString(text);
    return CPropertyPage::OnInitDialog();
}

void CDisplayListDlg::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CHAIN_GAP, m_gap);
    Check(pDX, IDC_CHAIN_GAP, m_gap);
    DDX_Text(pDX, IDC_CHAIN_DABS, m_dabs);
    Check(pDX, IDC_CHAIN_DABS, m_dabs);
    DDX_Text(pDX, IDC_CHAIN_OFFSET, m_offset);
    Check(pDX, IDC_CHAIN_OFFSET, m_offset);
    DDX_CBIndex(pDX, IDC_CHAIN_OFFSET_TYPE, m_offsetType);
    DDX_CBIndex(pDX, IDC_CHAIN_ORDER, m_order);
    DDX_Text(pDX, IDC_CHAIN_SCALE, m_scale);
    Check(pDX, IDC_CHAIN_SCALE, m_scale);
    DDX_Text(pDX, IDC_CHAIN_SCALE_INCREMENT, m_scaleIncrement);
    Check(pDX, IDC_CHAIN_SCALE_INCREMENT, m_scaleIncrement);
    DDX_Text(pDX, IDC_CHAIN_ANGLE, m_angle);
    Check(pDX, IDC_CHAIN_ANGLE, m_angle);
    DDX_Text(pDX, IDC_CHAIN_ANGLE_INCREMENT, m_angleIncrement);
    Check(pDX, IDC_CHAIN_ANGLE_INCREMENT, m_angleIncrement);
    DDX_Check(pDX, IDC_CHAIN_FOLLOW_PATH, m_followPath);
}

// The members are already read and checked here, since MFC calls UpdateData(TRUE) before it lets a
// page go or accepts OK. A page that was not opened has no window and gets no OnOK, so its part of
// the list stays untouched.
void CDisplayListDlg::OnOK()
{
    m_list.SetScale(m_scale / 100.0);
    m_list.SetScaleIncrement(m_scaleIncrement / 100.0);
    // Whole turns are dropped first: 450 becomes 90 and is stored as 9000, and 360 becomes 0.
    // Without fmod the largest angle allowed, times 100, would not fit an int. Rounding is needed
    // because 0.29 * 100 comes out just below 29 and a plain cast would store 28.
    m_list.SetRotation(static_cast<int>(std::lround(std::fmod(m_angle, 360.0) * kAngleUnits)));
    m_list.SetRotationIncrement(static_cast<int>(std::lround(std::fmod(m_angleIncrement, 360.0) * kAngleUnits)));
    m_list.SetIsFollowPath(m_followPath != FALSE);
    // The field allows up to 2147483647 points, but a thousand units to the point passes INT_MAX
    // long before that: 3000000 points would be 3000000000 units and are stored as 2147483647.
    m_list.SetOffset(std::min(m_offset * kUnitsPerPoint, double(INT_MAX)));
    // A combo box without a selection gives -1, which is stored as the first entry.
    m_list.SetOffsetType(std::max(0, m_offsetType));
    m_list.SetSpacing(std::min(m_gap * kUnitsPerPoint, double(INT_MAX)));
    m_list.SetDabs(m_dabs);
    m_list.SetOrderType(std::max(0, m_order));
    CPropertyPage::OnOK();
}

// --- Elements -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDisplayListEditPlayDlg, CPropertyPage)
    ON_WM_HSCROLL()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CDisplayListEditPlayDlg::CDisplayListEditPlayDlg(CDisplayList& list)
    : CPropertyPage(IDD_DISPLAY_LIST_ELEMENTS), m_list(list), m_model(list)
{
}

CDisplayListEditPlayDlg::~CDisplayListEditPlayDlg() = default;

BOOL CDisplayListEditPlayDlg::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CRect place;
    GetDlgItem(IDC_CHAIN_ELEMENTS)->GetWindowRect(&place);
    ScreenToClient(&place);
    // The control in the template just marks the place. If it is 200 wide, a cell takes 50 and
    // cell 1 runs from 52 to 98 past the left edge, as two pixels stay free on both sides.
    const int width = place.Width() / CDisplayListEditModel::kCells;
    for (int i = 0; i < CDisplayListEditModel::kCells; ++i)
        m_cells[i].Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                          CRect(place.left + i * width + 2, place.top + 2, place.left + (i + 1) * width - 2, place.bottom - 2),
                          this, static_cast<UINT>(i + 1));
    Refresh();
    return TRUE;
}

void CDisplayListEditPlayDlg::Refresh()
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (int i = 0; i < CDisplayListEditModel::kCells; ++i) {
        m_cells[i].EnableWindow(m_model.GetCellObject(i) != nullptr ? TRUE : FALSE);
        m_cells[i].Invalidate();
    }
    if (auto* pScroll = static_cast<CScrollBar*>(GetDlgItem(IDC_CHAIN_SCROLL))) {
        // The thumb can go as far as maximum - page + 1. With 6 elements that is 5 - 4 + 1 = 2,
        // the same as GetScrollLimit, so the last page is a full one.
        SCROLLINFO info { sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, m_model.GetCount() - 1),
                          CDisplayListEditModel::kCells, m_model.GetFirstShown(), 0 };
        pScroll->SetScrollInfo(&info, TRUE);
    }
    const auto enable = [this](UINT id, bool on) { GetDlgItem(static_cast<int>(id))->EnableWindow(on ? TRUE : FALSE); };
    enable(IDC_CHAIN_SHIFT_LEFT, m_model.CanShiftLeft());
    enable(IDC_CHAIN_SHIFT_RIGHT, m_model.CanShiftRight());
    enable(IDC_CHAIN_DELETE, m_model.CanDelete());
    enable(IDC_CHAIN_UNDO, m_model.CanUndo());
    enable(IDC_CHAIN_REDO, m_model.CanRedo());
}

BOOL CDisplayListEditPlayDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        // Cell i has the id i + 1. Ids 1 and 2 are also IDOK and IDCANCEL, so these clicks have to
        // be taken here, before the base class sees them.
        if (id >= 1 && id <= static_cast<UINT>(CDisplayListEditModel::kCells)) {
            m_model.SelectCell(static_cast<int>(id) - 1);
            Refresh();
            return TRUE;
        }
        switch (id) {
        // Do, Undo and Redo test for themselves whether the step is possible, so a click that
        // comes too late changes nothing and records nothing.
        case IDC_CHAIN_SHIFT_LEFT: m_model.Do(CDisplayListEditModel::ShiftLeft); break;
        case IDC_CHAIN_SHIFT_RIGHT: m_model.Do(CDisplayListEditModel::ShiftRight); break;
        case IDC_CHAIN_DELETE: m_model.Do(CDisplayListEditModel::Delete); break;
        case IDC_CHAIN_UNDO: m_model.Undo(); break;
        case IDC_CHAIN_REDO: m_model.Redo(); break;
        default: return CPropertyPage::OnCommand(wParam, lParam);
        }
        Refresh();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

void CDisplayListEditPlayDlg::OnHScroll(UINT code, UINT position, CScrollBar*)
{
    int first = m_model.GetFirstShown();
    const int limit = m_model.GetScrollLimit();
    switch (code) {
    case SB_LINELEFT: --first; break;
    case SB_LINERIGHT: ++first; break;
    case SB_PAGELEFT: first -= CDisplayListEditModel::kCells; break;
    case SB_PAGERIGHT: first += CDisplayListEditModel::kCells; break;
    case SB_LEFT: first = 0; break;
    case SB_RIGHT: first = limit; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: first = static_cast<int>(position); break;
    // SB_ENDSCROLL, sent when the user lets go, ends up here and needs no work.
    default: return;
    }
    // Compares the clamped position, so a step left at the first element or right at the limit
    // does not redraw the cells.
    if (std::clamp(first, 0, limit) == m_model.GetFirstShown())
        return;
    m_model.ScrollTo(first);
    Refresh();
}

void CDisplayListEditPlayDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT pDraw)
{
    if (id < 1 || id > CDisplayListEditModel::kCells) {
        CPropertyPage::OnDrawItem(id, pDraw);
        return;
    }
    const int cell = id - 1;
    CDC* pDC = CDC::FromHandle(pDraw->hDC);
    const CRect rect(pDraw->rcItem);
    // The object is tested too, so that an empty cell is not highlighted.
    const bool selected = cell == m_model.GetSelectedCell() && m_model.GetCellObject(cell) != nullptr;
    pDC->FillSolidRect(rect, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    CBaseDo* pObject = m_model.GetCellObject(cell);
    if (pObject != nullptr) {
        CRect inner(rect);
        // The margin of four pixels leaves the highlight visible around the white picture.
        inner.DeflateRect(4, 4);
        QuarnGDI::CLocalScreenRC context(pDraw->hDC, inner);
        context.Erase(RGB(255, 255, 255));
        CRect bounds = pObject->GetBoundsRect(0);
        // Also keeps the divisions below from dividing by zero. An element with empty bounds shows
        // as a plain white cell.
        if (!bounds.IsRectEmpty()) {
            // The element whole, keeping its shape, in the middle of the cell.
            const double scale = std::min(double(inner.Width()) / bounds.Width(), double(inner.Height()) / bounds.Height());
            // Bounds of 200 by 100 in an inner area of 50 by 60 give a scale of 0.25 and a picture
            // of 50 by 25. Around the centre (25, 30) it runs from 18 to 43 down; adding h after
            // taking off h / 2 keeps the full height when h is odd.
            const int w = static_cast<int>(bounds.Width() * scale), h = static_cast<int>(bounds.Height() * scale);
            const CRect target(inner.CenterPoint().x - w / 2, inner.CenterPoint().y - h / 2,
                               inner.CenterPoint().x - w / 2 + w, inner.CenterPoint().y - h / 2 + h);
            // The transform lives just for this block and is gone again before UpdateDC is called.
            QuarnGDI::CTransformSession transform(&context, Q2DLtGeneral(bounds, target));
            pObject->RenderEffects(&context);
        }
        context.UpdateDC();
    }
    CBrush frame(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    pDC->FrameRect(rect, &frame);
}

void CDisplayListEditPlayDlg::OnOK()
{
    // Deleting and moving elements has changed the model's list alone; here the result replaces
    // the elements of the edited list in one go.
    m_model.CommitTo(m_list);
    CPropertyPage::OnOK();
}

// --- the sheet ------------------------------------------------------------------------------------

CDisplayListPropSheet::CDisplayListPropSheet(CDisplayList& list, UINT captionId, CWnd* pParent, UINT firstPage)
    : CPropertySheet(captionId, pParent, firstPage), m_list(list), m_pOptions(new CDisplayListDlg(list)),
      m_pElements(new CDisplayListEditPlayDlg(list))
{
    // The order sets the page numbers that firstPage refers to: 0 for the options, 1 for the
    // elements.
    AddPage(m_pOptions.get());
    AddPage(m_pElements.get());
    // Without an Apply button the pages write to the list on OK alone.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

CDisplayListPropSheet::~CDisplayListPropSheet() = default;

void CDisplayListPropSheet::SetTestAnswer(Answer answer)
{
    TestAnswer() = std::move(answer);
}

INT_PTR CDisplayListPropSheet::DoModal()
{
    // A stored answer replaces the dialog and supplies its result, with the sheet passed in so
    // that it can work on it. It stays in force for later sheets until SetTestAnswer stores an
    // empty one.
    if (TestAnswer())
        return TestAnswer()(*this);
    return CPropertySheet::DoModal();
}
