// What every video command shares: configurations carried upstream and merged,
// areas and cost, the data class of the pins, and the class names that go into
// the commands' hashes.
#include "VideoTestFrames.h"

#include "Cmd/Video/blend/AlphaBlend.h"
#include "Cmd/Video/fields/DeInterlaceCmd.h"
#include "Cmd/Video/fields/FieldInterpolate.h"
#include "Cmd/Video/fields/FieldKill.h"
#include "Cmd/Video/fields/FieldShift.h"
#include "Cmd/Video/fields/FieldSplit.h"
#include "Cmd/Video/fields/FieldWeave.h"
#include "Cmd/Video/sources/FileSource.h"
#include "Cmd/Video/blend/LinComb.h"
#include "Cmd/Video/sources/NullSource.h"
#include "Cmd/Video/fields/ReInterlace.h"
#include "Cmd/Video/sources/VideoFormat.h"

#include <Q2DLtScale.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace VideoTest;

TEST(VideoCommandBase, ConfigurationsMergeAndContain)
{
    CVideoConfig a(CRect(0, 0, 10, 10), 4);
    a.Merge(CVideoConfig(CRect(5, 5, 20, 12), 3));
    EXPECT_EQ(a.GetRect(), CRect(0, 0, 20, 12));
    EXPECT_EQ(a.GetPixelFormat(), 4);
    CVideoConfig b(CRect(0, 0, 10, 10), 3);
    b.Merge(CVideoConfig(CRect(2, 2, 4, 4), 3));
    EXPECT_EQ(b.GetPixelFormat(), 3);
    EXPECT_EQ(b.GetRect(), CRect(0, 0, 10, 10));
    EXPECT_TRUE(b.Contains(nullptr));
    const CVideoConfig inside(CRect(1, 1, 9, 9), 1), across(CRect(5, 5, 15, 9), 3);
    EXPECT_TRUE(b.Contains(&inside));
    EXPECT_FALSE(b.Contains(&across));
    EXPECT_TRUE(b.IsEqual(CVideoConfig(CRect(0, 0, 10, 10), 3)));
    EXPECT_FALSE(b.IsEqual(CVideoConfig(CRect(0, 0, 10, 10), 4)));
}

TEST(VideoCommandBase, ConfigurationsTravelUpstreamByEachCommandsRule)
{
    // A blend asks its layer for the output area mapped back through its transform.
    Kernel::CPtr<CNullSource> back(new CNullSource), layer(new CNullSource);
    Kernel::CPtr<CAlphaBlend> blend(new CAlphaBlend);
    blend->SetTransform(Q2DLtPlanar(Q2DLtScale(2, 2)));
    ASSERT_TRUE(back->GetOutput(0)->Connect(blend->GetInput(0)));
    ASSERT_TRUE(layer->GetOutput(0)->Connect(blend->GetInput(1)));
    Ask(*blend, CRect(0, 0, 100, 80), 3);
    EXPECT_EQ(back->GetOutputRect(0), CRect(0, 0, 100, 80));
    EXPECT_EQ(layer->GetOutputRect(0), CRect(0, 0, 50, 40));
    EXPECT_EQ(blend->GetInputFormat(1), Kernel::PixelFormat_24);
    // Cost is twice the output area, and counts the producers.
    EXPECT_EQ(blend->GetOwnCost(), 2.0 * 8000);
    EXPECT_EQ(blend->GetInputArea(), 8000 + 2000);
    EXPECT_EQ(blend->GetTotalCost(), 2.0 * (8000 + 8000 + 2000));

    // A field kill asks for the frame lines of the field it keeps.
    Kernel::CPtr<CFieldKill> kill(new CFieldKill(0));
    Ask(*kill, CRect(0, 10, 8, 20));
    EXPECT_EQ(kill->GetInputRect(0), CRect(0, 21, 8, 40));
    // Without a configuration an input counts nothing; a source ignores changes.
    Kernel::CPtr<CLinComb> comb(new CLinComb(2));
    EXPECT_EQ(comb->GetInputArea(), 0);
    EXPECT_EQ(comb->GetOwnCost(), 0.0);
    EXPECT_EQ(comb->GetInputFormat(0), Kernel::PixelFormat_32Opaque);
    Kernel::CPtr<CNullSource> source(new CNullSource);
    Ask(*source, CRect(0, 0, 4, 4));
    EXPECT_EQ(source->GetOutputRect(0), CRect(0, 0, 4, 4));
}

TEST(VideoCommandBase, PinsTakeOnlyVideoData)
{
    Kernel::CPtr<CFieldKill> kill(new CFieldKill(0));
    class COther : public CData
    {
    public:
        CData* Clone() const override { return new COther; }
    };
    Kernel::CPtr<CData> other(new COther);
    EXPECT_FALSE(kill->GetInput(0)->SetData(other));
    EXPECT_EQ(ExecuteNow(*kill), CmdResult::Failed);
}

TEST(VideoCommandBase, ClassNamesAsTheHashesSpellThem)
{
    struct Case {
        Kernel::CPtr<Cmd::CCmd> cmd;
        const char* name;
    } cases[] = {
        { new CAlphaBlend, "CAlphaBlend" },
        { new CDeInterlaceCmd, "CDeInterlaceCmd" },
        { new CFieldInterpolate, "QuarnAV::Cmd::Video::CFieldInterpolate" },
        { new CFieldKill, "CFieldKill" },
        { new CFieldShift, "CFieldShift" },
        { new CFieldSplit, "QuarnAV::Cmd::Video::CFieldSplit" },
        { new CFieldWeave, "CFieldWeave" },
        { new CFileSource, "QuarnAV::Cmd::Video::CFileSource" },
        { new CLinComb, "QuarnAV::Cmd::Video::CLinComb" },
        { new CNullSource, "CNullSource" },
        { new CReInterlace, "CReInterlace" },
        { new CVideoFormat, "CVideoFormat" },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.cmd->GetRuntimeClass()->m_lpszClassName, c.name);
        // Copies are of the same class and hash alike.
        Kernel::CPtr<Cmd::CCmd> copy(c.cmd->Clone());
        ASSERT_TRUE(copy) << c.name;
        EXPECT_EQ(copy->GetHash(), c.cmd->GetHash()) << c.name;
        EXPECT_NE(c.cmd->GetHash(), 0u) << c.name;
    }
    // Parameters are part of the hash.
    Kernel::CPtr<CAlphaBlend> a(new CAlphaBlend), b(new CAlphaBlend);
    b->SetOpacity(128);
    EXPECT_NE(a->GetHash(), b->GetHash());
    Kernel::CPtr<CLinComb> c(new CLinComb), d(new CLinComb);
    d->SetWeight(1, 0.5);
    EXPECT_NE(c->GetHash(), d->GetHash());
}
