/*
 * Holds a compositor push with its own envelope and range: the constructors clone them, Serialize
 * replaces them on loading, and Play lends them to the user while the record stays their owner.
 */
#include "records/Rec/AV/Video/PushCompositor.h"

#include "effects/CompositorOp.h"
#include "effects/CompositorParams.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/RecordForms.h"
#include "engine/time/TRange.h"

namespace QuarnAV::Rec::AV::Video {

CPushCompositor::CPushCompositor(const CEnvelopeType* envelope, const CTRange* range, KeyInterpolation interpolation,
                                 bool reverse, Kernel::CRefCount* attached)
    : m_envelope(Detail::CloneOwned(envelope)), m_range(range ? new CTRange(*range) : nullptr),
      m_interpolation(interpolation), m_reverse(reverse), m_attached(attached)
{
}

// Copies deeply, as each record's destructor deletes its envelope and range; copied pointers would
// be freed twice.
CPushCompositor::CPushCompositor(const CPushCompositor& other)
    : TRecord(other), m_envelope(Detail::CloneOwned(other.m_envelope)),
      m_range(other.m_range ? new CTRange(*other.m_range) : nullptr), m_interpolation(other.m_interpolation),
      m_reverse(other.m_reverse), m_attached(other.m_attached)
{
}

CPushCompositor::~CPushCompositor()
{
    delete m_envelope;
    delete m_range;
}

void CPushCompositor::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    Detail::SerializeOwnedRef(ar, m_envelope);
    if (ar.IsStoring()) {
        // The range is optional, so a flag goes first: 1 and then the range, or 0 and nothing
        // more.
        ar << LONG(m_range ? 1 : 0);
        if (m_range)
            ar << *m_range;
    } else {
        LONG present = 0;
        ar >> present;
        // A range held before loading is freed and nulled first, so a flag of 0 leaves none and a
        // failed allocation leaves no dangling pointer.
        delete m_range;
        m_range = nullptr;
        if (present != 0) {
            m_range = new CTRange;
            ar >> *m_range;
        }
    }
    Detail::SerializeField(ar, m_interpolation);
    Detail::SerializeField(ar, m_reverse);
}

void CPushCompositor::Play(CVideoRenderUser* user, CRecMap&) const
{
    if (user)
        user->PushCompositor(m_envelope, m_range, m_interpolation, m_reverse, m_attached.Get());
}

} // namespace QuarnAV::Rec::AV::Video
