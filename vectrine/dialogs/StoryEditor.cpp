/*
 * Runs a dialog that edits a copy of a story through an edit control under a toolbar with three
 * combo boxes laid on it. The constructor makes the copy; OnControlsReady builds the bar, the
 * control and the story listener, then applies the remembered settings. Updates from the control
 * and changes seen by the listener lead to RefreshToolBar, which reads the selection's attributes
 * back into the bar. Plain mode swaps the field expander, so only the layout differs and not the
 * story. OK and Cancel both save the settings, and OnDestroy drops the listener.
 */
#include "dialogs/StoryEditor.h"

#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/StoryEditorRes.h"
#include "dialogs/CbZoomPercent.h"
#include "model/objects/text/TextRuns.h"
#include "studio/palettes/TPCbFontFace.h"
#include "studio/palettes/TPCbFontSize.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>
#include <Common/ResString.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Column.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <afxcmn.h>
#include <winuser_comboinfo.h>

#include <algorithm>
#include <array>

namespace {

constexpr LPCTSTR kSection = L"Misc";
constexpr LPCTSTR kValue = L"TextEditor";
// Stands in for the bar's height until LayOut can measure the real bar.
constexpr int kToolBarHeight = 27;
// These three are positions in kButtons: 13 is the separator after the zoom box, 12 the zoom box
// and 2 the size box. Adding or removing an entry before them means changing them too.
constexpr int kSpacerIndex = 13;
constexpr int kZoomIndex = 12;
constexpr int kSizeIndex = 2;
// The size box's least width; its font may ask for more.
constexpr int kSizeBoxWidth = 60;

// The bar, position by position: command, image (-1: a separator), style, width.
struct ToolButton
{
    UINT id;
    int image;
    UINT style;
    int width;
};
// The three boxes are listed as separators, which only reserve room for the combos placed over
// them. An entry's width counts only when its image is -1.
const std::array<ToolButton, 16> kButtons = { {
    { ID_STORYED_FONT, -1, TBBS_SEPARATOR, 120 },
    { ID_SEPARATOR, -1, TBBS_SEPARATOR, 10 },
    { ID_STORYED_SIZE, -1, TBBS_SEPARATOR, kSizeBoxWidth },
    { ID_SEPARATOR, -1, TBBS_SEPARATOR, 10 },
    { ID_STORYED_BOLD, 0, TBBS_CHECKBOX, 0 },
    { ID_STORYED_ITALIC, 1, TBBS_CHECKBOX, 0 },
    { ID_STORYED_SHOW_FORMATTING, 2, TBBS_CHECKBOX, 0 },
    { ID_SEPARATOR, -1, TBBS_SEPARATOR, 8 },
    { ID_EDIT_CUT, 3, TBBS_BUTTON, 0 },
    { ID_EDIT_COPY, 4, TBBS_BUTTON, 0 },
    { ID_EDIT_PASTE, 5, TBBS_BUTTON, 0 },
    { ID_SEPARATOR, -1, TBBS_SEPARATOR, 8 },
    { ID_STORYED_ZOOM, -1, TBBS_SEPARATOR, 60 },
    { ID_SEPARATOR, -1, TBBS_SEPARATOR, 8 },
    { ID_STORYED_OK, 6, TBBS_BUTTON, 0 },
    { IDCANCEL, 7, TBBS_BUTTON, 0 },
} };
// The tips' order in their string.
constexpr UINT kTipIds[] = { ID_STORYED_FONT, ID_STORYED_SIZE, ID_STORYED_BOLD, ID_STORYED_ITALIC,
                             ID_STORYED_SHOW_FORMATTING, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                             ID_STORYED_ZOOM, ID_STORYED_OK, IDCANCEL };
// Weights from here up show the bold button pressed, so 900 counts as bold as well as 700.
constexpr int kBold = 700;

} // namespace

// --- settings ---------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CStoryEditorInfo, CObject, 1)

CStoryEditorInfo::CStoryEditorInfo() { placement.length = sizeof(placement); }

// The order is placement, mode, plain size, plain face, zoom, and the reading half must follow the
// storing half step by step. The numbers go through LONG, which fixes their stored width at 32
// bits.
void CStoryEditorInfo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 10, 11);
    static_assert(sizeof(WINDOWPLACEMENT) == 44, "the placement is stored as 44 bytes");
    if (ar.IsStoring()) {
        ar.Write(&placement, sizeof(placement));
    } else if (ar.Read(&placement, sizeof(placement)) != sizeof(placement)) {
        // A short read ends here; Load catches the exception and answers false.
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    }
    QCFF::Serialize(ar, showFormatting);
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(plainSize);
        QCFF::Serialize(ar, plainFace);
        ar << static_cast<LONG>(zoom);
        return;
    }
    LONG value = 0;
    ar >> value;
    plainSize = value;
    QCFF::Serialize(ar, plainFace);
    // The first form has no zoom: it opens at the usual one.
    zoom = 125;
    // A value stored with schema 10 ends after the face, so zoom keeps the 125 set above; with 11
    // one more LONG follows.
    if (schema > 10) {
        ar >> value;
        zoom = value;
    }
}

bool CStoryEditorInfo::Load()
{
    // Reads into a separate object, so a value that fails halfway leaves this object's members as
    // they were.
    CStoryEditorInfo read;
    try {
        if (!QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(kSection, kValue, read))
            return false;
    } catch (CException* pError) {
        // An MFC exception caught by pointer has to be released with Delete, or it leaks.
        pError->Delete();
        return false;
    }
    placement = read.placement;
    showFormatting = read.showFormatting;
    // A zero or negative number gives way to the default: a stored zoom of 0 opens at 125, a
    // stored size of 0 becomes 12000.
    zoom = read.zoom > 0 ? read.zoom : 125;
    plainSize = read.plainSize > 0 ? read.plainSize : 12000;
    plainFace = read.plainFace;
    return true;
}

void CStoryEditorInfo::Save() { QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(kSection, kValue, *this); }

// --- plain expander ---------------------------------------------------------------------------

CStoryEditorExpander::CStoryEditorExpander(Story::CGlyphAttsDelta* pChanges) : m_changes(pChanges) {}

CStoryEditorExpander::~CStoryEditorExpander() = default;

Story::CGlyphAtts* CStoryEditorExpander::LayoutAtts(const Story::CGlyphAtts& atts) const
{
    return m_changes ? m_changes->Apply(atts) : nullptr;
}

// The clone holds the same change object, not a copy of it, so altering that object later would
// affect both expanders.
Story::CFieldExpander* CStoryEditorExpander::Clone() const { return new CStoryEditorExpander(m_changes); }

// --- renderer ---------------------------------------------------------------------------------

void CStoryEditorRenderer::Draw(CDC& dc, const CRect& rect, QuiStory::CEditCtrl& ctrl)
{
    QuarnGDI::CLocalScreenRC screen(rect, 1);
    {
        // The inner block ends this brush session before the text's own brush is selected.
        const QuarnGDI::CFillSolid window(::GetSysColor(COLOR_WINDOW));
        QuarnGDI::CBrushSession brush(&screen, &window, nullptr);
        screen.DrawRectangle(rect);
    }
    // Without a column there is no text to draw, and the control shows just the background.
    if (Story::CColumn* pColumn = ctrl.GetColumn()) {
        // This brush is set before the text is visited. Plain mode clears the colour attribute, so
        // its glyphs depend on it.
        const QuarnGDI::CFillSolid text(::GetSysColor(COLOR_WINDOWTEXT));
        const QuarnGDI::CFillNone none;
        QuarnGDI::CBrushSession brush(&screen, &text, nullptr);
        QuarnGDI::CPenSession pen(&screen, &none, nullptr, nullptr);
        CPlainTextRenderer renderer(&screen, ctrl.GetTransform());
        renderer.VisitColumn(*pColumn);
    }
    // Comes last, after the brush and pen sessions have closed, to hand the finished picture to
    // the control's DC.
    screen.UpdateDC(dc.GetSafeHdc());
}

// --- the editor -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStoryEditor, CAnsweredDialog)
    ON_WM_SIZE()
    ON_WM_ACTIVATE()
    ON_WM_GETMINMAXINFO()
    ON_WM_DESTROY()
    ON_COMMAND(ID_STORYED_BOLD, &CStoryEditor::OnBold)
    ON_COMMAND(ID_STORYED_ITALIC, &CStoryEditor::OnItalic)
    ON_COMMAND(ID_STORYED_SHOW_FORMATTING, &CStoryEditor::OnShowFormatting)
    ON_COMMAND(ID_STORYED_OK, &CStoryEditor::OnToolOk)
    ON_CBN_CLOSEUP(ID_STORYED_FONT, &CStoryEditor::OnFontCloseUp)
    ON_CBN_CLOSEUP(ID_STORYED_SIZE, &CStoryEditor::OnSizeChosen)
    ON_CBN_KILLFOCUS(ID_STORYED_SIZE, &CStoryEditor::OnSizeChosen)
    ON_CBN_CLOSEUP(ID_STORYED_ZOOM, &CStoryEditor::OnZoomCloseUp)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &CStoryEditor::OnToolTipText)
END_MESSAGE_MAP()

CStoryEditor::CStoryEditor(const Story::CStory* pText, double zoom, CWnd* pParent, int first, int last)
    : CAnsweredDialog(IDD_STORY_EDITOR, pParent), m_first(first), m_last(last),
      m_zoom(zoom > 0 ? std::max(1, static_cast<int>(std::lround(zoom * 100))) : 100),
      m_renderer(new CStoryEditorRenderer)
{
    m_edited = pText != nullptr ? pText->Clone() : new Story::CStory;
    // The copy is edited in its own window only; it lives in the text's root
    // (fonts, formats and events) while the editor is open.
    m_edited->RemoveLayout(nullptr);
    // Only a text that has a root passes it on to the copy. OnControlsReady and OnDestroy
    // therefore test GetRoot before they touch the listener.
    if (pText != nullptr && pText->GetRoot() != nullptr)
        pText->GetRoot()->Append(m_edited);
}

CStoryEditor::~CStoryEditor() = default;

CString CStoryEditor::GetText() const { return m_edited->GetText(0, m_edited->GetClientGlyphCount()); }

bool CStoryEditor::IsEmpty() const { return m_edited->IsClientEmpty(); }

BOOL CStoryEditor::OnInitDialog()
{
    CAnsweredDialog::OnInitDialog();
    // The text keeps the focus it took: typing goes into it, not into the
    // bar's first box.
    return m_pEdit && m_pEdit->GetSafeHwnd() != nullptr ? FALSE : TRUE;
}

// The order matters. The edit control has to exist before zoom and mode can be set on it, and the
// settings must be loaded before either is applied. Restoring the placement can already send
// WM_SIZE and so run LayOut, which then finds the bar and the control in place.
void CStoryEditor::OnControlsReady()
{
    CreateToolBar();
    CRect client;
    GetClientRect(&client);
    m_pEdit = std::make_unique<QuiStory::CEditCtrl>(m_edited, m_renderer);
    // The limits keep the rectangle from turning inside out in a tiny client area: a width of 4
    // gives a right edge of 3, one pixel past the left edge at 2.
    const CRect area(2, kToolBarHeight, std::max(client.Width() - 2, 3), std::max(client.Height() - 2, kToolBarHeight + 1));
    if (m_pEdit->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, area, this, IDC_STORY_EDITOR_TEXT)) {
        m_pEdit->SetSelection(m_first, m_last);
        m_pEdit->SetFocus();
    }
    if (Story::CRoot* pRoot = m_edited->GetRoot()) {
        // The root is shared with the original text and may report other stories, hence the
        // comparison with the copy. The lambda holds this, so the returned id is kept and the
        // listener removed in OnDestroy.
        m_listener = pRoot->GetEventRouter().AddStoryListener([this](const Story::CStoryChange& change) {
            if (change.story == m_edited.Get() && m_hWnd != nullptr)
                RefreshToolBar();
        });
    }
    m_hasInfo = m_info.Load();
    // The default placement is all zeros apart from its length; the width test keeps such an empty
    // rectangle from being applied.
    if (m_hasInfo && m_info.placement.length == sizeof(WINDOWPLACEMENT) &&
        m_info.placement.rcNormalPosition.right > m_info.placement.rcNormalPosition.left)
        SetWindowPlacement(&m_info.placement);
    // Shown in its own formatting, the text starts at the view's zoom.
    if (m_info.showFormatting)
        m_info.zoom = m_zoom;
    // For example, a view zoom of 1.25 became 125 in the constructor and replaces a remembered 200
    // when formatting is shown; in plain mode the remembered 200 stands.
    if (m_pEdit->GetSafeHwnd() != nullptr)
        m_pEdit->SetZoom(m_info.zoom);
    if (m_pZoom)
        m_pZoom->SetZoom(m_info.zoom);
    ApplyShowFormatting();
    // Measured again because SetWindowPlacement may have changed the size. The explicit LayOut
    // also covers the case where no placement was restored.
    GetClientRect(&client);
    LayOut(client.Width(), client.Height());
    RefreshToolBar();
}

void CStoryEditor::CreateToolBar()
{
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS, CRect(0, 0, 0, 0),
                            IDC_STORYED_TOOLBAR))
        return;
    // MFC wants a button at least 7 pixels wider and 6 higher than its image; 16 by 15 needs 23 by
    // 21, and 22 high meets that.
    m_toolBar.SetSizes(CSize(23, 22), CSize(16, 15));
    m_toolBar.LoadBitmap(IDB_STORYED_TOOLS);
    // Two passes: SetButtons first gets plain separators where the boxes go, then SetButtonInfo
    // gives those places their commands. Its last argument is a width in pixels for a separator
    // and an image index for a button.
    std::array<UINT, kButtons.size()> ids {};
    for (size_t i = 0; i < kButtons.size(); ++i)
        ids[i] = kButtons[i].image < 0 ? ID_SEPARATOR : kButtons[i].id;
    m_toolBar.SetButtons(ids.data(), static_cast<int>(ids.size()));
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ToolButton& button = kButtons[i];
        m_toolBar.SetButtonInfo(static_cast<int>(i), button.id, button.style, button.image < 0 ? button.width : button.image);
    }
    // The combos lie over their separators (the bar sits at the client's
    // top left); LayOut puts them in place.
    m_pFace = std::make_unique<CTPCbFontFace>(16, 3);
    // A box that cannot be created is reset to null, so the other methods need to test only the
    // pointer.
    if (!m_pFace->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 200), this, ID_STORYED_FONT))
        m_pFace.reset();
    m_pSize = std::make_unique<CTPCbFontSize>(3);
    // The 200 is the height with the list dropped down. The separator is widened only after a
    // successful Create, since SizeBoxWidth measures the live box and its font.
    if (!m_pSize->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, kSizeBoxWidth, 200), this,
                         ID_STORYED_SIZE))
        m_pSize.reset();
    else
        m_toolBar.SetButtonInfo(kSizeIndex, ID_STORYED_SIZE, TBBS_SEPARATOR, SizeBoxWidth());
    m_pZoom = std::make_unique<CCbZoomPercent>();
    if (!m_pZoom->Create(ID_STORYED_ZOOM, this, CPoint(0, 0)))
        m_pZoom.reset();
}

int CStoryEditor::SizeBoxWidth() const
{
    // The box's frame and button take what its field leaves of its width.
    COMBOBOXINFO info {};
    // GetComboBoxInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof(info);
    CRect box;
    m_pSize->GetWindowRect(&box);
    // If the call fails, the estimate is a scroll bar's width for the drop button plus four edge
    // widths for the frame.
    const int chrome = ::GetComboBoxInfo(m_pSize->GetSafeHwnd(), &info)
                           ? box.Width() - (info.rcItem.right - info.rcItem.left)
                           : ::GetSystemMetrics(SM_CXVSCROLL) + 4 * ::GetSystemMetrics(SM_CXEDGE);
    CClientDC dc(m_pSize.get());
    CFont* pOld = dc.SelectObject(m_pSize->GetFont());
    int widest = 0;
    for (int i = 0; i < m_pSize->GetCount(); ++i) {
        CString text;
        m_pSize->GetLBText(i, text);
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
    }
    // The box's font must be out of the DC again before the DC is released.
    if (pOld != nullptr)
        dc.SelectObject(pOld);
    // With 22 pixels of frame and button, a widest text of 45 gives 67, while one of 30 gives 52
    // and is raised to 60.
    return std::max(kSizeBoxWidth, widest + chrome);
}

BOOL CStoryEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The control reports through WM_COMMAND, with its id in the low word and the notification
    // code in the high word.
    if (id == IDC_STORY_EDITOR_TEXT && code == QuiStory::EN_STORYUPDATE) {
        OnEditUpdate();
        return TRUE;
    }
    // The bar's edit buttons go to the edit control.
    if (lParam == 0 || (m_pEdit && reinterpret_cast<HWND>(lParam) != m_pEdit->GetSafeHwnd())) {
        // A command carrying the edit control's own handle does not get here, so what the control
        // sends is not sent back to it. Undo and redo have no button in kButtons but take the same
        // way when they arrive as commands.
        switch (id) {
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_PASTE:
        case ID_EDIT_UNDO:
        case ID_EDIT_REDO:
            if (m_pEdit && m_pEdit->GetSafeHwnd() != nullptr)
                m_pEdit->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
            // Counts as handled even when there is no edit control to pass it to.
            return TRUE;
        default: break;
        }
    }
    return CAnsweredDialog::OnCommand(wParam, lParam);
}

void CStoryEditor::OnEditUpdate() { RefreshToolBar(); }

// Takes the attributes of the selected range and shows each as one value or as mixed. When the
// range has no values, the buttons and boxes keep their last state.
void CStoryEditor::RefreshToolBar()
{
    if (!m_pEdit || m_pEdit->GetSafeHwnd() == nullptr)
        return;
    Story::CGlyphAttsRange range;
    m_pEdit->GetGlyphAttsRange(range);
    const Story::CGlyphAtts* pValues = range.GetValues();
    if (m_toolBar.GetSafeHwnd() != nullptr && pValues != nullptr) {
        // The bar's buttons through its own messages (the bar object is no
        // toolbar control object).
        const auto send = [&](UINT message, UINT id, bool value) {
            m_toolBar.SendMessage(message, id, MAKELPARAM(value ? TRUE : FALSE, 0));
        };
        // If the selected weights differ, the bold button turns indeterminate and is not checked;
        // if all are 700, it is checked. The indeterminate state is set each time, so an earlier
        // mixed selection leaves no trace.
        const auto show = [&](UINT id, bool mixed, bool on) {
            send(TB_INDETERMINATE, id, mixed);
            send(TB_CHECKBUTTON, id, !mixed && on);
        };
        show(ID_STORYED_BOLD, range.IsIntMixed(Story::GlyphIntWeight), pValues->GetInt(Story::GlyphIntWeight) >= kBold);
        show(ID_STORYED_ITALIC, range.IsIntMixed(Story::GlyphIntItalic), pValues->GetInt(Story::GlyphIntItalic) != 0);
        show(ID_STORYED_SHOW_FORMATTING, false, m_info.showFormatting);
        // Cut and copy need selected text, while paste depends on what the control can take.
        const bool selected = !m_pEdit->GetSelection().IsEmpty();
        send(TB_ENABLEBUTTON, ID_EDIT_CUT, selected);
        send(TB_ENABLEBUTTON, ID_EDIT_COPY, selected);
        send(TB_ENABLEBUTTON, ID_EDIT_PASTE, m_pEdit->CanPaste());
    }
    // The second argument tells the box whether the size holds for the whole selection.
    if (m_pSize && pValues != nullptr)
        m_pSize->SetPointSize(pValues->GetInt(Story::GlyphIntSize), !range.IsIntMixed(Story::GlyphIntSize));
    if (m_pFace && pValues != nullptr)
        m_pFace->SetFaceText(pValues->GetFace(), !range.IsFaceMixed());
}

void CStoryEditor::OnBold()
{
    if (m_pEdit)
        m_pEdit->ApplyGlyphBool(QuiStory::GlyphBoolBold, QuiStory::GlyphBoolToggle);
    // The click has already flipped the check button's own look. Refreshing sets it to what the
    // text really has, even if nothing was applied.
    RefreshToolBar();
}

void CStoryEditor::OnItalic()
{
    if (m_pEdit)
        m_pEdit->ApplyGlyphBool(QuiStory::GlyphBoolItalic, QuiStory::GlyphBoolToggle);
    RefreshToolBar();
}

void CStoryEditor::OnShowFormatting()
{
    // The flag sits in m_info, so SaveInfo keeps the new mode whichever way the dialog closes.
    m_info.showFormatting = !m_info.showFormatting;
    ApplyShowFormatting();
    RefreshToolBar();
}

// Called at the start and after each switch of mode. It installs a new expander on the edit
// control, which replaces the one for the other mode.
void CStoryEditor::ApplyShowFormatting()
{
    if (!m_pEdit || m_pEdit->GetSafeHwnd() == nullptr)
        return;
    if (m_info.showFormatting) {
        m_pEdit->SetFieldExpander(new Story::CFieldExpander);
        return;
    }
    // One upright font at its base line, in the window's colour.
    Kernel::CPtr<Story::CGlyphAttsDelta> plain(new Story::CGlyphAttsDelta);
    plain->SetFace(m_info.plainFace);
    plain->SetInt(Story::GlyphIntSize, m_info.plainSize);
    plain->SetInt(Story::GlyphIntRotation, 0);
    plain->SetFloat(Story::GlyphFloatOffsetX, 0);
    plain->SetFloat(Story::GlyphFloatOffsetY, 0);
    plain->SetColorAtt(nullptr);
    m_pEdit->SetFieldExpander(new CStoryEditorExpander(plain));
}

void CStoryEditor::OnToolOk() { OnOK(); }

void CStoryEditor::OnFontCloseUp()
{
    CString face;
    // When the box yields no face, or an empty one, the text stays as it is and only the focus
    // moves.
    if (m_pEdit && m_pFace && m_pFace->GetFaceText(face) && !face.IsEmpty()) {
        auto* pDelta = new Story::CGlyphAttsDelta;
        pDelta->SetFace(face);
        m_pEdit->ApplyDelta(pDelta);
    }
    if (m_pEdit)
        m_pEdit->SetFocus();
}

// Runs both when the list closes and when the box loses the focus, so a size typed by hand is
// applied on leaving the box. If no size can be read, the refresh puts the selection's size back.
void CStoryEditor::OnSizeChosen()
{
    long size = 0;
    if (m_pEdit && m_pSize && m_pSize->GetPointSize(size)) {
        auto* pDelta = new Story::CGlyphAttsDelta;
        // The box's value goes in unchanged, so GetPointSize answers in the same units as
        // plainSize, where 12000 is the default.
        pDelta->SetInt(Story::GlyphIntSize, static_cast<int>(size));
        m_pEdit->ApplyDelta(pDelta);
    } else {
        RefreshToolBar();
    }
    if (m_pEdit)
        m_pEdit->SetFocus();
}

void CStoryEditor::OnZoomCloseUp()
{
    int percent = 0;
    if (m_pEdit && m_pZoom && m_pZoom->GetZoom(percent) && percent > 0) {
        // Only the remembered zoom follows the box; m_zoom, which GetZoomPercent returns, stays
        // what the caller gave.
        m_info.zoom = percent;
        m_pEdit->SetZoom(percent);
    }
    if (m_pEdit)
        m_pEdit->SetFocus();
}

void CStoryEditor::OnSize(UINT nType, int cx, int cy)
{
    CAnsweredDialog::OnSize(nType, cx, cy);
    LayOut(cx, cy);
}

// WM_SIZE can arrive before the controls exist, so the bar, each box and the edit control are
// tested on their own. The bar is done first because its height sets where the text begins.
void CStoryEditor::LayOut(int cx, int cy)
{
    int barHeight = kToolBarHeight;
    if (m_toolBar.GetSafeHwnd() != nullptr) {
        CRect bar;
        m_toolBar.GetWindowRect(&bar);
        barHeight = std::max(bar.Height(), 1);
        // Back to its least width before the zoom box is measured, so each pass starts from the
        // same state and not from the last spacer.
        m_toolBar.SetButtonInfo(kSpacerIndex, ID_SEPARATOR, TBBS_SEPARATOR, 8);
        m_toolBar.MoveWindow(0, 0, cx, barHeight);
        // The spacer puts OK and Cancel at the right end.
        CRect zoom;
        m_toolBar.GetItemRect(kZoomIndex, &zoom);
        // With a client 500 wide and the zoom box ending at 330, the spacer is 122. At 350 the sum
        // is -28, so 8 is used and the last buttons may run past the edge.
        const int spacer = std::max(cx - zoom.right - 48, 8);
        m_toolBar.SetButtonInfo(kSpacerIndex, ID_SEPARATOR, TBBS_SEPARATOR, spacer);
        m_toolBar.Invalidate();
        // Item rectangles are in the bar's coordinates, which match the dialog's only because the
        // bar sits at 0,0. HWND_TOP keeps the combo above the bar, its sibling. The list height is
        // the size when dropped down.
        const auto place = [&](CWnd* pCombo, int index, int listHeight) {
            if (pCombo == nullptr)
                return;
            CRect rect;
            m_toolBar.GetItemRect(index, &rect);
            pCombo->SetWindowPos(CWnd::FromHandle(HWND_TOP), rect.left, rect.top, rect.Width(), listHeight, SWP_NOACTIVATE);
        };
        place(m_pFace.get(), 0, 200);
        place(m_pSize.get(), kSizeIndex, 200);
        place(m_pZoom.get(), kZoomIndex, 100);
    }
    if (m_pEdit && m_pEdit->GetSafeHwnd() != nullptr) {
        // Both sizes stay at least 1 when the window is smaller than the bar.
        m_pEdit->SetWindowPos(nullptr, 2, barHeight, std::max(cx - 2, 1), std::max(cy - barHeight - 2, 1),
                              SWP_NOZORDER | SWP_NOACTIVATE);
        m_pEdit->SetFocus();
    }
}

void CStoryEditor::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CAnsweredDialog::OnActivate(nState, pWndOther, bMinimized);
    if (m_pEdit && m_pEdit->GetSafeHwnd() != nullptr)
        m_pEdit->SetActive(nState != WA_INACTIVE);
}

void CStoryEditor::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    const int frame = 2 * ::GetSystemMetrics(SM_CYSIZEFRAME) + ::GetSystemMetrics(SM_CYCAPTION);
    // Windows asks for the limits while the window is still being created, before there is a bar.
    // 47 is kToolBarHeight plus the same 20 that is added to a measured bar.
    int bar = 47;
    if (m_toolBar.GetSafeHwnd() != nullptr) {
        CRect rect;
        m_toolBar.GetWindowRect(&rect);
        bar = rect.Height() + 20;
    }
    lpMMI->ptMinTrackSize.x = 200;
    lpMMI->ptMinTrackSize.y = frame + bar;
}

void CStoryEditor::OnDestroy()
{
    // The root can outlive this dialog, and its listener would then call into a dead object. Zero
    // means no listener, so a second pass does nothing.
    if (m_listener != 0)
        if (Story::CRoot* pRoot = m_edited->GetRoot())
            pRoot->GetEventRouter().RemoveListener(m_listener);
    m_listener = 0;
    CAnsweredDialog::OnDestroy();
}

BOOL CStoryEditor::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* pInfo = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    *pResult = 0;
    // An id without a tip then shows an empty one.
    pInfo->szText[0] = L'\0';
    const UINT id = static_cast<UINT>(pNMHDR->idFrom);
    if (id == IDC_STORY_EDITOR_TEXT)
        return TRUE;
    // The string holds the tips separated by commas in the order of kTipIds, so the cut button
    // takes the sixth piece. Tokenize skips empty pieces: a blank entry would shift all the tips
    // after it.
    const CString tips = QCResString(IDS_STORYED_TIPS);
    int at = 0;
    for (UINT tipId : kTipIds) {
        const CString tip = tips.Tokenize(L",", at).Trim();
        if (tipId == id) {
            // Cuts a long tip to the structure's buffer and always ends it with a zero.
            lstrcpynW(pInfo->szText, tip.GetString(), static_cast<int>(std::size(pInfo->szText)));
            return TRUE;
        }
        // Tokenize sets the position to -1 once the string has run out.
        if (at < 0)
            break;
    }
    return TRUE;
}

void CStoryEditor::SaveInfo()
{
    // GetWindowPlacement needs the length filled in, and OnControlsReady checks the same field at
    // the next opening. The window must still exist here.
    m_info.placement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(&m_info.placement);
    m_info.Save();
}

void CStoryEditor::OnOK()
{
    CAnsweredDialog::OnOK();
    SaveInfo();
}

void CStoryEditor::OnCancel()
{
    // Cancel gives up the text changes, but the window's place, mode and zoom are still kept.
    CAnsweredDialog::OnCancel();
    SaveInfo();
}
