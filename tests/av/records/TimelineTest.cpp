// A whole timeline described through the video and audio recorders: its record
// list archives byte for byte as written by hand, reads back to the same bytes and
// the same calls, and hashes alike exactly when its archive form is alike. Also
// the registration of every timeline class, and one list replayed on several
// threads at once.
#include "LogUsers.h"
#include "ParamsTestKinds.h"
#include "RecordsTestUtil.h"

#include "records/CropParams.h"
#include "records/MotionParams.h"
#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"
#include "records/Rec/AV/Audio/RecTree.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/FX/BeginComposite.h"
#include <Common/HashArchive.h>

#include <Kernel/FactoryMap.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace QuarnAV;
using namespace RecordsTest;

namespace {

// Drives the video and audio recorders through fixed timelines and checks the record lists that
// come out. A list is stored to bytes, loaded back and played into users that log calls, so the
// archive form and the replay can both be compared with the original. Two further users evaluate
// the envelopes they are handed and add the values to one double, which makes replays on several
// threads comparable by a single number. One second is 8,820,000,000 ticks and divides evenly by
// 25, so frame steps are exact.
constexpr LONGLONG kSecond = CTBase::TicksPerSecond;

// A track of two clips with a cross-fade, an effect stack with keyed opacity and
// keyed effect parameters, and a keyed crop and motion, then a title drawn by a
// procedural source.
Kernel::CPtr<Rec::CRecList> RecordVideo(double blurAtEnd = 4.0, Kernel::CRefCount* attached = nullptr)
{
    // The envelopes and sets below are locals, yet callers store and replay the list after this
    // function returns, so the records must not depend on these variables.
    CNodeEnvelope<double> fade(1.0);
    fade.AddKey(CTPos(0), 0.0, KeyInterpolation_EaseIn);
    fade.AddKey(CTPos(kSecond), 1.0);
    CParamsEnvelope<CEffectParams, CEffectOp> blur;
    blur.AddKey(CTPos(0), Kernel::CPtr<CEffectParams>(new ParamsTest::CBlurParams(0.0)));
    // The caller can change this one value; the hash test passes 4.5 to get a timeline that
    // differs in a single key.
    blur.AddKey(CTPos(2 * kSecond), Kernel::CPtr<CEffectParams>(new ParamsTest::CBlurParams(blurAtEnd)), KeyInterpolation_EaseOut);
    CParamsEnvelope<CCompositorParams, CCompositorOp> wipe;
    wipe.AddKey(CTPos(0), Kernel::CPtr<CCompositorParams>(new ParamsTest::CWipeParams(0.0)));
    CParamsEnvelope<CParams, CParamsTarget> crop, motion;
    Kernel::CPtr<CCropParams> cropSet(new CCropParams);
    cropSet->SetSizeMode(CCropParams::kExplicitRects);
    // Wrapped again as a pointer to the base set, the type this envelope takes; the set then has
    // more than one holder.
    crop.AddKey(CTPos(0), Kernel::CPtr<CParams>(cropSet.Get()));
    Kernel::CPtr<CMotionParams> from(new CMotionParams), to(new CMotionParams);
    to->SetPosX(0.5);
    to->SetRotation(0.25);
    motion.AddKey(CTPos(0), Kernel::CPtr<CParams>(from.Get()));
    // Position and rotation move over three seconds, so the evaluating users see changing sets
    // during all the time they sample.
    motion.AddKey(CTPos(3 * kSecond), Kernel::CPtr<CParams>(to.Get()), KeyInterpolation_EaseInOut);
    CParamsEnvelope<CSourceParams, CSourceOp> title;
    title.AddKey(CTPos(0), Kernel::CPtr<CSourceParams>(new ParamsTest::CColourParams(0.5)));
    CVideoStreamInfo format;
    format.SetFrameRate(25.0);
    format.GetDIBFormat().SetFrameSize(CSize(720, 576));

    Rec::AV::Video::CRecTree root;
    root.PushParamsBaseFormat(CDIBFormat(CSize(720, 576)));
    // Moves everything below by half a second, 4,410,000,000 ticks, until the matching pop near
    // the end.
    root.PushTimelineTransform(CTimeXForm(1.0, CDouble128(kSecond / 2)));
    const CRect frame(0, 0, 720, 576);
    // The calls on the returned user are recorded under the new level's tree id, not the root's.
    CVideoRenderUser* track = root.BeginComposite(&frame);
    // The effect stack is described in full first, then pushed around the clips, popped, and
    // released last. PushEffects and ReleaseEffectsComposite name it by its tree id, so the effect
    // tree has to be recorded before either.
    CVideoEffectUser* effects = track->CreateEffectsComposite();
    effects->PushParamsBaseFormat(CDIBFormat(CSize(720, 576)));
    effects->PushOpacityEnvelope(&fade);
    // The same envelope serves the outer and the nested level; only this call passes the attached
    // object.
    effects->AddEffect(&blur, attached);
    CVideoEffectUser* nested = effects->BeginComposite();
    nested->PushOpacity(0.5);
    nested->AddEffect(&blur, nullptr);
    nested->PopOpacity();
    nested->EndComposite();
    effects->PopOpacityEnvelope();
    effects->PopParamsBaseFormat();
    track->PushEffects(effects);
    // Closed on the left and open on the right, so the range ends just before second 2.
    track->PushClipRange(CTRange(CTPos(0), CTPos(2 * kSecond), true, false));
    track->PushCropEnvelope(&crop);
    track->PushMotionEnvelope(&motion);
    track->PushDeInterlaceMethod(DeInterlace_FieldInterpolate);
    // This clip brings a stream format and the second one passes null, so both archive forms of
    // the field occur in the list.
    track->Compose(L"first.avi", 0, CTPos(0), CTPos(2 * kSecond), false, &format);
    track->PopDeInterlaceMethod();
    track->PopMotionEnvelope();
    track->PopCropEnvelope();
    track->PopClipRange();
    // The first clip ends at second 2 and the second starts at second 1, so they overlap for one
    // second. The range is given before the second clip's shift is pushed, hence in the track's
    // own time.
    const CTRange overlap(CTPos(kSecond), CTPos(2 * kSecond));
    track->PushCompositor(&wipe, &overlap, KeyInterpolation_EaseInOut, false, attached);
    track->PushTimelineTransform(CTimeXForm(1.0, CDouble128(kSecond)));
    track->PushSamplingRate(25.0);
    track->PushSizeMode(SizeMode_Fit);
    track->Compose(L"second.avi", 0, CTPos(0), CTPos(3 * kSecond), true, nullptr);
    // The pops run in the reverse order of the pushes, so each one closes the innermost level
    // still open.
    track->PopSizeMode();
    track->PopSamplingRate();
    track->PopTimelineTransform();
    track->PopCompositor();
    track->PopEffects();
    // Only now that the stack is popped is the effect tree given back; nothing uses the pointer
    // after this.
    track->ReleaseEffectsComposite(effects);
    track->EndComposite();
    // A second composite beside the track, without bounds, so the null form of that argument is
    // recorded too.
    CVideoRenderUser* titles = root.BeginComposite(nullptr);
    titles->PushBlendMode(BlendMode_Blend);
    titles->PushOpacityEnvelope(&fade);
    titles->ComposeProcedural(&title, attached);
    titles->PopOpacityEnvelope();
    titles->PopBlendMode();
    titles->EndComposite();
    root.PopTimelineTransform();
    root.PopParamsBaseFormat();
    Kernel::CPtr<Rec::CRecList> list;
    // Takes a reference before the recorder goes out of scope, which keeps the list alive for the
    // caller.
    root.GetRecList(list);
    return list;
}

// Music under a voice, with a volume envelope, a pan envelope and gains.
Kernel::CPtr<Rec::CRecList> RecordAudio()
{
    CNodeEnvelope<double> volume(0.0), pan(0.0);
    // The volume rises from -1 to 0 during the first second and then has no further key.
    volume.AddKey(CTPos(0), -1.0, KeyInterpolation_EaseOut);
    volume.AddKey(CTPos(kSecond), 0.0);
    pan.AddKey(CTPos(0), -0.5);
    pan.AddKey(CTPos(2 * kSecond), 0.5);
    const CAudioStreamInfo format(CPCMFormat(44100, 16, 2));

    Rec::AV::Audio::CRecTree root;
    const CTRange span(CTPos(0), CTPos(4 * kSecond));
    CAudioRenderUser* music = root.BeginComposite(&span);
    music->PushGain(CGain(-6.0));
    music->PushVolumeEnvelope(&volume);
    music->Compose(L"music.wav", 0, CTPos(0), CTPos(4 * kSecond), true, &format, 0);
    music->PopVolumeEnvelope();
    music->PopGain();
    music->EndComposite(nullptr);
    CAudioRenderUser* voice = root.BeginComposite(nullptr);
    // Shifts the voice by one second: its two seconds of sound lie from second 1 to second 3, over
    // the music that runs from 0 to 4. The pan keys at 0 and 2 seconds span the clip's own time.
    voice->PushTimelineTransform(CTimeXForm(1.0, CDouble128(kSecond)));
    voice->PushPanMode(2);
    voice->PushStereoPanEnvelope(&pan);
    voice->PushInvert(true);
    voice->Compose(L"voice.wav", 1, CTPos(0), CTPos(2 * kSecond), false, nullptr, 5);
    voice->PopInvert();
    voice->PopStereoPanEnvelope();
    // Pushed and popped with nothing between, only so that both records occur in the list.
    voice->PushStereoPan(0.25);
    voice->PopStereoPan();
    voice->PopPanMode();
    voice->PopTimelineTransform();
    voice->EndComposite(nullptr);
    Kernel::CPtr<Rec::CRecList> list;
    root.GetRecList(list);
    return list;
}

Log ReplayVideo(const Rec::CRecList& list)
{
    // The user writes into this local log, and the same label for every replay lets two logs be
    // compared directly.
    Log log;
    CLogVideoUser user(log, "v");
    list.Play(&user);
    return log;
}

// These prefixes serve two purposes: they build the class names inside the expected bytes and the
// names looked up in the factory map. They end in the scope operator, so a bare class name can be
// appended.
const std::string kV = "class QuarnAV::Rec::AV::Video::";
const std::string kFX = "class QuarnAV::Rec::FX::";
const std::string kA = "class QuarnAV::Rec::AV::Audio::";

} // namespace

TEST(Timeline, SmallVideoListArchivesAsWrittenByHand)
{
    CNodeEnvelope<double> fade(1.0);
    // No interpolation is named here, so the key gets the default, which the bytes below show as
    // kind 2; the held key shows as kind 1.
    fade.AddKey(CTPos(0), 0.0);
    fade.AddKey(CTPos(kSecond), 1.0, KeyInterpolation_Hold);
    CParamsEnvelope<CEffectParams, CEffectOp> blur;
    blur.AddKey(CTPos(0), Kernel::CPtr<CEffectParams>(new ParamsTest::CBlurParams(2.0)));

    Rec::AV::Video::CRecTree root;
    const CRect bounds(0, 0, 320, 240);
    CVideoRenderUser* track = root.BeginComposite(&bounds);
    CVideoEffectUser* effects = track->CreateEffectsComposite();
    effects->PushOpacityEnvelope(&fade);
    effects->AddEffect(&blur, nullptr);
    track->PushEffects(effects);
    track->Compose(L"a.avi", 0, CTPos(0), CTPos(kSecond), false, nullptr);
    track->PopEffects();
    track->ReleaseEffectsComposite(effects);
    track->EndComposite();

    // Numbers are little-endian, so 320 reads 40010000. The byte before a class name is its
    // length: the prefix has 31 characters and CBeginComposite 15, together 46, or 2e. Store ids
    // count nested objects as well as records: nine records, two envelopes and one parameter set
    // make twelve. An object added in the middle therefore shifts every later id.
    const std::string expected =
        // The list: schema 10, the reference-count part (schema 1), root tree id 0,
        // nine records.
        I32(10) + I32(1) + I32(0) + I32(9)
        // 1. BeginComposite on the root (0) opening tree 1: new object, type name,
        //    store id 1; schemas 10 and 10, ids (0, 1); bounds present; 0, 0, 320, 240.
        + "0080" + "ffffffff" + "2e" + TextHex(kV + "CBeginComposite") + "01000000"
        + "0a000000" "0a000000" "00000000" "01000000"
        + "01000000" "00000000" "00000000" "40010000" "f0000000"
        // 2. CreateEffectsComposite on tree 1 opening effect tree 2: store id 2.
        + "0080" + "ffffffff" + "36" + TextHex(kV + "CCreateEffectsComposite") + "02000000"
        + "0a000000" "0a000000" "01000000" "02000000"
        // 3. The effect tree's PushOpacityEnvelope: store id 3; ids (2, 0); the
        //    envelope as a new object with store id 4: node schema 10, tween
        //    schema 10, two keys, the default 1.0.
        + "0080" + "ffffffff" + "2c" + TextHex(kFX + "CPushOpacityEnvelope") + "03000000"
        + "0a000000" "0a000000" "02000000" "00000000"
        + "0080" + "ffffffff" + "24" + TextHex("class QuarnAV::CNodeEnvelope<double>") + "04000000"
        + "0a000000" "0a000000" "02000000"
        //    key at 0: version 2, 1, tick form (1, 0), value 0.0, kind 2, parameter
        //    0.0, flag 0
        + "02000000" "01000000" "01000000" "0000000000000000" "0000000000000000" "02000000"
          "0000000000000000" "00"
        //    key at 8,820,000,000 ticks (0x20DB68500): value 1.0, kind 1
        + "02000000" "01000000" "01000000" "0085b60d02000000" "000000000000f03f" "01000000"
          "0000000000000000" "00"
        + "000000000000f03f"
        // 4. AddEffect on the effect tree: store id 5; the parameter envelope as a
        //    new object with store id 6: schema 10, no base set (0x8000, 0), tween
        //    schema 10, one key whose set is a new object with store id 7.
        + "0080" + "ffffffff" + "22" + TextHex(kFX + "CAddEffect") + "05000000"
        + "0a000000" "0a000000" "02000000" "00000000"
        + "0080" + "ffffffff" + "55"
        + TextHex("class QuarnAV::CParamsEnvelope<class QuarnAV::CEffectParams,class QuarnAV::CEffectOp>")
        + "06000000"
        + "0a000000" "0080" "00000000" "0a000000" "01000000"
        + "02000000" "01000000" "01000000" "0000000000000000"
        + "0080" + "ffffffff" + "1d" + TextHex("class ParamsTest::CBlurParams") + "07000000"
        //    the set: its own schema 10, the effect part's schema 11, the video
        //    part's schema 12, the set part (schema 10, reference count schema 1),
        //    progress -1.0, then its value 2.0
        + "0a000000" "0b000000" "0c000000" "0a000000" "01000000" "000000000000f0bf" "0000000000000040"
        //    the key's kind 2, parameter 0.0, flag 0
        + "02000000" "0000000000000000" "00"
        // 5. PushEffects on tree 1 naming effect tree 2: store id 8.
        + "0080" + "ffffffff" + "2b" + TextHex(kV + "CPushEffects") + "08000000"
        + "0a000000" "0a000000" "01000000" "00000000" "02000000"
        // 6. Compose on tree 1: store id 9; the path "a.avi" in UTF-16 with the
        //    Unicode marker; stream 0; start and end as tick values; loop 0; no
        //    format (the MFC null tag).
        + "0080" + "ffffffff" + "27" + TextHex(kV + "CCompose") + "09000000"
        + "0a000000" "0a000000" "01000000" "00000000"
        + "fffeff05" "61002e00610076006900" + "00000000"
        + "01000000" "0000000000000000" + "01000000" "0085b60d02000000" + "00" + "0000"
        // 7. PopEffects on tree 1: store id 10.
        + "0080" + "ffffffff" + "2a" + TextHex(kV + "CPopEffects") + "0a000000"
        + "0a000000" "0a000000" "01000000" "00000000"
        // 8. ReleaseEffectsComposite on tree 1 naming effect tree 2: store id 11.
        + "0080" + "ffffffff" + "37" + TextHex(kV + "CReleaseEffectsComposite") + "0b000000"
        + "0a000000" "0a000000" "01000000" "00000000" "02000000"
        // 9. EndComposite of tree 1: store id 12.
        + "0080" + "ffffffff" + "2c" + TextHex(kV + "CEndComposite") + "0c000000"
        + "0a000000" "0a000000" "01000000" "00000000";

    // The recorder still owns the list here, so a plain pointer to it is enough while root is in
    // scope.
    const Bytes bytes = StoreList(*root.GetRecList());
    EXPECT_EQ(Hex(bytes), expected);
    // Loads the text written by hand rather than the stored bytes, so the reader is checked
    // against the format and not merely against the writer.
    Kernel::CPtr<Rec::CRecList> back = LoadList(FromHex(expected));
    EXPECT_EQ(Hex(StoreList(*back)), expected);
    // The bytes could agree while the calls did not, so the loaded list must also replay like the
    // recorded one.
    EXPECT_EQ(ReplayVideo(*back), ReplayVideo(*root.GetRecList()));
}

TEST(Timeline, SmallAudioListArchivesAsWrittenByHand)
{
    Rec::AV::Audio::CRecTree root;
    const CTRange span(CTPos(0), CTPos(kSecond));
    CAudioRenderUser* clip = root.BeginComposite(&span);
    // The gain of -6 appears in the bytes as the double 00000000000018c0.
    clip->PushGain(CGain(-6.0));
    clip->Compose(L"s.wav", 0, CTPos(0), CTPos(kSecond), true, nullptr, 3);
    clip->PopGain();
    clip->EndComposite(nullptr);

    // Five records and no nested objects, so the store ids run from 1 to 5 with the records. The
    // audio prefix is as long as the video one, so equal class names have equal length bytes.
    const std::string expected = I32(10) + I32(1) + I32(0) + I32(5)
        // BeginComposite (0, 1): range present, the range's schema 10 and its ends
        + "0080" + "ffffffff" + "2e" + TextHex(kA + "CBeginComposite") + "01000000"
        + "0a000000" "0a000000" "00000000" "01000000"
        + "01000000" + "0a000000" + "01000000" "0000000000000000" + "01000000" "0085b60d02000000"
        // PushGain (1, 0): the gain's schema 10 and -6 dB
        + "0080" + "ffffffff" + "28" + TextHex(kA + "CPushGain") + "02000000"
        + "0a000000" "0a000000" "01000000" "00000000" + "0a000000" "00000000000018c0"
        // Compose (1, 0): path, stream, start and end as bare counts, loop 1, no
        // format, request value 3
        + "0080" + "ffffffff" + "27" + TextHex(kA + "CCompose") + "03000000"
        + "0a000000" "0a000000" "01000000" "00000000"
        + "fffeff05" "73002e00770061007600" + "00000000" + "0000000000000000" + "0085b60d02000000" + "01" + "0000"
        + "03000000"
        // PopGain (1, 0)
        + "0080" + "ffffffff" + "27" + TextHex(kA + "CPopGain") + "04000000"
        + "0a000000" "0a000000" "01000000" "00000000"
        // EndComposite (1, 0): levels 0
        + "0080" + "ffffffff" + "2c" + TextHex(kA + "CEndComposite") + "05000000"
        + "0a000000" "0a000000" "01000000" "00000000" + "00000000";
    EXPECT_EQ(Hex(StoreList(*root.GetRecList())), expected);
    // The loaded list is a temporary that lives to the end of this statement, long enough to be
    // stored again.
    EXPECT_EQ(Hex(StoreList(*LoadList(FromHex(expected)))), expected);
}

TEST(Timeline, WholeTimelineRoundTripsByteForByteAndCallForCall)
{
    // The plus turns the lambda into a plain function pointer, the same type as &RecordAudio;
    // without it the loop's list has no common type. RecordVideo needs the lambda because it takes
    // parameters, and a function pointer drops their defaults.
    for (auto record : { &RecordAudio, +[] { return RecordVideo(); } }) {
        Kernel::CPtr<Rec::CRecList> list = record();
        const Bytes bytes = StoreList(*list);
        Kernel::CPtr<Rec::CRecList> back = LoadList(bytes);
        EXPECT_EQ(back->GetCount(), list->GetCount());
        EXPECT_EQ(Hex(StoreList(*back)), Hex(bytes));
        // The loaded list works out its own hash from what it read, so equal values mean that
        // nothing was lost that counts for the hash.
        EXPECT_EQ(back->GetHash(), list->GetHash());
        Kernel::CPtr<Rec::CRecList> copy(list->Clone());
        // A clone must archive like its source, so its records have to carry the same tree ids and
        // values.
        EXPECT_EQ(Hex(StoreList(*copy)), Hex(bytes));
    }
    Kernel::CPtr<Rec::CRecList> video = RecordVideo();
    EXPECT_EQ(ReplayVideo(*LoadList(StoreList(*video))), ReplayVideo(*video));
    Log a, b;
    // Both users get the same label, as the two logs are compared as a whole.
    CLogAudioUser ua(a, "a"), ub(b, "a");
    Kernel::CPtr<Rec::CRecList> audio = RecordAudio();
    audio->Play(&ua);
    LoadList(StoreList(*audio))->Play(&ub);
    EXPECT_EQ(a, b);
    // Two empty logs would be equal as well; the audio timeline makes 20 calls, so a replay that
    // did next to nothing fails here.
    EXPECT_GT(a.size(), 15u);
}

TEST(Timeline, HashIsEqualForEqualListsAndChangesWithAnyRecord)
{
    Kernel::CPtr<CAttached> object(new CAttached);
    // Every call of RecordVideo runs a new recorder, so the comparisons below are between
    // separately built lists and not between copies of one kept value.
    const DWORD hash = RecordVideo()->GetHash();
    EXPECT_NE(hash, 0u);
    // Recorded again, and with attached objects that are never archived: alike.
    EXPECT_EQ(RecordVideo()->GetHash(), hash);
    EXPECT_EQ(RecordVideo(4.0, object)->GetHash(), hash);
    // One key value of one effect envelope differs.
    EXPECT_NE(RecordVideo(4.5)->GetHash(), hash);
    EXPECT_NE(RecordAudio()->GetHash(), hash);

    // Any byte of the archive form changed, wherever it lies: another hash.
    Kernel::CPtr<Rec::CRecList> list = RecordVideo();
    const Bytes bytes = StoreList(*list);
    // One place near the start, one in the middle and the very last byte.
    for (size_t at : { size_t(40), bytes.size() / 2, bytes.size() - 1 }) {
        Bytes changed = bytes;
        // Flipping the lowest bit always gives a different byte, whatever was there.
        changed[at] ^= 0x01;
        CArchive* h1 = QCHashArchiveOpen();
        // The changed bytes go straight into a hash archive, so they need not load as a list. Each
        // FNV-1a step can be undone, so two inputs of equal length that differ in one byte never
        // share a hash, and the check does not hang on luck.
        h1->Write(changed.data(), UINT(changed.size()));
        EXPECT_NE(QCHashArchiveClose(h1), hash) << at;
    }
}

TEST(Timeline, EveryClassIsFoundByItsTypeNameAndItsShortName)
{
    const char* video[] = { "CBeginComposite", "CCompose", "CComposeProcedural", "CCreateEffectsComposite",
                            "CEndComposite", "CPopBlendMode", "CPopCompositor", "CPopCropEnvelope",
                            "CPopDeInterlaceMethod", "CPopEffects", "CPopMotionEnvelope", "CPopOpacity",
                            "CPopOpacityEnvelope", "CPopParamsBaseFormat", "CPopSamplingRate", "CPopSizeMode",
                            "CPopSpatialResampling", "CPopTemporalResampling", "CPushBlendMode", "CPushCompositor",
                            "CPushCropEnvelope", "CPushDeInterlaceMethod", "CPushEffects", "CPushMotionEnvelope",
                            "CPushOpacity", "CPushOpacityEnvelope", "CPushParamsBaseFormat", "CPushSamplingRate",
                            "CPushSizeMode", "CPushSpatialResampling", "CPushTemporalResampling",
                            "CReleaseEffectsComposite" };
    const char* audio[] = { "CBeginComposite", "CCompose", "CEndComposite", "CPopGain", "CPopInvert", "CPopPanMode",
                            "CPopStereoPan", "CPopStereoPanEnvelope", "CPopVolumeEnvelope", "CPushGain", "CPushInvert",
                            "CPushPanMode", "CPushStereoPan", "CPushStereoPanEnvelope", "CPushVolumeEnvelope" };
    const char* effects[] = { "CAddEffect", "CBeginComposite", "CEndComposite", "CPopOpacity", "CPopOpacityEnvelope",
                              "CPopParamsBaseFormat", "CPushOpacity", "CPushOpacityEnvelope", "CPushParamsBaseFormat" };
    const char* common[] = { "CPopClipRange", "CPopTimelineTransform", "CPushClipRange", "CPushTimelineTransform" };
    Dynamic::CFactoryMap& map = Dynamic::CFactoryMap::Instance();
    // Creates an object by its full name and asks the map for the name of the object's actual
    // type, so both directions must agree. The short name only needs some factory, because
    // CBeginComposite, for one, exists in the video, audio and effect lists. A failed ASSERT
    // leaves just this lambda, and the loops go on with the next name.
    auto check = [&](const std::string& prefix, const char* name) {
        SCOPED_TRACE(prefix + name);
        std::unique_ptr<CPersist> made(map.CreateObject((prefix + name).c_str()));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(std::string(map.GetTypeName(typeid(*made))), prefix + name);
        EXPECT_NE(map.GetFactory(name), nullptr);
    };
    // The counts guard the two tables above: dropping a name by mistake fails here instead of
    // silently checking less.
    EXPECT_EQ(std::size(video), 32u);
    EXPECT_EQ(std::size(audio), 15u);
    for (const char* n : video)
        check(kV, n);
    for (const char* n : audio)
        check(kA, n);
    for (const char* n : effects)
        check(kFX, n);
    for (const char* n : common)
        check("class QuarnAV::Rec::AV::", n);
    check("class QuarnAV::Rec::", "CRecList");
    check("class QuarnAV::", "CCropParams");
    check("class QuarnAV::", "CMotionParams");

    // The envelopes go by type name only.
    for (const char* name :
         { "class QuarnAV::CParamsEnvelope<class QuarnAV::CParams,class QuarnAV::CParamsTarget>",
           "class QuarnAV::CParamsEnvelope<class QuarnAV::CEffectParams,class QuarnAV::CEffectOp>",
           "class QuarnAV::CParamsEnvelope<class QuarnAV::CSourceParams,class QuarnAV::CSourceOp>",
           "class QuarnAV::CParamsEnvelope<class QuarnAV::CCompositorParams,class QuarnAV::CCompositorOp>",
           "class QuarnAV::CNodeEnvelope<double>" }) {
        std::unique_ptr<CPersist> made(map.CreateObject(name));
        EXPECT_NE(made, nullptr) << name;
    }
    // A template's bare name would not say which instance is meant, and the map has no factory
    // under it.
    EXPECT_EQ(map.GetFactory("CParamsEnvelope"), nullptr);
    EXPECT_EQ(map.GetFactory("CNodeEnvelope"), nullptr);
    // A shared short name answers for the effect record, registered first.
    std::unique_ptr<CPersist> shared(map.CreateObject("CBeginComposite"));
    // The cast of a null pointer gives null, so this also fails when nothing was created.
    EXPECT_NE(dynamic_cast<Rec::FX::CBeginComposite*>(shared.get()), nullptr);
}

namespace {

// A user that evaluates every envelope it is handed at many times, as the render
// trees do for each frame, and sums what it gets.
class CEvaluatingEffectUser final : public CVideoEffectUser
{
public:
    explicit CEvaluatingEffectUser(double& sum) : m_sum(sum) {}
    CVideoEffectUser* BeginComposite() override
    {
        // The nested user adds to the same sum. It is held by pointer, so the address handed out
        // stays good when the vector grows, and it lives until its parent goes; EndComposite has
        // nothing to free.
        m_nested.push_back(std::make_unique<CEvaluatingEffectUser>(m_sum));
        return m_nested.back().get();
    }
    void EndComposite() override {}
    void PushOpacity(double o) override { m_sum += o; }
    void PopOpacity() override {}
    void PushOpacityEnvelope(const CEnvelope<double>* e) override
    {
        // Takes 75 samples, one for each frame of three seconds at 25 frames a second. The fade
        // has its last key at second 1, so the later 50 samples lie at or beyond it.
        for (LONGLONG t = 0; t < 3 * kSecond; t += kSecond / 25) {
            m_sum += e->Evaluate(CTPos(t));
            double value = 0;
            // The value is used only when the envelope reports one frame's length as constant, so
            // a wrong answer changes the sum.
            if (e->IsConstant(CTRange(CTPos(t), CTPos(t + kSecond / 25)), value))
                m_sum += value;
        }
    }
    void PopOpacityEnvelope() override {}
    void PushParamsBaseFormat(const CDIBFormat&) override {}
    void PopParamsBaseFormat() override {}
    void AddEffect(const CEnvelope<CEffectParams*>* e, Kernel::CRefCount*) override
    {
        for (LONGLONG t = 0; t < 3 * kSecond; t += kSecond / 25) {
            // Evaluate hands back a set for this time; the smart pointer gives it up at the end of
            // each pass.
            Kernel::CPtr<CEffectParams> set(e->Evaluate(CTPos(t)));
            // The cast result is used unchecked: the recorded timeline holds blur effects only,
            // and an effect of another kind would need its own case here.
            m_sum += dynamic_cast<ParamsTest::CBlurParams*>(set.Get())->m_value;
        }
    }

private:
    // Shared by reference with every nested user, so the double must outlive them all.
    double& m_sum;
    std::vector<std::unique_ptr<CEvaluatingEffectUser>> m_nested;
};

class CEvaluatingVideoUser final : public CVideoRenderUser
{
public:
    explicit CEvaluatingVideoUser(double& sum) : m_sum(sum) {}
    void PushTimelineTransform(const CTimeXForm&) override {}
    void PopTimelineTransform() override {}
    void PushClipRange(const CTRange&) override {}
    void PopClipRange() override {}
    CVideoRenderUser* BeginComposite(const CRect*) override
    {
        // As with the effect users, the returned address must stay good for the rest of the
        // replay, so the level is kept until this user is destroyed.
        m_nested.push_back(std::make_unique<CEvaluatingVideoUser>(m_sum));
        return m_nested.back().get();
    }
    void EndComposite() override {}
    // Clips add nothing to the sum; only calls that hand over an envelope to evaluate matter here.
    void Compose(LPCWSTR, LONG, CTPos, CTPos, bool, const CVideoStreamInfo*) override {}
    void ComposeProcedural(const CParamsEnvelope<CSourceParams, CSourceOp>*, Kernel::CRefCount*) override {}
    void PushSamplingRate(double) override {}
    void PopSamplingRate() override {}
    void PushTemporalResampling(LONG) override {}
    void PopTemporalResampling() override {}
    void PushBlendMode(BlendMode) override {}
    void PopBlendMode() override {}
    void PushOpacity(double) override {}
    void PopOpacity() override {}
    // A third of a second lies between the fade's keys at 0 and 1, so the value comes from
    // interpolation and not from a key.
    void PushOpacityEnvelope(const CEnvelope<double>* e) override { m_sum += e->Evaluate(CTPos(kSecond / 3)); }
    void PopOpacityEnvelope() override {}
    void PushCompositor(const CParamsEnvelope<CCompositorParams, CCompositorOp>*, const CTRange*, KeyInterpolation,
                        bool, Kernel::CRefCount*) override
    {
    }
    void PopCompositor() override {}
    void PushSizeMode(SizeMode) override {}
    void PopSizeMode() override {}
    void PushCropEnvelope(const CParamsEnvelope<CParams, CParamsTarget>*) override {}
    void PopCropEnvelope() override {}
    void PushMotionEnvelope(const CParamsEnvelope<CParams, CParamsTarget>* e) override
    {
        // The motion keys lie at 0 and 3 seconds, so these 75 samples start on the first key and
        // then fall between the two.
        for (LONGLONG t = 0; t < 3 * kSecond; t += kSecond / 25) {
            Kernel::CPtr<CParams> set(e->Evaluate(CTPos(t)));
            m_sum += dynamic_cast<CMotionParams*>(set.Get())->GetPosX();
        }
    }
    void PopMotionEnvelope() override {}
    void PushSpatialResampling(LONG) override {}
    void PopSpatialResampling() override {}
    void PushDeInterlaceMethod(DeInterlaceMethod) override {}
    void PopDeInterlaceMethod() override {}
    void PushParamsBaseFormat(const CDIBFormat&) override {}
    void PopParamsBaseFormat() override {}
    CVideoEffectUser* CreateEffectsComposite() override
    {
        // The replay passes this pointer back in PushEffects and ReleaseEffectsComposite. Release
        // leaves it alone, because this vector keeps the user until the end.
        m_effects.push_back(std::make_unique<CEvaluatingEffectUser>(m_sum));
        return m_effects.back().get();
    }
    void ReleaseEffectsComposite(CVideoEffectUser*) override {}
    void PushEffects(CVideoEffectUser*) override {}
    void PopEffects() override {}

private:
    double& m_sum;
    std::vector<std::unique_ptr<CEvaluatingVideoUser>> m_nested;
    std::vector<std::unique_ptr<CEvaluatingEffectUser>> m_effects;
};

} // namespace

TEST(Timeline, OneListReplaysOnSeveralThreadsAtOnce)
{
    const Bytes bytes = StoreList(*RecordVideo());
    // The reference sum comes from one replay on this thread alone, over a list of its own loaded
    // from the same bytes.
    double expected = 0.0;
    {
        CEvaluatingVideoUser user(expected);
        LoadList(bytes)->Play(&user);
    }
    for (int round = 0; round < 10; ++round) {
        // Freshly loaded: no envelope has its time index yet.
        Kernel::CPtr<Rec::CRecList> shared = LoadList(bytes);
        // Sized before the first thread starts and never resized, so each thread can hold a
        // reference to its own element.
        std::vector<double> sums(8, 0.0);
        std::vector<std::thread> threads;
        // Holds the threads back until all have been started, so that their first evaluations of
        // the fresh envelopes are likely to overlap.
        std::atomic<bool> go { false };
        for (size_t n = 0; n < sums.size(); ++n) {
            // The index is captured by value, since the loop variable moves on while the thread is
            // running; the rest is shared by reference and stays alive until the joins.
            threads.emplace_back([&, n] {
                // Each thread takes and drops a reference of its own, so the count itself is
                // changed from several threads as well.
                Kernel::CPtr<Rec::CRecList> mine(shared);
                while (!go.load())
                    std::this_thread::yield();
                CEvaluatingVideoUser user(sums[n]);
                mine->Play(&user);
                // The hash is computed on first demand, so the threads may ask for it while none
                // has been kept yet.
                mine->GetHash();
            });
        }
        go.store(true);
        // The sums are read only after every thread has ended.
        for (std::thread& t : threads)
            t.join();
        // Exact equality is right even for doubles: every replay adds the same values in the same
        // order, so the rounding is the same too.
        for (double sum : sums)
            EXPECT_EQ(sum, expected);
        // Only our own reference is left; a lost or doubled count from the threads would show
        // here.
        EXPECT_EQ(shared->GetRefCount(), 1);
    }
}
