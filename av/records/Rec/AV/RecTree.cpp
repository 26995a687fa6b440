/*
 * Turns the transform and clip range calls into records, the pushes with a copy of their argument.
 * None of them opens a level, so each record is added with a null child.
 */
#include "records/Rec/AV/RecTree.h"

#include "records/Rec/AV/PopClipRange.h"
#include "records/Rec/AV/PopTimelineTransform.h"
#include "records/Rec/AV/PushClipRange.h"
#include "records/Rec/AV/PushTimelineTransform.h"

namespace QuarnAV::Rec::AV {

void CRecTree::PushTimelineTransform(const CTimeXForm& transform)
{
    AddRecord(new CPushTimelineTransform(transform), nullptr);
}

void CRecTree::PopTimelineTransform()
{
    AddRecord(new CPopTimelineTransform, nullptr);
}

void CRecTree::PushClipRange(const CTRange& range)
{
    AddRecord(new CPushClipRange(range), nullptr);
}

void CRecTree::PopClipRange()
{
    AddRecord(new CPopClipRange, nullptr);
}

} // namespace QuarnAV::Rec::AV
