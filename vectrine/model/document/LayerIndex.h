// CLayerIndex: a layer's spatial index. It answers which of the layer's
// objects may meet a rectangle, by place in the layer, for hit tests,
// marquees and drawing. Each whole object (a group with everything in it) is
// kept by the union of its own bounds and its children's, so that a box holds
// whatever a test of the object or of any child can find.
//
// The layer tells it of every change to its list; an object tells its layer
// when its bounds cache is dropped. The index brings itself up to date at the
// next query: a few changes one by one, many by building it again. A build
// packs the slots into one block, in the order of a Hilbert curve through
// the middles of their boxes, with a box over each run of sixteen and so on
// up (a slot's own box read from the index's boxes); an object mended or put
// in later goes to a tree beside it, and one taken out leaves its place in
// the block empty. When most of the layer changed, every box is
// worked out again first: where all of them moved by one offset (the whole
// layer moved), the block and tree keep their shape and are read through
// that offset; otherwise the block is packed again from those boxes.
// Queries may run on several threads at once while nobody edits the layer.
//
// Prepare shares the work of a build among threads: every box worked out a
// share of the list each, then the places on the curve a share each. What a query finds is the same however the index was
// built.
#pragma once

#include <Kernel/LargeBlocks.h>
#include "model/objects/ObjectsForward.h"

#include <atltypes.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <shared_mutex>
#include <vector>

namespace LayerIndexDetail {

using LargeBlocks::BlockVector;

// The place along a Hilbert curve through a 65,536 square grid of the cell
// (x, y), each below 65,536: the order a build packs the boxes in.
uint32_t HilbertPlace(uint32_t x, uint32_t y);

} // namespace LayerIndexDetail

class CLayerIndex
{
public:
    CLayerIndex();
    ~CLayerIndex();
    CLayerIndex(const CLayerIndex&) = delete;
    CLayerIndex& operator=(const CLayerIndex&) = delete;

    // One object inserted at the place (the list has it already) or removed
    // from it.
    void NoteInserted(int position);
    void NoteRemoved(int position);
    // The whole list was replaced.
    void NoteReset();
    // Many objects are about to be taken out at the places (ascending) of
    // the list, which is still whole. An index up to date is kept aside,
    // so that putting the same objects back where they were (an undo)
    // finds it again rather than building it anew.
    void NoteRemovingPlaces(const CBaseDoVector& objects, const std::vector<int>& places);
    // Objects were put in: the list, whole again. Where it is the list the
    // last removal started from, object for object, the index kept then is
    // taken back and the boxes of the objects put back are checked at the
    // next query; otherwise the list is read afresh.
    void NoteRestored(const CBaseDoVector& objects);
    // The bounds of the whole object (a child of the layer) may have changed.
    void NoteBoundsInvalid(const CBaseDo* pObject);

    // run(count, job) calls job(i) for every i below count, on up to threads
    // threads at once (the calling thread among them), and returns when all
    // are done.
    using Runner = std::function<void(int count, const std::function<void(int)>& job)>;
    // Brings the index up to date as the next query would, a build anew
    // shared among the runner's threads. Only while every object's bounds
    // may be read on several threads at once: worked out already, or each
    // object's to work out without touching another's.
    void Prepare(const CBaseDoVector& objects, int threads, const Runner& run);

    // Appends the places, lowest first, of the objects of the list whose
    // boxes meet the rectangle (edges included) and of every object whose
    // hit test reaches past its bounds. The list is the layer's own.
    void Find(const CBaseDoVector& objects, const CRect& rect, std::vector<int>& positions);
    // The same, with the box the index holds for each place found in boxes
    // (the object's own bounds with everything it holds, as they stood at
    // this Find), so that a pass can tell which objects lie wholly under
    // others without reading the objects themselves.
    void Find(const CBaseDoVector& objects, const CRect& rect, std::vector<int>& positions, std::vector<CRect>& boxes);
    // Whether Find over the rectangle would list every object of the list:
    // the rectangle holds every box of the index.
    bool FindsAll(const CBaseDoVector& objects, const CRect& rect);
    // Adds up the widths and the heights of the boxes the index held at its
    // last build (those put in since are not counted): the shape of what
    // the layer holds, on the whole.
    void AddBoxSpans(double& width, double& height);
    // Counts the changes to the list the index was told of (inserts,
    // removals, resets), so that a pass over the list can tell that it
    // changed under it.
    uint64_t GetListChanges() const { return m_listChanges; }
    // Counts the notices that an object's bounds changed: a box read before
    // one may no longer be the object's.
    uint64_t GetBoundsNotices() const { return m_boundsNotices.load(std::memory_order_relaxed); }

private:
    struct Tree;
    enum SlotState : uint8_t { SlotFree, SlotQueued, SlotInTree, SlotLoose };

    void MarkStale();
    // The places of the list the index holds, the slot at a place and the
    // place of a slot.
    size_t Places() const { return m_mapped ? m_slotAt.size() : m_state.size(); }
    uint32_t SlotAt(size_t place) const { return m_mapped ? m_slotAt[place] : static_cast<uint32_t>(place); }
    uint32_t PlaceOf(uint32_t slot) const { return m_mapped ? m_placeOf[slot] : slot; }
    // Writes out the maps between slots and places, before an edit moves
    // the one against the other.
    void MapSlots();
    // Threads and the runner to share a build among (none: this thread).
    struct Sharing {
        int threads { 1 };
        const Runner* run { nullptr };
    };

    void Update(const CBaseDoVector& objects, const Sharing& sharing);
    void Rebuild(const CBaseDoVector& objects, const Sharing& sharing);
    void WorkOutBox(const CBaseDoVector& objects, uint32_t slot);
    // The boxes of the slots first to last (exclusive), slot and place one,
    // each object asked of memory a few slots ahead.
    void WorkOutBoxes(const CBaseDoVector& objects, uint32_t first, uint32_t last);
    void Refresh(const CBaseDoVector& objects, uint32_t slot);
    void Forget(uint32_t slot);
    void ResolveChanged(const CBaseDoVector& objects);
    bool FollowAllChanged(const CBaseDoVector& objects, const Sharing& sharing);
    void Pack(const Sharing& sharing);
    void Collect(size_t count, const CRect& rect, std::vector<int>& positions) const;
    void BringUpToDate(const CBaseDoVector& objects, const Sharing& sharing);
    void Verify(const CBaseDoVector& objects);

    // Everything below is brought up to date under the lock; queries read it
    // shared. A query is const to the layer, which holds the index mutable.
    std::shared_mutex m_mutex;
    bool m_stale { true };
    bool m_current { false };
    uint64_t m_listChanges { 0 };
    // Structural changes since the last update, and objects told changed:
    // past a limit the index is built again rather than mended.
    int m_edits { 0 };
    std::vector<const CBaseDo*> m_changed;
    // More objects were told changed than are listed: every box is worked
    // out again at the next update.
    bool m_allChanged { false };
    // Set while a notice that bounds changed would change nothing (the
    // index is to be built or every box looked at, and nothing is kept
    // aside), so that a move of every object takes the lock once; cleared
    // by everything else that takes the lock. The layer is edited on one
    // thread, with no query running.
    std::atomic<bool> m_boundsIgnored { false };
    std::atomic<uint64_t> m_boundsNotices { 0 };
    // A slot per object: its place in the list, its state and box. After a
    // build slot and place are one, and the two maps hold nothing until the
    // first insert or removal writes them out (m_mapped).
    LayerIndexDetail::BlockVector<uint32_t> m_slotAt;
    LayerIndexDetail::BlockVector<uint32_t> m_placeOf;
    bool m_mapped { false };
    LayerIndexDetail::BlockVector<uint8_t> m_state;
    LayerIndexDetail::BlockVector<CRect> m_box;
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_queued;
    std::vector<uint32_t> m_loose;
    std::unique_ptr<Tree> m_pTree;
    // The tree holds each box less this offset, the sum of the moves of
    // the whole layer since it was packed (whole numbers, exact in a
    // double); m_box holds the boxes themselves.
    double m_shiftX { 0 };
    double m_shiftY { 0 };
    // Slots whose objects were put back: their boxes are checked at the
    // next update.
    std::vector<uint32_t> m_verify;
    // The index as it stood before the last removal of many objects, kept
    // until the list changes otherwise.
    struct Kept;
    std::unique_ptr<Kept> m_pKept;
};
