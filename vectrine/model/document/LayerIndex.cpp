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

// Structural changes mended one by one before the index is built again: each
// moves the places after it, which costs as much as the list's own insert.
constexpr int kEditLimit = 64;

// The layer whose index this thread is bringing up to date: working out a
// box may drop and refill caches, which tells the index nothing new.
thread_local const CLayerIndex* t_pUpdating = nullptr;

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

} // namespace

struct CLayerIndex::Tree {
    bgi::rtree<IndexValue, bgi::quadratic<16>> rtree;

    Tree() = default;
    explicit Tree(const std::vector<IndexValue>& values) : rtree(values.begin(), values.end()) {}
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
        Update(objects);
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
        m_pTree->rtree.remove(IndexValue(ToBox(m_box[slot], m_shiftX, m_shiftY), slot));
    else if (m_state[slot] == SlotLoose)
        m_loose.erase(std::find(m_loose.begin(), m_loose.end(), slot));
    m_state[slot] = SlotQueued;
}

void CLayerIndex::Refresh(const CBaseDoVector& objects, uint32_t slot)
{
    CRect box(0, 0, 0, 0);
    bool any = false, loose = false;
    if (CBaseDo* pObject = objects[m_placeOf[slot]].Get())
        ExtendBox(pObject, box, any, loose);
    else
        loose = true;  // nothing to find, but nothing lost by offering it
    m_box[slot] = box;
    if (loose) {
        m_state[slot] = SlotLoose;
        m_loose.push_back(slot);
    } else {
        m_state[slot] = SlotInTree;
        m_pTree->rtree.insert(IndexValue(ToBox(box, m_shiftX, m_shiftY), slot));
    }
}

void CLayerIndex::Verify(const CBaseDoVector& objects)
{
    for (const uint32_t slot : m_verify) {
        if (m_state[slot] != SlotInTree && m_state[slot] != SlotLoose)
            continue;
        CRect box(0, 0, 0, 0);
        bool any = false, loose = false;
        if (CBaseDo* pObject = objects[m_placeOf[slot]].Get())
            ExtendBox(pObject, box, any, loose);
        else
            loose = true;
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

void CLayerIndex::Rebuild(const CBaseDoVector& objects)
{
    const size_t count = objects.size();
    m_slotAt.resize(count);
    std::iota(m_slotAt.begin(), m_slotAt.end(), 0u);
    m_placeOf = m_slotAt;
    m_state.assign(count, SlotQueued);
    m_box.assign(count, CRect(0, 0, 0, 0));
    m_free.clear();
    for (uint32_t slot = 0; slot < count; ++slot) {
        CRect box(0, 0, 0, 0);
        bool any = false, loose = false;
        if (CBaseDo* pObject = objects[slot].Get())
            ExtendBox(pObject, box, any, loose);
        else
            loose = true;
        m_box[slot] = box;
        m_state[slot] = loose ? SlotLoose : SlotInTree;
    }
    // Built in one go, the tree is packed: better than one insert at a time.
    Pack();
    m_stale = false;
}

bool CLayerIndex::FollowAllChanged(const CBaseDoVector& objects)
{
    // Every listed object's box worked out again (those queued are placed
    // after). While each box of the tree moved by the same offset and no
    // object became loose or stopped being so, the tree stays as it is.
    bool follows = true;
    bool offsetKnown = false;
    long long dx = 0, dy = 0;
    for (size_t place = 0; place < objects.size(); ++place) {
        const uint32_t slot = m_slotAt[place];
        const uint8_t state = m_state[slot];
        if (state != SlotInTree && state != SlotLoose)
            continue;
        CRect box(0, 0, 0, 0);
        bool any = false, loose = false;
        if (CBaseDo* pObject = objects[place].Get())
            ExtendBox(pObject, box, any, loose);
        else
            loose = true;
        if (follows) {
            if (loose != (state == SlotLoose)) {
                follows = false;
            } else if (!loose) {
                const CRect& was = m_box[slot];
                const long long x = static_cast<long long>(box.left) - was.left;
                const long long y = static_cast<long long>(box.top) - was.top;
                if (static_cast<long long>(box.right) - was.right != x ||
                    static_cast<long long>(box.bottom) - was.bottom != y || (offsetKnown && (x != dx || y != dy))) {
                    follows = false;
                } else if (!offsetKnown) {
                    offsetKnown = true;
                    dx = x;
                    dy = y;
                }
            }
        }
        m_box[slot] = box;
        m_state[slot] = loose ? SlotLoose : SlotInTree;
    }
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

void CLayerIndex::Pack()
{
    // From the boxes and states every slot holds now.
    m_loose.clear();
    std::vector<IndexValue> values;
    values.reserve(m_box.size());
    for (uint32_t slot = 0; slot < m_state.size(); ++slot) {
        if (m_state[slot] == SlotInTree)
            values.emplace_back(ToBox(m_box[slot]), slot);
        else if (m_state[slot] == SlotLoose)
            m_loose.push_back(slot);
    }
    m_pTree = std::make_unique<Tree>(values);
    m_shiftX = m_shiftY = 0;
}

void CLayerIndex::Update(const CBaseDoVector& objects)
{
    const CLayerIndex* pWas = t_pUpdating;
    t_pUpdating = this;
    // A list that does not match what the index was told is read afresh.
    if (!m_stale && m_slotAt.size() != objects.size())
        MarkStale();
    if (!m_stale) {
        if (m_allChanged) {
            if (!FollowAllChanged(objects))
                Pack();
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
        Rebuild(objects);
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
    t_pUpdating = pWas;
}

void CLayerIndex::BringUpToDate(const CBaseDoVector& objects)
{
    {
        std::shared_lock shared(m_mutex);
        if (m_current)
            return;
    }
    std::unique_lock lock(m_mutex);
    m_boundsIgnored = false;
    if (!m_current)
        Update(objects);
}

void CLayerIndex::Find(const CBaseDoVector& objects, const CRect& rect, std::vector<int>& positions)
{
    BringUpToDate(objects);
    std::shared_lock shared(m_mutex);
    Collect(objects.size(), rect, positions);
}

bool CLayerIndex::FindsAll(const CBaseDoVector& objects, const CRect& rect)
{
    BringUpToDate(objects);
    std::shared_lock shared(m_mutex);
    if (m_pTree->rtree.empty())
        return true;
    const IndexBox all = m_pTree->rtree.bounds();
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
    m_pTree->rtree.query(bgi::intersects(ToBox(n, m_shiftX, m_shiftY)),
                         boost::iterators::make_function_output_iterator([&](const IndexValue& v) {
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
