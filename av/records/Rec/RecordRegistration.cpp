// The factories of the timeline's persistent classes, registered when the library
// loads: each under the type name that the archive writer puts before its objects,
// then under its short class name, except the envelopes, which go by type name
// only. Short names that several record classes share answer for the first one
// registered; the engine's own archives always name classes by type name.
#include "effects/CompositorOp.h"
#include "effects/CompositorParams.h"
#include "records/ConstEnvelope.h"
#include "records/CropParams.h"
#include "effects/EffectOp.h"
#include "effects/EffectParams.h"
#include "records/MotionParams.h"
#include "records/ParamsEnvelope.h"
#include "records/ParamsTarget.h"
#include "effects/SourceOp.h"
#include "effects/SourceParams.h"
#include "records/NodeEnvelope.h"
#include "engine/archive/PersistRef.h"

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
#include "records/Rec/AV/PopClipRange.h"
#include "records/Rec/AV/PopTimelineTransform.h"
#include "records/Rec/AV/PushClipRange.h"
#include "records/Rec/AV/PushTimelineTransform.h"
#include "records/Rec/AV/Video/BeginComposite.h"
#include "records/Rec/AV/Video/Compose.h"
#include "records/Rec/AV/Video/ComposeProcedural.h"
#include "records/Rec/AV/Video/CreateEffectsComposite.h"
#include "records/Rec/AV/Video/EndComposite.h"
#include "records/Rec/AV/Video/PopEffects.h"
#include "records/Rec/AV/Video/PushEffects.h"
#include "records/Rec/AV/Video/ReleaseEffectsComposite.h"
#include "records/Rec/AV/Video/PopBlendMode.h"
#include "records/Rec/AV/Video/PopCompositor.h"
#include "records/Rec/AV/Video/PopCropEnvelope.h"
#include "records/Rec/AV/Video/PopDeInterlaceMethod.h"
#include "records/Rec/AV/Video/PopMotionEnvelope.h"
#include "records/Rec/AV/Video/PopOpacity.h"
#include "records/Rec/AV/Video/PopOpacityEnvelope.h"
#include "records/Rec/AV/Video/PopParamsBaseFormat.h"
#include "records/Rec/AV/Video/PopSamplingRate.h"
#include "records/Rec/AV/Video/PopSizeMode.h"
#include "records/Rec/AV/Video/PopSpatialResampling.h"
#include "records/Rec/AV/Video/PopTemporalResampling.h"
#include "records/Rec/AV/Video/PushBlendMode.h"
#include "records/Rec/AV/Video/PushCompositor.h"
#include "records/Rec/AV/Video/PushCropEnvelope.h"
#include "records/Rec/AV/Video/PushDeInterlaceMethod.h"
#include "records/Rec/AV/Video/PushMotionEnvelope.h"
#include "records/Rec/AV/Video/PushOpacity.h"
#include "records/Rec/AV/Video/PushOpacityEnvelope.h"
#include "records/Rec/AV/Video/PushParamsBaseFormat.h"
#include "records/Rec/AV/Video/PushSamplingRate.h"
#include "records/Rec/AV/Video/PushSizeMode.h"
#include "records/Rec/AV/Video/PushSpatialResampling.h"
#include "records/Rec/AV/Video/PushTemporalResampling.h"
#include "records/Rec/FX/AddEffect.h"
#include "records/Rec/FX/BeginComposite.h"
#include "records/Rec/FX/EndComposite.h"
#include "records/Rec/FX/PopOpacity.h"
#include "records/Rec/FX/PopOpacityEnvelope.h"
#include "records/Rec/FX/PopParamsBaseFormat.h"
#include "records/Rec/FX/PushOpacity.h"
#include "records/Rec/FX/PushOpacityEnvelope.h"
#include "records/Rec/FX/PushParamsBaseFormat.h"
#include "records/Rec/RecList.h"

namespace QuarnAV::Detail {
using CNodeEnvelopeOfDouble = CNodeEnvelope<double>;
using CConstEnvelopeOfDouble = CConstEnvelope<double>;
using CParamsEnvelopeOfParams = CParamsEnvelope<CParams, CParamsTarget>;
using CParamsEnvelopeOfEffects = CParamsEnvelope<CEffectParams, CEffectOp>;
using CParamsEnvelopeOfSources = CParamsEnvelope<CSourceParams, CSourceOp>;
using CParamsEnvelopeOfCompositors = CParamsEnvelope<CCompositorParams, CCompositorOp>;
} // namespace QuarnAV::Detail

// The aliases above exist for these macros: the preprocessor splits arguments at commas, and the
// comma between two template arguments would make one type look like two. An alias is the same
// type as the template it names, so a name declared through it also holds where the template is
// written out. The strings follow the form Microsoft's compiler gives for typeid: the word class
// before each class name, no blank after a comma, and plain double for the built-in type. They go
// into archives, so changing one, even by a blank, cuts off data written under the old text.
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
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopBlendMode, "class QuarnAV::Rec::AV::Video::CPopBlendMode")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopCompositor, "class QuarnAV::Rec::AV::Video::CPopCompositor")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopCropEnvelope, "class QuarnAV::Rec::AV::Video::CPopCropEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopDeInterlaceMethod, "class QuarnAV::Rec::AV::Video::CPopDeInterlaceMethod")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopMotionEnvelope, "class QuarnAV::Rec::AV::Video::CPopMotionEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopOpacity, "class QuarnAV::Rec::AV::Video::CPopOpacity")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopOpacityEnvelope, "class QuarnAV::Rec::AV::Video::CPopOpacityEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopParamsBaseFormat, "class QuarnAV::Rec::AV::Video::CPopParamsBaseFormat")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopSamplingRate, "class QuarnAV::Rec::AV::Video::CPopSamplingRate")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopSizeMode, "class QuarnAV::Rec::AV::Video::CPopSizeMode")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopSpatialResampling, "class QuarnAV::Rec::AV::Video::CPopSpatialResampling")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPopTemporalResampling, "class QuarnAV::Rec::AV::Video::CPopTemporalResampling")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushBlendMode, "class QuarnAV::Rec::AV::Video::CPushBlendMode")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushCompositor, "class QuarnAV::Rec::AV::Video::CPushCompositor")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushCropEnvelope, "class QuarnAV::Rec::AV::Video::CPushCropEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushDeInterlaceMethod, "class QuarnAV::Rec::AV::Video::CPushDeInterlaceMethod")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushMotionEnvelope, "class QuarnAV::Rec::AV::Video::CPushMotionEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushOpacity, "class QuarnAV::Rec::AV::Video::CPushOpacity")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushOpacityEnvelope, "class QuarnAV::Rec::AV::Video::CPushOpacityEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushParamsBaseFormat, "class QuarnAV::Rec::AV::Video::CPushParamsBaseFormat")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushSamplingRate, "class QuarnAV::Rec::AV::Video::CPushSamplingRate")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushSizeMode, "class QuarnAV::Rec::AV::Video::CPushSizeMode")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushSpatialResampling, "class QuarnAV::Rec::AV::Video::CPushSpatialResampling")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Video::CPushTemporalResampling, "class QuarnAV::Rec::AV::Video::CPushTemporalResampling")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CBeginComposite, "class QuarnAV::Rec::AV::Audio::CBeginComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CCompose, "class QuarnAV::Rec::AV::Audio::CCompose")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CEndComposite, "class QuarnAV::Rec::AV::Audio::CEndComposite")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPopGain, "class QuarnAV::Rec::AV::Audio::CPopGain")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPopInvert, "class QuarnAV::Rec::AV::Audio::CPopInvert")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPopPanMode, "class QuarnAV::Rec::AV::Audio::CPopPanMode")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPopStereoPan, "class QuarnAV::Rec::AV::Audio::CPopStereoPan")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPopStereoPanEnvelope, "class QuarnAV::Rec::AV::Audio::CPopStereoPanEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPopVolumeEnvelope, "class QuarnAV::Rec::AV::Audio::CPopVolumeEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPushGain, "class QuarnAV::Rec::AV::Audio::CPushGain")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPushInvert, "class QuarnAV::Rec::AV::Audio::CPushInvert")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPushPanMode, "class QuarnAV::Rec::AV::Audio::CPushPanMode")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPushStereoPan, "class QuarnAV::Rec::AV::Audio::CPushStereoPan")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPushStereoPanEnvelope, "class QuarnAV::Rec::AV::Audio::CPushStereoPanEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::Audio::CPushVolumeEnvelope, "class QuarnAV::Rec::AV::Audio::CPushVolumeEnvelope")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPopClipRange, "class QuarnAV::Rec::AV::CPopClipRange")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPopTimelineTransform, "class QuarnAV::Rec::AV::CPopTimelineTransform")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPushClipRange, "class QuarnAV::Rec::AV::CPushClipRange")
DECLARE_PERSIST_TYPENAME(QuarnAV::Rec::AV::CPushTimelineTransform, "class QuarnAV::Rec::AV::CPushTimelineTransform")

namespace QuarnAV {

namespace {

// Gives one class two entries, so that a reader finds it under either name. T must have had its
// type name declared above, because the first call takes no name and can only get it from the
// type. A class that should answer to its type name alone is registered directly, without this
// helper.
template <class T>
void RegisterRecordClass(LPCSTR shortName)
{
    // The type name carries the namespaces, so it tells apart classes whose last part is equal,
    // such as the CBeginComposite of Rec::FX, Rec::AV::Video and Rec::AV::Audio.
    RegisterFactoryByTypeName<T>();
    // The short name is plain text that nothing compares with T: a misspelt one still compiles and
    // simply registers the class under the wrong word. When an earlier class holds the name
    // already, this entry does not replace it, and T is reached by its type name.
    RegisterFactory<T>(shortName);
}

// Holds no data; it exists so that constructing one object runs the registrations below.
struct CRecordRegistration
{
    // The order of the calls decides who answers to a shared short name: the effect records come
    // first, then the list, the video records, the audio records and those that belong to Rec::AV
    // itself. Moving a group changes which class such a name creates, while the type names are not
    // affected by order. A new record class needs three things in this source: its header, its
    // type name declared above, and a line here. With the name but no line it could be written and
    // then not be created again on loading.
    CRecordRegistration()
    {
        // Four of the envelopes are instances of one template, so the short name CParamsEnvelope
        // could not say which is meant; the type name with its arguments can. The template is
        // written out here because commas inside a template argument list trouble only macros, not
        // function templates.
        RegisterFactoryByTypeName<CParamsEnvelope<CParams, CParamsTarget>>();
        // Each pair of arguments makes a separate class with a factory of its own; registering the
        // pair above does nothing for this one.
        RegisterFactoryByTypeName<CParamsEnvelope<CEffectParams, CEffectOp>>();
        RegisterFactoryByTypeName<CParamsEnvelope<CSourceParams, CSourceOp>>();
        RegisterFactoryByTypeName<CParamsEnvelope<CCompositorParams, CCompositorOp>>();
        // An opacity envelope record keeps its envelope through a pointer to the base
        // CEnvelope<double> and archives it as an object reference. The archive therefore names
        // the concrete class, and that class needs a factory besides the one of the record.
        RegisterFactoryByTypeName<CNodeEnvelope<double>>();
        // Not among the classes the engine's own recorders write, but a client may
        // hand one to a recorder, and a record must then archive.
        RegisterFactoryByTypeName<CConstEnvelope<double>>();
        // The effect records go first and so own every short name they share with the later
        // groups. CAddEffect is the only one of the nine whose short name no other class here
        // uses.
        RegisterRecordClass<Rec::FX::CAddEffect>("CAddEffect");
        // Three classes want this short name. This call comes first, so "CBeginComposite" alone
        // creates the effect record; the video and audio ones are found by their type names.
        RegisterRecordClass<Rec::FX::CBeginComposite>("CBeginComposite");
        // Shared in the same way by the effect, video and audio groups, with the effect record in
        // front.
        RegisterRecordClass<Rec::FX::CEndComposite>("CEndComposite");
        // Shared with the video group only, as are the five other opacity and base format names
        // below; the audio group has no such records.
        RegisterRecordClass<Rec::FX::CPopOpacity>("CPopOpacity");
        RegisterRecordClass<Rec::FX::CPopOpacityEnvelope>("CPopOpacityEnvelope");
        // A call without arguments adds no fields of its own, so its archive form is just the
        // 16-byte record head: two schemas and the two tree ids. The class name is then all that
        // tells one such record from another.
        RegisterRecordClass<Rec::FX::CPopParamsBaseFormat>("CPopParamsBaseFormat");
        // The archive form is the 16-byte head and the opacity as a double in 8 bytes, 24 bytes
        // after the class name.
        RegisterRecordClass<Rec::FX::CPushOpacity>("CPushOpacity");
        // Loading this record can take two factories: this one for the record, and one of the
        // double envelopes above for the envelope it refers to.
        RegisterRecordClass<Rec::FX::CPushOpacityEnvelope>("CPushOpacityEnvelope");
        // The format inside is a plain member that serializes itself in place, without a class
        // name, so it needs no factory for the sake of this record.
        RegisterRecordClass<Rec::FX::CPushParamsBaseFormat>("CPushParamsBaseFormat");
        // The list is not a record but the object that holds them. Its Serialize reads each record
        // as a reference and throws if one comes back null, so a list loads only when the classes
        // of all its records are registered too.
        RegisterRecordClass<Rec::CRecList>("CRecList");
        // Start of the video records. Eight of their short names are already held by effect
        // records; for those the second call of the helper gains nothing, but the type name entry
        // is still what loads them.
        RegisterRecordClass<Rec::AV::Video::CBeginComposite>("CBeginComposite");
        // The effect group has no CCompose, so here the video record is the first and holds the
        // short name ahead of the audio one.
        RegisterRecordClass<Rec::AV::Video::CCompose>("CCompose");
        RegisterRecordClass<Rec::AV::Video::CComposeProcedural>("CComposeProcedural");
        RegisterRecordClass<Rec::AV::Video::CCreateEffectsComposite>("CCreateEffectsComposite");
        RegisterRecordClass<Rec::AV::Video::CEndComposite>("CEndComposite");
        RegisterRecordClass<Rec::AV::Video::CPopBlendMode>("CPopBlendMode");
        RegisterRecordClass<Rec::AV::Video::CPopCompositor>("CPopCompositor");
        RegisterRecordClass<Rec::AV::Video::CPopCropEnvelope>("CPopCropEnvelope");
        RegisterRecordClass<Rec::AV::Video::CPopDeInterlaceMethod>("CPopDeInterlaceMethod");
        RegisterRecordClass<Rec::AV::Video::CPopEffects>("CPopEffects");
        RegisterRecordClass<Rec::AV::Video::CPopMotionEnvelope>("CPopMotionEnvelope");
        // "CPopOpacity" already stands for the effect record, whose replay calls CVideoEffectUser.
        // Putting the video group first would turn that around for every archive that uses short
        // names.
        RegisterRecordClass<Rec::AV::Video::CPopOpacity>("CPopOpacity");
        RegisterRecordClass<Rec::AV::Video::CPopOpacityEnvelope>("CPopOpacityEnvelope");
        RegisterRecordClass<Rec::AV::Video::CPopParamsBaseFormat>("CPopParamsBaseFormat");
        RegisterRecordClass<Rec::AV::Video::CPopSamplingRate>("CPopSamplingRate");
        RegisterRecordClass<Rec::AV::Video::CPopSizeMode>("CPopSizeMode");
        RegisterRecordClass<Rec::AV::Video::CPopSpatialResampling>("CPopSpatialResampling");
        RegisterRecordClass<Rec::AV::Video::CPopTemporalResampling>("CPopTemporalResampling");
        RegisterRecordClass<Rec::AV::Video::CPushBlendMode>("CPushBlendMode");
        RegisterRecordClass<Rec::AV::Video::CPushCompositor>("CPushCompositor");
        RegisterRecordClass<Rec::AV::Video::CPushCropEnvelope>("CPushCropEnvelope");
        RegisterRecordClass<Rec::AV::Video::CPushDeInterlaceMethod>("CPushDeInterlaceMethod");
        RegisterRecordClass<Rec::AV::Video::CPushEffects>("CPushEffects");
        RegisterRecordClass<Rec::AV::Video::CPushMotionEnvelope>("CPushMotionEnvelope");
        // Registered after the effect record of the same short name, so only the full name with
        // Rec::AV::Video leads here.
        RegisterRecordClass<Rec::AV::Video::CPushOpacity>("CPushOpacity");
        RegisterRecordClass<Rec::AV::Video::CPushOpacityEnvelope>("CPushOpacityEnvelope");
        RegisterRecordClass<Rec::AV::Video::CPushParamsBaseFormat>("CPushParamsBaseFormat");
        RegisterRecordClass<Rec::AV::Video::CPushSamplingRate>("CPushSamplingRate");
        RegisterRecordClass<Rec::AV::Video::CPushSizeMode>("CPushSizeMode");
        RegisterRecordClass<Rec::AV::Video::CPushSpatialResampling>("CPushSpatialResampling");
        RegisterRecordClass<Rec::AV::Video::CPushTemporalResampling>("CPushTemporalResampling");
        RegisterRecordClass<Rec::AV::Video::CReleaseEffectsComposite>("CReleaseEffectsComposite");
        // Start of the audio records. The first three come too late for their short names: the
        // effect group holds two of them and the video group holds CCompose. The twelve after them
        // have short names that no other class here uses.
        RegisterRecordClass<Rec::AV::Audio::CBeginComposite>("CBeginComposite");
        RegisterRecordClass<Rec::AV::Audio::CCompose>("CCompose");
        RegisterRecordClass<Rec::AV::Audio::CEndComposite>("CEndComposite");
        RegisterRecordClass<Rec::AV::Audio::CPopGain>("CPopGain");
        RegisterRecordClass<Rec::AV::Audio::CPopInvert>("CPopInvert");
        RegisterRecordClass<Rec::AV::Audio::CPopPanMode>("CPopPanMode");
        RegisterRecordClass<Rec::AV::Audio::CPopStereoPan>("CPopStereoPan");
        RegisterRecordClass<Rec::AV::Audio::CPopStereoPanEnvelope>("CPopStereoPanEnvelope");
        RegisterRecordClass<Rec::AV::Audio::CPopVolumeEnvelope>("CPopVolumeEnvelope");
        RegisterRecordClass<Rec::AV::Audio::CPushGain>("CPushGain");
        RegisterRecordClass<Rec::AV::Audio::CPushInvert>("CPushInvert");
        RegisterRecordClass<Rec::AV::Audio::CPushPanMode>("CPushPanMode");
        RegisterRecordClass<Rec::AV::Audio::CPushStereoPan>("CPushStereoPan");
        RegisterRecordClass<Rec::AV::Audio::CPushStereoPanEnvelope>("CPushStereoPanEnvelope");
        RegisterRecordClass<Rec::AV::Audio::CPushVolumeEnvelope>("CPushVolumeEnvelope");
        // These four belong to Rec::AV itself, not to its video or audio part, and each has one
        // class and one entry for both. Their short names are unique here, so their place in the
        // order does not matter.
        RegisterRecordClass<Rec::AV::CPopClipRange>("CPopClipRange");
        RegisterRecordClass<Rec::AV::CPopTimelineTransform>("CPopTimelineTransform");
        RegisterRecordClass<Rec::AV::CPushClipRange>("CPushClipRange");
        RegisterRecordClass<Rec::AV::CPushTimelineTransform>("CPushTimelineTransform");
        // The two parameter classes are not records, yet they get both names like the records do.
        // Being ordinary classes rather than template instances, each is fully identified by its
        // short name.
        RegisterRecordClass<CCropParams>("CCropParams");
        RegisterRecordClass<CMotionParams>("CMotionParams");
    }
};

// Its constructor runs during static initialization, when the library loads, and nothing else
// needs to refer to the object. C++ does not fix the order of such objects across source files, so
// the registration functions must work before other files' globals are built, and no global may
// count on finding these factories while it is being constructed. Being in an unnamed namespace,
// it is private to this source file, so there is one registration run per load.
const CRecordRegistration g_recordRegistration;

} // namespace

} // namespace QuarnAV
