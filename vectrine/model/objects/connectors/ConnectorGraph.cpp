#include "model/objects/connectors/ConnectorGraph.h"

#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouterGraph.h"
#include "model/objects/connectors/ConnectorVisitors.h"

#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/DoRect.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/web/WebLayer.h"

#include <Q2DOutline.h>
#include <QuarnGDI/lines/LineStyleChain.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <numeric>
#include <system_error>
#include <thread>
#include <typeinfo>

namespace {

constexpr int kRegularTolerance = 10000;
constexpr int kMidTolerance = 200;
constexpr int kSelectionGrowth = 3001;
constexpr int kDebugTick = 500;

// The position of the first value not below value.
INT_PTR GraphLowerBound(const CArray<int>& list, int value)
{
    INT_PTR lo = 0, hi = list.GetSize();
    while (lo < hi) {
        const INT_PTR mid = (lo + hi) / 2;
        if (list[mid] < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The last index whose value is not above value; -1 when none.
INT_PTR GraphLastNotAbove(const CArray<int>& list, int value)
{
    INT_PTR lo = 0, hi = list.GetSize();
    while (lo < hi) {
        const INT_PTR mid = (lo + hi) / 2;
        if (list[mid] <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

bool BoxContains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The points of a connector's route, folded into one number.
unsigned long long RouteShape(const CConnectorDo& connector)
{
    unsigned long long shape = 1469598103934665603ull;
    const Q2DOutline& route = connector.GetRoute();
    for (INT_PTR i = 0; i < route.GetSize(); ++i) {
        const Q2DArrayPoint& points = route.GetAt(i)->GetPoints();
        for (INT_PTR k = 0; k < points.GetSize(); ++k)
            for (const LONG value : { points[k].x, points[k].y })
                shape = (shape ^ static_cast<unsigned long long>(static_cast<unsigned>(value))) * 1099511628211ull;
        shape = (shape ^ 0xFFull) * 1099511628211ull;
    }
    return shape;
}

// Grows the box to take in the rectangle; an empty box becomes it.
void Unite(CRect& box, const CRect& rect)
{
    if (box.IsRectEmpty())
        box = rect;
    else if (!rect.IsRectEmpty())
        box.UnionRect(box, rect);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool BoxesOverlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// An automatic connector met by the walk over the spread: where it reaches
// and the top-level object that holds it (or is it), by its place in the walk.
struct CConnectorGraph::Routed {
    CConnectorDo* pConnector;
    CConnectorRouterGraph* pRouter;
    CRect reach;
    uint64_t top;
    CBaseDo* pTop;
};

// One step of laying a grid, in the order of the walk: a connector's two stub
// points, or an obstacle's box.
struct CConnectorGraph::Item {
    // Plain, so that a list of them is sized without being written.
    RECT box;
    bool stub;

    bool operator==(const Item& other) const { return stub == other.stub && SameRect(box, other.box); }
};

// What the routes of a group of connectors are made from, and the routes
// they were given.
struct CConnectorGraph::RouteInputs {
    std::vector<const CConnectorDo*> connectors;
    std::vector<CPoint> points;
    std::vector<CRect> routes;
    std::vector<unsigned long long> shapes;
    Items items;
    CRect spread { 0, 0, 0, 0 };
    int settings[3] {};
    // What the items laid, kept to be moved along with them.
    Laid laid;

    bool operator==(const RouteInputs& other) const
    {
        return connectors == other.connectors && points == other.points &&
               std::equal(routes.begin(), routes.end(), other.routes.begin(), other.routes.end(), SameRect) &&
               shapes == other.shapes &&
               items == other.items && SameRect(spread, other.spread) &&
               std::equal(std::begin(settings), std::end(settings), std::begin(other.settings));
    }
};

// Room kept from one reroute to the next for the walks over a spread, so
// that the walks of a large drawing do not fault in fresh pages each time:
// the places the layers' indexes give, the objects in the walk's order, each
// thread's items, and the items of groups no longer kept (the largest),
// taken again for a group's items.
struct CConnectorGraph::Scratch {
    struct Part {
        Items items;
        // Where in the items each object left unread goes.
        std::vector<std::pair<size_t, CBaseDo*>> unread;
    };
    std::vector<std::vector<int>> positions;
    std::vector<CBaseDo*> order;
    std::vector<Part> parts;
    std::vector<Items> spare;
    // What listing met, when asked to note it, by the runs of its walk: in
    // the walk's order, the items a group's grid would be gathered from if
    // every connector and obstacle were in reach, written as the walk meets
    // them. Every obstacle whose box was worked out gives its item; every
    // automatic connector (whose stubs are read later) holds the room of
    // its two stubs, and every obstacle whose box was not worked out yet
    // the room of its item, each noted by its place. Gathering a group
    // fills and keeps those in reach in place, and takes the list: its
    // pages are written once. Good for the reroute that listed it.
    struct Noted {
        size_t at;
        const CBaseDo* pObject;
        bool connector;
    };
    struct Walked {
        Items items;
        std::vector<Noted> noted;
    };
    std::vector<Walked> walked;
    size_t walkedParts { 0 };

    static constexpr size_t kMostSpare = 1;

    Items TakeSpare()
    {
        if (spare.empty())
            return {};
        Items taken = std::move(spare.back());
        spare.pop_back();
        taken.clear();
        return taken;
    }
    void GiveSpare(Items&& items)
    {
        if (items.capacity() == 0)
            return;
        spare.push_back(std::move(items));
        // The largest kept, the largest last.
        std::sort(spare.begin(), spare.end(),
                  [](const Items& a, const Items& b) { return a.capacity() < b.capacity(); });
        if (spare.size() > kMostSpare)
            spare.erase(spare.begin());
    }
};

namespace {

// Far enough from the ends of the coordinate range that a box grown by the
// standoff and a grid step does not reach them.
bool WellInRange(const RECT& box)
{
    constexpr int kFar = INT_MAX / 4;
    return box.left > -kFar && box.top > -kFar && box.right < kFar && box.bottom < kFar;
}

} // namespace

bool CConnectorGraph::MovedAlike(const RouteInputs& before, const RouteInputs& now, CSize& offset)
{
    if (before.items.size() != now.items.size() || before.items.empty() || before.laid.boxes.empty() ||
        !std::equal(std::begin(before.settings), std::end(before.settings), std::begin(now.settings)) ||
        std::max(before.settings[0], 0) > INT_MAX / 8)
        return false;
    const long long dx = static_cast<long long>(now.items[0].box.left) - before.items[0].box.left;
    const long long dy = static_cast<long long>(now.items[0].box.top) - before.items[0].box.top;
    if (std::llabs(dx) > INT_MAX / 8 || std::llabs(dy) > INT_MAX / 8)
        return false;
    offset = CSize(static_cast<int>(dx), static_cast<int>(dy));
    for (size_t i = 0; i < now.items.size(); ++i) {
        const Item& a = before.items[i];
        const Item& b = now.items[i];
        if (a.stub != b.stub || !WellInRange(a.box) || !WellInRange(b.box) || b.box.left - a.box.left != offset.cx ||
            b.box.right - a.box.right != offset.cx || b.box.top - a.box.top != offset.cy ||
            b.box.bottom - a.box.bottom != offset.cy)
            return false;
    }
    return true;
}

bool CConnectorGraphNode::WasPassedBy(const CPoint& point) const
{
    return std::find(m_passedBy.begin(), m_passedBy.end(), point) != m_passedBy.end();
}

CConnectorGraph::CConnectorGraph(CVectrineDoc* pDoc, CConnectorMan* pMan)
    : m_pDoc(pDoc), m_pMan(pMan), m_scratch(std::make_unique<Scratch>())
{
}

CConnectorGraph::~CConnectorGraph() = default;

void CConnectorGraph::ClearGrid()
{
    m_nodes.clear();
    m_nodeGridSize = 0;
    m_xs.RemoveAll();
    m_ys.RemoveAll();
    // The list grows as it did before a plan made room for one.
    m_boxes.SetSize(0, 0);
    m_boxSeqs.clear();
    m_seqBoxes.clear();
    m_seqAlive.clear();
    m_boxClasses.clear();
    m_seqClass.clear();
    m_plannedNext = m_plannedCount = 0;
    m_looseBoxes.clear();
    m_deadBoxes = 0;
    m_lastHolder = -1;
}

void CConnectorGraph::Clear()
{
    m_dirty = false;
    m_oldSelectionTouches = false;
    m_routedBox.SetRectEmpty();
    ClearGrid();
    if (m_pMan != nullptr)
        m_pMan->ClearLists();
}

void CConnectorGraph::InsertCoord(int value, CArray<int>& list, int tolerance)
{
    const INT_PTR at = GraphLowerBound(list, value);
    auto isNear = [&](INT_PTR i) { return std::llabs(static_cast<long long>(value) - list[i]) <= tolerance; };
    if ((at > 0 && isNear(at - 1)) || (at < list.GetSize() && isNear(at)))
        return;
    list.InsertAt(at, value);
}

void CConnectorGraph::AddMidCoord(int a, int b, CArray<int>& list)
{
    if (a > b)
        std::swap(a, b);
    const INT_PTR at = GraphLowerBound(list, a);
    if (at < list.GetSize() && list[at] < b)
        return;
    InsertCoord(a + (b - a) / 2, list, kMidTolerance);
}

void CConnectorGraph::AddPoint(int x, int y)
{
    InsertCoord(x, m_xs, 0);
    InsertCoord(y, m_ys, 0);
}

namespace {

long long CellKey(int cx, int cy)
{
    return static_cast<long long>(static_cast<unsigned long long>(static_cast<unsigned>(cx)) << 32 |
                                  static_cast<unsigned>(cy));
}

// The size class of a width or height: the number of bits it takes and the
// two bits below the highest, so that sizes of one class are within a
// quarter of the largest of one another.
// The power of two nearest the size (one at least), by its exponent.
int ShiftNear(long long size)
{
    if (size <= 1)
        return 0;
    const int shift = static_cast<int>(std::bit_width(static_cast<unsigned long long>(size))) - 1;
    return size - (1LL << shift) >= (1LL << shift) / 2 ? shift + 1 : shift;
}

int SizeClass(long long size)
{
    const int bits = size > 0 ? static_cast<int>(std::bit_width(static_cast<unsigned long long>(size))) : 0;
    return bits <= 2 ? bits : bits * 4 + static_cast<int>((size >> (bits - 3)) & 3);
}

} // namespace

namespace {

size_t WalkParts(size_t tops);
template <typename Work>
void RunParts(size_t parts, Work&& work);

} // namespace

void CConnectorGraph::PlanBoxes(const std::vector<CRect>& rects)
{
    const int standoff = m_pMan != nullptr ? m_pMan->GetStandoff() : 0;
    BoxList boxes;
    boxes.reserve(rects.size());
    for (const CRect& rect : rects)
        boxes.push_back(DoRect::Inflated(rect, standoff, standoff));
    PlanGrownBoxes(std::move(boxes));
}

void CConnectorGraph::FileBoxes(BoxList boxes)
{
    const size_t first = m_seqBoxes.size();
    PlanGrownBoxes(std::move(boxes));
    for (size_t seq = first; seq < m_seqBoxes.size(); ++seq)
        Register(static_cast<int>(seq));
    m_plannedNext = m_plannedCount;
}

void CConnectorGraph::PlanGrownBoxes(BoxList boxes)
{
    const size_t first = m_seqBoxes.size();
    if (first == 0)
        m_seqBoxes = std::move(boxes);
    else
        m_seqBoxes.insert(m_seqBoxes.end(), boxes.begin(), boxes.end());
    // Each box's size key (-1 for a box turned inside out), and that it is
    // not listed, worked out on several threads where the boxes are many,
    // each a run of them: the threads write the pages of the lists the
    // first time, which is slow. The classes are numbered here after, in
    // the order the boxes come.
    //
    // A box that one planned before it holds is marked as held: AddBox
    // passes over it, and it is filed nowhere. Every box added lies inside
    // one listed at the time (it is listed, or passed over as inside one
    // listed, and leaves the list only for one holding it), so AddBox would
    // find it inside and pass it over all the same. Neighbours come one
    // after another: the box that held the last one held, and the last not
    // held, are asked. Where large boxes hold many small ones, this spares
    // looking round each small one.
    const size_t planned = m_seqBoxes.size() - first;
    m_seqAlive.resize(m_seqBoxes.size());
    m_seqClass.resize(m_seqBoxes.size());
    const size_t parts = WalkParts(planned);
    RunParts(parts, [&](size_t part) {
        const size_t from = first + planned * part / parts, to = first + planned * (part + 1) / parts;
        const RECT* pHolder = nullptr;
        const RECT* pLast = nullptr;
        for (size_t seq = from; seq < to; ++seq) {
            const RECT& box = m_seqBoxes[seq];
            m_seqAlive[seq] = 0;
            if (pHolder != nullptr && BoxContains(*pHolder, box)) {
                m_seqClass[seq] = kHeld;
                continue;
            }
            if (pLast != nullptr && BoxContains(*pLast, box)) {
                pHolder = pLast;
                m_seqClass[seq] = kHeld;
                continue;
            }
            pLast = &box;
            const long long w = DoRect::Width(box), h = DoRect::Height(box);
            m_seqClass[seq] = w < 0 || h < 0 ? -1 : SizeClass(w) * 1024 + SizeClass(h);
        }
    });
    std::unordered_map<int, int> classes;
    std::vector<long long> counts;
    const size_t oldClasses = m_boxClasses.size();
    // Boxes of one class tend to come together: the last class found is
    // tried before the map.
    int lastKey = -1, lastClass = -1;
    for (size_t seq = first; seq < m_seqBoxes.size(); ++seq) {
        const int key = m_seqClass[seq];
        if (key < 0)
            continue;
        const RECT& box = m_seqBoxes[seq];
        const long long w = DoRect::Width(box), h = DoRect::Height(box);
        if (key != lastKey) {
            const auto found = classes.emplace(key, static_cast<int>(m_boxClasses.size()));
            if (found.second) {
                m_boxClasses.emplace_back();
                BoxClass& made = m_boxClasses.back();
                made.corners = CRect(box.left, box.top, box.left, box.top);
                made.minWidth = made.maxWidth = w;
                made.minHeight = made.maxHeight = h;
                counts.push_back(0);
            }
            lastKey = key;
            lastClass = found.first->second;
        }
        BoxClass& c = m_boxClasses[static_cast<size_t>(lastClass)];
        m_seqClass[seq] = lastClass;
        ++counts[static_cast<size_t>(lastClass) - oldClasses];
        c.corners.left = std::min(c.corners.left, box.left);
        c.corners.top = std::min(c.corners.top, box.top);
        c.corners.right = std::max(c.corners.right, box.left);
        c.corners.bottom = std::max(c.corners.bottom, box.top);
        c.minWidth = std::min(c.minWidth, w);
        c.maxWidth = std::max(c.maxWidth, w);
        c.minHeight = std::min(c.minHeight, h);
        c.maxHeight = std::max(c.maxHeight, h);
    }
    // About one cell for every few boxes: a search meets few boxes it does
    // not want wherever the boxes crowd, and few cells where boxes inside
    // others left them. The searches beside a box (for the gaps next to
    // it) are narrow one way and reach past the widest of a class the
    // other: the filing by rows has cells about half as wide as the widest
    // box and as much lower than that square as they are wider, and the
    // filing by columns cells about half as tall as the tallest and as
    // much narrower, so that such a search reads a few cells along its
    // length and few boxes outside it.
    for (size_t k = oldClasses; k < m_boxClasses.size(); ++k) {
        BoxClass& c = m_boxClasses[k];
        const long long n = counts[k - oldClasses];
        const long long w = DoRect::Width(c.corners) + 1, h = DoRect::Height(c.corners) + 1;
        long long cell = std::max(1LL, static_cast<long long>(std::ceil(std::sqrt(4.0 * w * h / n))));
        while (((w - 1) / cell + 1) * ((h - 1) / cell + 1) > 4 * n + 64)
            cell *= 2;
        const auto stretch = [&](long long most) { return std::clamp(most / 2 / cell, 1LL, kMostStretch); };
        const long long wide = stretch(c.maxWidth), tall = stretch(c.maxHeight);
        c.byRows.widthShift = ShiftNear(cell * wide);
        c.byRows.laneShift = ShiftNear(cell / wide / kLanes);
        c.byRows.heightShift = c.byRows.laneShift + kLaneShift;
        c.byColumns.heightShift = ShiftNear(cell * tall);
        c.byColumns.laneShift = ShiftNear(cell / tall / kLanes);
        c.byColumns.widthShift = c.byColumns.laneShift + kLaneShift;
        c.byColumns.byColumns = true;
        for (BoxCells* cells : { &c.byRows, &c.byColumns }) {
            cells->columns = ((w - 1) >> cells->widthShift) + 1;
            cells->rows = ((h - 1) >> cells->heightShift) + 1;
            cells->cells.assign(static_cast<size_t>(cells->columns * cells->rows + 1), BoxCell { 0, 0 });
            cells->entries.reset(new BoxEntry[static_cast<size_t>(n)]);
            cells->blockColumns = (cells->columns - 1) / kBlock + 1;
            const long long blockRows = (cells->rows - 1) / kBlock + 1;
            cells->blockCounts.assign(static_cast<size_t>(cells->blockColumns * blockRows), 0);
            const long long across = cells->byColumns ? cells->columns : cells->rows;
            cells->laneCounts.assign(static_cast<size_t>(across * kLanes), 0);
        }
    }
    // Room in each cell for the boxes filed there.
    for (size_t seq = first; seq < m_seqBoxes.size(); ++seq)
        if (m_seqClass[seq] >= 0) {
            BoxClass& c = m_boxClasses[static_cast<size_t>(m_seqClass[seq])];
            for (BoxCells* cells : { &c.byRows, &c.byColumns })
                ++cells->cells[PlaceOf(c, *cells, m_seqBoxes[seq]).cell + 1].start;
        }
    for (size_t k = oldClasses; k < m_boxClasses.size(); ++k)
        for (BoxCells* cells : { &m_boxClasses[k].byRows, &m_boxClasses[k].byColumns })
            for (size_t i = 1; i < cells->cells.size(); ++i)
                cells->cells[i].start += cells->cells[i - 1].start;
    m_plannedNext = first;
    m_plannedCount = m_seqBoxes.size();
    // Room for the list to take every box filed, made once: grown step by
    // step, the list of a large grid is copied over and over.
    const INT_PTR listed = m_boxes.GetSize();
    m_boxes.SetSize(listed, listed + static_cast<INT_PTR>(m_plannedCount - first));
    m_boxSeqs.reserve(m_boxSeqs.size() + (m_plannedCount - first));
}

CConnectorGraph::CellPlace CConnectorGraph::PlaceOf(const BoxClass& c, const BoxCells& cells, const RECT& box)
{
    const long long dx = static_cast<long long>(box.left) - c.corners.left;
    const long long dy = static_cast<long long>(box.top) - c.corners.top;
    const long long lane = (cells.byColumns ? dx : dy) >> cells.laneShift;
    const long long cx = dx >> cells.widthShift, cy = dy >> cells.heightShift;
    return { static_cast<size_t>(cells.byColumns ? cx * cells.rows + cy : cy * cells.columns + cx),
             static_cast<size_t>(cy / kBlock * cells.blockColumns + cx / kBlock), static_cast<size_t>(lane) };
}

void CConnectorGraph::Unlist(int seq)
{
    m_seqAlive[static_cast<size_t>(seq)] = 0;
    ++m_deadBoxes;
    const int filed = m_seqClass[static_cast<size_t>(seq)];
    if (filed >= 0) {
        BoxClass& c = m_boxClasses[static_cast<size_t>(filed)];
        for (BoxCells* cells : { &c.byRows, &c.byColumns }) {
            const CellPlace place = PlaceOf(c, *cells, m_seqBoxes[static_cast<size_t>(seq)]);
            --cells->blockCounts[place.block];
            --cells->laneCounts[place.lane];
        }
    }
}

template <typename Range, typename Found>
bool CConnectorGraph::VisitBoxesBy(Range&& range, Found&& found)
{
    for (size_t i = 0; i < m_looseBoxes.size();) {
        const int seq = m_looseBoxes[i];
        if (!m_seqAlive[static_cast<size_t>(seq)]) {
            m_looseBoxes[i] = m_looseBoxes.back();
            m_looseBoxes.pop_back();
            continue;
        }
        ++i;
        if (!found(seq, m_seqBoxes[static_cast<size_t>(seq)]))
            return false;
    }
    for (BoxClass& c : m_boxClasses) {
        long long x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        if (!range(c, x0, y0, x1, y1))
            continue;
        x0 = std::max<long long>(x0, c.corners.left);
        y0 = std::max<long long>(y0, c.corners.top);
        x1 = std::min<long long>(x1, c.corners.right);
        y1 = std::min<long long>(y1, c.corners.bottom);
        if (x0 > x1 || y0 > y1)
            continue;
        // The filing that reads fewer cells over the range (a cell of
        // either covers as much).
        const auto cellsOver = [&](const BoxCells& f) {
            return (((x1 - c.corners.left) >> f.widthShift) - ((x0 - c.corners.left) >> f.widthShift) + 1) *
                   (((y1 - c.corners.top) >> f.heightShift) - ((y0 - c.corners.top) >> f.heightShift) + 1);
        };
        BoxCells& cells = cellsOver(c.byColumns) < cellsOver(c.byRows) ? c.byColumns : c.byRows;
        const long long cx0 = (x0 - c.corners.left) >> cells.widthShift;
        const long long cx1 = (x1 - c.corners.left) >> cells.widthShift;
        const long long cy0 = (y0 - c.corners.top) >> cells.heightShift;
        const long long cy1 = (y1 - c.corners.top) >> cells.heightShift;
        const bool byColumns = cells.byColumns;
        const long long lines = byColumns ? cells.rows : cells.columns;
        // A narrow range across lanes holding no listed box finds none.
        const long long lane0 = (byColumns ? x0 - c.corners.left : y0 - c.corners.top) >> cells.laneShift;
        const long long lane1 = (byColumns ? x1 - c.corners.left : y1 - c.corners.top) >> cells.laneShift;
        if (lane1 - lane0 < 4 * kLanes &&
            std::all_of(cells.laneCounts.begin() + lane0, cells.laneCounts.begin() + lane1 + 1,
                        [](int count) { return count == 0; }))
            continue;
        // The range's cells block by block, the blocks holding no listed
        // box passed over.
        for (long long by = cy0 / kBlock; by <= cy1 / kBlock; ++by)
            for (long long bx = cx0 / kBlock; bx <= cx1 / kBlock; ++bx) {
                if (cells.blockCounts[static_cast<size_t>(by * cells.blockColumns + bx)] == 0)
                    continue;
                const long long bcx0 = std::max(cx0, bx * kBlock), bcx1 = std::min(cx1, bx * kBlock + kBlock - 1);
                const long long bcy0 = std::max(cy0, by * kBlock), bcy1 = std::min(cy1, by * kBlock + kBlock - 1);
                const long long from = byColumns ? bcy0 : bcx0, to = byColumns ? bcy1 : bcx1;
                for (long long line = byColumns ? bcx0 : bcy0; line <= (byColumns ? bcx1 : bcy1); ++line)
                    for (long long at = line * lines + from; at <= line * lines + to; ++at) {
                        BoxCell& cell = cells.cells[static_cast<size_t>(at)];
                        BoxEntry* const entries = cells.entries.get() + cell.start;
                        int& count = cell.count;
                        for (int e = 0; e < count;) {
                            const BoxEntry& entry = entries[e];
                            // Most of a cell's boxes lie outside a narrow
                            // range: those are passed over by their own
                            // bytes, without asking whether they are listed.
                            if (entry.box.left < x0 || entry.box.left > x1 || entry.box.top < y0 ||
                                entry.box.top > y1) {
                                ++e;
                                continue;
                            }
                            // A box no longer listed leaves its cell.
                            if (!m_seqAlive[static_cast<size_t>(entry.seq)]) {
                                entries[e] = entries[--count];
                                continue;
                            }
                            ++e;
                            if (!found(entry.seq, entry.box))
                                return false;
                        }
                    }
            }
    }
    return true;
}

template <typename Found>
void CConnectorGraph::VisitBoxesNear(const CRect& area, Found&& found)
{
    auto meets = [&](const RECT& b) {
        return b.left <= area.right && area.left <= b.right && b.top <= area.bottom && area.top <= b.bottom;
    };
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            x0 = area.left - c.maxWidth;
            y0 = area.top - c.maxHeight;
            x1 = area.right;
            y1 = area.bottom;
            return true;
        },
        [&](int seq, const RECT& box) { return !meets(box) || found(seq, box); });
}

void CConnectorGraph::CompactBoxes()
{
    if (m_deadBoxes == 0)
        return;
    INT_PTR to = 0;
    for (size_t from = 0; from < m_boxSeqs.size(); ++from)
        if (m_seqAlive[m_boxSeqs[from]]) {
            m_boxes[to] = m_boxes[static_cast<INT_PTR>(from)];
            m_boxSeqs[static_cast<size_t>(to++)] = m_boxSeqs[from];
        }
    m_boxes.SetSize(to);
    m_boxSeqs.resize(static_cast<size_t>(to));
    m_deadBoxes = 0;
}

void CConnectorGraph::AddBox(const CRect& rect)
{
    const int standoff = m_pMan != nullptr ? m_pMan->GetStandoff() : 0;
    // Kept to the coordinate range, as every box grown here.
    const CRect box = DoRect::Inflated(rect, standoff, standoff);
    // The box filed ahead for it, or none when it comes out of the plan's
    // order: then the plan is given up, so that the boxes stay numbered in
    // the order they come.
    int planned = -1;
    if (m_plannedNext < m_plannedCount) {
        if (SameRect(m_seqBoxes[m_plannedNext], box))
            planned = static_cast<int>(m_plannedNext++);
        else
            m_plannedCount = m_plannedNext;
    }
    if (planned >= 0 && m_seqClass[static_cast<size_t>(planned)] == kHeld)
        return;
    const CRect reach = DoRect::Inflated(box, m_stepX, m_stepY);
    const long long left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    // Neighbours come one after another, and the box that held the last
    // one found inside most often holds the next: it is asked first. It
    // may have left the list since, but only for one holding it.
    if (m_lastHolder >= 0 && BoxContains(m_seqBoxes[static_cast<size_t>(m_lastHolder)], box))
        return;
    // A box that holds this one has its top left corner no further than the
    // widest of a class from its right and bottom sides.
    bool inside = false;
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            x0 = right - c.maxWidth;
            y0 = bottom - c.maxHeight;
            x1 = left;
            y1 = top;
            return true;
        },
        [&](int seq, const RECT& other) {
            inside = BoxContains(other, box);
            if (inside)
                m_lastHolder = seq;
            return !inside;
        });
    if (inside)
        return;
    // Boxes met earlier that lie inside this one add nothing either, so the
    // result does not depend on the order the objects are met in. They leave
    // the list at once when they are many, else when it is read.
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            x0 = left;
            y0 = top;
            x1 = right - c.minWidth;
            y1 = bottom - c.minHeight;
            return true;
        },
        [&](int seq, const RECT& other) {
            if (BoxContains(box, other))
                Unlist(seq);
            return true;
        });
    if (m_deadBoxes * 2 > m_boxSeqs.size())
        CompactBoxes();
    // A gap narrower than a grid step: the boxes beside it are taken in the
    // order they were met, as the list keeps them. A midline goes only into
    // a gap that holds no line yet, and lines only come, so the boxes whose
    // gap from this one holds a line now are passed over: those looked at
    // have an edge between this box's side and the nearest line beyond it.
    const INT_PTR xAt = GraphLowerBound(m_xs, box.right), xBefore = GraphLowerBound(m_xs, box.left) - 1;
    const INT_PTR yAt = GraphLowerBound(m_ys, box.bottom), yBefore = GraphLowerBound(m_ys, box.top) - 1;
    const long long rightLine = xAt < m_xs.GetSize() ? m_xs[xAt] : LLONG_MAX;
    const long long leftLine = xBefore >= 0 ? m_xs[xBefore] : LLONG_MIN / 4;
    const long long belowLine = yAt < m_ys.GetSize() ? m_ys[yAt] : LLONG_MAX;
    const long long aboveLine = yBefore >= 0 ? m_ys[yBefore] : LLONG_MIN / 4;
    std::vector<int>& gaps = m_gapSeqs;
    gaps.clear();
    const auto consider = [&](int seq, const RECT& other) {
        if (BoxesOverlap(box, other) || !BoxesOverlap(reach, other))
            return true;
        if ((box.right <= other.left && other.left <= rightLine) ||
            (other.right <= box.left && other.right > leftLine) ||
            (box.bottom <= other.top && other.top <= belowLine) ||
            (other.bottom <= box.top && other.bottom > aboveLine))
            gaps.push_back(seq);
        return true;
    };
    // Beyond each side, the boxes whose near edge lies between the side and
    // that line, across the reach.
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            x0 = right;
            x1 = std::min<long long>(rightLine, reach.right);
            y0 = reach.top - c.maxHeight;
            y1 = reach.bottom;
            return true;
        },
        consider);
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            x0 = std::max<long long>(leftLine, reach.left) - c.maxWidth;
            x1 = left - c.minWidth;
            y0 = reach.top - c.maxHeight;
            y1 = reach.bottom;
            return true;
        },
        consider);
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            y0 = bottom;
            y1 = std::min<long long>(belowLine, reach.bottom);
            x0 = reach.left - c.maxWidth;
            x1 = reach.right;
            return true;
        },
        consider);
    VisitBoxesBy(
        [&](const BoxClass& c, long long& x0, long long& y0, long long& x1, long long& y1) {
            y0 = std::max<long long>(aboveLine, reach.top) - c.maxHeight;
            y1 = top - c.minHeight;
            x0 = reach.left - c.maxWidth;
            x1 = reach.right;
            return true;
        },
        consider);
    std::sort(gaps.begin(), gaps.end());
    gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
    for (int seq : gaps) {
        const RECT& other = m_seqBoxes[static_cast<size_t>(seq)];
        // A gap narrower than a grid step gets a line of its own.
        if (box.right <= other.left)
            AddMidCoord(box.right, other.left, m_xs);
        else if (box.left >= other.right)
            AddMidCoord(other.right, box.left, m_xs);
        if (box.bottom <= other.top)
            AddMidCoord(box.bottom, other.top, m_ys);
        else if (box.top >= other.bottom)
            AddMidCoord(other.bottom, box.top, m_ys);
    }
    int seq = planned;
    if (seq < 0) {
        seq = static_cast<int>(m_seqBoxes.size());
        m_seqBoxes.push_back(box);
        m_seqAlive.push_back(0);
        m_seqClass.push_back(-1);
    }
    Register(seq);
}

void CConnectorGraph::Register(int seq)
{
    const RECT& box = m_seqBoxes[static_cast<size_t>(seq)];
    const int filed = m_seqClass[static_cast<size_t>(seq)];
    if (filed < 0) {
        m_looseBoxes.push_back(seq);
    } else {
        BoxClass& c = m_boxClasses[static_cast<size_t>(filed)];
        for (BoxCells* cells : { &c.byRows, &c.byColumns }) {
            const CellPlace place = PlaceOf(c, *cells, box);
            BoxCell& cell = cells->cells[place.cell];
            cells->entries[static_cast<size_t>(cell.start + cell.count++)] = { box, seq };
            ++cells->blockCounts[place.block];
            ++cells->laneCounts[place.lane];
        }
    }
    m_seqAlive[static_cast<size_t>(seq)] = 1;
    m_boxSeqs.push_back(seq);
    m_boxes.Add(box);
}

namespace {

// Past the span of its ends and stubs, a connector routes among the objects
// within twice the margin the lines keep round what they cover, and half the
// span again for the way round what lies between.
constexpr int kReachMargin = 2 * (2 * CConnectorGraph::kStep + 3000);
constexpr int kReachCell = 1 << 17;
constexpr long long kMostReachCells = 64;

bool RectsMeet(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

int ReachCellOf(int value, int cell)
{
    return static_cast<int>(std::floor(static_cast<double>(value) / cell));
}

// Rectangles filed by the cells they cover, to find those meeting a box
// without looking at all of them.
class CRectCells
{
public:
    explicit CRectCells(int cell = kReachCell) : m_cell(std::max(cell, 1)) {}

    void Add(const CRect& rect)
    {
        const int index = static_cast<int>(m_rects.size());
        m_rects.push_back(rect);
        if (index == 0)
            m_bounds = rect;
        else
            m_bounds.UnionRect(m_bounds, rect);
        const int x0 = ReachCellOf(rect.left, m_cell), x1 = ReachCellOf(rect.right, m_cell);
        const int y0 = ReachCellOf(rect.top, m_cell), y1 = ReachCellOf(rect.bottom, m_cell);
        if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > kMostReachCells) {
            m_wide.push_back(index);
            return;
        }
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                m_cells[CellKey(cx, cy)].push_back(index);
    }

    // Files the rectangles added so far in one table over the cells of
    // their bounds, each cell's in the order the map keeps them, where that
    // table is not much larger than the cells filled: it is read without
    // hashing, by many objects on several threads. Nothing is added after.
    void Freeze()
    {
        if (m_rects.empty() || m_frozen)
            return;
        const long long x0 = ReachCellOf(m_bounds.left, m_cell), x1 = ReachCellOf(m_bounds.right, m_cell);
        const long long y0 = ReachCellOf(m_bounds.top, m_cell), y1 = ReachCellOf(m_bounds.bottom, m_cell);
        const long long columns = x1 - x0 + 1, rows = y1 - y0 + 1;
        if (columns * rows > 8 * static_cast<long long>(m_cells.size()) + 4096)
            return;
        m_origin = CPoint(static_cast<int>(x0), static_cast<int>(y0));
        m_columns = columns;
        m_rows = rows;
        m_starts.assign(static_cast<size_t>(columns * rows + 1), 0);
        const auto at = [&](long long key) {
            const long long cx = static_cast<int>(static_cast<uint32_t>(static_cast<unsigned long long>(key) >> 32));
            const long long cy = static_cast<int>(static_cast<uint32_t>(key));
            return static_cast<size_t>((cy - y0) * columns + (cx - x0));
        };
        for (const auto& [key, list] : m_cells)
            m_starts[at(key) + 1] = list.size();
        for (size_t i = 1; i < m_starts.size(); ++i)
            m_starts[i] += m_starts[i - 1];
        m_filed.resize(m_starts.back());
        for (const auto& [key, list] : m_cells)
            std::copy(list.begin(), list.end(), m_filed.begin() + static_cast<std::ptrdiff_t>(m_starts[at(key)]));
        // The cells a rectangle filed there covers whole.
        m_covered.assign(static_cast<size_t>(columns * rows), 0);
        for (long long cy = 0; cy < rows; ++cy)
            for (long long cx = 0; cx < columns; ++cx) {
                const size_t cell = static_cast<size_t>(cy * columns + cx);
                const long long left = (x0 + cx) * m_cell, top = (y0 + cy) * m_cell;
                for (size_t k = m_starts[cell]; k < m_starts[cell + 1] && !m_covered[cell]; ++k) {
                    const CRect& rect = m_rects[static_cast<size_t>(m_filed[k])];
                    m_covered[cell] = rect.left <= left && rect.top <= top && rect.right >= left + m_cell - 1 &&
                                      rect.bottom >= top + m_cell - 1;
                }
            }
        m_filledCells = m_cells.size();
        m_cells.clear();
        m_frozen = true;
    }

    // Calls found with the index of every rectangle meeting the box (edges
    // included), perhaps more than once each; stops when it answers false.
    template <typename Found>
    void Meeting(const CRect& box, Found&& found) const
    {
        if (m_rects.empty() || !RectsMeet(m_bounds, box))
            return;
        for (int index : m_wide)
            if (RectsMeet(m_rects[static_cast<size_t>(index)], box) && !found(index))
                return;
        const int x0 = ReachCellOf(box.left, m_cell), x1 = ReachCellOf(box.right, m_cell);
        const int y0 = ReachCellOf(box.top, m_cell), y1 = ReachCellOf(box.bottom, m_cell);
        const size_t filled = m_frozen ? m_filledCells : m_cells.size();
        if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<long long>(filled)) {
            for (size_t index = 0; index < m_rects.size(); ++index)
                if (RectsMeet(m_rects[index], box) && !found(static_cast<int>(index)))
                    return;
            return;
        }
        if (m_frozen) {
            // The cells outside the table's hold nothing.
            const long long cx0 = std::max<long long>(x0 - m_origin.x, 0);
            const long long cx1 = std::min<long long>(static_cast<long long>(x1) - m_origin.x, m_columns - 1);
            const long long cy0 = std::max<long long>(y0 - m_origin.y, 0);
            const long long cy1 = std::min<long long>(static_cast<long long>(y1) - m_origin.y, m_rows - 1);
            for (long long cy = cy0; cy <= cy1; ++cy)
                for (long long cx = cx0; cx <= cx1; ++cx) {
                    const size_t cell = static_cast<size_t>(cy * m_columns + cx);
                    for (size_t k = m_starts[cell]; k < m_starts[cell + 1]; ++k) {
                        const int index = m_filed[k];
                        if (RectsMeet(m_rects[static_cast<size_t>(index)], box) && !found(index))
                            return;
                    }
                }
            return;
        }
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx) {
                const auto cell = m_cells.find(CellKey(cx, cy));
                if (cell == m_cells.end())
                    continue;
                for (int index : cell->second)
                    if (RectsMeet(m_rects[static_cast<size_t>(index)], box) && !found(index))
                        return;
            }
    }

    bool Meets(const CRect& box) const
    {
        // A box whose top left corner lies in a cell that one rectangle
        // covers whole meets that one; most boxes in reach are told so.
        if (m_frozen && box.left <= box.right && box.top <= box.bottom) {
            const long long cx = static_cast<long long>(ReachCellOf(box.left, m_cell)) - m_origin.x;
            const long long cy = static_cast<long long>(ReachCellOf(box.top, m_cell)) - m_origin.y;
            if (cx >= 0 && cx < m_columns && cy >= 0 && cy < m_rows &&
                m_covered[static_cast<size_t>(cy * m_columns + cx)])
                return true;
        }
        bool met = false;
        Meeting(box, [&](int) {
            met = true;
            return false;
        });
        return met;
    }

    const CRect& Bounds() const { return m_bounds; }

private:
    int m_cell;
    std::vector<CRect> m_rects;
    CRect m_bounds { 0, 0, 0, 0 };
    std::unordered_map<long long, std::vector<int>> m_cells;
    std::vector<int> m_wide;
    // Frozen: the cells by rows from the origin's, each cell's rectangles
    // from its start to the next cell's.
    bool m_frozen { false };
    CPoint m_origin { 0, 0 };
    long long m_columns { 0 }, m_rows { 0 };
    std::vector<size_t> m_starts;
    std::vector<int> m_filed;
    std::vector<char> m_covered;
    size_t m_filledCells { 0 };
};

// The layers of a spread in the order of the walk over it.
std::vector<CLayer*> WalkLayers(CSpread* pSpread)
{
    std::vector<CLayer*> layers;
    if (CWebLayer* pWeb = pSpread->GetWebLayer())
        layers.push_back(pWeb);
    for (int i = pSpread->GetLayerCount() - 1; i >= 0; --i)
        layers.push_back(pSpread->GetLayer(i));
    return layers;
}

// The place of a layer's object in the walk: layers in walk order, each
// list from its last object to its first.
uint64_t WalkKey(size_t layer, int count, int position)
{
    return static_cast<uint64_t>(layer) << 32 | static_cast<uint32_t>(count - 1 - position);
}

// The top-level objects a walk passes per thread at least: fewer are walked
// on the calling thread alone.
std::atomic<size_t> g_topsPerThread { 50000 };
constexpr size_t kMostThreads = 8;

// The cores this process may run on, as the system counts them: a process
// held to some cores (taskset, a container's cpuset) gains nothing from more
// threads than those, which would only take turns.
size_t AllowedCores()
{
    SYSTEM_INFO info {};
    GetSystemInfo(&info);
    return std::max<size_t>(info.dwNumberOfProcessors, 1);
}

// Whether a walk over that many objects goes by runs at all: two runs' worth
// at least.
bool WalkSplits(size_t tops)
{
    return tops / std::max<size_t>(g_topsPerThread.load(), 1) >= 2;
}

// How many parts a walk over that many objects is split into: one per core
// the process may use, so one where it may use one (its runs then walked on
// the calling thread, one after the other).
size_t WalkParts(size_t tops)
{
    return std::clamp<size_t>(tops / std::max<size_t>(g_topsPerThread.load(), 1), 1,
                              std::min(AllowedCores(), kMostThreads));
}

// Runs work(part) for each part, the first on the calling thread and the
// others on threads of their own (on the calling thread too where a thread
// cannot be had); returns when all are done.
template <typename Work>
void RunParts(size_t parts, Work&& work)
{
    std::vector<std::thread> threads;
    std::vector<size_t> left;
    for (size_t part = 1; part < parts; ++part) {
        try {
            threads.emplace_back([&work, part] { work(part); });
        } catch (const std::system_error&) {
            left.push_back(part);
        }
    }
    work(0);
    for (size_t part : left)
        work(part);
    for (std::thread& thread : threads)
        thread.join();
}

// Whether working out an object's bounds writes only the object and what it
// holds, so that objects apart may have theirs worked out on threads at
// once: plain curves and connectors without text inside, effects or chain
// lines (a connector's box is that of the route it holds), and groups (their
// box unites their children's). A text lays out with its story, whose root
// the document's texts share; other kinds are not looked into.
bool BoundsOnThreads(const CBaseDo& object)
{
    const CRuntimeClass* pClass = object.GetRuntimeClass();
    const bool group = pClass == RUNTIME_CLASS(CGroupDo);
    if (!group && pClass != RUNTIME_CLASS(CPolyCurveDo) && pClass != RUNTIME_CLASS(CConnectorDo))
        return false;
    if (object.Has3dEffects() || object.HasLayerEffects())
        return false;
    return group || (object.GetTextAtt() == nullptr &&
                     dynamic_cast<const QuarnGDI::CLineStyleChain*>(object.GetLineStyle()) == nullptr);
}

// Whether the box a layer's index keeps for an object (its bounds and those
// of everything it holds) has bounds to work out that only the calling
// thread may work out.
bool NeedsCallingThread(const CBaseDo& object)
{
    if (!object.HasCurrentBounds() && !BoundsOnThreads(object))
        return true;
    if (const CDoContainer* pList = object.GetContainer())
        for (int i = 0; i < pList->GetCount(); ++i)
            if (const CBaseDo* pChild = pList->GetAt(i))
                if (NeedsCallingThread(*pChild))
                    return true;
    return false;
}

// Works out the bounds of an object and of everything it holds.
void WorkOutBounds(CBaseDo& object)
{
    if (CDoContainer* pList = object.GetContainer())
        for (int i = 0; i < pList->GetCount(); ++i)
            if (CBaseDo* pChild = pList->GetAt(i))
                WorkOutBounds(*pChild);
    object.GetBoundsRect(2);
}

// Brings the indexes of the layers up to date, as their first query would,
// with a build anew shared among threads: the objects of the walk whose
// bounds only the calling thread may work out (found by its runs, in the
// walk's order) are worked out first, here, and every other box then on the
// threads that build the index.
void ReadyIndexes(const std::vector<CLayer*>& layers, const std::vector<std::vector<CBaseDo*>>& calling,
                  size_t threads)
{
    for (const std::vector<CBaseDo*>& part : calling)
        for (CBaseDo* pObject : part)
            WorkOutBounds(*pObject);
    const CLayerIndex::Runner run = [threads](int count, const std::function<void(int)>& job) {
        std::atomic<int> next { 0 };
        RunParts(std::min(threads, static_cast<size_t>(std::max(count, 1))), [&](size_t) {
            for (int i = next++; i < count; i = next++)
                job(i);
        });
    };
    for (CLayer* pLayer : layers)
        pLayer->PrepareIndex(static_cast<int>(threads), run);
}

// How far apart the levels of what a walk over objects reads are asked of
// memory ahead of it: the object itself furthest ahead, then each level of
// what it points at a step nearer. Each level reads only what the one
// before asked for.
constexpr size_t kWalkAhead = 8;
// The levels a walk over a spread's objects reads: the object; a curve's
// list of sub-curves (or a container's list of children); the first
// sub-curve (whether it is closed tells whether a curve can be connected),
// or the children's own bytes; the children's lists of sub-curves; their
// first sub-curves.
constexpr int kWalkLevels = 5;

// How far ahead of an object of the walk the level is asked for, of those
// levels asked.
size_t WalkAhead(int level, int levels)
{
    return kWalkAhead * static_cast<size_t>(levels - level);
}

void PrefetchForWalk(const CBaseDo& object, int level)
{
    if (level == 0) {
        object.PrefetchForRender(0);
    } else if (level <= 2) {
        object.PrefetchForBounds(level);
    } else if (const CDoContainer* pList = object.GetContainer()) {
        // A group's children, a level below the group's own.
        const int count = std::min(pList->GetCount(), 4);
        for (int i = 0; i < count; ++i)
            if (const CBaseDo* pChild = pList->GetAt(i))
                pChild->PrefetchForBounds(level - 2);
    }
}

// Whether a top-level object holds a connector, reading only; when asked,
// notes in the walk's order every connector and every obstacle it holds,
// by its box where that is worked out already.
class CVNoteWalked : public CObjectVisitor
{
public:
    explicit CVNoteWalked(CConnectorGraph::Scratch::Walked* pWalked) : m_pWalked(pWalked) {}

    void VisitObject(CBaseDo* pObject) override
    {
        if (pObject == nullptr)
            return;
        if (auto* pConnector = m_kinds.Connector(pObject)) {
            m_found = true;
            if (m_pWalked != nullptr) {
                m_pWalked->noted.push_back({ m_pWalked->items.size(), pConnector, true });
                m_pWalked->items.push_back({ RECT {}, true });
                m_pWalked->items.push_back({ RECT {}, true });
            }
            return;
        }
        if (m_kinds.Container(pObject) != nullptr) {
            VisitChildrenOf(pObject);
            return;
        }
        if (m_pWalked != nullptr && pObject->CanConnect()) {
            if (!pObject->HasCurrentBounds()) {
                m_pWalked->noted.push_back({ m_pWalked->items.size(), pObject, false });
                m_pWalked->items.push_back({ RECT {}, false });
            } else {
                m_pWalked->items.push_back({ pObject->GetBoundsRect(2), false });
            }
        }
    }

    // Visits a top-level object: whether it holds a connector.
    bool VisitTop(CBaseDo* pTop)
    {
        m_found = false;
        pTop->AcceptVisitorLeaf(*this);
        return m_found;
    }

private:
    CConnectorGraph::Scratch::Walked* m_pWalked;
    CConnectorKinds m_kinds;
    bool m_found { false };
};

// Lists every connector in the manager, brings each one's ends up to date and
// notes the automatic ones with the containers that hold them.
class CVListConnectors : public CObjectVisitor
{
public:
    CVListConnectors(CConnectorMan* pMan, int standoff) : m_pMan(pMan), m_standoff(standoff) {}

    void VisitObject(CBaseDo* pObject) override
    {
        if (pObject == nullptr)
            return;
        if (auto* pConnector = m_kinds.Connector(pObject)) {
            if (m_pMan != nullptr)
                m_pMan->AddConnector(pConnector);
            pConnector->UpdateEndPoints();
            if (auto* pRouter = dynamic_cast<CConnectorRouterGraph*>(pConnector->GetRouter())) {
                m_pRouted->push_back({ pConnector, pRouter, CConnectorGraph::ReachOf(pConnector, m_standoff), m_top,
                                       m_pTop });
                m_found = true;
            }
            return;
        }
        if (auto* pContainer = m_kinds.Container(pObject)) {
            const bool found = m_found;
            m_found = false;
            VisitChildrenOf(pObject);
            if (m_found && m_pMan != nullptr)
                m_pMan->AddContainer(pContainer);
            m_found = m_found || found;
        }
    }

    uint64_t m_top { 0 };
    CBaseDo* m_pTop { nullptr };
    std::vector<CConnectorGraph::Routed>* m_pRouted { nullptr };

private:
    CConnectorMan* m_pMan;
    int m_standoff;
    bool m_found { false };
    CConnectorKinds m_kinds;
};

} // namespace

void CConnectorGraph::SetTopsPerThread(size_t tops)
{
    g_topsPerThread = std::max<size_t>(tops, 1);
}

size_t CConnectorGraph::GetTopsPerThread()
{
    return g_topsPerThread;
}

CRect CConnectorGraph::ReachOf(const CConnectorDo* pConnector, int standoff)
{
    const auto* pRouter = dynamic_cast<const CConnectorRouterGraph*>(pConnector->GetRouter());
    if (pRouter == nullptr || pConnector->GetEndCount() < 2)
        return CRect(0, 0, 0, 0);
    const CPoint points[4] = { pConnector->GetEndPoint(0), pConnector->GetEndPoint(pConnector->GetEndCount() - 1),
                               pRouter->GetStub(0), pRouter->GetStub(1) };
    CRect span(points[0], points[0]);
    for (const CPoint& point : points) {
        span.left = std::min(span.left, point.x);
        span.top = std::min(span.top, point.y);
        span.right = std::max(span.right, point.x);
        span.bottom = std::max(span.bottom, point.y);
    }
    const long long grow = kReachMargin + static_cast<long long>(std::max(standoff, 0)) +
                           std::max(static_cast<long long>(span.right) - span.left,
                                    static_cast<long long>(span.bottom) - span.top) / 2;
    return DoRect::Inflated(span, grow, grow);
}

void CConnectorGraph::ListConnectors(CSpread* pSpread, std::vector<Routed>& routed, bool noteWalked)
{
    m_scratch->walkedParts = 0;
    CVListConnectors visitor(m_pMan, m_pMan != nullptr ? m_pMan->GetStandoff() : 0);
    visitor.m_pRouted = &routed;
    const std::vector<CLayer*> layers = WalkLayers(pSpread);
    const auto visit = [&](size_t l, int count, int i) {
        if (CBaseDo* pObject = layers[l]->GetAt(i)) {
            visitor.m_top = WalkKey(l, count, i);
            visitor.m_pTop = pObject;
            pObject->AcceptVisitorLeaf(visitor);
        }
    };
    // The walk's places, layer by layer: the first of each layer's.
    std::vector<size_t> firsts { 0 };
    for (CLayer* pLayer : layers)
        firsts.push_back(firsts.back() + static_cast<size_t>(std::max(pLayer->GetCount(), 0)));
    if (!WalkSplits(firsts.back())) {
        for (size_t l = 0; l < layers.size(); ++l) {
            const int count = layers[l]->GetCount();
            for (int i = count - 1; i >= 0; --i)
                visit(l, count, i);
        }
        return;
    }
    // Most objects hold no connector: the places of those that do (or may)
    // are found on several threads, each its own run of the walk, reading
    // only, and only they are visited, in the order of the walk. Asked to,
    // the runs note what a group's grid is gathered from as well. A process
    // held to one core walks the runs on this thread.
    const size_t parts = WalkParts(firsts.back());
    std::vector<std::vector<size_t>> holding(parts);
    std::vector<std::vector<CBaseDo*>> calling(parts);
    std::vector<Scratch::Walked>& walked = m_scratch->walked;
    if (noteWalked && walked.size() < parts)
        walked.resize(parts);
    // Walked in one part, the indexes are brought up to date first: their
    // build works out every box on this thread all the same, and the walk
    // then notes each obstacle by its box, so that gathering a group's grid
    // reads none of the objects again.
    if (parts == 1)
        ReadyIndexes(layers, calling, parts);
    RunParts(parts, [&](size_t part) {
        const size_t from = firsts.back() * part / parts, to = firsts.back() * (part + 1) / parts;
        Scratch::Walked* pWalked = noteWalked ? &walked[part] : nullptr;
        if (pWalked != nullptr) {
            pWalked->items.clear();
            pWalked->items.reserve(2 * (to - from));
            pWalked->noted.clear();
        }
        CVNoteWalked finder(pWalked);
        size_t l = static_cast<size_t>(std::upper_bound(firsts.begin(), firsts.end(), from) - firsts.begin()) - 1;
        for (size_t at = from; at < to; ++at) {
            while (at >= firsts[l + 1])
                ++l;
            const int count = static_cast<int>(firsts[l + 1] - firsts[l]);
            const int i = count - 1 - static_cast<int>(at - firsts[l]);
            // Those ahead in this layer, as far as the run goes.
            for (int level = 0; level < kWalkLevels; ++level) {
                const size_t ahead = WalkAhead(level, kWalkLevels);
                if (at + ahead < std::min(to, firsts[l + 1]))
                    if (const CBaseDo* pAhead = layers[l]->GetAt(i - static_cast<int>(ahead)))
                        PrefetchForWalk(*pAhead, level);
            }
            CBaseDo* pObject = layers[l]->GetAt(i);
            if (pObject == nullptr)
                continue;
            if (parts > 1 && NeedsCallingThread(*pObject))
                calling[part].push_back(pObject);
            if (finder.VisitTop(pObject))
                holding[part].push_back(at);
        }
    });
    // The walks that follow read every box, and the first query of a
    // layer's index would build it on this thread alone: the indexes are
    // brought up to date here, shared among the threads.
    if (parts > 1)
        ReadyIndexes(layers, calling, parts);
    for (const std::vector<size_t>& part : holding) {
        size_t l = 0;
        for (size_t at : part) {
            while (at >= firsts[l + 1])
                ++l;
            const int count = static_cast<int>(firsts[l + 1] - firsts[l]);
            visit(l, count, count - 1 - static_cast<int>(at - firsts[l]));
        }
    }
    if (noteWalked)
        m_scratch->walkedParts = parts;
}

namespace {

// Collects, in the order of the walk, the stubs of a group's connectors and
// the boxes of the connectable objects that meet the group's reaches, into
// the list given. Told to, it only reads: where an obstacle's box is not
// worked out yet it notes that rather than work it out.
class CVGatherItems : public CObjectVisitor
{
public:
    CVGatherItems(const CRectCells& reaches,
                  const std::unordered_map<const CConnectorDo*, const CConnectorRouterGraph*>& stubs,
                  CConnectorGraph::Items& items, bool onlyReads)
        : m_reaches(reaches), m_stubs(stubs), m_items(items), m_onlyReads(onlyReads)
    {
    }

    void VisitObject(CBaseDo* pObject) override
    {
        if (pObject == nullptr || m_unread)
            return;
        if (auto* pConnector = m_kinds.Connector(pObject)) {
            const auto found = m_stubs.find(pConnector);
            if (found != m_stubs.end())
                for (int end = 0; end < 2; ++end) {
                    const CPoint stub = found->second->GetStub(end);
                    m_items.push_back({ CRect(stub, stub), true });
                }
            return;
        }
        if (m_kinds.Container(pObject) != nullptr) {
            VisitChildrenOf(pObject);
            return;
        }
        if (pObject->CanConnect()) {
            if (m_onlyReads && !pObject->HasCurrentBounds()) {
                m_unread = true;
                return;
            }
            const CRect& box = pObject->GetBoundsRect(2);
            if (m_reaches.Meets(box))
                m_items.push_back({ box, false });
        }
    }

    // Visits a top-level object; false when, only reading, it met a box
    // not worked out yet (the items it added are taken back).
    bool VisitTop(CBaseDo* pTop)
    {
        const size_t mark = m_items.size();
        m_unread = false;
        pTop->AcceptVisitorLeaf(*this);
        if (!m_unread)
            return true;
        m_items.resize(mark);
        return false;
    }

private:
    const CRectCells& m_reaches;
    const std::unordered_map<const CConnectorDo*, const CConnectorRouterGraph*>& m_stubs;
    CConnectorGraph::Items& m_items;
    CConnectorKinds m_kinds;
    bool m_onlyReads;
    bool m_unread { false };
};

// Joins the items the runs of a walk collected, in order, with those of
// each object a run left unread, visited in its place on the calling
// thread.
void JoinParts(std::vector<CConnectorGraph::Scratch::Part>& done, size_t parts, CVGatherItems& visitor,
               CConnectorGraph::Items& gathered, size_t room)
{
    size_t total = 0;
    bool unread = false;
    for (size_t part = 0; part < parts; ++part) {
        total += done[part].items.size();
        unread = unread || !done[part].unread.empty();
    }
    if (!unread && parts == 1 && gathered.empty() && room == 0) {
        // One run that read all it met: its items are the list, taken
        // whole rather than copied (the run is left the list's room).
        std::swap(gathered, done[0].items);
        done[0].items.clear();
        return;
    }
    gathered.reserve(gathered.size() + total + room);
    if (!unread && parts > 1) {
        // Every run read all it met: each run's items are copied to their
        // place on a thread of its own, which writes that room of the list
        // first, rather than this thread writing all of it.
        std::vector<size_t> starts(parts + 1, gathered.size());
        for (size_t p = 0; p < parts; ++p)
            starts[p + 1] = starts[p] + done[p].items.size();
        gathered.resize(starts[parts]);
        RunParts(parts, [&](size_t p) {
            std::copy(done[p].items.begin(), done[p].items.end(),
                      gathered.begin() + static_cast<std::ptrdiff_t>(starts[p]));
            done[p].items.clear();
        });
        return;
    }
    for (size_t p = 0; p < parts; ++p) {
        CConnectorGraph::Scratch::Part& part = done[p];
        size_t copied = 0;
        for (const auto& [at, pTop] : part.unread) {
            gathered.insert(gathered.end(), part.items.begin() + static_cast<std::ptrdiff_t>(copied),
                            part.items.begin() + static_cast<std::ptrdiff_t>(at));
            copied = at;
            visitor.VisitTop(pTop);
        }
        gathered.insert(gathered.end(), part.items.begin() + static_cast<std::ptrdiff_t>(copied), part.items.end());
        part.items.clear();
        part.unread.clear();
    }
}

// The items of a grid: what the visitor collects from the top-level objects
// that may hold an obstacle in reach and from those given, in the order of
// the walk. Many objects are read on several threads, each its own run of
// the walk, and the runs joined in order; nothing is changed meanwhile. An
// object whose box is not worked out yet is visited after, on the calling
// thread, in its place.
void GatherItems(CSpread* pSpread, const CRectCells& reaches,
                 const std::unordered_map<const CConnectorDo*, const CConnectorRouterGraph*>& stubs,
                 std::vector<std::pair<uint64_t, CBaseDo*>> tops, CConnectorGraph::Items& items,
                 CConnectorGraph::Scratch& scratch)
{
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(tops.begin(), tops.end(), byKey);
    // The index gives each layer's places lowest first, the walk's order
    // backwards: merged with the tops given as they are visited, each place
    // once.
    const std::vector<CLayer*> layers = WalkLayers(pSpread);
    std::vector<std::vector<int>>& positions = scratch.positions;
    positions.resize(layers.size());
    size_t found = 0;
    for (size_t l = 0; l < layers.size(); ++l) {
        positions[l].clear();
        layers[l]->FindObjectsNear(reaches.Bounds(), positions[l]);
        found += positions[l].size();
    }
    std::vector<CBaseDo*>& order = scratch.order;
    order.clear();
    order.reserve(found + tops.size());
    size_t next = 0;
    // The tops before the key, each place once.
    const auto addTopsBefore = [&](uint64_t key) {
        while (next < tops.size() && tops[next].first < key) {
            const uint64_t at = tops[next].first;
            order.push_back(tops[next].second);
            while (next < tops.size() && tops[next].first == at)
                ++next;
        }
    };
    for (size_t l = 0; l < layers.size(); ++l) {
        const int count = layers[l]->GetCount();
        for (auto it = positions[l].rbegin(); it != positions[l].rend(); ++it) {
            CBaseDo* pObject = layers[l]->GetAt(*it);
            if (pObject == nullptr)
                continue;
            const uint64_t key = WalkKey(l, count, *it);
            addTopsBefore(key);
            while (next < tops.size() && tops[next].first == key)
                ++next;
            order.push_back(pObject);
        }
    }
    addTopsBefore(UINT64_MAX);
    if (next < tops.size())
        order.push_back(tops.back().second);

    CConnectorGraph::Items gathered = scratch.TakeSpare();
    const size_t parts = WalkParts(order.size());
    if (parts <= 1) {
        gathered.reserve(order.size() + 2 * stubs.size());
        CVGatherItems visitor(reaches, stubs, gathered, false);
        for (CBaseDo* pTop : order)
            visitor.VisitTop(pTop);
    } else {
        std::vector<CConnectorGraph::Scratch::Part>& done = scratch.parts;
        if (done.size() < parts)
            done.resize(parts);
        RunParts(parts, [&](size_t part) {
            const size_t from = order.size() * part / parts, to = order.size() * (part + 1) / parts;
            CConnectorGraph::Scratch::Part& mine = done[part];
            mine.items.clear();
            mine.unread.clear();
            // A group in reach gives more than one item.
            mine.items.reserve(2 * (to - from) + 2 * stubs.size() / parts);
            CVGatherItems visitor(reaches, stubs, mine.items, true);
            for (size_t i = from; i < to; ++i)
                if (!visitor.VisitTop(order[i]))
                    mine.unread.emplace_back(mine.items.size(), order[i]);
        });
        CVGatherItems visitor(reaches, stubs, gathered, false);
        JoinParts(done, parts, visitor, gathered, 2 * stubs.size());
    }
    if (items.empty()) {
        items = std::move(gathered);
    } else {
        items.insert(items.end(), gathered.begin(), gathered.end());
        scratch.GiveSpare(std::move(gathered));
    }
}

// The items of a group's grid: its connectors' stubs and the obstacles in
// their reaches.
void GatherGroup(CSpread* pSpread, const std::vector<const CConnectorGraph::Routed*>& group,
                 CConnectorGraph::Items& items, CConnectorGraph::Scratch& scratch)
{
    // Cells of about a quarter of a reach: where many reaches overlap, an
    // object is told it meets one by the first reach filed in its cells.
    std::vector<long long> extents;
    for (const CConnectorGraph::Routed* pRouted : group)
        extents.push_back(std::max(DoRect::Width(pRouted->reach), DoRect::Height(pRouted->reach)));
    long long cell = kReachCell;
    if (!extents.empty()) {
        std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2),
                         extents.end());
        cell = std::clamp<long long>(extents[extents.size() / 2] / 4, 1 << 12, kReachCell);
    }
    CRectCells reaches(static_cast<int>(cell));
    std::unordered_map<const CConnectorDo*, const CConnectorRouterGraph*> stubs;
    std::vector<std::pair<uint64_t, CBaseDo*>> tops;
    for (const CConnectorGraph::Routed* pRouted : group) {
        reaches.Add(pRouted->reach);
        stubs.emplace(pRouted->pConnector, pRouted->pRouter);
        tops.emplace_back(pRouted->top, pRouted->pTop);
    }
    reaches.Freeze();
    // What listing noted holds every object in reach (and more) in the
    // walk's order: the items are read from it, as a walk over the objects
    // the index finds would give them. An object whose box could not be
    // read is visited now, in its place.
    if (scratch.walkedParts > 0) {
        // The layers' indexes are brought up to date here all the same, as
        // a gathering through them does: the drawing that follows needs
        // them, and building one there holds up the tile threads. A
        // rectangle of one point lists next to nothing.
        const CPoint corner = reaches.Bounds().TopLeft();
        for (CLayer* pLayer : WalkLayers(pSpread)) {
            scratch.positions.resize(1);
            scratch.positions[0].clear();
            pLayer->FindObjectsNear(CRect(corner, corner), scratch.positions[0]);
        }
        // Each run's list is gone through on a thread of its own (the
        // reaches are frozen, the stubs only read) and becomes the run's
        // items, which are then joined in order: the items in reach are
        // kept where they lie, moved up over those left out, and the room
        // noted filled. An obstacle whose box was not worked out when
        // listing met it most likely has it now (the indexes were brought up
        // to date since): it is read here, and else left to this thread, in
        // its place. Those are read far apart, so each is asked of memory a
        // few notes ahead.
        constexpr size_t kReadAhead = 16;
        const size_t parts = scratch.walkedParts;
        std::vector<CConnectorGraph::Scratch::Part>& done = scratch.parts;
        if (done.size() < parts)
            done.resize(parts);
        RunParts(parts, [&](size_t part) {
            using Noted = CConnectorGraph::Scratch::Noted;
            CConnectorGraph::Scratch::Walked& walked = scratch.walked[part];
            CConnectorGraph::Items& list = walked.items;
            const std::vector<Noted>& noted = walked.noted;
            CConnectorGraph::Scratch::Part& mine = done[part];
            mine.unread.clear();
            size_t kept = 0, next = 0;
            for (size_t k = 0; k < list.size(); ++k) {
                if (next < noted.size() && noted[next].at == k) {
                    if (next + kReadAhead < noted.size() && !noted[next + kReadAhead].connector)
                        noted[next + kReadAhead].pObject->PrefetchForRender(0);
                    const Noted& one = noted[next++];
                    if (one.connector) {
                        // Its two items' room: the stubs, or nothing.
                        ++k;
                        const auto found = stubs.find(static_cast<const CConnectorDo*>(one.pObject));
                        if (found != stubs.end())
                            for (int end = 0; end < 2; ++end) {
                                const CPoint stub = found->second->GetStub(end);
                                list[kept++] = { CRect(stub, stub), true };
                            }
                        continue;
                    }
                    if (!one.pObject->HasCurrentBounds()) {
                        mine.unread.emplace_back(kept, const_cast<CBaseDo*>(one.pObject));
                        continue;
                    }
                    const CRect& box = one.pObject->GetBoundsRect(2);
                    if (reaches.Meets(box))
                        list[kept++] = { box, false };
                    continue;
                }
                if (reaches.Meets(CRect(list[k].box)))
                    list[kept++] = list[k];
            }
            list.resize(kept);
            // The run's items are the list; the run's old room is the next
            // walk's.
            mine.items.clear();
            std::swap(mine.items, list);
        });
        CConnectorGraph::Items gathered = scratch.TakeSpare();
        CVGatherItems visitor(reaches, stubs, gathered, false);
        JoinParts(done, parts, visitor, gathered, 0);
        if (items.empty()) {
            items = std::move(gathered);
        } else {
            items.insert(items.end(), gathered.begin(), gathered.end());
            scratch.GiveSpare(std::move(gathered));
        }
        return;
    }
    GatherItems(pSpread, reaches, stubs, std::move(tops), items, scratch);
}

} // namespace

void CConnectorGraph::Lay(CSpread* pSpread, const Items& items, const Laid* pMoved, CSize offset,
                          Laid* pKeep)
{
    Q2DArrayPoint stubs;
    CRect obstacleBox(0, 0, 0, 0), stubBox(0, 0, 0, 0);
    if (pMoved != nullptr) {
        for (const Item& item : items)
            if (item.stub) {
                const CPoint stub(item.box.left, item.box.top);
                stubs.Add(stub);
                Unite(stubBox, CRect(stub, CSize(1, 1)));
            } else {
                Unite(obstacleBox, item.box);
            }
        m_xs.SetSize(static_cast<INT_PTR>(pMoved->xs.size()));
        for (size_t i = 0; i < pMoved->xs.size(); ++i)
            m_xs[static_cast<INT_PTR>(i)] = pMoved->xs[i] + offset.cx;
        m_ys.SetSize(static_cast<INT_PTR>(pMoved->ys.size()));
        for (size_t i = 0; i < pMoved->ys.size(); ++i)
            m_ys[static_cast<INT_PTR>(i)] = pMoved->ys[i] + offset.cy;
        BoxList boxes(pMoved->boxes.begin(), pMoved->boxes.end());
        for (RECT& box : boxes) {
            box.left += offset.cx;
            box.right += offset.cx;
            box.top += offset.cy;
            box.bottom += offset.cy;
        }
        FileBoxes(std::move(boxes));
    } else {
        const int standoff = m_pMan != nullptr ? m_pMan->GetStandoff() : 0;
        // The obstacles' boxes grown, in order. Many are written on several
        // threads, each its own run of the items, split as a walk over that
        // many objects is: a page is slow to write the first time, and the
        // pages of a large list are written at once.
        const size_t parts = WalkParts(items.size());
        const auto runOf = [&](size_t part) {
            return std::make_pair(items.begin() + static_cast<std::ptrdiff_t>(items.size() * part / parts),
                                  items.begin() + static_cast<std::ptrdiff_t>(items.size() * (part + 1) / parts));
        };
        std::vector<size_t> starts(parts + 1, 0);
        RunParts(parts, [&](size_t part) {
            const auto run = runOf(part);
            starts[part + 1] = static_cast<size_t>(
                std::count_if(run.first, run.second, [](const Item& item) { return !item.stub; }));
        });
        for (size_t part = 0; part < parts; ++part)
            starts[part + 1] += starts[part];
        BoxList planned(starts[parts]);
        RunParts(parts, [&](size_t part) {
            const auto run = runOf(part);
            size_t at = starts[part];
            for (auto it = run.first; it != run.second; ++it)
                if (!it->stub)
                    planned[at++] = DoRect::Inflated(it->box, standoff, standoff);
        });
        PlanGrownBoxes(std::move(planned));
        for (const Item& item : items) {
            if (item.stub) {
                const CPoint stub(item.box.left, item.box.top);
                AddPoint(stub.x, stub.y);
                stubs.Add(stub);
                Unite(stubBox, CRect(stub, CSize(1, 1)));
            } else {
                AddBox(item.box);
                Unite(obstacleBox, item.box);
            }
        }
    }
    if (pKeep != nullptr) {
        CompactBoxes();
        pKeep->xs.assign(m_xs.GetData(), m_xs.GetData() + m_xs.GetSize());
        pKeep->ys.assign(m_ys.GetData(), m_ys.GetData() + m_ys.GetSize());
        pKeep->boxes.assign(m_boxes.GetData(), m_boxes.GetData() + m_boxes.GetSize());
    }
    if (m_xs.IsEmpty() || m_ys.IsEmpty())
        return;

    CRect u = obstacleBox;
    if (u.IsRectEmpty())
        u = stubBox;
    else if (!stubBox.IsRectEmpty())
        u.UnionRect(u, stubBox);
    if (u.IsRectEmpty())
        u = CRect(m_xs[0], m_ys[0], m_xs[m_xs.GetSize() - 1], m_ys[m_ys.GetSize() - 1]);
    CRect s = pSpread != nullptr ? pSpread->GetBounds() : u;
    // A spread without pages has no bounds of its own: the objects' then.
    if (s.IsRectEmpty())
        s = u;
    const int marginX = 2 * m_stepX + 3000;
    const int marginY = 2 * m_stepY + 3000;
    int lowX = std::max(u.left, s.left) - marginX;
    int highX = std::min(u.right, s.right) + marginX;
    int lowY = std::max(u.top, s.top) - marginY;
    int highY = std::min(u.bottom, s.bottom) + marginY;

    for (int x = m_stepX * (lowX / m_stepX); x < highX; x += m_stepX)
        InsertCoord(x, m_xs, kRegularTolerance);
    for (int y = m_stepY * (lowY / m_stepY); y < highY; y += m_stepY)
        InsertCoord(y, m_ys, kRegularTolerance);

    // Over the pasteboard the lines thin out, each gap half as wide again.
    auto thinOut = [](int& edge, int limit, int step, int sign, CArray<int>& list) {
        do {
            edge += sign * step;
            step += step / 2;
            InsertCoord(edge, list, kRegularTolerance);
        } while (sign < 0 ? edge > limit : edge < limit);
    };
    if (u.left < s.left && lowX > u.left)
        thinOut(lowX, u.left, m_stepX, -1, m_xs);
    if (u.right > s.right && highX < u.right)
        thinOut(highX, u.right, m_stepX, 1, m_xs);
    if (u.top < s.top && lowY > u.top)
        thinOut(lowY, u.top, m_stepY, -1, m_ys);
    if (u.bottom > s.bottom && highY < u.bottom)
        thinOut(highY, u.bottom, m_stepY, 1, m_ys);

    for (INT_PTR i = 0; i < stubs.GetSize(); ++i)
        if (CConnectorGraphNode* pNode = NodeAtPoint(stubs[i]))
            pNode->m_isStub = true;
    // A node's edges through the boxes are taken away as it is made.
    CompactBoxes();
}

void CConnectorGraph::Rebuild(int spreadIndex, CConnectorDo* pConnector)
{
    m_dirty = false;
    m_oldSelectionTouches = false;
    m_routedBox.SetRectEmpty();
    ClearGrid();
    CSpread* pSpread = nullptr;
    if (m_pDoc != nullptr && spreadIndex >= 0 && spreadIndex < m_pDoc->GetSpreadCount())
        pSpread = m_pDoc->GetSpread(spreadIndex);
    std::vector<Routed> routed;
    Items items;
    if (pConnector != nullptr) {
        // One connector: its stubs first, then what lies in its reach.
        pConnector->UpdateEndPoints();
        auto* pRouter = dynamic_cast<CConnectorRouterGraph*>(pConnector->GetRouter());
        if (pRouter == nullptr)
            return;
        for (int end = 0; end < 2; ++end)
            items.push_back({ CRect(pRouter->GetStub(end), pRouter->GetStub(end)), true });
        if (pSpread != nullptr) {
            CRectCells reach;
            reach.Add(ReachOf(pConnector, m_pMan != nullptr ? m_pMan->GetStandoff() : 0));
            GatherItems(pSpread, reach, {}, {}, items, *m_scratch);
        }
    } else if (pSpread != nullptr) {
        // Every automatic connector of the spread together.
        if (m_pMan != nullptr)
            m_pMan->ClearLists();
        ListConnectors(pSpread, routed);
        std::vector<const Routed*> all;
        for (const Routed& r : routed)
            all.push_back(&r);
        if (!all.empty())
            GatherGroup(pSpread, all, items, *m_scratch);
    }
    Lay(pSpread, items);
}

void CConnectorGraph::MakeBoxNodes(const CRect& box)
{
    const INT_PTR lastColumn = m_xs.GetSize() - 1;
    const INT_PTR lastRow = m_ys.GetSize() - 1;
    // From the last line not beyond the low edge to the first line past the
    // high edge.
    auto range = [](const CArray<int>& list, int low, int high, INT_PTR last, INT_PTR& first, INT_PTR& end) {
        first = std::max<INT_PTR>(GraphLastNotAbove(list, low), 0);
        if (list[last] <= low) {
            end = first;
            return;
        }
        const INT_PTR above = GraphLastNotAbove(list, high) + 1;
        end = above <= last ? above : last;
    };
    INT_PTR c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    range(m_xs, box.left, box.right, lastColumn, c0, c1);
    range(m_ys, box.top, box.bottom, lastRow, r0, r1);
    const int columns = static_cast<int>(m_xs.GetSize());
    for (INT_PTR r = r0; r <= r1; ++r) {
        for (INT_PTR c = c0; c <= c1; ++c) {
            const bool onColumn = box.left <= m_xs[c] && m_xs[c] <= box.right;
            const bool onRow = box.top <= m_ys[r] && m_ys[r] <= box.bottom;
            if (!onColumn && !onRow)
                continue;
            NodeAt(static_cast<int>(c + r * columns));
            if (onColumn && r < r1)
                NodeAt(static_cast<int>(c + (r + 1) * columns));
            if (onRow && c < c1)
                NodeAt(static_cast<int>(c + 1 + r * columns));
        }
    }
}

bool CConnectorGraph::EdgeBlocked(bool vertical, int at, int from, int to)
{
    // A box stops the edge when the edge's line runs within the box's sides
    // (edges included) and the edge leaves no part of the box behind its
    // start nor ahead of its end.
    auto blocks = [&](const RECT& b) {
        return vertical ? b.left <= at && at <= b.right && from <= b.bottom && to > b.top
                        : b.top <= at && at <= b.bottom && from <= b.right && to > b.left;
    };
    const CRect area = vertical ? CRect(at, from, at, to) : CRect(from, at, to, at);
    bool blocked = false;
    VisitBoxesNear(area, [&](int, const RECT& other) {
        blocked = blocks(other);
        return !blocked;
    });
    return blocked;
}

int CConnectorGraph::AllowedDirs(int index)
{
    const int columns = static_cast<int>(m_xs.GetSize());
    const int rows = static_cast<int>(m_ys.GetSize());
    const int c = index % columns, r = index / columns;
    const int x = m_xs[c], y = m_ys[r];
    int dirs = CConnectorGraphNode::AllDirs;
    if (r + 1 < rows && EdgeBlocked(true, x, y, m_ys[r + 1]))
        dirs &= ~(1 << CConnectorGraphNode::Down);
    if (r > 0 && EdgeBlocked(true, x, m_ys[r - 1], y))
        dirs &= ~(1 << CConnectorGraphNode::Up);
    if (c + 1 < columns && EdgeBlocked(false, y, x, m_xs[c + 1]))
        dirs &= ~(1 << CConnectorGraphNode::Right);
    if (c > 0 && EdgeBlocked(false, y, m_xs[c - 1], x))
        dirs &= ~(1 << CConnectorGraphNode::Left);
    return dirs;
}

CConnectorGraphNode* CConnectorGraph::NodeAt(int index)
{
    const size_t size = static_cast<size_t>(m_xs.GetSize()) * static_cast<size_t>(m_ys.GetSize());
    if (index < 0 || static_cast<size_t>(index) >= size)
        return nullptr;
    // A grid laid out anew leaves no node at an index of the old one.
    if (m_nodeGridSize != size) {
        m_nodes.clear();
        m_nodeGridSize = size;
    }
    std::unique_ptr<CConnectorGraphNode>& node = m_nodes[index];
    if (!node) {
        node = std::make_unique<CConnectorGraphNode>(index);
        node->m_allowedDirs = AllowedDirs(index);
    }
    return node.get();
}

CConnectorGraphNode* CConnectorGraph::NodeAtPoint(const CPoint& point)
{
    const INT_PTR c = GraphLowerBound(m_xs, point.x);
    const INT_PTR r = GraphLowerBound(m_ys, point.y);
    if (c >= m_xs.GetSize() || m_xs[c] != point.x || r >= m_ys.GetSize() || m_ys[r] != point.y)
        return nullptr;
    return NodeAt(static_cast<int>(c + r * m_xs.GetSize()));
}

CPoint CConnectorGraph::NodePosition(const CConnectorGraphNode* pNode) const
{
    const int columns = static_cast<int>(m_xs.GetSize());
    if (pNode == nullptr || columns == 0)
        return CPoint(0, 0);
    return CPoint(m_xs[pNode->m_index % columns], m_ys[pNode->m_index / columns]);
}

CConnectorGraphNode* CConnectorGraph::Neighbour(CConnectorGraphNode* pNode, int dir)
{
    if (pNode == nullptr || !pNode->Allows(dir))
        return nullptr;
    const int columns = static_cast<int>(m_xs.GetSize());
    const int rows = static_cast<int>(m_ys.GetSize());
    const int c = pNode->m_index % columns;
    const int r = pNode->m_index / columns;
    switch (dir) {
    case CConnectorGraphNode::Up:
        return r > 0 ? NodeAt(pNode->m_index - columns) : nullptr;
    case CConnectorGraphNode::Left:
        return c > 0 ? NodeAt(pNode->m_index - 1) : nullptr;
    case CConnectorGraphNode::Right:
        return c + 1 < columns ? NodeAt(pNode->m_index + 1) : nullptr;
    default:
        return r + 1 < rows ? NodeAt(pNode->m_index + columns) : nullptr;
    }
}

void CConnectorGraph::MarkEdge(CConnectorGraphNode* pNode, int dir)
{
    if (pNode == nullptr)
        return;
    pNode->m_usedEdges |= 1 << dir;
    if (CConnectorGraphNode* pNext = Neighbour(pNode, dir))
        pNext->m_usedEdges |= 1 << (3 - dir);
}

void CConnectorGraph::MarkPathEdge(CConnectorGraphNode* pNode, CConnectorGraphNode* pPrevious)
{
    const CPoint a = NodePosition(pNode);
    const CPoint b = NodePosition(pPrevious);
    int dir;
    if (a.x == b.x)
        dir = a.y < b.y ? CConnectorGraphNode::Down : CConnectorGraphNode::Up;
    else
        dir = a.x < b.x ? CConnectorGraphNode::Right : CConnectorGraphNode::Left;
    MarkEdge(pNode, dir);
}

bool CConnectorGraph::Search(const CPoint& start, const CPoint& end, std::vector<CConnectorGraphNode*>& path)
{
    path.clear();
    CConnectorGraphNode* pStart = NodeAtPoint(start);
    CConnectorGraphNode* pEnd = NodeAtPoint(end);
    if (pStart == nullptr || pEnd == nullptr)
        return false;
    std::deque<CConnectorGraphNode*> open;
    std::deque<CConnectorGraphNode*> deferred;
    std::vector<CConnectorGraphNode*> touched { pStart };
    open.push_back(pStart);
    pStart->m_direction = CConnectorGraphNode::Down;
    bool reached = pStart == pEnd;
    while (!reached && !open.empty()) {
        CConnectorGraphNode* pNode = nullptr;
        while (!open.empty()) {
            CConnectorGraphNode* pTaken = open.front();
            open.pop_front();
            const int d = pTaken->m_direction;
            // Lines taken by other routes and their stubs are used only when
            // nothing else is left.
            const bool busy = pTaken->HasUsed(d) || pTaken->HasUsed(3 - d) || pTaken->m_isStub;
            if (busy && !open.empty() && pTaken != pEnd && !pTaken->WasPassedBy(start) &&
                !pTaken->WasPassedBy(end)) {
                deferred.push_back(pTaken);
                continue;
            }
            pNode = pTaken;
            break;
        }
        if (open.empty() && !deferred.empty()) {
            open.push_back(deferred.front());
            deferred.pop_front();
        }
        if (pNode == nullptr)
            continue;
        pNode->m_state = 2;
        for (int k = 0; k < 4 && !reached; ++k) {
            const int dir = (pNode->m_direction + k) % 4;
            CConnectorGraphNode* pNext = Neighbour(pNode, dir);
            if (pNext == nullptr)
                continue;
            if (pNext->m_state == 0) {
                pNext->m_direction = dir;
                pNext->m_pPredecessor = pNode;
                pNext->m_state = 1;
                touched.push_back(pNext);
                open.push_back(pNext);
            }
            if (pNext == pEnd)
                reached = true;
        }
    }
    if (reached) {
        CConnectorGraphNode* pCurrent = pEnd;
        std::vector<CConnectorGraphNode*> reversed { pCurrent };
        pCurrent->m_passedBy.push_back(start);
        pCurrent->m_passedBy.push_back(end);
        while (pCurrent != pStart && pCurrent->m_pPredecessor != nullptr) {
            pCurrent = pCurrent->m_pPredecessor;
            reversed.push_back(pCurrent);
            pCurrent->m_passedBy.push_back(start);
            pCurrent->m_passedBy.push_back(end);
        }
        path.assign(reversed.rbegin(), reversed.rend());
    }
    for (CConnectorGraphNode* pNode : touched) {
        pNode->m_state = 0;
        pNode->m_pPredecessor = nullptr;
    }
    pStart->m_isStub = true;
    pEnd->m_isStub = true;
    return reached;
}

void CConnectorGraph::AddDebugOutline(Q2DOutline& outline)
{
    const INT_PTR columns = m_xs.GetSize(), rows = m_ys.GetSize();
    if (columns == 0 || rows == 0)
        return;
    auto* pLines = new Q2DPolyPolygon;
    for (INT_PTR c = 0; c < columns; ++c) {
        const CPoint line[2] = { { m_xs[c], m_ys[0] }, { m_xs[c], m_ys[rows - 1] } };
        pLines->AddPolygon(line, 2);
    }
    for (INT_PTR r = 0; r < rows; ++r) {
        const CPoint line[2] = { { m_xs[0], m_ys[r] }, { m_xs[columns - 1], m_ys[r] } };
        pLines->AddPolygon(line, 2);
    }
    // The nodes at the boxes' edges, made for the picture if no search made
    // them yet.
    CompactBoxes();
    for (INT_PTR i = 0; i < m_boxes.GetSize(); ++i)
        MakeBoxNodes(m_boxes[i]);
    static const CSize ticks[4] = { { 0, -kDebugTick }, { -kDebugTick, 0 }, { kDebugTick, 0 }, { 0, kDebugTick } };
    std::vector<const CConnectorGraphNode*> made;
    made.reserve(m_nodes.size());
    for (const auto& entry : m_nodes)
        if (entry.second)
            made.push_back(entry.second.get());
    std::sort(made.begin(), made.end(),
              [](const CConnectorGraphNode* a, const CConnectorGraphNode* b) { return a->m_index < b->m_index; });
    for (const CConnectorGraphNode* node : made) {
        const CPoint at = NodePosition(node);
        for (int dir = 0; dir < 4; ++dir)
            if (node->Allows(dir)) {
                const CPoint tick[2] = { at, at + ticks[dir] };
                pLines->AddPolygon(tick, 2);
            }
    }
    outline.Add(pLines, FALSE);
}

CRect CConnectorGraph::SelectionBox() const
{
    CRect box(0, 0, 0, 0);
    // Without a connector anywhere no route is tested against the box: none
    // is worked out (a pass over every selected object).
    if (m_pDoc == nullptr || !CConnectorDo::AnyAlive())
        return box;
    CSelection& selection = m_pDoc->GetSelection();
    CConnectorKinds kinds;
    const int count = selection.GetCount();
    for (int i = 0; i < count; ++i) {
        // The objects ahead, as the walk over a spread asks for them, as
        // far as a curve's first sub-curve.
        for (int level = 0; level < 3; ++level) {
            const int ahead = i + static_cast<int>(WalkAhead(level, 3));
            if (ahead < count)
                if (const CBaseDo* pAhead = selection.GetAt(ahead))
                    PrefetchForWalk(*pAhead, level);
        }
        const CBaseDo* pObject = selection.GetAt(i);
        if (pObject == nullptr)
            continue;
        // A box the union holds already leaves it as it is, whether the
        // object counts or not: what it is need not be asked (which for a
        // curve reads its points). Only a box worked out already is looked
        // at: working one out costs more than the question.
        if (!box.IsRectEmpty() && pObject->HasCurrentBounds()) {
            const CRect& r = pObject->GetBoundsRect(2);
            if (r.IsRectEmpty() || BoxContains(box, r))
                continue;
        }
        if (!(pObject->CanConnect() || kinds.IsAutomatic(pObject)))
            continue;
        const CRect& r = pObject->GetBoundsRect(2);
        if (box.IsRectEmpty())
            box = r;
        else
            box.UnionRect(box, r);
    }
    if (!box.IsRectEmpty())
        box = DoRect::Inflated(box, kSelectionGrowth, kSelectionGrowth);
    return box;
}

bool CConnectorGraph::TestBoxes(const CRect& rect)
{
    if (m_pDoc == nullptr)
        return false;
    const int spread = m_pDoc->GetSelection().GetSpreadIndex();
    if (spread < 0 || spread >= m_pDoc->GetSpreadCount())
        return false;
    // A union kept for another spread is no answer for this one.
    if (spread != m_routedBoxSpread)
        m_routedBox.SetRectEmpty();
    CRect meet;
    if (!m_routedBox.IsRectEmpty() && !meet.IntersectRect(m_routedBox, rect))
        return false;
    // Without a connector anywhere the walk would find none and unite no
    // box: the routed box stays empty, as it is.
    if (!CConnectorDo::AnyAlive())
        return false;
    const bool collecting = m_routedBox.IsRectEmpty();
    CVTestBboxes visitor(rect, collecting);
    visitor.VisitSpread(m_pDoc->GetSpread(spread));
    if (collecting) {
        m_routedBox = visitor.m_union;
        m_routedBoxSpread = spread;
    }
    return visitor.m_found;
}

void CConnectorGraph::NoteChange(unsigned hint)
{
    if (m_busy)
        return;
    if (m_deferredDirty) {
        m_deferredDirty = false;
        m_dirty = true;
    }
    // What came during an edit is routed at its end (or at the next edit's
    // start, should that end never be told).
    if (m_addedInEdit && (hint & (DocHint::BeginEdit | DocHint::EndEdit))) {
        m_addedInEdit = false;
        m_dirty = true;
    }
    if (hint & DocHint::BeginEdit)
        m_inEdit = true;
    if (hint & DocHint::EndEdit)
        m_inEdit = false;
    if (m_dirty)
        return;
    if (hint & (DocHint::RefreshAll | DocHint::NewContents))
        m_dirty = true;
    // With no connector anywhere an edit's selection touches none: its
    // boxes are worked out only while there are connectors.
    if (hint & DocHint::BeginEdit) {
        m_selectionBoxKnown = CConnectorDo::AnyAlive();
        m_selectionBox = m_selectionBoxKnown ? SelectionBox() : CRect(0, 0, 0, 0);
        m_oldSelectionTouches = m_selectionBoxKnown && TestBoxes(m_selectionBox);
    }
    if ((hint & DocHint::EndEdit) && (m_oldSelectionTouches || CConnectorDo::AnyAlive())) {
        const CRect box = SelectionBox();
        // Connectors that came during the edit: the box is taken as moved.
        if (!m_selectionBoxKnown || !SameRect(box, m_selectionBox)) {
            m_dirty = m_oldSelectionTouches || TestBoxes(box);
            return;
        }
    }
    if (hint & (DocHint::ObjectsAdded | DocHint::ObjectsRemoving)) {
        // With no connector anywhere, objects coming and going route none.
        if (!CConnectorDo::AnyAlive())
            return;
        bool dirty = false;
        if (m_pDoc != nullptr) {
            CSelection& selection = m_pDoc->GetSelection();
            CConnectorKinds kinds;
            for (int i = 0; i < selection.GetCount() && !dirty; ++i)
                dirty = kinds.IsAutomatic(selection.GetAt(i));
        }
        if (!dirty)
            dirty = TestBoxes(SelectionBox());
        // Objects that come during an edit (its undone delete, a paste)
        // are routed once, at its end, with whatever else it changed: the
        // end tells the connectors watching the edit's objects, which would
        // route everything again after a reroute now.
        if (m_inEdit && (hint & DocHint::ObjectsAdded) && !(hint & DocHint::ObjectsRemoving)) {
            m_addedInEdit = m_addedInEdit || dirty;
            return;
        }
        m_dirty = dirty;
        if (hint & DocHint::ObjectsRemoving)
            m_deferredDirty = dirty;
    }
}

bool CConnectorGraph::SpreadHasConnectors(int spreadIndex) const
{
    if (m_pDoc == nullptr || spreadIndex < 0 || spreadIndex >= m_pDoc->GetSpreadCount())
        return false;
    if (!CConnectorDo::AnyAlive())
        return false;
    CVFindConnector visitor;
    visitor.VisitSpread(m_pDoc->GetSpread(spreadIndex));
    return visitor.m_found;
}

void CConnectorGraph::RerouteAll(int spreadIndex, bool bracket, bool all)
{
    m_busy = true;
    m_lastRerouted = 0;
    // A spread without connectors needs no graph: one walk finds that out,
    // where laying the grid out would take every box on it. What the routes
    // were last made from stays: connectors that come back as they were (a
    // delete undone) keep their routes without being routed again.
    if (!SpreadHasConnectors(spreadIndex)) {
        Clear();
        m_busy = false;
        return;
    }
    Clear();
    CSpread* pSpread = m_pDoc->GetSpread(spreadIndex);
    std::vector<Routed> routed;
    // Where the connectors last routed as one group (or have not routed),
    // they most likely reach most objects: listing notes what a group's
    // grid is gathered from as it walks, which spares a second walk over
    // them when they route as one group again.
    ListConnectors(pSpread, routed, m_routed.size() <= 1);
    // A spread without connectors has nothing to reroute: no undo step, and
    // the document is not marked as changed.
    if (m_pMan == nullptr || m_pMan->GetConnectors().empty()) {
        m_routed.clear();
        m_earlier.clear();
        m_busy = false;
        return;
    }
    // The edit is opened with the first route made again: where every
    // route stands there is no edit, no repaint and no change to the
    // document.
    bool opened = false;
    const auto open = [&] {
        if (bracket && !opened) {
            m_pDoc->OpenCmdGroup();
            m_pDoc->BroadcastHint(DocHint::BeginEdit);
            opened = true;
        }
    };
    if (all)
        open();

    // Connectors whose reaches meet route together, each group in the order
    // of its first connector in the walk.
    std::vector<size_t> parent(routed.size());
    std::iota(parent.begin(), parent.end(), size_t { 0 });
    auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    CRectCells filed;
    for (size_t i = 0; i < routed.size(); ++i) {
        filed.Meeting(routed[i].reach, [&](int other) {
            const size_t a = root(i), b = root(static_cast<size_t>(other));
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
            return true;
        });
        filed.Add(routed[i].reach);
    }
    std::vector<std::vector<const Routed*>> groups;
    std::vector<size_t> groupOf(routed.size(), SIZE_MAX);
    for (size_t i = 0; i < routed.size(); ++i) {
        const size_t r = root(i);
        if (groupOf[r] == SIZE_MAX) {
            groupOf[r] = groups.size();
            groups.emplace_back();
        }
        groups[groupOf[r]].push_back(&routed[i]);
    }
    // What listing noted serves one group only, and only while nothing
    // else came between (a reroute of everything opens its edit first).
    if (groups.size() != 1 || all)
        m_scratch->walkedParts = 0;

    // The groups as last routed, and as routed before a reroute changed
    // them: an undo gives back what the routes were made from before the
    // edit, and its redo what they were made from after it.
    std::unordered_map<const CConnectorDo*, size_t> before, earlier;
    for (size_t i = 0; i < m_routed.size(); ++i)
        if (!m_routed[i].connectors.empty())
            before.emplace(m_routed[i].connectors.front(), i);
    for (size_t i = 0; i < m_earlier.size(); ++i)
        if (!m_earlier[i].connectors.empty())
            earlier.emplace(m_earlier[i].connectors.front(), i);
    bool changed = false;
    std::vector<RouteInputs> now;
    now.reserve(groups.size());
    CVRerouteConnectors reroute(2, m_pDoc, spreadIndex);
    for (const std::vector<const Routed*>& group : groups) {
        RouteInputs inputs;
        GatherGroup(pSpread, group, inputs.items, *m_scratch);
        inputs.spread = pSpread->GetBounds();
        if (m_pMan != nullptr) {
            inputs.settings[0] = m_pMan->GetStandoff();
            inputs.settings[1] = m_pMan->GetBridgeRadius();
            inputs.settings[2] = m_pMan->GetBridgeGap();
        }
        for (const Routed* pRouted : group) {
            const CConnectorDo* pConnector = pRouted->pConnector;
            inputs.connectors.push_back(pConnector);
            inputs.points.push_back(pConnector->GetEndPoint(0));
            inputs.points.push_back(pConnector->GetEndPoint(pConnector->GetEndCount() - 1));
            inputs.points.push_back(pRouted->pRouter->GetStub(0));
            inputs.points.push_back(pRouted->pRouter->GetStub(1));
            inputs.routes.push_back(pConnector->HasRoute() ? pConnector->GetBoundsRect(2) : CRect(0, 0, -1, -1));
            inputs.shapes.push_back(RouteShape(*pConnector));
        }
        // Routed from the same as last time, or as the time before, and the
        // routes are those that routing gave: they stand, as routing them
        // again would give them.
        const auto found = before.find(inputs.connectors.front());
        if (!all && found != before.end() && m_routed[found->second] == inputs) {
            inputs.laid = std::move(m_routed[found->second].laid);
            now.push_back(std::move(inputs));
            continue;
        }
        changed = true;
        const auto foundEarlier = earlier.find(inputs.connectors.front());
        if (!all && foundEarlier != earlier.end() && m_earlier[foundEarlier->second] == inputs) {
            inputs.laid = std::move(m_earlier[foundEarlier->second].laid);
            now.push_back(std::move(inputs));
            continue;
        }
        open();
        ClearGrid();
        // Items that all moved by one offset from those last laid lay what
        // they laid, moved.
        CSize offset(0, 0);
        const Laid* pMoved = nullptr;
        if (!all && found != before.end() && MovedAlike(m_routed[found->second], inputs, offset))
            pMoved = &m_routed[found->second].laid;
        Lay(pSpread, inputs.items, pMoved, offset, &inputs.laid);
        for (size_t i = 0; i < group.size(); ++i) {
            reroute.VisitObject(group[i]->pConnector);
            inputs.routes[i] = group[i]->pConnector->HasRoute() ? group[i]->pConnector->GetBoundsRect(2)
                                                                : CRect(0, 0, -1, -1);
            inputs.shapes[i] = RouteShape(*group[i]->pConnector);
            ++m_lastRerouted;
        }
        now.push_back(std::move(inputs));
    }
    m_scratch->walkedParts = 0;
    // What the routes were made from before this reroute changed them is
    // kept for one more.
    // What is dropped leaves its items' room for the next reroute.
    std::vector<RouteInputs> dropped = changed ? std::move(m_earlier) : std::move(m_routed);
    if (changed)
        m_earlier = std::move(m_routed);
    m_routed = std::move(now);
    for (RouteInputs& inputs : dropped)
        m_scratch->GiveSpare(std::move(inputs.items));
    if (all) {
        // The connectors that do not route through the graph.
        CVRerouteConnectors others(0, m_pDoc, spreadIndex);
        m_pMan->VisitConnectors(others);
    }
    m_pMan->InvalidateContainers();
    if (opened) {
        m_pDoc->SetModifiedFlag();
        m_pDoc->BroadcastHint(DocHint::EndEdit);
        m_pDoc->CloseCmdGroup();
    }
    // The box the edits are tested against is that of the routes just made,
    // united in the order of the walk, as the test's own walk would unite
    // them: no walk is needed to find it. It is kept with its spread, so
    // that a reroute made while nothing is selected (as a view opens)
    // spares the first edit's walk too.
    CRect routedBox(0, 0, 0, 0);
    for (const Routed& r : routed)
        Unite(routedBox, r.pConnector->GetBoundsRect(2));
    m_routedBox = routedBox;
    m_routedBoxSpread = spreadIndex;
    m_busy = false;
}
