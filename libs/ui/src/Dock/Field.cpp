/*
 * Lays out one strip along an edge of the main window and lets the user resize it with the mouse.
 * Layout cuts the strip from the rectangle it is given, puts a splitter on the inner edge and
 * shares the length among the sheds, closing some to their headers when room is short. It records
 * the sheds and splitters it placed in m_placed and m_splitters, and painting and dragging work
 * from these lists. A drag changes the strip's depth or the sizes of two neighbouring sheds, then
 * asks the farm for a new layout.
 */
#include <QUI/Dock/Field.h>

#include <QUI/Dock/Farm.h>
#include <QUI/Dock/Paddock.h>
#include <QUI/Dock/Pane.h>
#include <QUI/Dock/Renderer.h>
#include <QUI/Dock/Shed.h>

#include <algorithm>
#include <numeric>

namespace QUI::Dock {

IMPLEMENT_DYNAMIC(Field, CWnd)

BEGIN_MESSAGE_MAP(Field, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {
constexpr int kMaxHeight = 4000;
// The least an open shed needs beside its header; Layout and the dragging of splitters both keep
// to it.
constexpr int kMinShedBody = 30;
} // namespace

// The factory is handed this field while it is still being constructed, so a paddock should do no
// more than keep the pointer at that point.
Field::Field(Farm& farm, unsigned flags, int height)
    : m_farm(farm), m_flags(flags), m_height(height), m_paddock(farm.FactoryCreatePaddock(this))
{
}

Field::~Field()
{
    m_paddock.reset();
    if (GetSafeHwnd())
        DestroyWindow();
}

// The window starts hidden and without size; Layout places and shows it. The sizing cursor serves
// the whole class, as the parts not covered by sheds are mainly splitters.
BOOL Field::Create(CWnd* pParent)
{
    const HCURSOR cursor = ::LoadCursor(nullptr, IsVertical() ? IDC_SIZEWE : IDC_SIZENS);
    return CWnd::CreateEx(0, AfxRegisterWndClass(0, cursor), L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                          CRect(0, 0, 0, 0), pParent, 0);
}

// True for the left and right edges, where sheds are stacked from top to bottom and m_height is
// really a width.
bool Field::IsVertical() const
{
    const unsigned edge = m_flags & FieldEdgeMask;
    return edge == FieldLeft || edge == FieldRight;
}

bool Field::IsOccupied() const
{
    const auto& sheds = m_paddock->GetChildren();
    return std::any_of(sheds.begin(), sheds.end(), [](const Shed* pShed) { return pShed->HasVisiblePane(); });
}

// The depth is held to 0 through kMaxHeight, so 5000 becomes 4000. Pass false for update when
// several changes are to share one layout.
void Field::SetHeight(int height, bool update)
{
    m_height = std::clamp(height, 0, kMaxHeight);
    // The field's depth is the frame's business too.
    if (update)
        m_farm.RelayoutFrame();
}

// Shrinks rest by the depth taken, so the next field starts from what remains.
void Field::Layout(CRect& rest)
{
    const Renderer& renderer = m_farm.GetRenderer();
    const int splitter = renderer.GetSplitterWidth();
    const int header = renderer.GetHeaderHeight();
    const bool vertical = IsVertical();
    const int room = vertical ? rest.Width() : rest.Height();
    // A field with no visible pane takes no room. The clamp leaves m_height alone: 300 in a room
    // of 200 gives 200 now, and 300 again once the window has grown.
    const int depth = IsOccupied() ? std::clamp(m_height, 0, std::max(0, room)) : 0;
    m_placed.clear();
    m_splitters.clear();
    switch (m_flags & FieldEdgeMask) {
    case FieldLeft: m_rect = CRect(rest.left, rest.top, rest.left + depth, rest.bottom); rest.left += depth; break;
    case FieldTop: m_rect = CRect(rest.left, rest.top, rest.right, rest.top + depth); rest.top += depth; break;
    case FieldBottom: m_rect = CRect(rest.left, rest.bottom - depth, rest.right, rest.bottom); rest.bottom -= depth; break;
    default: m_rect = CRect(rest.right - depth, rest.top, rest.right, rest.bottom); rest.right -= depth; break;
    }
    // The strip is already taken from rest by now, so a field without a window still counts in the
    // layout.
    if (!GetSafeHwnd())
        return;
    // The placing loop below sees only sheds with a visible pane, so the others must be hidden
    // here.
    for (Shed* pShed : m_paddock->GetChildren())
        if (!pShed->HasVisiblePane() && pShed->GetSafeHwnd())
            pShed->ShowWindow(SW_HIDE);
    if (depth == 0 || m_rect.IsRectEmpty()) {
        ShowWindow(SW_HIDE);
        return;
    }
    MoveWindow(m_rect, FALSE);

    // The splitter on the inner edge, then the sheds along the rest.
    const int w = m_rect.Width(), h = m_rect.Height();
    // In client coordinates. A left field 250 wide with a splitter of 4 gets its splitter at 246
    // to 250 and leaves 0 to 246 for the sheds.
    CRect inner, area(0, 0, w, h);
    switch (m_flags & FieldEdgeMask) {
    case FieldLeft: inner = CRect(w - splitter, 0, w, h); area.right -= splitter; break;
    case FieldTop: inner = CRect(0, h - splitter, w, h); area.bottom -= splitter; break;
    case FieldBottom: inner = CRect(0, 0, w, splitter); area.top += splitter; break;
    default: inner = CRect(0, 0, splitter, h); area.left += splitter; break;
    }
    // Must be the first entry, because SplitterAt takes index 0 for the inner edge.
    m_splitters.push_back(inner);
    // A field no deeper than a tab strip (the studio's tabs hidden) shows
    // its splitter alone, to be dragged open again.
    if ((vertical ? area.Width() : area.Height()) < header) {
        for (Shed* pShed : m_paddock->GetChildren())
            if (pShed->GetSafeHwnd())
                pShed->ShowWindow(SW_HIDE);
        ShowWindow(SW_SHOWNOACTIVATE);
        Invalidate(FALSE);
        return;
    }

    std::vector<Shed*> shown;
    for (Shed* pShed : m_paddock->GetChildren())
        if (pShed->HasVisiblePane())
            shown.push_back(pShed);
    const int length = vertical ? area.Height() : area.Width();
    const int n = static_cast<int>(shown.size());
    std::vector<bool> open(n);
    for (int i = 0; i < n; ++i)
        open[i] = shown[i]->IsExpanded();
    // Without room for every open shed, the sheds whose panes matter least
    // (the lowest collapse order) show their strips alone, one by one.
    auto fits = [&] {
        // With a splitter of 4 and a header of 20, three open sheds need 8 + 3 * 50 = 158. Closing
        // one brings that to 128.
        int need = std::max(0, n - 1) * splitter;
        for (int i = 0; i < n; ++i)
            need += header + (open[i] ? kMinShedBody : 0);
        return need <= length;
    };
    // Each round closes one shed or finds none open and stops, so the loop ends even when the bare
    // headers don't fit.
    while (!fits()) {
        int least = -1;
        for (int i = 0; i < n; ++i) {
            if (!open[i])
                continue;
            const Pane* pShown = shown[i]->GetShownPane();
            const int order = pShown ? pShown->GetCollapseOrder() : -1;
            // The comparison is strict, so of several sheds with equal order the first closes
            // first.
            if (least < 0 || order < shown[least]->GetShownPane()->GetCollapseOrder())
                least = i;
        }
        if (least < 0)
            break;
        // Just the local flag changes. IsExpanded is asked again at the next layout, and the shed
        // opens once there is room.
        open[least] = false;
    }
    // What the open sheds share. A length of 500 with three sheds, one of them closed, leaves 500
    // - 8 - 20 = 472.
    int free = length - std::max(0, n - 1) * splitter;
    long long wanted = 0;
    for (int i = 0; i < n; ++i) {
        // Counting a size of 0 as 1 keeps wanted above zero whenever a shed is open, and the
        // division below needs that.
        if (open[i])
            wanted += std::max(1, shown[i]->GetSize());
        else
            free -= header;
    }
    free = std::max(0, free);
    int position = vertical ? area.top : area.left;
    int given = 0;
    int lastOpen = -1;
    for (int i = 0; i < n; ++i)
        if (open[i])
            lastOpen = i;
    for (int i = 0; i < n; ++i) {
        int extent = header;
        if (open[i]) {
            // Shares follow the sizes: 472 split between 300 and 100 gives 354 and 118. The last
            // open shed takes the remainder, so rounding leaves no gap. The product is formed in
            // 64 bits, as it could overflow an int.
            extent = i == lastOpen ? free - given
                                   : static_cast<int>(free * static_cast<long long>(std::max(1, shown[i]->GetSize())) / wanted);
            given += extent;
        }
        const CRect rect = vertical ? CRect(area.left, position, area.right, position + extent)
                                    : CRect(position, area.top, position + extent, area.bottom);
        shown[i]->Arrange(rect, open[i]);
        // Entry i lies before the splitter stored at i + 1, which is how a drag finds its two
        // sheds.
        m_placed.emplace_back(shown[i], rect);
        position += extent;
        if (i + 1 < n) {
            m_splitters.push_back(vertical ? CRect(area.left, position, area.right, position + splitter)
                                           : CRect(position, area.top, position + splitter, area.bottom));
            position += splitter;
        }
    }
    ShowWindow(SW_SHOWNOACTIVATE);
    Invalidate(FALSE);
}

// Returns -1 for the inner edge, k for the splitter between placed sheds k and k + 1, and -2 for
// none.
int Field::SplitterAt(CPoint point) const
{
    for (size_t i = 0; i < m_splitters.size(); ++i)
        if (m_splitters[i].PtInRect(point))
            return i == 0 ? -1 : static_cast<int>(i - 1);
    return -2;
}

void Field::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_APPWORKSPACE));
    for (const CRect& bar : m_splitters)
        m_farm.GetRenderer().DrawSplitter(dc, bar);
}

// OnPaint fills the whole client area, so erasing first would only flicker.
BOOL Field::OnEraseBkgnd(CDC*) { return TRUE; }

void Field::OnLButtonDown(UINT, CPoint point)
{
    m_dragSplitter = SplitterAt(point);
    if (m_dragSplitter == -2)
        return;
    m_dragStart = point;
    if (m_dragSplitter == -1) {
        // The drag works from the depth at its start, so small moves don't add up rounding or
        // clamping errors.
        m_dragBase = m_height;
    } else {
        // Sizes become the extents shown, so that moving one splitter moves
        // only its two neighbours.
        for (const auto& [pShed, rect] : m_placed)
            pShed->SetSize(IsVertical() ? rect.Height() : rect.Width());
        const size_t i = static_cast<size_t>(m_dragSplitter);
        if (i + 1 >= m_placed.size()) {
            m_dragSplitter = -2;
            return;
        }
        m_dragBase = m_placed[i].first->GetSize();
        m_dragBaseNext = m_placed[i + 1].first->GetSize();
    }
    // Keeps the mouse messages coming when the pointer leaves the narrow splitter.
    SetCapture();
}

void Field::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragSplitter == -2 || !(flags & MK_LBUTTON))
        return;
    const int header = m_farm.GetRenderer().GetHeaderHeight();
    const int along = IsVertical() ? point.y - m_dragStart.y : point.x - m_dragStart.x;
    if (m_dragSplitter == -1) {
        int delta = IsVertical() ? point.x - m_dragStart.x : point.y - m_dragStart.y;
        const unsigned edge = m_flags & FieldEdgeMask;
        if (edge == FieldRight || edge == FieldBottom)
            delta = -delta;
        m_height = std::clamp(m_dragBase + delta, header, kMaxHeight);
        // The depth changes the room left for the rest of the window, so the whole frame is laid
        // out.
        m_farm.RelayoutFrame();
        return;
    }
    const size_t i = static_cast<size_t>(m_dragSplitter);
    if (i + 1 >= m_placed.size())
        return;
    Shed* pFirst = m_placed[i].first;
    Shed* pSecond = m_placed[i + 1].first;
    // A closed shed has a fixed extent, so there is nothing to trade.
    if (!pFirst->IsExpanded() || !pSecond->IsExpanded())
        return;
    const int minimum = header + kMinShedBody;
    const int total = m_dragBase + m_dragBaseNext;
    // The two sheds trade space within a fixed total. From 200 and 150 with a minimum of 50, a
    // move of 180 asks for 380 but is held to 300, and the second shed gets 50.
    const int first = std::clamp(m_dragBase + along, minimum, std::max(minimum, total - minimum));
    pFirst->SetSize(first);
    pSecond->SetSize(std::max(minimum, total - first));
    m_farm.UpdateLayout();
}

void Field::OnLButtonUp(UINT, CPoint)
{
    m_dragSplitter = -2;
    if (GetCapture() == this)
        ReleaseCapture();
}

} // namespace QUI::Dock
