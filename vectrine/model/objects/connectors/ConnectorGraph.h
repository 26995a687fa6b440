// CConnectorGraph: the document's orthogonal grid of routing lines around
// the connectable objects of a spread, with the edges that cross an
// obstacle's box removed. Automatic connectors search it for their paths.
// It is rebuilt lazily: update hints mark it dirty when an edit could change
// a routed path, and the view then rebuilds it and reroutes.
//
// A grid is laid only where connectors route: each automatic connector
// reaches a margin past its ends and stubs, and connectors whose reaches meet
// route together in one grid, among the objects that meet their reaches
// (found through the layers' spatial indexes). A reroute lays the grid of a
// group again only when what its routes are made from changed since they
// were last routed: its connectors, their ends and routes, the boxes of the
// objects in reach, the spread's bounds and the manager's distances.
#pragma once

#include <Kernel/LargeBlocks.h>
#include "model/objects/connectors/ConnectorGraphNode.h"

#include <afxtempl.h>
#include <atltypes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

class CConnectorDo;
class CConnectorMan;
class CSpread;
class CVectrineDoc;
class Q2DOutline;

class CConnectorGraph
{
public:
    // The grid spacing in document units.
    static constexpr int kStep = 10000;

    CConnectorGraph(CVectrineDoc* pDoc, CConnectorMan* pMan);
    ~CConnectorGraph();
    CConnectorGraph(const CConnectorGraph&) = delete;
    CConnectorGraph& operator=(const CConnectorGraph&) = delete;

    // Lays the grid out anew for one connector of the spread, among the
    // objects in its reach, or when none is given for every automatic
    // connector of it at once.
    void Rebuild(int spreadIndex, CConnectorDo* pConnector);
    // The dirty logic for one update hint.
    void NoteChange(unsigned hint);
    bool NeedsRebuild() const { return m_dirty && !m_deferredDirty && !m_busy; }
    void SetDirty()
    {
        if (!m_busy)
            m_dirty = true;
    }
    bool IsDirty() const { return m_dirty; }
    // Rebuilds and reroutes the spread's connectors (all of them when asked,
    // else the automatic ones of the groups whose routes' making changed), in
    // one command group when bracketed.
    void RerouteAll(int spreadIndex, bool bracket, bool all);
    // How many automatic connectors the last reroute routed again.
    int LastRerouted() const { return m_lastRerouted; }

    // Grid access. Nodes are made on first use.
    CConnectorGraphNode* NodeAt(int index);
    CConnectorGraphNode* NodeAtPoint(const CPoint& point);
    CPoint NodePosition(const CConnectorGraphNode* pNode) const;
    CConnectorGraphNode* Neighbour(CConnectorGraphNode* pNode, int dir);
    void MarkEdge(CConnectorGraphNode* pNode, int dir);
    void MarkPathEdge(CConnectorGraphNode* pNode, CConnectorGraphNode* pPrevious);
    // An orthogonal path of nodes from start to end (both grid points).
    bool Search(const CPoint& start, const CPoint& end, std::vector<CConnectorGraphNode*>& path);
    void AddDebugOutline(Q2DOutline& outline);

    // Building the grid.
    static void InsertCoord(int value, CArray<int>& list, int tolerance);
    static void AddMidCoord(int a, int b, CArray<int>& list);
    void AddPoint(int x, int y);
    // The boxes about to be added, in the order they will come: they are
    // filed ahead, so that each box added is compared only with the boxes
    // that can change what it adds. A box that comes otherwise is looked at
    // by every search.
    void PlanBoxes(const std::vector<CRect>& rects);
    void AddBox(const CRect& rect);
    void Clear();
    // How far past its ends and stubs a connector routes among the objects.
    static CRect ReachOf(const CConnectorDo* pConnector, int standoff);
    // The fewest top-level objects per thread a walk over a spread (listing
    // its connectors, gathering a group's obstacles) is split for: walks
    // over fewer run on the calling thread alone. Tests lower it.
    static void SetTopsPerThread(size_t tops);
    static size_t GetTopsPerThread();

    const CArray<int>& GetXs() const { return m_xs; }
    const CArray<int>& GetYs() const { return m_ys; }
    const CArray<CRect>& GetBoxes()
    {
        CompactBoxes();
        return m_boxes;
    }
    CConnectorMan* GetManager() const { return m_pMan; }
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    bool IsBusy() const { return m_busy; }

    // An automatic connector met by the walk over a spread, and one step of
    // laying a grid (both defined where the graph is built).
    struct Routed;
    struct Item;
    // Room for plain data that a resize leaves unwritten, so that the threads
    // that fill a large list write its pages first (a page is slow to write
    // the first time), not the thread that sized it. Room of two megabytes
    // and more is mapped on large pages (LargeBlocks): the lists a reroute of
    // a large drawing fills hold tens of megabytes.
    template <typename T>
    struct UnwrittenRoom : LargeBlocks::CBlockAllocator<T> {
        template <typename U>
        struct rebind {
            using other = UnwrittenRoom<U>;
        };
        UnwrittenRoom() = default;
        template <typename U>
        UnwrittenRoom(const UnwrittenRoom<U>&) noexcept
        {
        }
        template <typename U>
        void construct(U* p)
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Items = std::vector<Item, UnwrittenRoom<Item>>;
    using BoxList = std::vector<RECT, UnwrittenRoom<RECT>>;
    // Room the walks over a spread keep from one reroute to the next.
    struct Scratch;

private:
    struct RouteInputs;

    bool SpreadHasConnectors(int spreadIndex) const;
    // Whether every item of a group lies moved by one offset from where it
    // lay before, each far from the ends of the coordinate range.
    static bool MovedAlike(const RouteInputs& before, const RouteInputs& now, CSize& offset);
    void ClearGrid();
    // Lists the spread's connectors; asked to, notes what a group's grid is
    // gathered from as it walks (where it splits the walk over threads).
    void ListConnectors(CSpread* pSpread, std::vector<Routed>& routed, bool noteWalked = false);
    // The lines and boxes a group's obstacles and stubs lay, before the
    // regular lines are added.
    struct Laid {
        std::vector<int> xs;
        std::vector<int> ys;
        std::vector<CRect> boxes;
    };
    // Lays the grid of the items. Given what items that all lay moved by
    // offset laid, takes that moved, which is what they lay (the lines and
    // boxes of obstacles and stubs depend only on where they lie from one
    // another); keeps what they lay when asked.
    void Lay(CSpread* pSpread, const Items& items, const Laid* pMoved = nullptr,
             CSize offset = CSize(0, 0), Laid* pKeep = nullptr);
    // Files boxes that hold none of one another as the list's, in order.
    void FileBoxes(BoxList boxes);
    // PlanBoxes for boxes grown by the standoff already, taken over.
    void PlanGrownBoxes(BoxList boxes);
    CRect SelectionBox() const;
    bool TestBoxes(const CRect& rect);
    // A node's edges are those no box stops, worked out as it is made.
    int AllowedDirs(int index);
    bool EdgeBlocked(bool vertical, int at, int from, int to);
    void MakeBoxNodes(const CRect& box);

    CVectrineDoc* m_pDoc;
    // Boxes of one size class (widths within a quarter of one another,
    // heights too), by the cell of their top left corner. The cells are laid
    // out ahead from the plan, with room for the boxes the plan files in
    // each; a box joins its cell when it is added and leaves it when a
    // search meets it in its range no longer listed (what a search is told
    // does not depend on the order of a cell's boxes). Each box has a
    // sequence number in the order m_boxes lists it, and counts while it is
    // listed.
    // Plain data, so that the room made for a class's boxes is not written
    // ahead: the pages of boxes never listed (those inside others) are
    // never touched.
    struct BoxEntry {
        RECT box;
        int seq;
    };
    struct BoxCell {
        int start;
        int count;
    };
    // One filing of a class's boxes, by the cells of their top left
    // corners. The cells of a filing by rows lie a row after another, and
    // are wide and low: a search across a wide, low range reads few of them
    // and few boxes outside it. A filing by columns lies a column after
    // another, with cells narrow and tall, for tall searches. The sides of
    // cells and lanes are powers of two, so that a place is found by
    // shifts.
    struct BoxCells {
        int widthShift { 0 }, heightShift { 0 };
        long long columns { 1 };
        long long rows { 1 };
        bool byColumns { false };
        std::vector<BoxCell> cells;
        std::unique_ptr<BoxEntry[]> entries;
        // How many listed boxes lie in each block of kBlock by kBlock
        // cells, by rows of blocks: a search passes over the empty blocks
        // without reading their cells. Where boxes crowd inside others few
        // of a class stay listed, and most of its cells are empty.
        long long blockColumns { 1 };
        std::vector<int> blockCounts;
        // How many listed boxes have their corner in each lane, a strip
        // along the filing a kLanes-th of a cell thick (across a filing by
        // rows, down one by columns): a narrow search passes over a class
        // with none in the lanes its range crosses without reading a cell,
        // as where the boxes stand in rows and columns and the range falls
        // between them.
        int laneShift { 0 };
        std::vector<int> laneCounts;
    };
    struct BoxClass {
        CRect corners { 0, 0, 0, 0 };
        long long minWidth { 0 }, maxWidth { 0 }, minHeight { 0 }, maxHeight { 0 };
        BoxCells byRows;
        BoxCells byColumns;
    };
    static constexpr long long kBlock = 8;
    static constexpr int kLaneShift = 3;
    static constexpr long long kLanes = 1LL << kLaneShift;
    // How many times a cell of a filing is longer than the square of its
    // area at most.
    static constexpr long long kMostStretch = 16;
    // Takes a listed box off the list (its cells drop it when a search
    // next meets it).
    void Unlist(int seq);
    // Lists the box of that number, filed ahead or not.
    void Register(int seq);
    // The cell of a box's corner in a filing of the class, its block and
    // its lane.
    struct CellPlace {
        size_t cell;
        size_t block;
        size_t lane;
    };
    static CellPlace PlaceOf(const BoxClass& c, const BoxCells& cells, const RECT& box);
    // Calls found with the number and box of every box still listed whose
    // top left corner may lie in the range the class gives (range answers
    // false for none), and of every box not filed ahead, each once per
    // call; stops when it answers false.
    template <typename Range, typename Found>
    bool VisitBoxesBy(Range&& range, Found&& found);
    // The same for every box still listed that meets the area (edges
    // included).
    template <typename Found>
    void VisitBoxesNear(const CRect& area, Found&& found);
    // Drops the boxes found inside later ones from the list.
    void CompactBoxes();

    CConnectorMan* m_pMan;
    // By index, made on first use: only the nodes a search touches exist,
    // however many lines the grid has.
    std::unordered_map<int, std::unique_ptr<CConnectorGraphNode>> m_nodes;
    size_t m_nodeGridSize { 0 };
    CArray<int> m_xs;
    CArray<int> m_ys;
    CArray<CRect> m_boxes;
    std::vector<int> m_boxSeqs;
    BoxList m_seqBoxes;
    std::vector<char, UnwrittenRoom<char>> m_seqAlive;
    std::vector<BoxClass> m_boxClasses;
    // The class each box is filed in; -1 for none, kHeld for a box the plan
    // found inside one planned before it.
    std::vector<int, UnwrittenRoom<int>> m_seqClass;
    static constexpr int kHeld = -2;
    // Boxes filed ahead are numbered in the plan's order; the next to come.
    size_t m_plannedNext { 0 };
    size_t m_plannedCount { 0 };
    // Boxes added without being filed ahead: every search looks at them.
    std::vector<int> m_looseBoxes;
    std::vector<int> m_gapSeqs;
    size_t m_deadBoxes { 0 };
    // The number of the box found last to hold one added; -1 for none.
    int m_lastHolder { -1 };
    int m_stepX { kStep };
    int m_stepY { kStep };
    bool m_dirty { true };
    bool m_oldSelectionTouches { false };
    bool m_deferredDirty { false };
    // Between the start and the end of an edit; objects came during it that
    // route at its end.
    bool m_inEdit { false };
    bool m_addedInEdit { false };
    bool m_busy { false };
    CRect m_selectionBox { 0, 0, 0, 0 };
    // False when an edit began with no connector anywhere, where the box
    // was not worked out.
    bool m_selectionBoxKnown { false };
    // The union of the automatic connectors' boxes on one spread, empty
    // where it is not known.
    CRect m_routedBox { 0, 0, 0, 0 };
    int m_routedBoxSpread { -1 };
    // What each group of automatic connectors was last routed from, by group.
    std::vector<RouteInputs> m_routed;
    // What they were routed from before the last reroute that changed any.
    std::vector<RouteInputs> m_earlier;
    int m_lastRerouted { 0 };
    std::unique_ptr<Scratch> m_scratch;
};
