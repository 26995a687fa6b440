/*
 * Records audio render calls instead of carrying them out: each one becomes a new record handed to
 * AddRecord. BeginComposite also returns a child recorder, which takes the calls of the inner
 * level until its own EndComposite. Pushes and pops are recorded as they come, with no check here
 * that they pair up.
 */
#include "records/Rec/AV/Audio/RecTree.h"

#include "records/Rec/AV/Audio/BeginComposite.h"
#include "records/Rec/AV/Audio/Compose.h"
#include "records/Rec/AV/Audio/EndComposite.h"
#include "records/Rec/AV/Audio/PopGain.h"
#include "records/Rec/AV/Audio/PopInvert.h"
#include "records/Rec/AV/Audio/PopPanMode.h"
#include "records/Rec/AV/Audio/PopStereoPan.h"
#include "records/Rec/AV/Audio/PopStereoPanEnvelope.h"
#include "records/Rec/AV/Audio/PopVolumeEnvelope.h"
#include "records/Rec/AV/Audio/PushGain.h"
#include "records/Rec/AV/Audio/PushInvert.h"
#include "records/Rec/AV/Audio/PushPanMode.h"
#include "records/Rec/AV/Audio/PushStereoPan.h"
#include "records/Rec/AV/Audio/PushStereoPanEnvelope.h"
#include "records/Rec/AV/Audio/PushVolumeEnvelope.h"

#include <memory>

namespace QuarnAV::Rec::AV::Audio {

CAudioRenderUser* CRecTree::BeginComposite(const CTRange* range)
{
    // The unique_ptr deletes the child if a step below throws; it lets go only once the child has
    // been added to this recorder.
    auto child = std::make_unique<CRecTree>(this);
    ReserveChild();
    // This is the one record here that is added with a child, because its child tree id has to
    // name the new level.
    AddRecord(new CBeginComposite(range), child.get());
    AddChild(child.get());
    return child.release();
}

void CRecTree::EndComposite(CAudioLevelsCache*)
{
    if (!GetParent())
        return;
    // The end record must go in before Finish, which deletes this recorder. No member may be
    // touched after that call.
    AddRecord(new CEndComposite(0), nullptr);
    Finish();
}

void CRecTree::Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop, const CAudioStreamInfo* format,
                       DWORD requestValue)
{
    // The record copies the path and clones the format, so the caller may release both once this
    // returns.
    AddRecord(new CCompose(path, stream, start, end, loop, format, requestValue), nullptr);
}

void CRecTree::PushGain(const CGain& gain)
{
    AddRecord(new CPushGain(gain), nullptr);
}

void CRecTree::PopGain()
{
    AddRecord(new CPopGain, nullptr);
}

void CRecTree::PushInvert(bool invert)
{
    AddRecord(new CPushInvert(invert), nullptr);
}

void CRecTree::PopInvert()
{
    AddRecord(new CPopInvert, nullptr);
}

void CRecTree::PushVolumeEnvelope(const CEnvelope<double>* envelope)
{
    // A null envelope is recorded too, so the pop that follows still has its push.
    AddRecord(new CPushVolumeEnvelope(envelope), nullptr);
}

void CRecTree::PopVolumeEnvelope()
{
    AddRecord(new CPopVolumeEnvelope, nullptr);
}

void CRecTree::PushStereoPan(double pan)
{
    AddRecord(new CPushStereoPan(pan), nullptr);
}

void CRecTree::PopStereoPan()
{
    AddRecord(new CPopStereoPan, nullptr);
}

void CRecTree::PushStereoPanEnvelope(const CEnvelope<double>* envelope)
{
    AddRecord(new CPushStereoPanEnvelope(envelope), nullptr);
}

void CRecTree::PopStereoPanEnvelope()
{
    AddRecord(new CPopStereoPanEnvelope, nullptr);
}

void CRecTree::PushPanMode(LONG mode)
{
    AddRecord(new CPushPanMode(mode), nullptr);
}

void CRecTree::PopPanMode()
{
    AddRecord(new CPopPanMode, nullptr);
}

} // namespace QuarnAV::Rec::AV::Audio
