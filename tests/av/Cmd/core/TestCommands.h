// Small commands over integer data for exercising the graph: sources that
// answer as told, a sum, a pass-through and a sink.
#pragma once

#include "Cmd/core/Cmd.h"
#include "Cmd/core/Config.h"
#include "Cmd/core/Data.h"
#include "Cmd/core/Pin.h"

#include <algorithm>

namespace CmdTest {

using namespace QuarnAV;
using namespace QuarnAV::Cmd;

class IntData : public CData
{
    DECLARE_DYNAMIC(IntData)
public:
    explicit IntData(int v = 0) : value(v) {}
    IntData(const IntData& other) : CData(other), value(other.value) {}
    CData* Clone() const override { return new IntData(*this); }
    int value;
};

// Not an IntData, so the casts in Sum and ValueOn give null for it: Sum leaves it out and ValueOn
// answers -1.
class OtherData : public CData
{
    DECLARE_DYNAMIC(OtherData)
public:
    CData* Clone() const override { return new OtherData(*this); }
};

// A requested span [lo, hi]; a result made for a wider span serves a narrower one.
class SpanConfig : public CConfig
{
public:
    SpanConfig(int l, int h) : lo(l), hi(h) {}
    CConfig* Clone() const override { return new SpanConfig(*this); }
    bool IsEqual(const CConfig& other) const override
    {
        auto& o = static_cast<const SpanConfig&>(other);
        return o.lo == lo && o.hi == hi;
    }
    // Widens to the smallest span covering both, gap included: [0, 10] with [20, 30] becomes [0,
    // 30]. The cast is unchecked, so other must be a SpanConfig.
    void Merge(const CConfig& other) override
    {
        auto& o = static_cast<const SpanConfig&>(other);
        lo = std::min(lo, o.lo);
        hi = std::max(hi, o.hi);
    }
    // Bounds are inclusive: [0, 10] contains [0, 10] and [2, 5] but not [5, 12]. A null config
    // counts as contained in every span.
    bool Contains(const CConfig* other) const override
    {
        auto* o = static_cast<const SpanConfig*>(other);
        return !o || (lo <= o->lo && o->hi <= hi);
    }
    int lo, hi;
};

class Source : public CCmd
{
    DECLARE_SERIAL(Source)
public:
    explicit Source(int v = 0) : CCmd(0, 1), value(v) {}
    // Copies the settings value and cached; the run counter, the pending answers and the fail flag
    // keep the target's own values.
    void CopyFrom(const CCmd& other) override
    {
        CCmd::CopyFrom(other);
        value = static_cast<const Source&>(other).value;
        cached = static_cast<const Source&>(other).cached;
    }
    void Serialize(CArchive& ar) override
    {
        CCmd::Serialize(ar);
        if (ar.IsStoring())
            ar << static_cast<LONG>(value);
    }
    // Each call is counted, whatever the answer, and pending answers come before a failure. With
    // pendingAnswers at 2 and fail unset, three calls give Pending, Pending, Done and executed
    // rises by 3.
    CmdResult Execute() override
    {
        ++executed;
        if (pendingAnswers > 0) {
            --pendingAnswers;
            return CmdResult::Pending;
        }
        if (fail)
            return CmdResult::Failed;
        GetOutput(0)->SetData(new IntData(value));
        return CmdResult::Done;
    }
    bool UsesCache() const override { return cached; }
    double GetOwnCost() const override { return 1.5; }
    void GetDescription(CString& text) const override { text.Format(L"Source %d", value); }

    int value;
    int executed { 0 };
    int pendingAnswers { 0 };
    bool fail { false };
    bool cached { false };
};

class Sum : public CCmd
{
    DECLARE_SERIAL(Sum)
public:
    Sum() : CCmd(2, 1) {}
    // An input with no data or another data type adds nothing and the answer is still Done: 4 on
    // one input and nothing on the other gives 4.
    CmdResult Execute() override
    {
        ++executed;
        int total = 0;
        for (int i = 0; i < GetInputCount(); ++i)
            if (auto* d = dynamic_cast<IntData*>(GetInput(i)->GetData()))
                total += d->value;
        GetOutput(0)->SetData(new IntData(total));
        return CmdResult::Done;
    }
    bool UsesCache() const override { return cached; }
    double GetOwnCost() const override { return 2.0; }
    void GetDescription(CString& text) const override { text = L"Sum \"a\"+b"; }
    int executed { 0 };
    bool cached { false };
};

class Pass : public CCmd
{
    DECLARE_SERIAL(Pass)
public:
    Pass() : CCmd(1, 1) {}
    CmdResult Execute() override
    {
        // Hands on the very pointer the input holds, null included, instead of making a new item.
        GetOutput(0)->SetData(GetInput(0)->GetData());
        return CmdResult::Done;
    }
    bool IsIdentity() const override { return identity; }
    bool identity { true };
};

class Sink : public CCmd
{
    DECLARE_SERIAL(Sink)
public:
    Sink() : CCmd(1, 0) {}
    CmdResult Execute() override
    {
        ++executed;
        return CmdResult::Done;
    }
    int executed { 0 };
};

// Gives -1 when the pin holds nothing or another data type, so a real value of -1 cannot be told
// from a missing one.
inline int ValueOn(CPin* pin)
{
    auto* d = dynamic_cast<IntData*>(pin->GetData());
    return d ? d->value : -1;
}

} // namespace CmdTest
