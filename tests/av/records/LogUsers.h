// Users that write every call they receive into one shared log, each under its own
// name, so that a replay can be compared call for call with what was recorded.
// Nested users are made by the users themselves and live as long as their maker.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/VideoEffectUser.h"
#include "records/VideoRenderUser.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/DIBFormat.h"
#include "records/Envelope.h"
#include "engine/audio/Gain.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"
#include "engine/formats/VideoStreamInfo.h"

#include <Kernel/RefCount.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace RecordsTest {

using Log = std::vector<std::string>;

// A null range gives "none". Otherwise each bracket follows its number, and the first one also
// separates the two: ticks 0 to 100, closed on the left and open on the right, read "0[100)".
// Expected log lines have to use this order.
inline std::string Describe(const QuarnAV::CTRange* r)
{
    if (!r)
        return "none";
    return std::to_string(r->GetLeft().Ticks()) + (r->IsClosedOnLeft() ? "[" : "(")
        + std::to_string(r->GetRight().Ticks()) + (r->IsClosedOnRight() ? "]" : ")");
}

// A default stream writes six significant digits and no trailing zeros, so 2.0 reads "2" and
// 0.1234567 reads "0.123457". Values that first differ beyond the sixth digit log alike.
inline std::string Describe(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// An envelope is represented by its value at time 0, for example "env(0.5)". Two envelopes that
// differ only at later times therefore give the same text.
inline std::string Describe(const QuarnAV::CEnvelope<double>* e)
{
    return e ? "env(" + Describe(e->Evaluate(QuarnAV::CTPos(0))) + ")" : "null";
}

// Only the size is written, such as "720x576"; formats that differ just in pixel aspect ratio look
// the same in the log.
inline std::string Describe(const QuarnAV::CDIBFormat& f)
{
    return std::to_string(f.GetWidth()) + "x" + std::to_string(f.GetHeight());
}

// Tells presence, not identity: an address would change from run to run and make logs impossible
// to compare.
inline std::string DescribeObject(const Kernel::CRefCount* object)
{
    return object ? "object" : "no object";
}

// A reference-counted object that stands for what travels with a source, a
// transition or an effect.
class CAttached final : public Kernel::CRefCount
{
};

// Holds the log by reference, so the log must outlive each user that writes to it. Nested users
// get the same log, which puts the calls of a whole tree of users in one sequence.
class CLogBase
{
public:
    CLogBase(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    // With the name "v", a call gives the entry "v PopOpacity". Appending at once keeps the
    // entries in the order the calls arrived, across all users of the log.
    void Write(const std::string& call) { m_log.push_back(m_name + " " + call); }
    // The counter goes up before it is used: the first child of "v" is "v/1", and that child's own
    // first child is "v/1/1". Call it once for each child made, since every call uses up a number.
    std::string ChildName() { return m_name + "/" + std::to_string(++m_children); }

    Log& m_log;
    std::string m_name;
    // Number of child names handed out so far; a refused child takes none, because the refusal
    // returns before ChildName is reached.
    int m_children { 0 };
    // Nested users answer null instead of a user.
    bool m_refuseChildren { false };
};

class CLogEffectUser final : public QuarnAV::CVideoEffectUser, public CLogBase
{
public:
    using CLogBase::CLogBase;

    QuarnAV::CVideoEffectUser* BeginComposite() override
    {
        // Written before the refusal is checked, so a replay that is answered null still leaves
        // its call in the log.
        Write("BeginComposite");
        if (m_refuseChildren)
            return nullptr;
        // The child starts with m_refuseChildren false, whatever its maker has; a test that wants
        // refusal deeper down must set it on the child. Growing the vector moves the owning
        // pointers but not the users, so pointers returned earlier stay valid.
        m_nested.push_back(std::make_unique<CLogEffectUser>(m_log, ChildName()));
        return m_nested.back().get();
    }
    // Appears under the name of the user that opened the composite, not under the nested user's
    // name.
    void EndComposite() override { Write("EndComposite"); }
    void PushOpacity(double o) override { Write("PushOpacity " + Describe(o)); }
    void PopOpacity() override { Write("PopOpacity"); }
    void PushOpacityEnvelope(const QuarnAV::CEnvelope<double>* e) override { Write("PushOpacityEnvelope " + Describe(e)); }
    void PopOpacityEnvelope() override { Write("PopOpacityEnvelope"); }
    void PushParamsBaseFormat(const QuarnAV::CDIBFormat& f) override { Write("PushParamsBaseFormat " + Describe(f)); }
    void PopParamsBaseFormat() override { Write("PopParamsBaseFormat"); }
    void AddEffect(const QuarnAV::CEnvelope<QuarnAV::CEffectParams*>* e, Kernel::CRefCount* attached) override
    {
        // The leading std::string is needed because two character pointers cannot be added with +.
        Write(std::string("AddEffect ") + (e ? "envelope" : "null") + " " + DescribeObject(attached));
        // The text only says whether an envelope came, so the pointer itself is kept, null
        // included, for tests that must know which one it was.
        m_effects.push_back(e);
    }

    std::vector<std::unique_ptr<CLogEffectUser>> m_nested;
    // Not owned: an entry may be followed only while the caller's envelope is still alive. The
    // order is that of the AddEffect calls.
    std::vector<const QuarnAV::CEnvelope<QuarnAV::CEffectParams*>*> m_effects;
};

// The cast gives null both for a null pointer and for a user of another class, so "null" in the
// log covers both cases.
inline std::string NameOf(QuarnAV::CVideoEffectUser* user)
{
    auto* logged = dynamic_cast<CLogEffectUser*>(user);
    return logged ? logged->m_name : "null";
}

// The common calls, written alike by the video and audio users.
class CLogRenderUser : public virtual QuarnAV::CRenderUser, public CLogBase
{
public:
    using CLogBase::CLogBase;

    void PushTimelineTransform(const QuarnAV::CTimeXForm& t) override
    {
        // The scale comes first, then the integer that GetInteger gives for the translation.
        Write("PushTimelineTransform " + Describe(t.GetScale()) + " " + std::to_string(t.GetTranslate().GetInteger()));
    }
    void PopTimelineTransform() override { Write("PopTimelineTransform"); }
    // The address of a reference is never null, so "none" cannot appear in this entry.
    void PushClipRange(const QuarnAV::CTRange& r) override { Write("PushClipRange " + Describe(&r)); }
    void PopClipRange() override { Write("PopClipRange"); }
};

// The timeline and clip calls are not repeated here; they come from CLogRenderUser, along with the
// log, the name and the constructor.
class CLogVideoUser final : public QuarnAV::CVideoRenderUser, public CLogRenderUser
{
public:
    using CLogRenderUser::CLogRenderUser;

    QuarnAV::CVideoRenderUser* BeginComposite(const CRect* r) override
    {
        // A rectangle reads left, top, right, bottom, such as "0,0,720,576"; a null pointer reads
        // "none".
        Write("BeginComposite " + (r ? std::to_string(r->left) + "," + std::to_string(r->top) + ","
                                          + std::to_string(r->right) + "," + std::to_string(r->bottom)
                                    : std::string("none")));
        if (m_refuseChildren)
            return nullptr;
        // Owned here, so the returned pointer must not be deleted by the caller and ends with this
        // user. EndComposite only logs and frees nothing.
        m_nested.push_back(std::make_unique<CLogVideoUser>(m_log, ChildName()));
        return m_nested.back().get();
    }
    void EndComposite() override { Write("EndComposite"); }
    void Compose(LPCWSTR path, LONG stream, QuarnAV::CTPos start, QuarnAV::CTPos end, bool loop,
                 const QuarnAV::CVideoStreamInfo* format) override
    {
        // A null path leaves this empty. Each wide character is cut to one char, so paths in plain
        // ASCII come through unchanged.
        std::string narrow;
        for (const wchar_t* p = path; p && *p; ++p)
            narrow += char(*p);
        // A full entry looks like "Compose a.avi 0 0 100 once 720x576": path, stream, start and
        // end ticks, looping, then the picture size or "no format".
        Write("Compose " + narrow + " " + std::to_string(stream) + " " + std::to_string(start.Ticks()) + " "
              + std::to_string(end.Ticks()) + (loop ? " loop " : " once ")
              + (format ? Describe(format->GetDIBFormat()) : std::string("no format")));
    }
    void ComposeProcedural(const QuarnAV::CParamsEnvelope<QuarnAV::CSourceParams, QuarnAV::CSourceOp>* e,
                           Kernel::CRefCount* attached) override
    {
        Write(std::string("ComposeProcedural ") + (e ? "envelope " : "null ") + DescribeObject(attached));
    }
    void PushSamplingRate(double r) override { Write("PushSamplingRate " + Describe(r)); }
    void PopSamplingRate() override { Write("PopSamplingRate"); }
    void PushTemporalResampling(LONG c) override { Write("PushTemporalResampling " + std::to_string(c)); }
    void PopTemporalResampling() override { Write("PopTemporalResampling"); }
    // Enumerations are logged as their numbers, so changing an enumerator's value changes the
    // expected text.
    void PushBlendMode(QuarnAV::BlendMode m) override { Write("PushBlendMode " + std::to_string(LONG(m))); }
    void PopBlendMode() override { Write("PopBlendMode"); }
    void PushOpacity(double o) override { Write("PushOpacity " + Describe(o)); }
    void PopOpacity() override { Write("PopOpacity"); }
    void PushOpacityEnvelope(const QuarnAV::CEnvelope<double>* e) override { Write("PushOpacityEnvelope " + Describe(e)); }
    void PopOpacityEnvelope() override { Write("PopOpacityEnvelope"); }
    void PushCompositor(const QuarnAV::CParamsEnvelope<QuarnAV::CCompositorParams, QuarnAV::CCompositorOp>* e,
                        const QuarnAV::CTRange* range, QuarnAV::KeyInterpolation kind, bool reverse,
                        Kernel::CRefCount* attached) override
    {
        // The range may be null and then reads "none", as in "PushCompositor envelope none 2
        // forward no object".
        Write(std::string("PushCompositor ") + (e ? "envelope " : "null ") + Describe(range) + " "
              + std::to_string(LONG(kind)) + (reverse ? " reverse " : " forward ") + DescribeObject(attached));
    }
    void PopCompositor() override { Write("PopCompositor"); }
    void PushSizeMode(QuarnAV::SizeMode m) override { Write("PushSizeMode " + std::to_string(LONG(m))); }
    void PopSizeMode() override { Write("PopSizeMode"); }
    void PushCropEnvelope(const QuarnAV::CParamsEnvelope<QuarnAV::CParams, QuarnAV::CParamsTarget>* e) override
    {
        // Only presence is logged; the crop rectangles held by the envelope do not reach the text.
        Write(std::string("PushCropEnvelope ") + (e ? "envelope" : "null"));
    }
    void PopCropEnvelope() override { Write("PopCropEnvelope"); }
    void PushMotionEnvelope(const QuarnAV::CParamsEnvelope<QuarnAV::CParams, QuarnAV::CParamsTarget>* e) override
    {
        Write(std::string("PushMotionEnvelope ") + (e ? "envelope" : "null"));
    }
    void PopMotionEnvelope() override { Write("PopMotionEnvelope"); }
    void PushSpatialResampling(LONG c) override { Write("PushSpatialResampling " + std::to_string(c)); }
    void PopSpatialResampling() override { Write("PopSpatialResampling"); }
    void PushDeInterlaceMethod(QuarnAV::DeInterlaceMethod m) override
    {
        Write("PushDeInterlaceMethod " + std::to_string(LONG(m)));
    }
    void PopDeInterlaceMethod() override { Write("PopDeInterlaceMethod"); }
    void PushParamsBaseFormat(const QuarnAV::CDIBFormat& f) override { Write("PushParamsBaseFormat " + Describe(f)); }
    void PopParamsBaseFormat() override { Write("PopParamsBaseFormat"); }
    QuarnAV::CVideoEffectUser* CreateEffectsComposite() override
    {
        Write("CreateEffectsComposite");
        if (m_refuseChildren)
            return nullptr;
        // Effect users are numbered from the size of their own list, apart from ChildName: the
        // first is "v/fx1" even after a composite "v/1" was made. The name is built before the
        // push, hence the + 1.
        m_effects.push_back(std::make_unique<CLogEffectUser>(m_log, m_name + "/fx" + std::to_string(m_effects.size() + 1)));
        return m_effects.back().get();
    }
    // Logs the release but keeps the user in m_effects, so the pointer stays valid afterwards and
    // the numbering goes on upwards.
    void ReleaseEffectsComposite(QuarnAV::CVideoEffectUser* e) override { Write("ReleaseEffectsComposite " + NameOf(e)); }
    void PushEffects(QuarnAV::CVideoEffectUser* e) override { Write("PushEffects " + NameOf(e)); }
    void PopEffects() override { Write("PopEffects"); }

    std::vector<std::unique_ptr<CLogVideoUser>> m_nested;
    std::vector<std::unique_ptr<CLogEffectUser>> m_effects;
};

class CLogAudioUser final : public QuarnAV::CAudioRenderUser, public CLogRenderUser
{
public:
    using CLogRenderUser::CLogRenderUser;

    QuarnAV::CAudioRenderUser* BeginComposite(const QuarnAV::CTRange* range) override
    {
        // An audio composite is bounded by a time range, where the video one takes a rectangle;
        // null reads "none".
        Write("BeginComposite " + Describe(range));
        if (m_refuseChildren)
            return nullptr;
        m_nested.push_back(std::make_unique<CLogAudioUser>(m_log, ChildName()));
        return m_nested.back().get();
    }
    void EndComposite(QuarnAV::CAudioLevelsCache* levels) override
    {
        Write(std::string("EndComposite ") + (levels ? "levels" : "no levels"));
    }
    void Compose(LPCWSTR path, LONG stream, QuarnAV::CTPos start, QuarnAV::CTPos end, bool loop,
                 const QuarnAV::CAudioStreamInfo* format, DWORD request) override
    {
        std::string narrow;
        for (const wchar_t* p = path; p && *p; ++p)
            narrow += char(*p);
        // Ends with the sample rate and the request number, as in "Compose a.wav 0 0 100 once
        // 48000Hz 0". A missing format replaces the rate with "no format".
        Write("Compose " + narrow + " " + std::to_string(stream) + " " + std::to_string(start.Ticks()) + " "
              + std::to_string(end.Ticks()) + (loop ? " loop " : " once ")
              + (format ? std::to_string(format->GetPCMFormat().GetSampleRate()) + "Hz" : std::string("no format"))
              + " " + std::to_string(request));
    }
    // Gains are logged in decibels, not as a linear factor.
    void PushGain(const QuarnAV::CGain& g) override { Write("PushGain " + Describe(g.GetdB())); }
    void PopGain() override { Write("PopGain"); }
    void PushInvert(bool invert) override { Write(std::string("PushInvert ") + (invert ? "1" : "0")); }
    void PopInvert() override { Write("PopInvert"); }
    void PushVolumeEnvelope(const QuarnAV::CEnvelope<double>* e) override { Write("PushVolumeEnvelope " + Describe(e)); }
    void PopVolumeEnvelope() override { Write("PopVolumeEnvelope"); }
    void PushStereoPan(double pan) override { Write("PushStereoPan " + Describe(pan)); }
    void PopStereoPan() override { Write("PopStereoPan"); }
    void PushStereoPanEnvelope(const QuarnAV::CEnvelope<double>* e) override
    {
        Write("PushStereoPanEnvelope " + Describe(e));
    }
    void PopStereoPanEnvelope() override { Write("PopStereoPanEnvelope"); }
    void PushPanMode(LONG mode) override { Write("PushPanMode " + std::to_string(mode)); }
    void PopPanMode() override { Write("PopPanMode"); }

    // Keeps the nested users alive after their composite has ended, so their state can still be
    // looked at.
    std::vector<std::unique_ptr<CLogAudioUser>> m_nested;
};

} // namespace RecordsTest
