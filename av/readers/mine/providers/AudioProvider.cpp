/*
 * Turns one audio request into block requests and their answers back into one answer. Request
 * files a record under the id, asks the frame provider for each block and counts those that have
 * to wait; CompleteBlock counts them as they come. Whichever of the two sees the counts meet
 * removes the record and answers, so the client hears once. The blocks stay attached to the id in
 * the requested cache until Fetch takes them or a failure drops them.
 */
#include "readers/mine/providers/AudioProvider.h"

#include "readers/mine/caches/AudioBlocks.h"
#include "readers/mine/requests/AudioRequest.h"
#include "engine/module/LockNow.h"

#include <algorithm>

namespace QuarnAV {

CAudioProvider::~CAudioProvider()
{
    m_pending.clear();
}

bool CAudioProvider::Request(const CAudioRequest& request, LONG id, LONG& result)
{
    const CAudioRequestTarget& target = request.GetTarget();
    const CPCMFormat& format = target.GetStreamInfo().GetPCMFormat();
    result = 0;
    // Checked before a record exists or a block is queued: a block whose priority AddRequest
    // turned down would be counted as waiting and never answered.
    if (!IsAudioBlockFormat(format.GetBitsPerSample(), format.GetChannelCount())
        || request.GetPriority() >= PriorityCount) {
        result = E_INVALIDARG;
        return true;
    }
    std::vector<CTRange> blocks;
    SplitAudioRange(target.GetRange(), format.GetBitsPerSample(), format.GetChannelCount(), blocks);
    {
        CLockNow lock(&m_audioLock);
        // The id must not belong to another waiting request, whose record this would replace.
        m_pending[id] = std::make_unique<CAudioRequestRecord>(target, request.GetCallback(), request.GetUserValue());
    }
    // The audio lock is not held while the frame provider's locks are taken; the
    // record's expected count stays -1 until every block is asked for, so no block
    // can finish the request before then.
    LONG count = 0;
    for (const CTRange& block : blocks) {
        CAudioRequestTarget blockTarget(target.GetPath(), target.GetStream(), target.GetStreamInfo(), block);
        CAudioRequest blockRequest(blockTarget, &CAudioProvider::OnBlock, reinterpret_cast<ULONG_PTR>(this),
                                   request.IsOneShot(), request.GetReaderKey(), request.GetPriority());
        // Only blocks that have to wait are counted. Held ones are attached to the id at once and
        // bring no callback.
        if (!CFrameProvider::Request(blockRequest, id))
            ++count;
        OnBlockRequested(id, block);
    }
    std::unique_ptr<CAudioRequestRecord> done;
    {
        CLockNow lock(&m_audioLock);
        auto it = m_pending.find(id);
        // Answered meanwhile by a shutdown.
        if (it == m_pending.end())
            return false;
        if (count != 0) {
            // Set and compared under one lock, so only one side finishes the request. Of three
            // blocks with one held, expected is 2: if both have come, the answer is given here,
            // otherwise the last CompleteBlock gives it.
            it->second->expected = count;
            if (count != it->second->received)
                return false;
        }
        done = std::move(it->second);
        m_pending.erase(it);
    }
    result = done->revoked ? LONG(OLE_E_NOCONNECTION) : done->result;
    if (result < 0)
        m_requested.DropId(id);
    return true;
}

void CAudioProvider::OnBlock(LONG id, const CMineRequestTarget& /*target*/, LONG result, ULONG_PTR user)
{
    reinterpret_cast<CAudioProvider*>(user)->CompleteBlock(id, result);
}

void CAudioProvider::CompleteBlock(LONG id, LONG result)
{
    std::unique_ptr<CAudioRequestRecord> done;
    {
        CLockNow lock(&m_audioLock);
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        CAudioRequestRecord& record = *it->second;
        ++record.received;
        // One failed block fails the whole request; of several failures the last to come is
        // reported.
        if (result < 0)
            record.result = result;
        if (record.received != record.expected)
            return;
        done = std::move(it->second);
        m_pending.erase(it);
    }
    const LONG final = done->revoked ? LONG(OLE_E_NOCONNECTION) : done->result;
    // Blocks of a failed request are let go before the client hears of it.
    if (final < 0)
        m_requested.DropId(id);
    // No audio lock is held and the record is already out of m_pending, so a Fetch from the
    // callback is not refused as still waiting.
    if (done->callback)
        done->callback(id, done->target, final, done->user);
}

bool CAudioProvider::Fetch(LONG id, std::vector<CContextPtr<CAudioFrame>>& out)
{
    out.clear();
    {
        CLockNow lock(&m_audioLock);
        // Taking the blocks that have come so far would detach them and leave the final fetch
        // short.
        if (m_pending.count(id))
            return false;
    }
    std::vector<CContextPtr<CMediaFrame>> frames;
    if (!m_requested.Take(id, frames))
        return false;
    for (const auto& frame : frames)
        if (auto* audio = dynamic_cast<CAudioFrame*>(frame.Get()))
            out.emplace_back(audio);
    // The index yields blocks in the order they were attached, which need not be range order when
    // some were held and others had to be read.
    std::sort(out.begin(), out.end(), [](const CContextPtr<CAudioFrame>& a, const CContextPtr<CAudioFrame>& b) {
        const CTRange& ra = a->GetLogicalRange();
        const CTRange& rb = b->GetLogicalRange();
        if (ra.GetLeft() != rb.GetLeft())
            return ra.GetLeft() < rb.GetLeft();
        return ra.GetRight() < rb.GetRight();
    });
    return true;
}

LONG CAudioProvider::Revoke(LONG id)
{
    LONG count = CFrameProvider::Revoke(id);
    CLockNow lock(&m_audioLock);
    auto it = m_pending.find(id);
    if (it != m_pending.end())
        it->second->revoked = true;
    return count;
}

void CAudioProvider::Shutdown()
{
    // Answering the waiting blocks completes most records through their blocks.
    CFrameProvider::Shutdown();
    // Swapped out so that the callbacks run without the lock. A Request still asking for blocks
    // finds its record gone and returns false, leaving the answer to the callback made here.
    std::map<LONG, std::unique_ptr<CAudioRequestRecord>> left;
    {
        CLockNow lock(&m_audioLock);
        left.swap(m_pending);
    }
    for (auto& [id, record] : left)
        if (record->callback)
            record->callback(id, record->target, OLE_E_NOCONNECTION, record->user);
}

} // namespace QuarnAV
