#include "model/document/LayerIndex.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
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

// A shared build: the slots a thread works out the boxes of at a time, and
// the fewest boxes worth a tree of their own (more trees cost every query a
// descent more), and the most trees.
constexpr uint32_t kShare = 4096;
constexpr size_t kPartMin = 8192;
constexpr size_t kMostParts = 8;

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

struct CLayerIndex::Tree {
    // One tree, or one per strip of a shared build; partOf gives the tree of
    // each slot the build knew (the first for the others, and for all when
    // empty). A slot stays with its tree until the next pack.
    std::vector<IndexTree> parts;
    std::vector<uint8_t> partOf;

    Tree() : parts(1) {}
    IndexTree& PartOf(uint32_t slot) { return parts[slot < partOf.size() ? partOf[slot] : 0]; }
};

struct CLayerIndex::Kept {
    std::vector<const CBaseDo*> objects;
    std::vector<int> removed;
    std::vector<uint32_t> slotAt, placeOf, free, loose;
    std::vector<uint8_t> state;
    std::vector<CRect> box;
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

void CLayerIndex::NoteInserted(int position)
{
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    ++m_listChanges;
    m_pKept.reset();
    m_current = false;
    if (m_stale)
        return;
    if (++m_edits > kEditLimit || position < 0 || position > static_cast<int>(m_slotAt.size())) {
        MarkStale();
        return;
    }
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
    if (++m_edits > kEditLimit || position < 0 || position >= static_cast<int>(m_slotAt.size())) {
        MarkStale();
        return;
    }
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
    if (!m_stale && !m_allChanged && m_slotAt.size() == objects.size() && m_changed.size() + m_queued.size() < 1024) {
        Update(objects, Sharing());
        if (!m_stale && m_pTree) {
            auto kept = std::make_unique<Kept>();
            kept->objects.reserve(objects.size());
            for (const CBaseDoPtr& object : objects)
                kept->objects.push_back(object.Get());
            kept->removed = places;
            kept->slotAt = std::move(m_slotAt);
            kept->placeOf = std::move(m_placeOf);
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
        if (place >= 0 && static_cast<size_t>(place) < m_slotAt.size())
            m_verify.push_back(m_slotAt[static_cast<size_t>(place)]);
    m_stale = false;
    m_current = false;
    m_edits = 0;
}

void CLayerIndex::NoteBoundsInvalid(const CBaseDo* pObject)
{
    if (t_pUpdating == this || m_boundsIgnored.load(std::memory_order_relaxed))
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
    if (m_changed.size() > m_slotAt.size() / 4 + 256) {
        m_allChanged = true;
        m_changed.clear();
    } else {
        m_changed.push_back(pObject);
    }
}

void CLayerIndex::Forget(uint32_t slot)
{
    if (m_state[slot] == SlotInTree)
        m_pTree->PartOf(slot).remove(IndexValue(ToBox(m_box[slot], m_shiftX, m_shiftY), slot));
    else if (m_state[slot] == SlotLoose)
        m_loose.erase(std::find(m_loose.begin(), m_loose.end(), slot));
    m_state[slot] = SlotQueued;
}

void CLayerIndex::Refresh(const CBaseDoVector& objects, uint32_t slot)
{
    CRect box;
    const bool loose = WholeBox(objects[m_placeOf[slot]].Get(), box);
    m_box[slot] = box;
    if (loose) {
        m_state[slot] = SlotLoose;
        m_loose.push_back(slot);
    } else {
        m_state[slot] = SlotInTree;
        m_pTree->PartOf(slot).insert(IndexValue(ToBox(box, m_shiftX, m_shiftY), slot));
    }
}

void CLayerIndex::Verify(const CBaseDoVector& objects)
{
    for (const uint32_t slot : m_verify) {
        if (m_state[slot] != SlotInTree && m_state[slot] != SlotLoose)
            continue;
        CRect box;
        const bool loose = WholeBox(objects[m_placeOf[slot]].Get(), box);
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
        const uint32_t slot = m_slotAt[place];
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

void CLayerIndex::Rebuild(const CBaseDoVector& objects, const Sharing& sharing)
{
    const size_t count = objects.size();
    m_slotAt.resize(count);
    std::iota(m_slotAt.begin(), m_slotAt.end(), 0u);
    m_placeOf = m_slotAt;
    m_state.assign(count, SlotQueued);
    m_box.assign(count, CRect(0, 0, 0, 0));
    m_free.clear();
    // Slot and place are one here: each share writes its own slots only.
    if (sharing.run != nullptr && sharing.threads > 1 && count > kShare) {
        (*sharing.run)(static_cast<int>((count + kShare - 1) / kShare), [&](int share) {
            const CUpdating updating(this);
            const uint32_t first = static_cast<uint32_t>(share) * kShare;
            const uint32_t last = static_cast<uint32_t>(std::min<size_t>(count, first + size_t(kShare)));
            for (uint32_t slot = first; slot < last; ++slot)
                WorkOutBox(objects, slot);
        });
    } else {
        for (uint32_t slot = 0; slot < count; ++slot)
            WorkOutBox(objects, slot);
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
            const uint32_t slot = m_slotAt[place];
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
    // From the boxes and states every slot holds now.
    m_loose.clear();
    size_t inTree = 0;
    for (uint32_t slot = 0; slot < m_state.size(); ++slot) {
        if (m_state[slot] == SlotInTree)
            ++inTree;
        else if (m_state[slot] == SlotLoose)
            m_loose.push_back(slot);
    }
    auto tree = std::make_unique<Tree>();
    const size_t parts = sharing.run != nullptr && sharing.threads > 1
                             ? std::min({ size_t(sharing.threads), kMostParts, inTree / kPartMin })
                             : 1;
    if (parts <= 1) {
        std::vector<IndexValue> values;
        values.reserve(inTree);
        for (uint32_t slot = 0; slot < m_state.size(); ++slot)
            if (m_state[slot] == SlotInTree)
                values.emplace_back(ToBox(m_box[slot]), slot);
        tree->parts.front() = IndexTree(values.begin(), values.end());
    } else {
        // Strips across, as many boxes each, by the middle of each box
        // (twice it, exact in a long long), then by slot; each strip's tree
        // packed on a thread of its own.
        std::vector<std::pair<long long, uint32_t>> order;
        order.reserve(inTree);
        for (uint32_t slot = 0; slot < m_state.size(); ++slot)
            if (m_state[slot] == SlotInTree)
                order.emplace_back(static_cast<long long>(m_box[slot].left) + m_box[slot].right, slot);
        std::vector<size_t> cut(parts + 1);
        for (size_t k = 0; k <= parts; ++k)
            cut[k] = inTree * k / parts;
        const std::function<void(size_t, size_t)> split = [&](size_t from, size_t to) {
            if (to - from < 2)
                return;
            const size_t middle = (from + to) / 2;
            std::nth_element(order.begin() + cut[from], order.begin() + cut[middle], order.begin() + cut[to]);
            split(from, middle);
            split(middle, to);
        };
        split(0, parts);
        tree->parts.resize(parts);
        tree->partOf.assign(m_state.size(), 0);
        (*sharing.run)(static_cast<int>(parts), [&](int part) {
            const size_t k = static_cast<size_t>(part);
            std::vector<IndexValue> values;
            values.reserve(cut[k + 1] - cut[k]);
            for (size_t i = cut[k]; i < cut[k + 1]; ++i) {
                const uint32_t slot = order[i].second;
                values.emplace_back(ToBox(m_box[slot]), slot);
                tree->partOf[slot] = static_cast<uint8_t>(k);
            }
            tree->parts[k] = IndexTree(values.begin(), values.end());
        });
    }
    m_pTree = std::move(tree);
    m_shiftX = m_shiftY = 0;
}

void CLayerIndex::Update(const CBaseDoVector& objects, const Sharing& sharing)
{
    const CUpdating updating(this);
    // A list that does not match what the index was told is read afresh.
    if (!m_stale && m_slotAt.size() != objects.size())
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

bool CLayerIndex::FindsAll(const CBaseDoVector& objects, const CRect& rect)
{
    BringUpToDate(objects, Sharing());
    std::shared_lock shared(m_mutex);
    bool any = false;
    IndexBox all;
    for (const IndexTree& part : m_pTree->parts) {
        if (part.empty())
            continue;
        if (!any)
            all = part.bounds();
        else
            bg::expand(all, part.bounds());
        any = true;
    }
    if (!any)
        return true;
    const CRect n(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                  std::max(rect.top, rect.bottom));
    const IndexBox wanted = ToBox(n, m_shiftX, m_shiftY);
    return bg::get<bg::min_corner, 0>(wanted) <= bg::get<bg::min_corner, 0>(all) &&
           bg::get<bg::min_corner, 1>(wanted) <= bg::get<bg::min_corner, 1>(all) &&
           bg::get<bg::max_corner, 0>(wanted) >= bg::get<bg::max_corner, 0>(all) &&
           bg::get<bg::max_corner, 1>(wanted) >= bg::get<bg::max_corner, 1>(all);
}

void CLayerIndex::Collect(size_t count, const CRect& rect, std::vector<int>& positions) const
{
    const size_t first = positions.size();
    const CRect n(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                  std::max(rect.top, rect.bottom));
    const IndexBox wanted = ToBox(n, m_shiftX, m_shiftY);
    for (const IndexTree& part : m_pTree->parts)
        part.query(bgi::intersects(wanted), boost::iterators::make_function_output_iterator([&](const IndexValue& v) {
                       positions.push_back(static_cast<int>(m_placeOf[v.second]));
                   }));
    for (const uint32_t slot : m_loose)
        positions.push_back(static_cast<int>(m_placeOf[slot]));
    const size_t found = positions.size() - first;
    // Most of the layer is put in order by marking places, a few by sorting.
    if (found > count / 8 && found > 64) {
        std::vector<bool> marked(count);
        for (size_t i = first; i < positions.size(); ++i)
            marked[positions[i]] = true;
        positions.resize(first);
        for (size_t i = 0; i < count; ++i)
            if (marked[i])
                positions.push_back(static_cast<int>(i));
    } else {
        std::sort(positions.begin() + first, positions.end());
    }
}
