// The key model's edits: which key ends up selected, which keys may be
// edited, the notifications in their order, and positions kept in range.
#include "studio/editors/GradientKeyModel.h"
#include "studio/editors/GradientNotificationReceiver.h"

#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/colour/RGBColour.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Code = GradientNotificationReceiver;

// Stores each code with its sender in the order of arrival, so one comparison of two lists checks
// what was sent, how often and in which order.
struct Recorder : GradientNotificationReceiver
{
    std::vector<std::pair<int, int>> heard;
    void OnGradientNotification(int code, int sender) override { heard.emplace_back(code, sender); }
};

// Colours are COLORREF values with red in the low byte: 0xFF is red, 0xFF00 green and 0xFF0000
// blue. Positions run from 0 to 10000, so 5000 is the middle of the gradient.
QuarnGDI::ColourIntPairs Keys(std::initializer_list<std::pair<COLORREF, int>> keys)
{
    QuarnGDI::ColourIntPairs pairs;
    for (const auto& [rgb, position] : keys)
        pairs.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(rgb), position));
    return pairs;
}

std::vector<int> Positions(const QuarnGDI::ColourIntPairs& keys)
{
    std::vector<int> positions;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        positions.push_back(keys[i].GetPosition());
    return positions;
}

class KeyModel : public ::testing::Test
{
protected:
    // The model is given the address of m_keys, so its edits land in the fixture's own list and
    // tests may read them there. Some tests call this once per case on the same model: a receiver
    // added again must still hear each notification once. What the recorders heard before is kept,
    // so a test that compares codes after such a repeat clears them itself.
    void Use(QuarnGDI::ColourIntPairs keys)
    {
        m_keys = std::move(keys);
        m_model.Init(&m_keys);
        m_model.AddReceiver(&m_first);
        m_model.AddReceiver(&m_second);
    }
    // Drops the senders and looks at the first recorder only; a test that cares about the second
    // one compares the two lists directly.
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const auto& heard : m_first.heard)
            codes.push_back(heard.first);
        return codes;
    }

    // Declared before the model, so it is destroyed after it and the pointer passed to Init stays
    // valid for the model's whole life.
    QuarnGDI::ColourIntPairs m_keys;
    GradientKeyModel m_model;
    Recorder m_first, m_second;
};

} // namespace

// A key may be edited only if, without it, there is still a key at 0 and another at 10000. The
// inner key at 5000 passes; with keys at 0, 5000 and 10000 neither outer key does.
TEST_F(KeyModel, OnlyAKeyThatLeavesBothEndsHeldMayBeEdited)
{
    struct Case {
        QuarnGDI::ColourIntPairs keys;
        int selected;
        bool editable;
    };
    // Not const, because the loop moves each key list out of its case.
    Case cases[] = {
        { Keys({ { 0xFF, 0 }, { 0xFF00, 5000 }, { 0xFF0000, 10000 } }), 1, true },
        { Keys({ { 0xFF, 0 }, { 0xFF00, 5000 }, { 0xFF0000, 10000 } }), 0, false },
        { Keys({ { 0xFF, 0 }, { 0xFF00, 5000 }, { 0xFF0000, 10000 } }), 2, false },
        // Two keys at the start: either may go.
        { Keys({ { 0xFF, 0 }, { 0xFF00, 0 }, { 0xFF0000, 10000 } }), 0, true },
        { Keys({ { 0xFF, 0 }, { 0xFF00, 10000 }, { 0xFF0000, 10000 } }), 2, true },
        // A single key is both ends.
        { Keys({ { 0xFF, 0 } }), 0, false },
    };
    for (Case& c : cases) {
        Use(std::move(c.keys));
        m_model.SelectKey(0, c.selected);
        // The failure text takes the count from the model, since c.keys has already been moved
        // from.
        EXPECT_EQ(m_model.CanEditSelected(), c.editable) << c.selected << " of " << m_model.GetKeyCount();
    }
}

// The selected index is 0 before and after the delete, but it names another key: red goes and
// green moves up into its place. Green is then the only key at the start, so it can no longer be
// edited.
TEST_F(KeyModel, DeletingTheFirstOfTwoKeysAtTheStartSelectsTheOtherOne)
{
    Use(Keys({ { 0xFF, 0 }, { 0xFF00, 0 }, { 0xFF0000, 10000 } }));
    m_model.SelectKey(0, 0);
    // Forgets whatever the preparing SelectKey sent, so that the lists below hold the delete's
    // notifications alone.
    m_first.heard.clear();
    m_second.heard.clear();
    m_model.DeleteSelectedKey(3037);
    EXPECT_EQ(m_model.GetSelected(), 0);
    EXPECT_EQ(m_model.GetSelectedColourKey()->GetColour()->GetRGB(), 0xFF00u);
    EXPECT_FALSE(m_model.CanEditSelected());
    EXPECT_EQ(Codes(), (std::vector<int> { Code::SelectionChanging, Code::SelectionChanged, Code::GradientChanged }));
    EXPECT_EQ(m_first.heard, m_second.heard);
    // The number passed to the edit comes back as the sender, which lets a receiver tell who
    // caused the change.
    EXPECT_EQ(m_first.heard.front().second, 3037);
}

// Three keys bound two segments. Key i selects segment i, which starts at it, but no segment
// starts at the last key, so key 2 falls back to segment 1.
TEST_F(KeyModel, TheLastKeySelectsTheSegmentEndingThere)
{
    Use(Keys({ { 0xFF, 0 }, { 0xFF00, 4000 }, { 0xFF0000, 10000 } }));
    for (const auto [key, segment] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 1 } }) {
        m_model.SelectKey(0, key);
        EXPECT_EQ(m_model.GetSelectedSegment(), segment) << key;
    }
    EXPECT_EQ(m_model.GetSegmentCount(), 2);
    // Here the position is a fraction of the whole gradient: 4000 of 10000 is 0.4.
    EXPECT_DOUBLE_EQ(m_model.GetKeyPosition(1), 0.4);
}

TEST_F(KeyModel, AddedKeysTakeTheGradientsColourAndAreSelected)
{
    Use(Keys({ { RGB(0, 0, 0), 0 }, { RGB(200, 100, 0), 10000 } }));
    // Half way between (0, 0, 0) and (200, 100, 0) the gradient shows (100, 50, 0), and the new
    // key must take that colour so that adding it leaves the picture as it was.
    m_model.AddKeyAt(9, 5000);
    ASSERT_EQ(m_model.GetKeyCount(), 3);
    EXPECT_EQ(m_model.GetSelected(), 1);
    EXPECT_EQ(m_model.GetSelectedColourKey()->GetColour()->GetRGB(), RGB(100, 50, 0));
    // Nothing was cleared after Use, so this also requires that binding the list and adding the
    // receivers send nothing to them.
    EXPECT_EQ(Codes(), (std::vector<int> { Code::SelectionChanging, Code::SelectionChanged, Code::GradientChanged }));

    // A key added where one already is goes after it: a hard step.
    m_model.AddKey(9, QuarnGDI::CRGBColour(0xFF), 5000);
    EXPECT_EQ(m_model.GetSelected(), 2);
    EXPECT_EQ(Positions(m_keys), (std::vector<int> { 0, 5000, 5000, 10000 }));
}

// A move can change the key's index, since the list stays sorted by position. The selection has to
// follow the key, not the index it had.
TEST_F(KeyModel, MovedKeysStaySelectedAndWithinTheGradient)
{
    struct Case {
        int to;
        std::vector<int> positions;
        int selected;
    };
    // The key starts at index 1, position 2000. Moved to 5000 it meets the key already there and
    // goes after it, to index 2. Moved to -500 it is held at 0 and goes after the first key, to
    // index 1; 15000 becomes 10000 and index 3.
    const Case cases[] = {
        { 8000, { 0, 5000, 8000, 10000 }, 2 },
        // Past the key at 5000 it takes its place after it in the list.
        { 6000, { 0, 5000, 6000, 10000 }, 2 },
        { 5000, { 0, 5000, 5000, 10000 }, 2 },
        // Typed outside 0..100 %, the key stops at the end.
        { -500, { 0, 0, 5000, 10000 }, 1 },
        { 15000, { 0, 5000, 10000, 10000 }, 3 },
    };
    for (const Case& c : cases) {
        Use(Keys({ { 0xFF, 0 }, { 0xFF00, 2000 }, { 0xFF0000, 5000 }, { 0xFFFFFF, 10000 } }));
        m_model.SelectKey(0, 1);
        m_first.heard.clear();
        m_model.MoveSelectedKey(4378, c.to);
        EXPECT_EQ(Positions(m_keys), c.positions) << c.to;
        EXPECT_EQ(m_model.GetSelected(), c.selected) << c.to;
        // Green occurs once in the list, so the colour proves that the selected key is the one
        // that was moved.
        EXPECT_EQ(m_model.GetSelectedColourKey()->GetColour()->GetRGB(), 0xFF00u) << c.to;
        // No selection code is expected, even where the selected index changes: the same key stays
        // selected.
        EXPECT_EQ(Codes(), (std::vector<int> { Code::KeyMoving, Code::KeyMoved, Code::GradientChanged }));
    }
}

TEST_F(KeyModel, ProfilesAndStraightnessBelongToTheSelectedSegment)
{
    Use(Keys({ { 0, 0 }, { 0xFF, 5000 }, { 0xFFFF, 10000 } }));
    m_model.SelectKey(0, 2);
    EXPECT_TRUE(m_model.IsSegmentStraight());
    m_first.heard.clear();
    SegmentProfile slowStart;
    // Both control points lie below the diagonal, so the colour changes slowly at first and lags
    // behind a straight segment.
    slowStart.p1 = slowStart.p2 = Q2DDblPoint(0.5, 0.25);
    m_model.SetSegmentProfile(4353, slowStart);
    EXPECT_EQ(Codes(), (std::vector<int> { Code::GradientChanged, Code::ProfileChanged }));
    // The last key's segment is the one before it.
    EXPECT_FALSE(m_keys[1].IsStraight());
    EXPECT_TRUE(m_keys[0].IsStraight());
    // 7500 is half way from red to yellow, where only green rises. The mask keeps the green byte,
    // and a value below 0x8000 means green is under 128, the level the straight segment reaches
    // below.
    EXPECT_LT(m_keys.GetRGBAt(7500) & 0xFF00, 0x8000u);

    m_model.SetSegmentStraight(3320, true);
    EXPECT_TRUE(m_model.IsSegmentStraight());
    EXPECT_EQ(m_keys.GetRGBAt(7500), RGB(255, 128, 0));
}

// A segment is read as knots whatever its kind: its own knots, points along
// an older ease curve (the key untouched by reading), or a straight
// segment's two ends; knots given back shape the segment through them.
TEST_F(KeyModel, SegmentsAreReadAndWrittenAsKnots)
{
    Use(Keys({ { 0, 0 }, { 0xFF, 5000 }, { 0xFFFF, 10000 } }));
    m_keys[0].SetBezier(Q2DDblPoint(0.25, 0.75), Q2DDblPoint(0.25, 0.75));
    const QuarnGDI::CColourIntPair before = m_keys[0];
    // No key has been selected yet, so the test counts on a freshly bound model standing at the
    // first segment, the one given the curve above.
    SegmentProfile eased = m_model.GetSegmentProfile();
    ASSERT_EQ(eased.knots.size(), 5u);
    for (const Q2DDblPoint& knot : eased.knots)
        EXPECT_DOUBLE_EQ(knot.y, before.Ease(knot.x)) << knot.x;
    EXPECT_TRUE(m_keys[0] == before);

    m_model.SelectKey(0, 1);
    const SegmentProfile straight = m_model.GetSegmentProfile();
    EXPECT_TRUE(straight.straight);
    EXPECT_EQ(straight.knots, (std::vector<Q2DDblPoint> { { 0, 0 }, { 1, 1 } }));

    SegmentProfile drawn;
    // The heights may fall as well as rise, here from 0.6 to 0.1, while x runs on from 0 to 1. The
    // curve must pass through the knots, hence Ease(0.5) is exactly 0.1.
    drawn.knots = { { 0, 0 }, { 0.2, 0.6 }, { 0.5, 0.1 }, { 0.8, 0.9 }, { 1, 1 } };
    m_model.SetSegmentProfile(4380, drawn);
    EXPECT_EQ(m_keys[1].GetKnots(), drawn.knots);
    EXPECT_EQ(m_model.GetSegmentProfile().knots, drawn.knots);
    EXPECT_DOUBLE_EQ(m_keys[1].Ease(0.5), 0.1);
}

// Two keys share position 5000, so position alone does not tell which one is meant. Index 2 must
// be changed and index 1 left as it was.
TEST_F(KeyModel, RecolouringAndTintingKeepTheSameKeySelected)
{
    Use(Keys({ { 0xFF, 0 }, { 0xFF00, 5000 }, { 0xFF0000, 5000 }, { 0xFF00, 10000 } }));
    m_model.SelectKey(0, 2);
    m_first.heard.clear();
    // The second of two keys at one place stays selected when recoloured.
    m_model.SetSelectedColour(4373, QuarnGDI::CRGBColour(0xFFFF));
    EXPECT_EQ(m_model.GetSelected(), 2);
    EXPECT_EQ(m_keys[2].GetColour()->GetRGB(), 0xFFFFu);
    m_model.SetSelectedTint(4405, 250);
    EXPECT_EQ(m_model.GetSelected(), 2);
    // A tint of 250 is held at the upper limit, 100.
    EXPECT_EQ(m_keys[2].GetColour()->GetTint(), 100);
    EXPECT_EQ(m_keys[1].GetColour()->GetTint(), 0);
    // Each of the two edits sends its own pair, the colour code before the gradient code.
    EXPECT_EQ(Codes(), (std::vector<int> { Code::ColourChanged, Code::GradientChanged, Code::ColourChanged,
                                           Code::GradientChanged }));
}
