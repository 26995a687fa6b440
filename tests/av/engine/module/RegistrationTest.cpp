// What the engine library makes known when it loads: the persistent classes by
// type name and short name, the MFC serial classes by their MFC names, and the
// process-wide objects, among them the MPEG cache's named event.
#include "caches/IndexMap.h"
#include "caches/MpegCache.h"
#include "caches/ShotDetector.h"
#include "engine/archive/PersistRef.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/memory/GlobalAllocator.h"
#include "engine/module/NotifyWnd.h"
#include "effects/CompositorOp.h"
#include "effects/CompositorParams.h"
#include "effects/EffectOp.h"
#include "effects/EffectParams.h"
#include "effects/SourceOp.h"
#include "effects/SourceParams.h"
#include "readers/mine/Mine.h"
#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"
#include "records/ParamsTarget.h"
#include "records/Rec/AV/Audio/Compose.h"
#include "records/Rec/AV/Video/Compose.h"

#include <Kernel/FactoryMap.h>
#include <TestSupport/CrossProcessLock.h>
#include <TestSupport/ArchiveBytes.h>
#include <vntext.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <typeinfo>
#include <vector>

// posix_spawn takes the environment explicitly, and POSIX leaves the declaration of this variable
// to the program.
extern char** environ;

using namespace QuarnAV;
using namespace TestSupport;

namespace RegistrationTests {

// One expected registration. The name is kept without its common prefix, which the test adds again
// to form the type name.
struct Listed
{
    const char* qualified;  // below QuarnAV::
    // Whether the part after the last :: must find a factory as well.
    bool shortName;
};

// Every persistent class the engine registers, in the order of registration
// (the envelopes are checked on their own below).
const Listed kClasses[] = {
    { "CGain", true }, { "CTimeXForm", true }, { "CTRange", true }, { "CBitmap", true },
    { "Rec::FX::CAddEffect", true }, { "Rec::FX::CBeginComposite", true }, { "Rec::FX::CEndComposite", true },
    { "Rec::FX::CPopOpacity", true }, { "Rec::FX::CPopOpacityEnvelope", true }, { "Rec::FX::CPopParamsBaseFormat", true },
    { "Rec::FX::CPushOpacity", true }, { "Rec::FX::CPushOpacityEnvelope", true }, { "Rec::FX::CPushParamsBaseFormat", true },
    { "Rec::CRecList", true },
    { "Rec::AV::Video::CBeginComposite", true }, { "Rec::AV::Video::CCompose", true },
    { "Rec::AV::Video::CComposeProcedural", true }, { "Rec::AV::Video::CCreateEffectsComposite", true },
    { "Rec::AV::Video::CEndComposite", true }, { "Rec::AV::Video::CPopBlendMode", true },
    { "Rec::AV::Video::CPopCompositor", true }, { "Rec::AV::Video::CPopCropEnvelope", true },
    { "Rec::AV::Video::CPopDeInterlaceMethod", true }, { "Rec::AV::Video::CPopEffects", true },
    { "Rec::AV::Video::CPopMotionEnvelope", true }, { "Rec::AV::Video::CPopOpacity", true },
    { "Rec::AV::Video::CPopOpacityEnvelope", true }, { "Rec::AV::Video::CPopParamsBaseFormat", true },
    { "Rec::AV::Video::CPopSamplingRate", true }, { "Rec::AV::Video::CPopSizeMode", true },
    { "Rec::AV::Video::CPopSpatialResampling", true }, { "Rec::AV::Video::CPopTemporalResampling", true },
    { "Rec::AV::Video::CPushBlendMode", true }, { "Rec::AV::Video::CPushCompositor", true },
    { "Rec::AV::Video::CPushCropEnvelope", true }, { "Rec::AV::Video::CPushDeInterlaceMethod", true },
    { "Rec::AV::Video::CPushEffects", true }, { "Rec::AV::Video::CPushMotionEnvelope", true },
    { "Rec::AV::Video::CPushOpacity", true }, { "Rec::AV::Video::CPushOpacityEnvelope", true },
    { "Rec::AV::Video::CPushParamsBaseFormat", true }, { "Rec::AV::Video::CPushSamplingRate", true },
    { "Rec::AV::Video::CPushSizeMode", true }, { "Rec::AV::Video::CPushSpatialResampling", true },
    { "Rec::AV::Video::CPushTemporalResampling", true }, { "Rec::AV::Video::CReleaseEffectsComposite", true },
    { "Rec::AV::Audio::CBeginComposite", true }, { "Rec::AV::Audio::CCompose", true },
    { "Rec::AV::Audio::CEndComposite", true }, { "Rec::AV::Audio::CPopGain", true },
    { "Rec::AV::Audio::CPopInvert", true }, { "Rec::AV::Audio::CPopPanMode", true },
    { "Rec::AV::Audio::CPopStereoPan", true }, { "Rec::AV::Audio::CPopStereoPanEnvelope", true },
    { "Rec::AV::Audio::CPopVolumeEnvelope", true }, { "Rec::AV::Audio::CPushGain", true },
    { "Rec::AV::Audio::CPushInvert", true }, { "Rec::AV::Audio::CPushPanMode", true },
    { "Rec::AV::Audio::CPushStereoPan", true }, { "Rec::AV::Audio::CPushStereoPanEnvelope", true },
    { "Rec::AV::Audio::CPushVolumeEnvelope", true },
    { "Rec::AV::CPopClipRange", true }, { "Rec::AV::CPopTimelineTransform", true },
    { "Rec::AV::CPushClipRange", true }, { "Rec::AV::CPushTimelineTransform", true },
    { "Sources::CColourParams", true }, { "Sources::CQuickShapeParams", true }, { "Sources::CTextParams", true },
    { "Effects::CChannelMixerParams", true }, { "Effects::CChromaKeyParams", true },
    { "Effects::CDiffuseGlowParams", true }, { "Effects::CEmbossParams", true }, { "Effects::CFrameParams", true },
    { "Effects::CGaussianBlurParams", true }, { "Effects::CGreyscaleParams", true }, { "Effects::CHSLParams", true },
    { "Effects::CLayerEffectsParams", true }, { "Effects::CMaskParams", true }, { "Effects::CMosaicParams", true },
    { "Effects::CUnsharpMaskParams", true }, { "Effects::CBrightnessContrastParams", true },
    { "Effects::CBrightnessParams", true }, { "Effects::CColourTableExplicitParams", true },
    { "Effects::CContrastParams", true }, { "Effects::CCurvesParams", true }, { "Effects::CInvertParams", true },
    { "Effects::CLevelsParams", true }, { "Effects::CSolarizeParams", true }, { "Effects::CColourizeParams", true },
    { "Effects::CGradientMapParams", true }, { "Effects::CLumTableExplicitParams", true },
    { "Effects::CThresholdParams", true },
    { "Compositors::C3DBlindsParams", true }, { "Compositors::C3DSwapParams", true },
    { "Compositors::CBandsParams", true }, { "Compositors::CBlindsParams", true },
    { "Compositors::CBlurFadeParams", true }, { "Compositors::CCheckerBoardParams", true },
    { "Compositors::CClockWipeParams", true }, { "Compositors::CColourFadeParams", true },
    { "Compositors::CCrossZoomParams", true }, { "Compositors::CFlipParams", true },
    { "Compositors::CFlyInOutParams", true }, { "Compositors::CIrisParams", true },
    { "Compositors::CLinearWipeParams", true }, { "Compositors::CPushParams", true },
    { "Compositors::CRandomBlocksParams", true }, { "Compositors::CSlideParams", true },
    { "Compositors::CSpinParams", true }, { "Compositors::CSpiralBlocksParams", true },
    { "Compositors::CSpiralParams", true }, { "Compositors::CSqueezeParams", true },
    { "Compositors::CXFadeParams", true }, { "Compositors::CZigZagBlocksParams", true },
    { "CCropParams", true }, { "CMotionParams", true },
    { "CTextColumn", true }, { "CTextManager", true },
};

// The listed classes that later work builds (the transitions, sources and
// title text of their own issues); each registers through the same table when
// it lands, and leaves this list.
const std::set<std::string> kStillMissing = {
};

// Cuts after the last ::, so Rec::AV::Video::CCompose becomes CCompose. A name without :: is
// returned unchanged, and names from different namespaces can end up equal.
std::string Short(const char* qualified)
{
    std::string name = qualified;
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

TEST(Registration, EveryListedClassIsMadeByTypeNameAndByShortName)
{
    const Dynamic::CFactoryMap& factories = Dynamic::CFactoryMap::Instance();
    // 118 here and the five envelopes.
    ASSERT_EQ(std::size(kClasses) + 5, 123u);
    // Misses are collected and not failed one by one, so the final comparison reports the whole
    // difference in both directions: a class that is absent, and one that is present but still
    // listed as missing.
    std::set<std::string> missing;
    for (const Listed& c : kClasses) {
        // Type names carry the word class in front, the form the Microsoft compiler gives them,
        // and the factories are looked up with exactly this text.
        const std::string typeName = std::string("class QuarnAV::") + c.qualified;
        SCOPED_TRACE(typeName);
        // The caller owns the object that the factory makes.
        std::unique_ptr<CPersist> made(factories.CreateObject(typeName.c_str()));
        if (!made) {
            missing.insert(c.qualified);
            continue;
        }
        // The object is of the class the name names: the writer names it alike.
        EXPECT_STREQ(factories.GetTypeName(typeid(*made)), typeName.c_str());
        if (c.shortName) {
            // Only the existence of a factory is asked for here, because a shared short name may
            // lead to another class than the one in this row.
            EXPECT_NE(factories.GetFactory(Short(c.qualified).c_str()), nullptr);
        }
    }
    EXPECT_EQ(missing, kStillMissing);
    // A short name several classes share answers with the first registered.
    std::unique_ptr<CPersist> compose(factories.CreateObject("CCompose"));
    ASSERT_NE(compose, nullptr);
    // Both the video and the audio namespace have a CCompose, and the video one stands earlier in
    // the table. Changing the order of registration would change the class that the bare name
    // makes.
    EXPECT_EQ(typeid(*compose), typeid(Rec::AV::Video::CCompose));
    std::unique_ptr<CPersist> begin(factories.CreateObject("CBeginComposite"));
    ASSERT_NE(begin, nullptr);
    // Three namespaces share this name; the FX class comes before the video and audio ones.
    EXPECT_STREQ(factories.GetTypeName(typeid(*begin)), "class QuarnAV::Rec::FX::CBeginComposite");
}

TEST(Registration, EnvelopesAreFoundByTypeNameOnly)
{
    const Dynamic::CFactoryMap& factories = Dynamic::CFactoryMap::Instance();
    // The envelopes are templates, so they are listed by type and their registered names are asked
    // for, which avoids spelling out the template arguments as text.
    const std::type_info* envelopes[] = {
        &typeid(CParamsEnvelope<CParams, CParamsTarget>), &typeid(CParamsEnvelope<CEffectParams, CEffectOp>),
        &typeid(CParamsEnvelope<CSourceParams, CSourceOp>),
        &typeid(CParamsEnvelope<CCompositorParams, CCompositorOp>), &typeid(CNodeEnvelope<double>),
    };
    std::set<std::string> names;
    for (const std::type_info* type : envelopes) {
        LPCSTR name = factories.GetTypeName(*type);
        // Checked before the insert, since building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(name, nullptr);
        names.insert(name);
        std::unique_ptr<CPersist> made(factories.CreateObject(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(typeid(*made), *type);
    }
    // The set drops duplicates, so a size of 5 proves that no two envelopes were registered under
    // the same name.
    EXPECT_EQ(names.size(), 5u);
    // Neither the bare template name nor its qualified forms may find anything: several envelopes
    // share one template, and such a name could not say which is meant.
    for (LPCSTR bare : { "CParamsEnvelope", "CNodeEnvelope", "QuarnAV::CParamsEnvelope", "class QuarnAV::CNodeEnvelope" })
        EXPECT_EQ(factories.GetFactory(bare), nullptr) << bare;
}

// The bare name CCompose makes the video class, so this round trip only works if the archive
// stores the full type name.
TEST(Registration, AnAudioComposeReadsBackAsAudio)
{
    Rec::AV::Audio::CCompose written;
    // The cast to CPersist selects the persistent class's own writing, with the type name looked
    // up at run time, and not a stream operator of the derived class.
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << static_cast<CPersist*>(&written); });
    CPersist* read = nullptr;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> read; });
    // Ownership is taken before the checks, so the object is freed even when one of them ends the
    // test.
    std::unique_ptr<CPersist> owned(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(typeid(*read), typeid(Rec::AV::Audio::CCompose));
}

// One expected MFC class: the name archives store and the schema number its run-time class must
// report.
struct MfcClass
{
    const char* name;
    // VERSIONABLE_SCHEMA is a flag combined with the number. It lets the class read objects stored
    // with another schema, where MFC would otherwise refuse a mismatch.
    UINT schema;
};

// The MFC serial classes, by the names archives hold.
const MfcClass kMfcClasses[] = {
    { "CAudioStreamInfo", 1 }, { "CVideoStreamInfo", 1 }, { "CIndexMap", VERSIONABLE_SCHEMA | 10 },
    { "CAlphaBlend", 1 }, { "CDeInterlaceCmd", 1 }, { "QuarnAV::Cmd::Video::CEffectsPipeline", 1 },
    { "QuarnAV::Cmd::Video::CFieldInterpolate", 1 }, { "CFieldKill", 1 }, { "CFieldShift", 1 },
    { "QuarnAV::Cmd::Video::CFieldSplit", 1 }, { "CFieldWeave", 1 }, { "QuarnAV::Cmd::Video::CFileSource", 1 },
    { "QuarnAV::Cmd::Video::CHScale", 1 }, { "QuarnAV::Cmd::Video::CLinComb", 1 }, { "CNullSource", 1 },
    { "QuarnAV::Cmd::Video::CPreScale", 1 }, { "CReInterlace", 1 }, { "QuarnAV::Cmd::Video::CTransformCmd", 1 },
    { "CVideoFormat", 0 }, { "CVideoProcBlend", 1 }, { "CVideoProcEffect", 1 }, { "CVideoProcSource", 1 },
    { "CComposite", 10 }, { "CDuplicateCmd", 1 }, { "QuarnAV::Cmd::Audio::CAdd", 1 },
    { "QuarnAV::Cmd::Audio::CFileSource", 1 }, { "QuarnAV::Cmd::Audio::CMask", 1 },
    { "QuarnAV::Cmd::Audio::CMeter", 1 }, { "QuarnAV::Cmd::Audio::CNullSource", 1 },
    { "QuarnAV::Cmd::Audio::CTerminateCmd", 1 }, { "CBrush", 1 }, { "CPen", 1 },
    { "CTextFillAtt", VERSIONABLE_SCHEMA | 10 }, { "CTextPenAtt", VERSIONABLE_SCHEMA | 10 },
    { "CTextTransAtt", VERSIONABLE_SCHEMA | 10 },
};

// The drawing classes and the title fill attribute were stored under their
// namespaced names before these tables were written ("QuarnAV::CBrush"...),
// which the bare names of the program's own classes would clash with.
const std::set<std::string> kMfcStillMissing = {
    "CBrush", "CPen", "CTextFillAtt",
};
// The audio commands are made by name but not stored yet, so their run-time
// classes carry no schema until their archive forms land.
const std::set<std::string> kMfcNotSerialYet = {
    "QuarnAV::Cmd::Audio::CAdd", "QuarnAV::Cmd::Audio::CFileSource", "QuarnAV::Cmd::Audio::CMask",
    "QuarnAV::Cmd::Audio::CMeter", "QuarnAV::Cmd::Audio::CNullSource", "QuarnAV::Cmd::Audio::CTerminateCmd",
};

TEST(Registration, MfcSerialClassesAreKnownByTheirArchiveNames)
{
    std::set<std::string> missing;
    for (const MfcClass& c : kMfcClasses) {
        SCOPED_TRACE(c.name);
        // Searches MFC's list of run-time classes by exact text. Some entries are bare and others
        // carry the namespace, so the names in the table cannot be made uniform without breaking
        // the match with stored archives.
        CRuntimeClass* runtime = CRuntimeClass::FromName(c.name);
        if (!runtime) {
            missing.insert(c.name);
            continue;
        }
        // These classes must be found but must not be serializable yet. Once one gains an archive
        // form this check fails, which is the signal to take it off the list.
        if (kMfcNotSerialYet.count(c.name))
            EXPECT_FALSE(runtime->IsSerializable());
        else
            EXPECT_EQ(runtime->m_wSchema, c.schema);
    }
    // Compared as whole sets, so a class that becomes known under its listed name also has to
    // leave the missing list.
    EXPECT_EQ(missing, kMfcStillMissing);
}

TEST(Registration, AnMfcArchiveNamingAStreamDescriptionReads)
{
    // As MFC's own object writing stores it, read by MFC's object reading.
    CAudioStreamInfo audio(CPCMFormat(48000, 16, 2));
    // Going through CObject makes MFC write the class name and schema ahead of the data, and these
    // are what the reading side uses to create the object.
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(&audio); });
    CObject* read = nullptr;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> read; });
    std::unique_ptr<CObject> owned(read);
    // A dynamic cast covers both failures, nothing read and an object of another class, since each
    // gives null.
    auto* back = dynamic_cast<CAudioStreamInfo*>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPCMFormat(), CPCMFormat(48000, 16, 2));
}

// Runs the platform's peer program: it creates the named event again, which
// must find ours, sets it, then waits for its own event.
int RunPeer(const std::string& first, const std::string& second)
{
    std::string program = VN_WIN32_PEER;
    // The argument array wants writable char pointers, so the strings are copied into locals that
    // live until the call returns.
    std::string mode = "event", a = first, b = second;
    char* argv[] = { program.data(), mode.data(), a.data(), b.data(), nullptr };
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    // An exit code is only meaningful after a normal exit; a peer ended by a signal counts as a
    // failure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(Registration, TheMpegCacheEventExistsAtLoadForThisUsersProcesses)
{
    // The event has one fixed name, so another test process using it at the same time could set it
    // or take its signal. The lock is held for the whole test.
    const TestSupport::CrossProcessLock only(TestSupport::kMpegCacheEventLock);
    CMpegCache& cache = CMpegCache::s_Instance;
    // The event has to exist already although nothing has initialised the cache.
    EXPECT_FALSE(cache.IsInitialised());
    ASSERT_NE(cache.GetNotifyEvent(), nullptr);
    EXPECT_EQ(std::wstring(s_MpegCacheEventName), L"QuarnAV_NotifyMpegCacheGotIndex");
    // The process number keeps the answering event apart from those of other runs.
    const std::wstring back = L"VnTest.MpegCachePeer." + std::to_wstring(getpid());
    // Created before the peer starts, so the peer cannot look for it too early. It is auto-reset
    // and starts unset.
    HANDLE answer = ::CreateEventW(nullptr, FALSE, FALSE, back.c_str());
    ASSERT_NE(answer, nullptr);
    int result = -1;
    // Runs beside the test because the peer waits for the answer before it ends; calling it
    // directly would leave each side waiting for the other.
    std::thread peer([&] { result = RunPeer(VnWideToUtf8(s_MpegCacheEventName), VnWideToUtf8(back)); });
    // The peer found the event by name and set it: ours wakes, once.
    EXPECT_EQ(::WaitForSingleObject(cache.GetNotifyEvent(), 10000), DWORD(WAIT_OBJECT_0));
    // The first wait used up the signal, so a second one with no timeout finds nothing. A
    // manual-reset event would still be set here.
    EXPECT_EQ(::WaitForSingleObject(cache.GetNotifyEvent(), 0), DWORD(WAIT_TIMEOUT));
    ::SetEvent(answer);
    // Only the join makes result readable, as the thread writes it without a lock. The starting
    // value of -1 keeps a thread that never stored anything from looking like success.
    peer.join();
    EXPECT_EQ(result, 0);
    ::CloseHandle(answer);
}

TEST(Registration, ProcessWideObjectsAreIdleUntilUsed)
{
    // The shot detector keeps the global allocator's address, made before it.
    EXPECT_EQ(CShotDetector::s_Instance.GetAllocator(), GetGlobalAllocator());
    // The detector has its mine from the start, but nothing runs in it and its event is unset, so
    // loading the library starts no work.
    EXPECT_NE(CShotDetector::s_Instance.GetMine(), nullptr);
    EXPECT_FALSE(CShotDetector::s_Instance.GetMine()->IsExecuting());
    EXPECT_EQ(::WaitForSingleObject(CShotDetector::s_Instance.GetEvent(), 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(CNotifyWnd::GetListedCount(), 0u);
    {
        // The inner scope ends the window's life before the count is read again: construction puts
        // it on the list and destruction takes it off.
        CNotifyWnd window;
        EXPECT_TRUE(CNotifyWnd::IsListed(&window));
    }
    EXPECT_EQ(CNotifyWnd::GetListedCount(), 0u);
    // A stored index map reads back as a versionable class.
    CIndexMap map;
    // Stored through CObject so that the class record with its schema is written, which the last
    // check needs.
    Bytes bytes = StoreArchive([&](CArchive& ar) { ar << static_cast<CObject*>(&map); });
    CObject* read = nullptr;
    LoadArchive(bytes, [&](CArchive& ar) { ar >> read; });
    std::unique_ptr<CObject> owned(read);
    ASSERT_NE(dynamic_cast<CIndexMap*>(read), nullptr);
    // The loaded schema is the plain 10, without the versionable flag that is part of the run-time
    // class's number.
    EXPECT_EQ(static_cast<CIndexMap*>(read)->GetLoadedSchema(), 10u);
}

} // namespace RegistrationTests
