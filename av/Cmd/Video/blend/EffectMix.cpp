/*
 * Keeps the two weights of a linear combination summing to one: an amount of 0.3 gives 0.3 and
 * 0.7.
 */
#include "Cmd/Video/blend/EffectMix.h"

#include "Cmd/Video/VideoSerial.h"

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CEffectMix, CLinComb, 1, "QuarnAV::Cmd::Video::CEffectMix")

CEffectMix::CEffectMix(double amount) : CLinComb(2)
{
    SetAmount(amount);
}

void CEffectMix::SetAmount(double amount)
{
    SetWeight(0, amount);
    SetWeight(1, 1.0 - amount);
}

} // namespace QuarnAV::Cmd::Video
