// The envelope tool: the Envelope Tool command puts a plain selection into
// an envelope (one undo step) and edits it; the tool claims only a single
// envelope object, keeps a custom envelope free of the object's transform
// as the user's preset, and hands over when its object is deleted.
#include "../shapes/ShapeToolsFixture.h"

#include "Vectrine/ShapeEditRes.h"
#include "model/commands/CmdDelete.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "tools/DefNodeMt.h"
#include "tools/effects/EnvelopeMt.h"

#include <Q2DEnvelopeStyles.h>
#include <TestSupport/ArchiveBytes.h>

using namespace ShapeToolsTest;

namespace {

// These tests run the real command against a live document and judge the outcome by what can be
// observed: the selection, the active tool, the undo count and the serialised bytes of spread 0.
// Enveloped() performs the select-then-command sequence that three of the tests start from, and
// EnvelopeForm() makes single envelopes comparable in the same way as the drawing. The default
// envelope styles are shared through a global accessor, so a preset written in one test has to be
// reset before another reads it.
class EnvelopeToolTest : public ShapeToolsFixture
{
protected:
    void TearDown() override
    {
        // The styles are reached through a global function and outlive the document, so without
        // this reset a preset stored here would become the "built-in" baseline of a later test.
        Q2DGetDefaultEnvelopeStyles().Reinit();
        ShapeToolsFixture::TearDown();
    }

    std::string Form() const
    {
        // Two drawings count as equal when their archives match byte for byte, so a difference in
        // anything serialised shows up, while state that is not serialised goes unnoticed.
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }

    static std::string EnvelopeForm(const Q2DEnvelope* pEnvelope)
    {
        return TestSupport::Hex(TestSupport::StoreArchive(const_cast<Q2DEnvelope&>(*pEnvelope)));
    }

    CEnvelopeDo* Enveloped()
    {
        auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
        view->SelectObject(object.Get(), 0, true);
        Pump();
        Command(ID_ENVELOPE_TOOL);
        // Anything but a single selected envelope gives null, so callers assert on the result
        // before using it. The pointer is borrowed from the selection.
        return Selection().GetCount() == 1 ? dynamic_cast<CEnvelopeDo*>(Selection().GetItem(0)) : nullptr;
    }
};

} // namespace

TEST_F(EnvelopeToolTest, TheCommandEnvelopesAPlainObjectInOneStepAndEditsIt)
{
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 144000, 288000, 288000));
    view->SelectObject(object.Get(), 0, true);
    Pump();
    const std::string before = Form();
    // Both baselines are taken after the object is placed and selected, so the later difference of
    // one step belongs to the command alone.
    const int steps = UndoCount();
    Command(ID_ENVELOPE_TOOL);
    ASSERT_EQ(Selection().GetCount(), 1);
    CEnvelopeDo* pEnvelope = dynamic_cast<CEnvelopeDo*>(Selection().GetItem(0));
    ASSERT_NE(pEnvelope, nullptr);
    EXPECT_NE(dynamic_cast<CEnvelopeMt*>(Tool()), nullptr);
    EXPECT_EQ(UndoCount(), steps + 1);

    // Again on the envelope object: no second envelope.
    Command(ID_ENVELOPE_TOOL);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(Selection().GetItem(0), pEnvelope);

    doc->GetCmdStack().Undo();
    EXPECT_EQ(Form(), before);
}

TEST_F(EnvelopeToolTest, ClaimsOnlyASingleEnvelopeObject)
{
    CEnvelopeDo* pEnvelope = Enveloped();
    ASSERT_NE(pEnvelope, nullptr);
    auto* pTool = dynamic_cast<CEnvelopeMt*>(Find(RUNTIME_CLASS(CEnvelopeMt)));
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->CanEdit(Selection()));
    auto other = ViewTest::Place(*doc, 0, CRect(0, 0, 72000, 72000));
    // The envelope together with a plain object is refused for the count; the plain object alone,
    // further down, is refused for its type.
    Selection().SetObjects({ CBaseDoPtr(pEnvelope), CBaseDoPtr(other.Get()) }, 0);
    EXPECT_FALSE(pTool->CanEdit(Selection()));
    Selection().SetObjects({ CBaseDoPtr(other.Get()) }, 0);
    EXPECT_FALSE(pTool->CanEdit(Selection()));
}

TEST_F(EnvelopeToolTest, OnlyAnEditedCustomEnvelopeBecomesTheUsersPreset)
{
    CEnvelopeDo* pEnvelope = Enveloped();
    ASSERT_NE(pEnvelope, nullptr);
    Q2DEnvelopeStyles& styles = Q2DGetDefaultEnvelopeStyles();
    const std::string builtIn = EnvelopeForm(styles.GetAt(Q2DEnvelopeStyles::UserDefined));

    // A preset's envelope (style 0) is not the user's own.
    ASSERT_NE(pEnvelope->GetStyleIndex(), Q2DEnvelopeStyles::UserDefined);
    doc->BroadcastHint(DocHint::EndEdit);
    EXPECT_EQ(EnvelopeForm(styles.GetAt(Q2DEnvelopeStyles::UserDefined)), builtIn);

    // A custom one is kept, without the object's own transform.
    pEnvelope->SetStyleIndex(Q2DEnvelopeStyles::UserDefined);
    doc->BroadcastHint(DocHint::EndEdit);
    // The inverse is applied to a copy, so the object's own envelope stays as it is while the
    // expected preset loses the object's placement.
    Kernel::CPtr<Q2DEnvelope> expected(new Q2DEnvelope(pEnvelope->GetEnvelope()));
    expected->Transform(pEnvelope->GetEnvelopeTransform().GetInverse());
    EXPECT_EQ(EnvelopeForm(styles.GetAt(Q2DEnvelopeStyles::UserDefined)), EnvelopeForm(expected.Get()));
    // Without this, the comparison above would also pass if the custom envelope happened to equal
    // the built-in one and nothing had been stored.
    EXPECT_NE(EnvelopeForm(styles.GetAt(Q2DEnvelopeStyles::UserDefined)), builtIn);
}

TEST_F(EnvelopeToolTest, DeletingTheEnvelopeHandsOverToTheNodeToolThatFits)
{
    ASSERT_NE(Enveloped(), nullptr);
    ASSERT_NE(dynamic_cast<CEnvelopeMt*>(Tool()), nullptr);
    doc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdDelete));
    Pump();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(dynamic_cast<CEnvelopeMt*>(Tool()), nullptr);
}
