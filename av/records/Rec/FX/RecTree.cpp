/*
 * Turns each call on an effect level into a record in the root's list, tagged with this recorder's
 * tree id. BeginComposite opens a nested level and returns its recorder, which takes that level's
 * calls until its own EndComposite.
 */
#include "records/Rec/FX/RecTree.h"

#include "records/Rec/FX/AddEffect.h"
#include "records/Rec/FX/BeginComposite.h"
#include "records/Rec/FX/EndComposite.h"
#include "records/Rec/FX/PopOpacity.h"
#include "records/Rec/FX/PopOpacityEnvelope.h"
#include "records/Rec/FX/PopParamsBaseFormat.h"
#include "records/Rec/FX/PushOpacity.h"
#include "records/Rec/FX/PushOpacityEnvelope.h"
#include "records/Rec/FX/PushParamsBaseFormat.h"

#include <memory>

namespace QuarnAV::Rec::FX {

CVideoEffectUser* CRecTree::BeginComposite()
{
    auto child = std::make_unique<CRecTree>(this);
    ReserveChild();
    AddRecord(new CBeginComposite, child.get());
    // From here the parent owns the child, so the pointer is released right after. Under a level
    // with id 1 and no earlier child, the child has id 2 and the level's next id becomes 3.
    AddChild(child.get());
    return child.release();
}

void CRecTree::EndComposite()
{
    AddRecord(new CEndComposite, nullptr);
    // Must stay last, since it deletes this recorder.
    Finish();
}

void CRecTree::PushOpacity(double opacity)
{
    AddRecord(new CPushOpacity(opacity), nullptr);
}

void CRecTree::PopOpacity()
{
    AddRecord(new CPopOpacity, nullptr);
}

void CRecTree::PushOpacityEnvelope(const CEnvelope<double>* envelope)
{
    AddRecord(new CPushOpacityEnvelope(envelope), nullptr);
}

void CRecTree::PopOpacityEnvelope()
{
    AddRecord(new CPopOpacityEnvelope, nullptr);
}

void CRecTree::PushParamsBaseFormat(const CDIBFormat& format)
{
    AddRecord(new CPushParamsBaseFormat(format), nullptr);
}

void CRecTree::PopParamsBaseFormat()
{
    AddRecord(new CPopParamsBaseFormat, nullptr);
}

void CRecTree::AddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached)
{
    AddRecord(new CAddEffect(envelope, attached), nullptr);
}

} // namespace QuarnAV::Rec::FX
