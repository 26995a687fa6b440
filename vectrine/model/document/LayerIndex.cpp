#include "model/document/LayerIndex.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <numeric>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

// Coordinates as doubles: the tree adds and multiplies them when it packs and
// splits its nodes, which ints overflow for boxes near the ends of the range
// (a damaged file can place an object there); every int is exact in a double.
using IndexPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using IndexBox = bg::model::box<IndexPoint>;
using IndexValue = std::pair<IndexBox, uint32_t>;
using IndexTree = bgi::rtree<IndexValue, bgi::quadratic<16>>;

// Structural changes mended one by one before the index is built again: each
// moves the places after it, which costs as much as the list's own insert.
constexpr int kEditLimit = 64;

// A shared build: the slots a thread works out the boxes of at a time.
constexpr uint32_t kShare = 4096;

// The layer whose index this thread is bringing up to date: working out a
// box may drop and refill caches, which tells the index nothing new.
thread_local const CLayerIndex* t_pUpdating = nullptr;

// Marks this thread as bringing the index up to date while it lives.
class CUpdating
{
public:
    explicit CUpdating(const CLayerIndex* pIndex) : m_pWas(t_pUpdating) { t_pUpdating = pIndex; }
    ~CUpdating() { t_pUpdating = m_pWas; }
    CUpdating(const CUpdating&) = delete;
    CUpdating& operator=(const CUpdating&) = delete;

private:
    const CLayerIndex* m_pWas;
};

IndexBox ToBox(const CRect& r, double shiftX = 0, double shiftY = 0)
{
    return IndexBox(IndexPoint(double(r.left) - shiftX, double(r.top) - shiftY),
                    IndexPoint(double(r.right) - shiftX, double(r.bottom) - shiftY));
}

void Unite(CRect& box, bool& any, const CRect& r)
{
    const CRect n(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                  std::max(r.top, r.bottom));
    if (!any) {
        box = n;
        any = true;
        return;
    }
    box.left = std::min(box.left, n.left);
    box.top = std::min(box.top, n.top);
    box.right = std::max(box.right, n.right);
    box.bottom = std::max(box.bottom, n.bottom);
}

// The box of an object and everything it holds; loose when any of them hits
// past its bounds.
void ExtendBox(CBaseDo* pObject, CRect& box, bool& any, bool& loose)
{
    Unite(box, any, pObject->GetBoundsRect(0));
    Unite(box, any, pObject->GetBoundsRect(2));
    if (!pObject->IsHitWithinBounds())
        loose = true;
    if (CDoContainer* pList = pObject->GetDoContainer()) {
        const int count = pList->GetCount();
        for (int i = 0; i < count; ++i)
            if (CBaseDo* pChild = pList->GetAt(i))
                ExtendBox(pChild, box, any, loose);
    }
}

// How many places ahead of the box being worked out its object's own bytes
// are asked of memory.
constexpr size_t kPrefetchAhead = 32;

// Asks memory for what working out the boxes of the objects a few places on
// reads (the objects of a large layer lie far apart, and without asking
// ahead each read waits for memory in turn): each object's own bytes well
// ahead, then each level of what it points at nearer, once the level before
// has had time to arrive.
void PrefetchAhead(const CBaseDoVector& objects, size_t place, size_t last)
{
    for (int step = 0; step < 4; ++step) {
        const size_t ahead = kPrefetchAhead >> step;
        if (last - place <= ahead)
            continue;
        if (const CBaseDo* pNext = objects[place + ahead].Get())
            step == 0 ? pNext->PrefetchForRender(0) : pNext->PrefetchForBounds(step);
    }
}

// The box of a slot's object with everything it holds (empty for no
// object); true when it is kept loose: an object that hits past its bounds,
// or none at all (nothing to find, but nothing lost by offering it).
bool WholeBox(CBaseDo* pObject, CRect& box)
{
    box = CRect(0, 0, 0, 0);
    if (pObject == nullptr)
        return true;
    bool any = false, loose = false;
    ExtendBox(pObject, box, any, loose);
    return loose;
}

} // namespace

namespace LayerIndexDetail {

// The slots a pack found, in one block: in the order of the Hilbert curve
// through the middles of their boxes, and over them a box per run of kFan of
// them, a box per run of kFan of those, and so on up to at most kFan at the
// top. A slot's own box is read from the index's boxes, less the offset the
// index adds up (each box held moved by it since the pack, so that is the
// box packed). A slot taken out leaves its place empty and the boxes above
// it shrink to what is left, as a tree's would.
class CPackedBoxes
{
public:
    static constexpr size_t kFan = 16;
    static constexpr uint32_t kNone = UINT32_MAX;

    // Packs the count slots given (ascending; none given: the slots below
    // count) by their boxes, which are upright (left at most right, top at
    // most bottom). With a runner the curve's places are worked out a share
    // at a time on its threads.
    void Pack(const uint32_t* pSlots, size_t count, const BlockVector<CRect>& boxes, size_t slotCount, int threads,
              const CLayerIndex::Runner* run);
    bool Holds(uint32_t slot) const { return slot < m_at.size() && m_at[slot] != kNone; }
    // Takes the slot out (it must be held) while the boxes still hold every
    // slot's box as packed, moved by the offset.
    void Remove(uint32_t slot, const BlockVector<CRect>& boxes, double shiftX, double shiftY);
    // Calls found(slot) for every slot whose box (less the offset) meets
    // the box given as doubles (left, top, right, bottom; edges included).
    template <class Found>
    void Query(const double* wanted, const BlockVector<CRect>& boxes, double shiftX, double shiftY,
               Found&& found) const;
    // Widens bounds (left, top, right, bottom) by every box held as packed;
    // false when none is.
    bool Bounds(double* bounds, bool any) const;
    // The widths and the heights of the boxes packed, each added up.
    double SpanX() const { return m_spanX; }
    double SpanY() const { return m_spanY; }

private:
    static bool Empty(const CRect& r) { return r.left > r.right; }
    static bool Meets(const CRect& r, const double* w)
    {
        return !Empty(r) && w[0] <= r.right && w[2] >= r.left && w[1] <= r.bottom && w[3] >= r.top;
    }
    static bool Inside(const CRect& r, const double* w)
    {
        return w[0] <= r.left && w[2] >= r.right && w[1] <= r.top && w[3] >= r.bottom;
    }
    static void Widen(CRect& u, const CRect& r)
    {
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    static CRect Union(const CRect* first, size_t count);
    // The box of the entry at a place, as packed.
    CRect EntryBox(size_t at, const BlockVector<CRect>& boxes, double shiftX, double shiftY) const;
    template <class Found>
    void Descend(size_t level, size_t node, const double* wanted, const BlockVector<CRect>& boxes, double shiftX,
                 double shiftY, Found& found) const;

    // The slots in order, kNone where one was taken out.
    BlockVector<uint32_t> m_slot;
    // m_levels[0] holds a box per run of m_slot, each further level one per
    // run of the level below; the last holds at most kFan.
    std::vector<std::vector<CRect>> m_levels;
    // Where each slot is in m_slot (kNone: not held).
    BlockVector<uint32_t> m_at;
    double m_spanX { 0 }, m_spanY { 0 };
};

namespace {

// The walk of HilbertPlace four levels at a time. At each level the curve's
// frame is the grid as given, swapped, turned half round or both (a swap and
// a half turn of the lower bits commute); an entry, by frame and four bits
// of x and of y, holds the eight bits of place those levels add and the frame
// after them.
struct CHilbertSteps {
    uint16_t step[4][256] {};

    constexpr CHilbertSteps()
    {
        for (uint32_t frame = 0; frame < 4; ++frame) {
            for (uint32_t bits = 0; bits < 256; ++bits) {
                bool swapped = (frame & 1) != 0, turned = (frame & 2) != 0;
                uint32_t place = 0;
                for (int level = 3; level >= 0; --level) {
                    uint32_t bx = (bits >> (4 + level)) & 1, by = (bits >> level) & 1;
                    if (turned) {
                        bx ^= 1;
                        by ^= 1;
                    }
                    if (swapped) {
                        const uint32_t was = bx;
                        bx = by;
                        by = was;
                    }
                    place = place * 4 + ((3 * bx) ^ by);
                    if (by == 0) {
                        swapped = !swapped;
                        turned = turned != (bx == 1);
                    }
                }
                step[frame][bits] = static_cast<uint16_t>(place | ((swapped ? 1u : 0u) << 8) | ((turned ? 2u : 0u) << 8));
            }
        }
    }
};

constexpr CHilbertSteps g_hilbertSteps;

} // namespace

uint32_t HilbertPlace(uint32_t x, uint32_t y)
{
    uint32_t frame = 0, place = 0;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const uint32_t entry = g_hilbertSteps.step[frame][(((x >> shift) & 15) << 4) | ((y >> shift) & 15)];
        place = (place << 8) | (entry & 0xFF);
        frame = entry >> 8;
    }
    return place;
}

namespace {

// Runs job(first, last) for every share of count items, on the runner's threads when
// given and worth it.
void InShares(size_t count, size_t share, int threads, const CLayerIndex::Runner* run,
              const std::function<void(size_t, size_t)>& job)
{
    if (run == nullptr || threads <= 1 || count <= share) {
        job(0, count);
        return;
    }
    (*run)(static_cast<int>((count + share - 1) / share), [&](int i) {
        const size_t first = static_cast<size_t>(i) * share;
        job(first, std::min(count, first + share));
    });
}

} // namespace

CRect CPackedBoxes::Union(const CRect* first, size_t count)
{
    CRect u(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (size_t i = 0; i < count; ++i)
        if (!Empty(first[i]))
            Widen(u, first[i]);
    return u;
}

void CPackedBoxes::Pack(const uint32_t* pSlots, size_t count, const BlockVector<CRect>& boxes, size_t slotCount,
                        int threads, const CLayerIndex::Runner* run)
{
    const auto slotOf = [pSlots](size_t i) { return pSlots != nullptr ? pSlots[i] : static_cast<uint32_t>(i); };
    constexpr size_t kShareOf = 16384;
    // How many entries ahead a pass that reads out of order asks for them.
    constexpr size_t kGatherAhead = 32;
    // The grid spans the middles of the boxes (twice each, exact in a long
    // long); each box's place on the curve is its middle's cell.
    long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
    double spanX = 0, spanY = 0;
    for (size_t i = 0; i < count; ++i) {
        const CRect& r = boxes[slotOf(i)];
        spanX += double(r.right) - r.left;
        spanY += double(r.bottom) - r.top;
        const long long x = static_cast<long long>(r.left) + r.right, y = static_cast<long long>(r.top) + r.bottom;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    m_spanX = spanX;
    m_spanY = spanY;
    const auto cell = [](long long v, long long low, long long high) -> uint32_t {
        if (high <= low)
            return 0;
        // The span is below 2^34 and the cells 2^16: the product fits.
        return static_cast<uint32_t>((static_cast<unsigned long long>(v - low) * 65535ull) /
                                     static_cast<unsigned long long>(high - low));
    };
    BlockVector<uint32_t> place(count);
    InShares(count, kShareOf, threads, run, [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            const CRect& r = boxes[slotOf(i)];
            place[i] = HilbertPlace(cell(static_cast<long long>(r.left) + r.right, minX, maxX),
                                    cell(static_cast<long long>(r.top) + r.bottom, minY, maxY));
        }
    });
    // Ordered by place, then by slot: two stable passes of sixteen bits.
    BlockVector<uint32_t> order(count), spare(count);
    {
        std::vector<uint32_t> counts(65537);
        for (size_t i = 0; i < count; ++i)
            ++counts[(place[i] & 0xFFFFu) + 1];
        for (size_t k = 1; k < counts.size(); ++k)
            counts[k] += counts[k - 1];
        for (size_t i = 0; i < count; ++i)
            spare[counts[place[i] & 0xFFFFu]++] = static_cast<uint32_t>(i);
        std::fill(counts.begin(), counts.end(), 0u);
        for (size_t i = 0; i < count; ++i)
            ++counts[(place[i] >> 16) + 1];
        for (size_t k = 1; k < counts.size(); ++k)
            counts[k] += counts[k - 1];
        // The places are read in the order of the first pass: asked of
        // memory a little ahead.
        for (size_t j = 0; j < count; ++j) {
            if (j + kGatherAhead < count)
                __builtin_prefetch(&place[spare[j + kGatherAhead]]);
            const uint32_t i = spare[j];
            order[counts[place[i] >> 16]++] = i;
        }
    }
    // The places are read no more: their block, written already, takes the
    // entries of the slots where the index has none large enough (its first
    // build then writes no fresh memory for them).
    if (m_at.capacity() < slotCount && place.capacity() >= slotCount)
        m_at.swap(place);
    BlockVector<uint32_t>().swap(place);
    BlockVector<uint32_t>().swap(spare);
    if (pSlots != nullptr)
        for (uint32_t& i : order)
            i = pSlots[i];
    m_slot = std::move(order);
    // Where every slot is packed each entry is written below; otherwise
    // those of the slots left out read none.
    if (count == slotCount)
        m_at.resize(slotCount);
    else
        m_at.assign(slotCount, kNone);
    m_levels.clear();
    if (count == 0)
        return;
    // The slots' entries and the runs' boxes in one pass along the curve,
    // the boxes and entries of the slots a little on asked of memory (the
    // curve visits them out of order).
    std::vector<CRect> level((count + kFan - 1) / kFan);
    for (size_t j = 0; j < level.size(); ++j) {
        const size_t first = j * kFan, last = std::min(count, first + kFan);
        CRect u = boxes[m_slot[first]];
        for (size_t i = first; i < last; ++i) {
            if (i + kGatherAhead < count) {
                const uint32_t ahead = m_slot[i + kGatherAhead];
                __builtin_prefetch(&boxes[ahead]);
                __builtin_prefetch(&m_at[ahead], 1);
            }
            const uint32_t slot = m_slot[i];
            m_at[slot] = static_cast<uint32_t>(i);
            Widen(u, boxes[slot]);
        }
        level[j] = u;
    }
    m_levels.push_back(std::move(level));
    while (m_levels.back().size() > kFan) {
        const std::vector<CRect>& below = m_levels.back();
        const size_t n = below.size();
        std::vector<CRect> up((n + kFan - 1) / kFan);
        for (size_t j = 0; j < up.size(); ++j)
            up[j] = Union(below.data() + j * kFan, std::min(kFan, n - j * kFan));
        m_levels.push_back(std::move(up));
    }
}

CRect CPackedBoxes::EntryBox(size_t at, const BlockVector<CRect>& boxes, double shiftX, double shiftY) const
{
    // Whole numbers: the box packed, exactly.
    const CRect& r = boxes[m_slot[at]];
    return CRect(static_cast<LONG>(double(r.left) - shiftX), static_cast<LONG>(double(r.top) - shiftY),
                 static_cast<LONG>(double(r.right) - shiftX), static_cast<LONG>(double(r.bottom) - shiftY));
}

void CPackedBoxes::Remove(uint32_t slot, const BlockVector<CRect>& boxes, double shiftX, double shiftY)
{
    size_t at = m_at[slot];
    m_at[slot] = kNone;
    m_slot[at] = kNone;
    // The run's box from the entries left, then each box above it from the
    // level below.
    size_t node = at / kFan;
    {
        const size_t first = node * kFan, last = std::min(m_slot.size(), first + kFan);
        CRect u(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (size_t i = first; i < last; ++i)
            if (m_slot[i] != kNone)
                Widen(u, EntryBox(i, boxes, shiftX, shiftY));
        if (u == m_levels[0][node])
            return;
        m_levels[0][node] = u;
    }
    for (size_t k = 1; k < m_levels.size(); ++k) {
        const std::vector<CRect>& below = m_levels[k - 1];
        at = node;
        node = at / kFan;
        const size_t first = node * kFan;
        const CRect u = Union(below.data() + first, std::min(kFan, below.size() - first));
        if (u == m_levels[k][node])
            return;
        m_levels[k][node] = u;
    }
}

template <class Found>
void CPackedBoxes::Descend(size_t level, size_t node, const double* wanted, const BlockVector<CRect>& boxes,
                           double shiftX, double shiftY, Found& found) const
{
    // A node inside the box given: every slot below it meets it.
    if (Inside(m_levels[level][node], wanted)) {
        size_t span = kFan;
        for (size_t k = 0; k < level; ++k)
            span *= kFan;
        const size_t first = node * span, last = std::min(m_slot.size(), first + span);
        for (size_t i = first; i < last; ++i)
            if (m_slot[i] != kNone)
                found(m_slot[i]);
        return;
    }
    const size_t first = node * kFan;
    if (level == 0) {
        const size_t last = std::min(m_slot.size(), first + kFan);
        for (size_t i = first; i < last; ++i)
            if (m_slot[i] != kNone && Meets(EntryBox(i, boxes, shiftX, shiftY), wanted))
                found(m_slot[i]);
        return;
    }
    const std::vector<CRect>& below = m_levels[level - 1];
    const size_t last = std::min(below.size(), first + kFan);
    for (size_t i = first; i < last; ++i)
        if (Meets(below[i], wanted))
            Descend(level - 1, i, wanted, boxes, shiftX, shiftY, found);
}

template <class Found>
void CPackedBoxes::Query(const double* wanted, const BlockVector<CRect>& boxes, double shiftX, double shiftY,
                         Found&& found) const
{
    if (m_levels.empty())
        return;
    const std::vector<CRect>& top = m_levels.back();
    for (size_t j = 0; j < top.size(); ++j)
        if (Meets(top[j], wanted))
            Descend(m_levels.size() - 1, j, wanted, boxes, shiftX, shiftY, found);
}

bool CPackedBoxes::Bounds(double* bounds, bool any) const
{
    if (m_levels.empty())
        return any;
    const CRect top = Union(m_levels.back().data(), m_levels.back().size());
    if (Empty(top))
        return any;
    if (!any) {
        bounds[0] = top.left;
        bounds[1] = top.top;
        bounds[2] = top.right;
        bounds[3] = top.bottom;
        return true;
    }
    bounds[0] = std::min<double>(bounds[0], top.left);
    bounds[1] = std::min<double>(bounds[1], top.top);
    bounds[2] = std::max<double>(bounds[2], top.right);
    bounds[3] = std::max<double>(bounds[3], top.bottom);
    return true;
}

} // namespace LayerIndexDetail

struct CLayerIndex::Tree {
    // The boxes of the last pack, and a tree of those put in since.
    LayerIndexDetail::CPackedBoxes packed;
    IndexTree added;
};

struct CLayerIndex::Kept {
    std::vector<const CBaseDo*> objects;
    std::vector<int> removed;
    LayerIndexDetail::BlockVector<uint32_t> slotAt, placeOf;
    bool mapped { false };
    std::vector<uint32_t> free, loose;
    LayerIndexDetail::BlockVector<uint8_t> state;
    LayerIndexDetail::BlockVector<CRect> box;
    std::unique_ptr<Tree> tree;
    double shiftX { 0 }, shiftY { 0 };
    // Objects told changed since: those of the list the removal left.
    std::vector<const CBaseDo*> changed;
};

CLayerIndex::CLayerIndex() = default;

CLayerIndex::~CLayerIndex() = default;

void CLayerIndex::MarkStale()
{
    m_stale = true;
    m_current = false;
    m_allChanged = false;
    m_changed.clear();
    m_queued.clear();
    m_verify.clear();
}

void CLayerIndex::MapSlots()
{
    if (m_mapped)
        return;
    m_slotAt.resize(m_state.size());
    std::iota(m_slotAt.begin(), m_slotAt.end(), 0u);
    m_placeOf = m_slotAt;
    m_mapped = true;
}

void CLayerIndex::NoteInserted(int position)
{
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    ++m_listChanges;
    m_pKept.reset();
    m_current = false;
    if (m_stale)
        return;
    if (++m_edits > kEditLimit || position < 0 || static_cast<size_t>(position) > Places()) {
        MarkStale();
        return;
    }
    MapSlots();
    uint32_t slot;
    if (m_free.empty()) {
        slot = static_cast<uint32_t>(m_placeOf.size());
        m_placeOf.push_back(0);
        m_state.push_back(SlotFree);
        m_box.emplace_back();
    } else {
        slot = m_free.back();
        m_free.pop_back();
    }
    for (size_t i = position; i < m_slotAt.size(); ++i)
        ++m_placeOf[m_slotAt[i]];
    m_slotAt.insert(m_slotAt.begin() + position, slot);
    m_placeOf[slot] = static_cast<uint32_t>(position);
    m_state[slot] = SlotQueued;
    m_queued.push_back(slot);
}

void CLayerIndex::NoteRemoved(int position)
{
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    ++m_listChanges;
    m_pKept.reset();
    m_current = false;
    if (m_stale)
        return;
    if (++m_edits > kEditLimit || position < 0 || static_cast<size_t>(position) >= Places()) {
        MarkStale();
        return;
    }
    MapSlots();
    const uint32_t slot = m_slotAt[position];
    Forget(slot);
    m_state[slot] = SlotFree;
    m_free.push_back(slot);
    m_slotAt.erase(m_slotAt.begin() + position);
    for (size_t i = position; i < m_slotAt.size(); ++i)
        --m_placeOf[m_slotAt[i]];
}

void CLayerIndex::NoteReset()
{
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    ++m_listChanges;
    m_pKept.reset();
    MarkStale();
}

void CLayerIndex::NoteRemovingPlaces(const CBaseDoVector& objects, const std::vector<int>& places)
{
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    ++m_listChanges;
    m_pKept.reset();
    // Kept only where it matches the list and needs no building: a few
    // changes are mended first.
    if (!m_stale && !m_allChanged && Places() == objects.size() && m_changed.size() + m_queued.size() < 1024) {
        Update(objects, Sharing());
        if (!m_stale && m_pTree) {
            auto kept = std::make_unique<Kept>();
            kept->objects.reserve(objects.size());
            for (const CBaseDoPtr& object : objects)
                kept->objects.push_back(object.Get());
            kept->removed = places;
            kept->slotAt = std::move(m_slotAt);
            kept->placeOf = std::move(m_placeOf);
            kept->mapped = m_mapped;
            kept->free = std::move(m_free);
            kept->loose = std::move(m_loose);
            kept->state = std::move(m_state);
            kept->box = std::move(m_box);
            kept->tree = std::move(m_pTree);
            kept->shiftX = m_shiftX;
            kept->shiftY = m_shiftY;
            m_pKept = std::move(kept);
        }
    }
    MarkStale();
}

void CLayerIndex::NoteRestored(const CBaseDoVector& objects)
{
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    ++m_listChanges;
    std::unique_ptr<Kept> kept = std::move(m_pKept);
    bool same = kept && kept->objects.size() == objects.size();
    for (size_t i = 0; same && i < objects.size(); ++i)
        same = kept->objects[i] == objects[i].Get();
    MarkStale();
    if (!same)
        return;
    m_slotAt = std::move(kept->slotAt);
    m_placeOf = std::move(kept->placeOf);
    m_mapped = kept->mapped;
    m_free = std::move(kept->free);
    m_loose = std::move(kept->loose);
    m_state = std::move(kept->state);
    m_box = std::move(kept->box);
    m_pTree = std::move(kept->tree);
    m_shiftX = kept->shiftX;
    m_shiftY = kept->shiftY;
    m_changed = std::move(kept->changed);
    m_verify.reserve(kept->removed.size());
    for (const int place : kept->removed)
        if (place >= 0 && static_cast<size_t>(place) < Places())
            m_verify.push_back(SlotAt(static_cast<size_t>(place)));
    m_stale = false;
    m_current = false;
    m_edits = 0;
}

void CLayerIndex::NoteBoundsInvalid(const CBaseDo* pObject)
{
    if (t_pUpdating == this)
        return;
    m_boundsNotices.fetch_add(1, std::memory_order_relaxed);
    if (m_boundsIgnored.load(std::memory_order_relaxed))
        return;
    std::unique_lock lock(m_mutex);
    m_current = false;
    if (m_pKept) {
        if (m_pKept->changed.size() > m_pKept->objects.size() / 4 + 256)
            m_pKept.reset();
        else
            m_pKept->changed.push_back(pObject);
    }
    if (m_stale || m_allChanged) {
        // Nothing kept: the notices after this one change nothing until the
        // index is next brought up to date or told of its list.
        if (!m_pKept)
            m_boundsIgnored.store(true, std::memory_order_relaxed);
        return;
    }
    // Past a quarter of the layer every box is looked at again rather than
    // found one by one.
    if (m_changed.size() > Places() / 4 + 256) {
        m_allChanged = true;
        m_changed.clear();
    } else {
        m_changed.push_back(pObject);
    }
}

void CLayerIndex::Forget(uint32_t slot)
{
    if (m_state[slot] == SlotInTree) {
        if (m_pTree->packed.Holds(slot))
            m_pTree->packed.Remove(slot, m_box, m_shiftX, m_shiftY);
        else
            m_pTree->added.remove(IndexValue(ToBox(m_box[slot], m_shiftX, m_shiftY), slot));
    }
    else if (m_state[slot] == SlotLoose)
        m_loose.erase(std::find(m_loose.begin(), m_loose.end(), slot));
    m_state[slot] = SlotQueued;
}

void CLayerIndex::Refresh(const CBaseDoVector& objects, uint32_t slot)
{
    CRect box;
    const bool loose = WholeBox(objects[PlaceOf(slot)].Get(), box);
    m_box[slot] = box;
    if (loose) {
        m_state[slot] = SlotLoose;
        m_loose.push_back(slot);
    } else {
        m_state[slot] = SlotInTree;
        m_pTree->added.insert(IndexValue(ToBox(box, m_shiftX, m_shiftY), slot));
    }
}

void CLayerIndex::Verify(const CBaseDoVector& objects)
{
    for (const uint32_t slot : m_verify) {
        if (m_state[slot] != SlotInTree && m_state[slot] != SlotLoose)
            continue;
        CRect box;
        const bool loose = WholeBox(objects[PlaceOf(slot)].Get(), box);
        if (box != m_box[slot] || loose != (m_state[slot] == SlotLoose)) {
            Forget(slot);
            m_queued.push_back(slot);
        }
    }
    m_verify.clear();
}

void CLayerIndex::ResolveChanged(const CBaseDoVector& objects)
{
    if (m_changed.empty())
        return;
    std::sort(m_changed.begin(), m_changed.end());
    m_changed.erase(std::unique(m_changed.begin(), m_changed.end()), m_changed.end());
    const auto queue = [&](size_t place) {
        const uint32_t slot = SlotAt(place);
        if (m_state[slot] == SlotInTree || m_state[slot] == SlotLoose) {
            Forget(slot);
            m_queued.push_back(slot);
        }
    };
    // One object (the usual edit) is found by a search; more by one pass.
    if (m_changed.size() == 1) {
        const auto found = std::find_if(objects.begin(), objects.end(),
                                        [&](const CBaseDoPtr& o) { return o.Get() == m_changed.front(); });
        if (found != objects.end())
            queue(static_cast<size_t>(found - objects.begin()));
    } else {
        for (size_t i = 0; i < objects.size(); ++i)
            if (std::binary_search(m_changed.begin(), m_changed.end(), objects[i].Get()))
                queue(i);
    }
    m_changed.clear();
}

void CLayerIndex::WorkOutBox(const CBaseDoVector& objects, uint32_t slot)
{
    CRect box;
    const bool loose = WholeBox(objects[slot].Get(), box);
    m_box[slot] = box;
    m_state[slot] = loose ? SlotLoose : SlotInTree;
}

void CLayerIndex::WorkOutBoxes(const CBaseDoVector& objects, uint32_t first, uint32_t last)
{
    for (uint32_t slot = first; slot < last; ++slot) {
        PrefetchAhead(objects, slot, last);
        WorkOutBox(objects, slot);
    }
}

void CLayerIndex::Rebuild(const CBaseDoVector& objects, const Sharing& sharing)
{
    const size_t count = objects.size();
    // Slot and place are one until an edit: the maps keep their room for
    // it.
    m_slotAt.clear();
    m_placeOf.clear();
    m_mapped = false;
    m_state.assign(count, SlotQueued);
    m_box.assign(count, CRect(0, 0, 0, 0));
    m_free.clear();
    // Slot and place are one here: each share writes its own slots only.
    if (sharing.run != nullptr && sharing.threads > 1 && count > kShare) {
        (*sharing.run)(static_cast<int>((count + kShare - 1) / kShare), [&](int share) {
            const CUpdating updating(this);
            const uint32_t first = static_cast<uint32_t>(share) * kShare;
            const uint32_t last = static_cast<uint32_t>(std::min<size_t>(count, first + size_t(kShare)));
            WorkOutBoxes(objects, first, last);
        });
    } else {
        WorkOutBoxes(objects, 0, static_cast<uint32_t>(count));
    }
    // Built in one go, the tree is packed: better than one insert at a time.
    Pack(sharing);
    m_stale = false;
}

bool CLayerIndex::FollowAllChanged(const CBaseDoVector& objects, const Sharing& sharing)
{
    // Every listed object's box worked out again (those queued are placed
    // after). While each box of the tree moved by the same offset and no
    // object became loose or stopped being so, the tree stays as it is.
    // Shared, each share of the list finds its own offset, and the boxes
    // follow where every share's does and they are one.
    struct Follow {
        bool follows { true };
        bool offsetKnown { false };
        long long dx { 0 }, dy { 0 };
    };
    const size_t count = objects.size();
    const auto walk = [&](size_t first, size_t last, Follow& f) {
        for (size_t place = first; place < last; ++place) {
            const uint32_t slot = SlotAt(place);
            const uint8_t state = m_state[slot];
            if (state != SlotInTree && state != SlotLoose)
                continue;
            CRect box;
            const bool loose = WholeBox(objects[place].Get(), box);
            if (f.follows) {
                if (loose != (state == SlotLoose)) {
                    f.follows = false;
                } else if (!loose) {
                    const CRect& was = m_box[slot];
                    const long long x = static_cast<long long>(box.left) - was.left;
                    const long long y = static_cast<long long>(box.top) - was.top;
                    if (static_cast<long long>(box.right) - was.right != x ||
                        static_cast<long long>(box.bottom) - was.bottom != y ||
                        (f.offsetKnown && (x != f.dx || y != f.dy))) {
                        f.follows = false;
                    } else if (!f.offsetKnown) {
                        f.offsetKnown = true;
                        f.dx = x;
                        f.dy = y;
                    }
                }
            }
            m_box[slot] = box;
            m_state[slot] = loose ? SlotLoose : SlotInTree;
        }
    };
    Follow all;
    if (sharing.run != nullptr && sharing.threads > 1 && count > kShare) {
        // Places hold distinct slots: each share writes its own.
        std::vector<Follow> shares((count + kShare - 1) / kShare);
        (*sharing.run)(static_cast<int>(shares.size()), [&](int share) {
            const CUpdating updating(this);
            const size_t first = static_cast<size_t>(share) * kShare;
            walk(first, std::min(count, first + kShare), shares[static_cast<size_t>(share)]);
        });
        for (const Follow& f : shares) {
            if (!all.follows)
                break;
            if (!f.follows || (all.offsetKnown && f.offsetKnown && (f.dx != all.dx || f.dy != all.dy)))
                all.follows = false;
            else if (!all.offsetKnown && f.offsetKnown)
                all = f;
        }
    } else {
        walk(0, count, all);
    }
    const bool follows = all.follows;
    const long long dx = all.dx, dy = all.dy;
    // The offsets add up in doubles, exact while far from their last whole
    // step.
    constexpr double kExact = 1.0e15;
    if (follows && std::fabs(m_shiftX + double(dx)) < kExact && std::fabs(m_shiftY + double(dy)) < kExact) {
        m_shiftX += static_cast<double>(dx);
        m_shiftY += static_cast<double>(dy);
        return true;
    }
    return false;
}

void CLayerIndex::Pack(const Sharing& sharing)
{
    // From the boxes and states every slot holds now. The slots in the
    // tree are listed only when some are not (the list would be every
    // slot, in order).
    m_loose.clear();
    const size_t slots = m_state.size();
    const size_t inTreeCount = static_cast<size_t>(std::count(m_state.begin(), m_state.end(), uint8_t(SlotInTree)));
    LayerIndexDetail::BlockVector<uint32_t> inTree;
    if (inTreeCount != slots) {
        inTree.reserve(inTreeCount);
        for (uint32_t slot = 0; slot < slots; ++slot) {
            if (m_state[slot] == SlotInTree)
                inTree.push_back(slot);
            else if (m_state[slot] == SlotLoose)
                m_loose.push_back(slot);
        }
    }
    auto tree = std::make_unique<Tree>();
    tree->packed.Pack(inTreeCount != slots ? inTree.data() : nullptr, inTreeCount, m_box, slots, sharing.threads,
                      sharing.run);
    m_pTree = std::move(tree);
    m_shiftX = m_shiftY = 0;
}

void CLayerIndex::Update(const CBaseDoVector& objects, const Sharing& sharing)
{
    const CUpdating updating(this);
    // A list that does not match what the index was told is read afresh.
    if (!m_stale && Places() != objects.size())
        MarkStale();
    if (!m_stale) {
        if (m_allChanged) {
            if (!FollowAllChanged(objects, sharing))
                Pack(sharing);
            m_allChanged = false;
            m_changed.clear();
            m_verify.clear();
        }
        ResolveChanged(objects);
        Verify(objects);
        if (m_queued.size() > std::max<size_t>(1024, objects.size() / 4))
            MarkStale();
    }
    if (m_stale) {
        Rebuild(objects, sharing);
    } else {
        for (const uint32_t slot : m_queued)
            if (m_state[slot] == SlotQueued)
                Refresh(objects, slot);
    }
    m_queued.clear();
    m_changed.clear();
    m_verify.clear();
    m_edits = 0;
    m_current = true;
}

void CLayerIndex::BringUpToDate(const CBaseDoVector& objects, const Sharing& sharing)
{
    {
        std::shared_lock shared(m_mutex);
        if (m_current)
            return;
    }
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    if (!m_current)
        Update(objects, sharing);
}

void CLayerIndex::Prepare(const CBaseDoVector& objects, int threads, const Runner& run)
{
    Sharing sharing;
    sharing.threads = std::max(1, threads);
    sharing.run = run ? &run : nullptr;
    BringUpToDate(objects, sharing);
}

void CLayerIndex::Find(const CBaseDoVector& objects, const CRect& rect, std::vector<int>& positions)
{
    BringUpToDate(objects, Sharing());
    std::shared_lock shared(m_mutex);
    Collect(objects.size(), rect, positions);
}

void CLayerIndex::Find(const CBaseDoVector& objects, const CRect& rect, std::vector<int>& positions,
                       std::vector<CRect>& boxes)
{
    BringUpToDate(objects, Sharing());
    std::shared_lock shared(m_mutex);
    const size_t first = positions.size();
    Collect(objects.size(), rect, positions);
    boxes.resize(positions.size());
    for (size_t i = first; i < positions.size(); ++i)
        boxes[i] = m_box[SlotAt(static_cast<size_t>(positions[i]))];
}

void CLayerIndex::AddBoxSpans(double& width, double& height)
{
    std::shared_lock shared(m_mutex);
    if (m_pTree) {
        width += m_pTree->packed.SpanX();
        height += m_pTree->packed.SpanY();
    }
}

bool CLayerIndex::FindsAll(const CBaseDoVector& objects, const CRect& rect)
{
    BringUpToDate(objects, Sharing());
    std::shared_lock shared(m_mutex);
    // Left, top, right, bottom of every box held, as the tree holds them.
    double all[4] = { 0, 0, 0, 0 };
    bool any = m_pTree->packed.Bounds(all, false);
    if (!m_pTree->added.empty()) {
        const IndexBox added = m_pTree->added.bounds();
        const double box[4] = { bg::get<bg::min_corner, 0>(added), bg::get<bg::min_corner, 1>(added),
                                bg::get<bg::max_corner, 0>(added), bg::get<bg::max_corner, 1>(added) };
        for (int k = 0; k < 4; ++k)
            all[k] = !any ? box[k] : k < 2 ? std::min(all[k], box[k]) : std::max(all[k], box[k]);
        any = true;
    }
    if (!any)
        return true;
    const CRect n(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                  std::max(rect.top, rect.bottom));
    const IndexBox wanted = ToBox(n, m_shiftX, m_shiftY);
    return bg::get<bg::min_corner, 0>(wanted) <= all[0] && bg::get<bg::min_corner, 1>(wanted) <= all[1] &&
           bg::get<bg::max_corner, 0>(wanted) >= all[2] && bg::get<bg::max_corner, 1>(wanted) >= all[3];
}

void CLayerIndex::Collect(size_t count, const CRect& rect, std::vector<int>& positions) const
{
    const size_t first = positions.size();
    const CRect n(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                  std::max(rect.top, rect.bottom));
    const IndexBox wanted = ToBox(n, m_shiftX, m_shiftY);
    const double sides[4] = { bg::get<bg::min_corner, 0>(wanted), bg::get<bg::min_corner, 1>(wanted),
                              bg::get<bg::max_corner, 0>(wanted), bg::get<bg::max_corner, 1>(wanted) };
    m_pTree->packed.Query(sides, m_box, m_shiftX, m_shiftY,
                          [&](uint32_t slot) { positions.push_back(static_cast<int>(PlaceOf(slot))); });
    m_pTree->added.query(bgi::intersects(wanted), boost::iterators::make_function_output_iterator([&](const IndexValue& v) {
                             positions.push_back(static_cast<int>(PlaceOf(v.second)));
                         }));
    for (const uint32_t slot : m_loose)
        positions.push_back(static_cast<int>(PlaceOf(slot)));
    const size_t found = positions.size() - first;
    // More than a few are put in order by marking places in words of 64 and
    // reading the marks back word by word, a cost of a word per 64 places of
    // the list against a sort's log of the count for each found (a tile of
    // a drawing finds a good share of a large layer); a few by sorting.
    if (found > 64 && found > count / 1024) {
        std::vector<uint64_t> marked((count + 63) / 64);
        for (size_t i = first; i < positions.size(); ++i) {
            const size_t place = static_cast<size_t>(positions[i]);
            marked[place / 64] |= uint64_t(1) << (place % 64);
        }
        size_t at = first;
        for (size_t w = 0; w < marked.size(); ++w) {
            for (uint64_t bits = marked[w]; bits != 0; bits &= bits - 1)
                positions[at++] = static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
        }
        positions.resize(at);
    } else {
        std::sort(positions.begin() + first, positions.end());
    }
}
