/*
 * Makes readers from a table of creator functions keyed by request kind and miner type. Register
 * fills the table, and Create looks up the target's own type before falling back to the kind's
 * AnyType entry. One mutex guards the table.
 */
#include "readers/MinerFactory.h"

#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include <map>
#include <mutex>
#include <utility>

namespace QuarnAV {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::pair<LONG, LONG>, MinerCreator> creators;
};

Registry& TheRegistry()
{
    // Built on first use, so Register works even from the static constructors of other files.
    static Registry registry;
    return registry;
}

} // namespace

// A null creator removes the entry. The previous one is returned, so a caller that replaced A with
// B can put A back.
MinerCreator CMinerFactory::Register(MINE_REQUEST_TYPE kind, LONG minerType, MinerCreator creator)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto key = std::make_pair(LONG(kind), minerType);
    auto it = registry.creators.find(key);
    MinerCreator previous = it == registry.creators.end() ? nullptr : it->second;
    if (creator)
        registry.creators[key] = creator;
    else if (it != registry.creators.end())
        registry.creators.erase(it);
    return previous;
}

LONG CMinerFactory::GetMinerType(const CMineRequestTarget& target)
{
    // The kind decides the class, which makes the static casts valid; kinds without a case get
    // AnyType.
    switch (target.GetType()) {
    case MINE_REQUEST_AUDIO:
        return static_cast<const CAudioRequestTarget&>(target).GetStreamInfo().GetMinerType();
    case MINE_REQUEST_VIDEO:
        return static_cast<const CVideoRequestTarget&>(target).GetStreamInfo().GetMinerType();
    default:
        return AnyType;
    }
}

CMiner* CMinerFactory::Create(const CMineRequestTarget& target, CMineThread* mine, CBitmapAllocator* allocator)
{
    MinerCreator creator = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        const LONG kind = target.GetType();
        // A video target of type 3 tries {video, 3}, then {video, AnyType}. If neither is there,
        // Create returns null.
        auto it = registry.creators.find({ kind, GetMinerType(target) });
        if (it == registry.creators.end())
            it = registry.creators.find({ kind, AnyType });
        if (it != registry.creators.end())
            creator = it->second;
    }
    // Only video readers draw frames into engine bitmaps.
    return creator ? creator(mine, target.GetType() == MINE_REQUEST_VIDEO ? allocator : nullptr) : nullptr;
}

} // namespace QuarnAV
