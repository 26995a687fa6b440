// An audio request waiting for its blocks.
#pragma once

#include "readers/mine/requests/AudioRequestTarget.h"

namespace QuarnAV {

struct CAudioRequestRecord {
    CAudioRequestRecord(const CAudioRequestTarget& target, MineCallback callback, ULONG_PTR user)
        : target(target), callback(callback), user(user) {}

    CAudioRequestTarget target;
    // -1 until every block has been asked for.
    LONG expected { -1 };
    LONG received { 0 };
    MineCallback callback;
    ULONG_PTR user;
    // 0, or the last failure of a block.
    LONG result { 0 };
    bool revoked { false };
};

} // namespace QuarnAV
