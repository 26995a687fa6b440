// The factories of the timeline's persistent classes, registered when the library
// loads: each under the type name that the archive writer puts before its objects,
// then under its short class name, except the envelopes, which go by type name
// only. Short names that several record classes share answer for the first one
// registered; the engine's own archives always name classes by type name.
#include "CompositorOp.h"
#include "CompositorParams.h"
#include "ConstEnvelope.h"
#include "CropParams.h"
#include "EffectOp.h"
#include "EffectParams.h"
#include "MotionParams.h"
#include "ParamsEnvelope.h"
#include "ParamsTarget.h"
#include "SourceOp.h"
#include "SourceParams.h"
#include "NodeEnvelope.h"
#include "PersistRef.h"

#include "Rec/AV/PopClipRange.h"
#include "Rec/AV/PopTimelineTransform.h"
#include "Rec/AV/PushClipRange.h"
#include "Rec/AV/PushTimelineTransform.h"
#include "Rec/AV/Video/BeginComposite.h"
#include "Rec/AV/Video/Compose.h"
#include "Rec/AV/Video/ComposeProcedural.h"
#include "Rec/AV/Video/CreateEffectsComposite.h"
#include "Rec/AV/Video/EndComposite.h"
#include "Rec/AV/Video/PopEffects.h"
#include "Rec/AV/Video/PushEffects.h"
#include "Rec/AV/Video/ReleaseEffectsComposite.h"
#include "Rec/FX/AddEffect.h"
#include "Rec/FX/BeginComposite.h"
#include "Rec/FX/EndComposite.h"
#include "Rec/FX/PopOpacity.h"
#include "Rec/FX/PopOpacityEnvelope.h"
#include "Rec/FX/PopParamsBaseFormat.h"
#include "Rec/FX/PushOpacity.h"
#include "Rec/FX/PushOpacityEnvelope.h"
#include "Rec/FX/PushParamsBaseFormat.h"
#include "Rec/RecList.h"

namespace QuarnAV::Detail {
using CNodeEnvelopeOfDouble = CNodeEnvelope<double>;
using CConstEnvelopeOfDouble = CConstEnvelope<double>;
using CParamsEnvelopeOfParams = CParamsEnvelope<CParams, CParamsTarget>;
using CParamsEnvelopeOfEffects = CParamsEnvelope<CEffectParams, CEffectOp>;
using CParamsEnvelopeOfSources = CParamsEnvelope<CSourceParams, CSourceOp>;
using CParamsEnvelopeOfCompositors = CParamsEnvelope<CCompositorParams, CCompositorOp>;
} // namespace QuarnAV::Detail

// The preprocessor splits macro arguments at commas outside parentheses and does not count angle
// brackets, so CParamsEnvelope<CParams, CParamsTarget> written here would arrive as two arguments.
// The aliases in Detail give each such type a comma-free name, and an alias is the same type, so
// the registrations below may spell the template out. The string is the name that archives carry,
// with "class " before every class and no space after the comma. Changing even one character would
// break the match with archives already written.
DECLARE_PERSIST_TYPENAME(QuarnAV::Detail::CParamsEnvelopeOfParams,
                         "class QuarnAV::CParamsEnvelope<class QuarnAV::CParams,class QuarnAV::CParamsTarget>")
DECLARE_PERSIST_TYPENAME(QuarnAV::Detail::CParamsEnvelopeOfEffects,
                         "class QuarnAV::CParamsEnvelope<class QuarnAV::CEffectParams,class QuarnAV::CEffectOp>")
DECLARE_PERSIST_TYPENAME(QuarnAV::Detail::CParamsEnvelopeOfSources,
                         "class QuarnAV::CParamsEnvelope<class QuarnAV::CSourceParams,class QuarnAV::CSourceOp>")
DECLARE_PERSIST_TYPENAME(QuarnAV::Detail::CParamsEnvelopeOfCompositors,
                         "class QuarnAV::CParamsEnvelope<class QuarnAV::CCompositorParams,class QuarnAV::CCompositorOp>")

DECLARE_PERSIST_TYPENAME(QuarnAV::Detail::CNodeEnvelopeOfDouble, "class QuarnAV::CNodeEnvelope<double>")
DECLARE_PERSIST_TYPENAME(QuarnAV::Detail::CConstEnvelopeOfDouble, "class QuarnAV::CConstEnvelope<double>")
DECLARE_PERSIST_TYPENAME(QuarnAV::CCropParams, "class QuarnAV::CCropParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::CMotionParams, "class QuarnAV::CMotionParams")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CAddEffect, "class QuarnAV::Rec::FX::CAddEffect")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CBeginComposite, "class QuarnAV::Rec::FX::CBeginComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CEndComposite, "class QuarnAV::Rec::FX::CEndComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CPopOpacity, "class QuarnAV::Rec::FX::CPopOpacity")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CPopOpacityEnvelope, "class QuarnAV::Rec::FX::CPopOpacityEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CPopParamsBaseFormat, "class QuarnAV::Rec::FX::CPopParamsBaseFormat")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CPushOpacity, "class QuarnAV::Rec::FX::CPushOpacity")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CPushOpacityEnvelope, "class QuarnAV::Rec::FX::CPushOpacityEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::FX::CPushParamsBaseFormat, "class QuarnAV::Rec::FX::CPushParamsBaseFormat")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::CRecList, "class QuarnAV::Rec::CRecList")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CBeginComposite, "class QuarnAV::Rec::AV::Video::CBeginComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CCompose, "class QuarnAV::Rec::AV::Video::CCompose")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CComposeProcedural, "class QuarnAV::Rec::AV::Video::CComposeProcedural")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CCreateEffectsComposite, "class QuarnAV::Rec::AV::Video::CCreateEffectsComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CEndComposite, "class QuarnAV::Rec::AV::Video::CEndComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopEffects, "class QuarnAV::Rec::AV::Video::CPopEffects")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushEffects, "class QuarnAV::Rec::AV::Video::CPushEffects")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CReleaseEffectsComposite, "class QuarnAV::Rec::AV::Video::CReleaseEffectsComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPopClipRange, "class QuarnAV::Rec::AV::CPopClipRange")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPopTimelineTransform, "class QuarnAV::Rec::AV::CPopTimelineTransform")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPushClipRange, "class QuarnAV::Rec::AV::CPushClipRange")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPushTimelineTransform, "class QuarnAV::Rec::AV::CPushTimelineTransform")

namespace QuarnAV {

namespace {

// Registers one class under both of its names. T needs its DECLARE_PERSIST_TYPENAME above, as each
// class registered in this constructor has; shortName is given by hand, because the type name
// carries the namespaces and the short one does not.
template <class T>
void RegisterRecordClass(LPCSTR shortName)
{
    // This name includes the namespaces, so it stays distinct even for classes whose short names
    // are equal.
    RegisterFactoryByTypeName<T>();
    // When the short name is already taken, the earlier class keeps it, and T is then reached by
    // its type name alone.
    RegisterFactory<T>(shortName);
}

// Holds no data: constructing the one object of this type is what performs the registrations.
struct CRecordRegistration
{
    // The order of the calls matters only where two classes share a short name. A new class needs
    // its header, its type name declaration and a line here; if its short name is already in the
    // list, its line goes after the existing one, or that name changes its meaning.
    CRecordRegistration()
    {
        // Each pair of template arguments makes a separate class with its own type name, so
        // registering one pair does not cover another. These calls bypass RegisterRecordClass
        // because envelopes get no short name.
        RegisterFactoryByTypeName<CParamsEnvelope<CParams, CParamsTarget>>();
        RegisterFactoryByTypeName<CParamsEnvelope<CEffectParams, CEffectOp>>();
        RegisterFactoryByTypeName<CParamsEnvelope<CSourceParams, CSourceOp>>();
        RegisterFactoryByTypeName<CParamsEnvelope<CCompositorParams, CCompositorOp>>();
        // Covers double only; a node envelope of another value type would need its own declaration
        // and its own call.
        RegisterFactoryByTypeName<CNodeEnvelope<double>>();
        // Not among the classes the engine's own recorders write, but a client may
        // hand one to a recorder, and a record must then archive.
        RegisterFactoryByTypeName<CConstEnvelope<double>>();
        RegisterRecordClass<Rec::FX::CAddEffect>("CAddEffect");
        // Shares its short name with the class of the same name in Rec::AV::Video. This call runs
        // first, so "CBeginComposite" yields the FX class, while "class
        // QuarnAV::Rec::AV::Video::CBeginComposite" still yields the other. Swapping the two calls
        // would change what the short name creates.
        RegisterRecordClass<Rec::FX::CBeginComposite>("CBeginComposite");
        // The same holds for "CEndComposite": the FX class comes first and keeps the short name.
        RegisterRecordClass<Rec::FX::CEndComposite>("CEndComposite");
        RegisterRecordClass<Rec::FX::CPopOpacity>("CPopOpacity");
        RegisterRecordClass<Rec::FX::CPopOpacityEnvelope>("CPopOpacityEnvelope");
        RegisterRecordClass<Rec::FX::CPopParamsBaseFormat>("CPopParamsBaseFormat");
        RegisterRecordClass<Rec::FX::CPushOpacity>("CPushOpacity");
        RegisterRecordClass<Rec::FX::CPushOpacityEnvelope>("CPushOpacityEnvelope");
        RegisterRecordClass<Rec::FX::CPushParamsBaseFormat>("CPushParamsBaseFormat");
        RegisterRecordClass<Rec::CRecList>("CRecList");
        // Second under this short name, so it is found by its type name only.
        RegisterRecordClass<Rec::AV::Video::CBeginComposite>("CBeginComposite");
        RegisterRecordClass<Rec::AV::Video::CCompose>("CCompose");
        RegisterRecordClass<Rec::AV::Video::CComposeProcedural>("CComposeProcedural");
        RegisterRecordClass<Rec::AV::Video::CCreateEffectsComposite>("CCreateEffectsComposite");
        // Also second under its short name, after the FX class.
        RegisterRecordClass<Rec::AV::Video::CEndComposite>("CEndComposite");
        RegisterRecordClass<Rec::AV::Video::CPopEffects>("CPopEffects");
        RegisterRecordClass<Rec::AV::Video::CPushEffects>("CPushEffects");
        RegisterRecordClass<Rec::AV::Video::CReleaseEffectsComposite>("CReleaseEffectsComposite");
        RegisterRecordClass<Rec::AV::CPopClipRange>("CPopClipRange");
        RegisterRecordClass<Rec::AV::CPopTimelineTransform>("CPopTimelineTransform");
        RegisterRecordClass<Rec::AV::CPushClipRange>("CPushClipRange");
        RegisterRecordClass<Rec::AV::CPushTimelineTransform>("CPushTimelineTransform");
        // The two parameter sets are not records and sit directly in QuarnAV, yet they use the
        // same helper and so, unlike the envelopes, also answer to a short name.
        RegisterRecordClass<CCropParams>("CCropParams");
        RegisterRecordClass<CMotionParams>("CMotionParams");
    }
};

// Its constructor runs during the dynamic initialization of this source file. The order relative
// to other source files is not fixed, so a static initializer elsewhere cannot count on the
// factories being present. Nothing else here refers to the object; its construction is its whole
// use.
const CRecordRegistration g_recordRegistration;

} // namespace

} // namespace QuarnAV
