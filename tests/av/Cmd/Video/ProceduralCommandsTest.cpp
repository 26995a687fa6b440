// The procedural commands with parameter-set kinds of the tests' own: operations
// made once and loaded before use, identities handed on, a failing transition
// cut at its middle, sources outside the output, hashes of equal sets, and
// copies that share the operation and keep the base format.
#include "VideoTestFrames.h"

#include "Cmd/Video/procedural/ProcBlend.h"
#include "Cmd/Video/procedural/ProcEffect.h"
#include "Cmd/Video/procedural/ProcSource.h"

#include "engine/archive/PersistRef.h"

#include <gtest/gtest.h>

using namespace VideoTest;

namespace ProcTest {

// An effect that makes a frame of its value, counting loads and frame entries.
class CValueOp : public CEffectOp
{
public:
    // Ignores both the input frame and the allocator: the output covers exactly the required area,
    // and the value, cut to an int, becomes the first channel. A value of 42 gives pixels of { 42,
    // 0, 0, 255 }, so a test can read back which set was loaded.
    CmdResult ProcessFrame(Kernel::CPtr<CVideoFrame>& output, CVideoFrame*, CBitmapAllocator*,
                           const CRect& required) override
    {
        ++entries;
        output = SolidFrame(required, Kernel::PixelFormat_32Opaque, { int(value), 0, 0, 255 });
        return CmdResult::Done;
    }
    double value { 0 };
    int loads { 0 };
    int entries { 0 };
};

// The set creates its CValueOp in CreateTarget and copies its value into it in SetIntoTarget, so
// the operation knows nothing of the set itself. Clone copies the identity flag along with the
// value.
class CValueEffect final : public CEffectParams
{
public:
    CValueEffect() = default;
    explicit CValueEffect(double value, bool identity = false) : m_value(value), m_identity(identity) {}
    CEffectParams* Clone() const override { return new CValueEffect(*this); }
    CParamsTarget* CreateTarget() const override { return new CValueOp; }
    // A target of another kind is refused and left untouched. The load is counted only after the
    // cast has succeeded.
    bool SetIntoTarget(CParamsTarget* target) const override
    {
        auto* op = dynamic_cast<CValueOp*>(target);
        if (!op)
            return false;
        op->value = m_value;
        ++op->loads;
        return true;
    }
    // Identity is a flag of its own, not derived from the value, so one value can be tested both
    // ways.
    bool IsIdentity() const override { return m_identity; }
    // Only the value follows the base part; the identity flag is not archived, so reading leaves
    // it as it was.
    void Serialize(CArchive& ar) override
    {
        SerializeSchema(ar, 10);
        CEffectParams::Serialize(ar);
        SerializeDouble(ar, m_value);
    }
    double m_value { 0 };
    bool m_identity { false };
};

// A transition that fails, or blends by its value.
class CCutOp : public CCompositorOp
{
public:
    // The base width and the option are noted before the failure check, so they can be read
    // afterwards whether or not the operation failed. The required rectangle must not be null, as
    // it is dereferenced at once.
    CmdResult ProcessFrames(Kernel::CPtr<CVideoFrame>& output, CVideoFrame*, CVideoFrame*, CBitmapAllocator*,
                            const CRect* required) override
    {
        const CRect area = *required;
        baseWidth = GetBaseFormat().GetWidth();
        option = GetOption();
        if (fail)
            return CmdResult::Failed;
        output = SolidFrame(area, Kernel::PixelFormat_32Opaque, { 7, 7, 7, 255 });
        return CmdResult::Done;
    }
    bool fail { true };
    LONG baseWidth { 0 };
    LONG option { 0 };
};

class CCutParams final : public CCompositorParams
{
public:
    CCompositorParams* Clone() const override { return new CCutParams(*this); }
    CParamsTarget* CreateTarget() const override { return new CCutOp; }
    // Carries only the failure flag over, and reports false for a target that is not a CCutOp.
    bool SetIntoTarget(CParamsTarget* target) const override
    {
        auto* op = dynamic_cast<CCutOp*>(target);
        if (op)
            op->fail = m_fail;
        return op != nullptr;
    }
    // Failing is the default: the cut test uses the set as it is, while the copies test must clear
    // this before its first Pull.
    bool m_fail { true };
};

// A source that fills its canvas with one colour.
class CFillOp : public CSourceOp
{
public:
    // Writes four bytes for each pixel, so the canvas must have 32 bits a pixel. Each address is
    // asked of the bitmap separately, which leaves stride and row order to it.
    CmdResult Render(SourceCanvas& canvas) override
    {
        CBitmap& bitmap = *canvas.bitmap;
        for (LONG y = 0; y < bitmap.Height(); ++y)
            for (LONG x = 0; x < bitmap.Width(); ++x) {
                BYTE* p = bitmap.GetBits(CPoint(x, y));
                p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 255;
            }
        return CmdResult::Done;
    }
};

// Needs no SetIntoTarget of its own, because CFillOp has no state to load.
class CFillParams final : public CSourceParams
{
public:
    CSourceParams* Clone() const override { return new CFillParams(*this); }
    CParamsTarget* CreateTarget() const override { return new CFillOp; }
};

} // namespace ProcTest

DECLARE_PERSIST_TYPENAME(ProcTest::CValueEffect, "class ProcTest::CValueEffect")

namespace {

using namespace ProcTest;

// The variable exists only for its initializer, which registers the factory before the tests of
// this file run.
const bool g_registered = [] {
    QuarnAV::RegisterFactoryByTypeName<CValueEffect>();
    return true;
}();

// Every call builds a new set and a new command, already asked for a 100 by 100 area, so two
// results share no object made here.
Kernel::CPtr<CVideoProcEffect> Effect(double value, bool identity = false)
{
    Kernel::CPtr<CVideoProcEffect> cmd(new CVideoProcEffect);
    Kernel::CPtr<CEffectParams> params(new CValueEffect(value, identity));
    cmd->SetParams(params);
    Ask(*cmd, CRect(0, 0, 100, 100));
    return cmd;
}

} // namespace

// The plain pass enters the operation once and shows its value in the output. The identity pass
// still creates and loads the operation but never enters it.
TEST(ProceduralCommands, EffectRunsItsOperationOrHandsAnIdentityOn)
{
    for (bool identity : { false, true }) {
        Kernel::CPtr<CVideoProcEffect> cmd = Effect(42, identity);
        Feed(*cmd, 0, CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque));
        // Remembered before the pull, so the identity pass can check that the very same data
        // object comes out and not an equal copy.
        CData* item = cmd->GetInput(0)->GetData();
        // Pull makes and loads the operation, then runs the command.
        ASSERT_EQ(cmd->Pull(), CmdResult::Done);
        auto* op = dynamic_cast<CValueOp*>(cmd->GetOperation());
        ASSERT_NE(op, nullptr);
        EXPECT_GE(op->loads, 1);
        EXPECT_EQ(op->entries, identity ? 0 : 1);
        if (identity)
            EXPECT_EQ(cmd->GetOutput(0)->GetData(), item);
        else
            EXPECT_EQ(FrameAt(*Output(*cmd), 1, 1)[0], 42);
    }
}

// The compared commands are separate objects with separate sets, so equal hashes show that the
// hash follows the content and not an address.
TEST(ProceduralCommands, EqualSetsHashEqual)
{
    EXPECT_EQ(Effect(3)->GetHash(), Effect(3)->GetHash());
    EXPECT_NE(Effect(3)->GetHash(), Effect(4)->GetHash());
    EXPECT_NE(Effect(3)->GetHash(), 0u);
}

// The operation's failure does not reach the caller: Pull still answers Done and one input is
// handed on unchanged. Progress up to and including 0.5 selects input 0, anything above it input
// 1, as 0.5 and 0.51 show.
TEST(ProceduralCommands, FailingTransitionCutsAtTheMiddle)
{
    struct Case {
        double progress;
        int input;
    } cases[] = { { 0.5, 0 }, { 0.51, 1 }, { 0.0, 0 }, { 1.0, 1 } };
    for (const Case& c : cases) {
        Kernel::CPtr<CVideoProcBlend> blend(new CVideoProcBlend);
        Kernel::CPtr<CCompositorParams> params(new CCutParams);
        blend->SetParams(params);
        blend->SetProgress(c.progress);
        Ask(*blend, CRect(0, 0, 100, 100));
        // Both frames have the same area and the same coded pixels, so only their addresses tell
        // which one came out.
        Kernel::CPtr<CVideoFrame> frames[2] = { CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque),
                                                CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque) };
        Feed(*blend, 0, frames[0]);
        Feed(*blend, 1, frames[1]);
        ASSERT_EQ(blend->Pull(), CmdResult::Done) << c.progress;
        EXPECT_EQ(Output(*blend), frames[c.input].Get()) << c.progress;
    }
}

TEST(ProceduralCommands, CopiesShareTheOperationAndKeepTheBaseFormat)
{
    Kernel::CPtr<CVideoProcBlend> blend(new CVideoProcBlend);
    // Held by its concrete type, because m_fail has to be cleared before the set goes to the
    // command.
    Kernel::CPtr<CCutParams> params(new CCutParams);
    params->m_fail = false;
    blend->SetParams(params);
    blend->SetBaseFormat(CDIBFormat(CSize(720, 576)));
    blend->SetOption(5);
    Ask(*blend, CRect(0, 0, 100, 100));
    Feed(*blend, 0, CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque));
    Feed(*blend, 1, CodedFrame(CRect(2, 2, 6, 6), Kernel::PixelFormat_32Opaque));
    ASSERT_EQ(blend->Pull(), CmdResult::Done);
    // CCutOp fills exactly the area it is given, so this shows what the command required: the
    // union of (0, 0, 4, 4) and (2, 2, 6, 6), not the 100 by 100 asked for.
    EXPECT_EQ(Output(*blend)->GetLogicalRect(), CRect(0, 0, 6, 6));

    Kernel::CPtr<Cmd::CCmd> copy(blend->Clone());
    auto* twin = dynamic_cast<CVideoProcBlend*>(copy.Get());
    ASSERT_NE(twin, nullptr);
    // The clone points to the same operation but owns a different parameter set.
    EXPECT_EQ(twin->GetOperation(), blend->GetOperation());
    EXPECT_NE(twin->GetParams(), blend->GetParams());
    EXPECT_EQ(twin->GetBaseFormat().GetWidth(), 720);
    Feed(*twin, 0, CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque));
    Feed(*twin, 1, CodedFrame(CRect(0, 0, 4, 4), Kernel::PixelFormat_32Opaque));
    ASSERT_EQ(twin->Pull(), CmdResult::Done);
    // This is the operation both commands use, so its fields describe whichever of them ran last,
    // here the twin.
    auto* op = dynamic_cast<CCutOp*>(twin->GetOperation());
    EXPECT_EQ(op->baseWidth, 720);
    EXPECT_EQ(op->option, 5);

    Kernel::CPtr<CVideoProcSource> source(new CVideoProcSource);
    source->SetBaseFormat(CDIBFormat(CSize(720, 576)));
    Kernel::CPtr<Cmd::CCmd> sourceCopy(source->Clone());
    EXPECT_EQ(dynamic_cast<CVideoProcSource*>(sourceCopy.Get())->GetBaseFormat().GetWidth(), 720);
}

// The project is 64 by 48, taken from the set's format. Asking for (10, 10, 200, 200) is cut to
// (10, 10, 64, 48), while an area wholly beyond the project still ends in Done, with an empty
// picture.
TEST(ProceduralCommands, SourceFillsItsProjectWithinTheOutput)
{
    Kernel::CPtr<CFillParams> params(new CFillParams);
    params->SetDIBFormat(CDIBFormat(CSize(64, 48)));
    struct Case {
        CRect asked;
        CRect logical;
    } cases[] = {
        { CRect(10, 10, 200, 200), CRect(10, 10, 64, 48) },
        { CRect(100, 100, 200, 200), CRect(0, 0, 0, 0) }, // outside the project: nothing
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CVideoProcSource> source(new CVideoProcSource);
        source->SetParams(params);
        Ask(*source, c.asked);
        ASSERT_EQ(source->Pull(), CmdResult::Done);
        CVideoFrame* out = Output(*source);
        EXPECT_EQ(out->GetLogicalRect(), c.logical);
        if (c.logical.IsRectEmpty()) {
            EXPECT_EQ(out->GetBitmap()->Width(), 0);
            EXPECT_EQ(out->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Transparent);
        } else {
            EXPECT_EQ(FrameAt(*out, 20, 20), (Pixel { 1, 2, 3, 255 }));
        }
    }
}
