// Users that write every call they receive into one shared log, each under its own
// name, so that a replay can be compared call for call with what was recorded.
// Nested users are made by the users themselves and live as long as their maker.
#pragma once

#include "AudioRenderUser.h"
#include "VideoEffectUser.h"
#include "VideoRenderUser.h"

#include "AudioStreamInfo.h"
#include "DIBFormat.h"
#include "Envelope.h"
#include "Gain.h"
#include "TimeXForm.h"
#include "TRange.h"
#include "VideoStreamInfo.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace RecordsTest {

using Log = std::vector<std::string>;

inline std::string Describe(const QuarnAV::CTRange* r)
{
    if (!r)
        return "none";
    return std::to_string(LONGLONG(r->GetLeft())) + (r->IsClosedOnLeft() ? "[" : "(")
        + std::to_string(LONGLONG(r->GetRight())) + (r->IsClosedOnRight() ? "]" : ")");
}

inline std::string Describe(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

inline std::string Describe(const QuarnAV::CEnvelope<double>* e)
{
    return e ? "env(" + Describe(e->Evaluate(0)) + ")" : "null";
}

inline std::string Describe(const QuarnAV::CDIBFormat& f)
{
    return std::to_string(f.GetWidth()) + "x" + std::to_string(f.GetHeight());
}

inline std::string DescribeObject(const Kernel::CRefCount* object)
{
    return object ? "object" : "no object";
}

class CLogBase
{
public:
    CLogBase(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Write(const std::string& call) { m_log.push_back(m_name + " " + call); }
    std::string ChildName() { return m_name + "/" + std::to_string(++m_children); }

    Log& m_log;
    std::string m_name;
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
        Write("BeginComposite");
        if (m_refuseChildren)
            return nullptr;
        m_nested.push_back(std::make_unique<CLogEffectUser>(m_log, ChildName()));
        return m_nested.back().get();
    }
    void EndComposite() override { Write("EndComposite"); }
    void PushOpacity(double o) override { Write("PushOpacity " + Describe(o)); }
    void PopOpacity() override { Write("PopOpacity"); }
    void PushOpacityEnvelope(const QuarnAV::CEnvelope<double>* e) override { Write("PushOpacityEnvelope " + Describe(e)); }
    void PopOpacityEnvelope() override { Write("PopOpacityEnvelope"); }
    void PushParamsBaseFormat(const QuarnAV::CDIBFormat& f) override { Write("PushParamsBaseFormat " + Describe(f)); }
    void PopParamsBaseFormat() override { Write("PopParamsBaseFormat"); }
    void AddEffect(const QuarnAV::CEnvelope<QuarnAV::CEffectParams*>* e, Kernel::CRefCount* attached) override
    {
        Write(std::string("AddEffect ") + (e ? "envelope" : "null") + " " + DescribeObject(attached));
        m_effects.push_back(e);
    }

    std::vector<std::unique_ptr<CLogEffectUser>> m_nested;
    std::vector<const QuarnAV::CEnvelope<QuarnAV::CEffectParams*>*> m_effects;
};

} // namespace RecordsTest
