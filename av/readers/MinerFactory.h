// Makes the reader of a target by the target's kind and the reader type its stream
// description records. Reader classes register themselves here; a kind may also
// register a reader for any type, used when its type has none of its own.
#pragma once

#include "readers/mine/MineForward.h"

#include "engine/formats/StreamTypes.h"

namespace QuarnAV {

class CBitmapAllocator;

using MinerCreator = CMiner* (*)(CMineThread* mine, CBitmapAllocator* allocator);

class CMinerFactory
{
public:
    static constexpr LONG AnyType = -1;

    // Answers the creator registered before for the pair (null when none); a null
    // creator takes the registration away.
    static MinerCreator Register(MINE_REQUEST_TYPE kind, LONG minerType, MinerCreator creator);
    // The reader type that chooses the reader of the target (AnyType for stream
    // descriptions, which have one reader for every file).
    static LONG GetMinerType(const CMineRequestTarget& target);
    // Null when no reader is registered for the target.
    static CMiner* Create(const CMineRequestTarget& target, CMineThread* mine, CBitmapAllocator* allocator);
};

} // namespace QuarnAV
