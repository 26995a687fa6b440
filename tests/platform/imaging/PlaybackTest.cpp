// Animation playback: the states of one round and the next, what each
// disposal leaves on the display, transparent pixels, frames of another
// depth and the update rectangle.
#include <vnimaging.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

// A 24-bit frame of one colour (BGR bytes).
IMGBITMAPHANDLE Solid(LONG width, LONG height, BYTE b, BYTE g, BYTE r)
{
    IMGBITMAPHANDLE bitmap;
    EXPECT_EQ(ImgCreateBitmap(&bitmap, width, height, 24), IMG_SUCCESS);
    EXPECT_EQ(ImgFillBitmap(&bitmap, RGB(r, g, b)), IMG_SUCCESS);
    return bitmap;
}

// Works for 24-bit BGR bitmaps only, such as the display: three bytes a pixel, swapped into the
// red, green, blue order of COLORREF.
COLORREF Pixel(const IMGBITMAPHANDLE& bitmap, LONG x, LONG y)
{
    const BYTE* p = ImgGetRow(&bitmap, y) + x * 3;
    return RGB(p[2], p[1], p[0]);
}

// Holds a frame list, a display and the playback that draws the one onto the other. A test fills
// the list with Add, calls Start once, then drives the playback with StepsTo and looks at the
// display's pixels.
class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(ImgCreateBitmapList(&m_list), IMG_SUCCESS); }
    // The playback goes first because it was created over the display and the list. It may be null
    // if a test stops before Start. The pointer is not reset here, so a test that calls this
    // itself must do that.
    void TearDown() override
    {
        if (m_playback)
            ImgDestroyPlayback(m_playback);
        ImgFreeBitmap(&m_display);
        ImgDestroyBitmapList(m_list);
    }
    // The handle is passed by value, so setting the position, disposal and delay does not alter
    // the caller's own. The delay is in hundredths of a second: 200 means two seconds.
    void Add(IMGBITMAPHANDLE frame, LONG left, LONG top, UINT disposal, UINT delay = 0)
    {
        frame.Left = left;
        frame.Top = top;
        frame.Disposal = disposal;
        frame.Delay = delay;
        ASSERT_EQ(ImgInsertBitmapListItem(m_list, IMG_APPEND, &frame), IMG_SUCCESS);
    }
    void Start()
    {
        // The display starts black and the background is white, so a test can tell untouched
        // pixels from ones cleared to the background.
        m_display = Solid(8, 8, 0, 0, 0);
        ASSERT_EQ(ImgCreatePlayback(&m_playback, &m_display, m_list, RGB(255, 255, 255)), IMG_SUCCESS);
    }
    // Steps until the state (or a bound), returning the states passed.
    std::vector<UINT> StepsTo(UINT until)
    {
        std::vector<UINT> states;
        // The bound keeps a playback that never reaches the wanted state from hanging the test;
        // the caller's comparison then fails instead.
        for (int i = 0; i < 1000; ++i) {
            UINT state = 0;
            EXPECT_EQ(ImgProcessPlayback(m_playback, &state), IMG_SUCCESS);
            // Waiting answers are left out because their number depends on the machine's timing,
            // which would make the returned sequence vary.
            if (state != IMG_PLAY_WAITDELAY)
                states.push_back(state);
            if (state == until)
                break;
        }
        return states;
    }

    HIMGBITMAPLIST m_list { nullptr };
    IMGBITMAPHANDLE m_display {};
    HIMGPLAYBACK m_playback { nullptr };
};

TEST_F(PlaybackTest, OneRoundThenTheNextStartsFromTheFirstFrame)
{
    Add(Solid(8, 8, 0, 0, 255), 0, 0, IMG_DISPOSE_NONE);
    Add(Solid(8, 8, 0, 255, 0), 0, 0, IMG_DISPOSE_NONE);
    Start();
    // A frame passes through PRERENDER, RENDERED and DISPOSED, but the last frame of a round
    // answers END where the others answer DISPOSED.
    const std::vector<UINT> round { IMG_PLAY_PRERENDER, IMG_PLAY_RENDERED, IMG_PLAY_DISPOSED,
                                    IMG_PLAY_PRERENDER, IMG_PLAY_RENDERED, IMG_PLAY_END };
    EXPECT_EQ(StepsTo(IMG_PLAY_END), round);
    EXPECT_EQ(Pixel(m_display, 3, 3), RGB(0, 255, 0));
    UINT index = 9;
    // The last frame's disposal comes only after END, as the first step of the next round. The
    // index starts at 9 so that reading 0 proves the call wrote it.
    EXPECT_EQ(StepsTo(IMG_PLAY_PRERENDER), (std::vector<UINT> { IMG_PLAY_DISPOSED, IMG_PLAY_PRERENDER }));
    ImgGetPlaybackIndex(m_playback, &index);
    EXPECT_EQ(index, 0u);
    StepsTo(IMG_PLAY_RENDERED);
    EXPECT_EQ(Pixel(m_display, 3, 3), RGB(255, 0, 0));
}

TEST_F(PlaybackTest, DisposalDecidesWhatTheNextFrameIsDrawnOver)
{
    const struct {
        UINT disposal;
        COLORREF underSecond;  // a pixel of the first frame's area that the second does not cover
    } cases[] = {
        { IMG_DISPOSE_NONE, RGB(255, 0, 0) },
        { IMG_DISPOSE_LEAVE, RGB(255, 0, 0) },
        { IMG_DISPOSE_BACKGROUND, RGB(255, 255, 255) },
        { IMG_DISPOSE_PREVIOUS, RGB(0, 0, 0) },
    };
    for (const auto& c : cases) {
        // Each case needs a fresh list, display and playback, so the fixture is torn down and set
        // up by hand. Without the null, a case that failed before Start would destroy the old
        // playback twice.
        TearDown();
        m_playback = nullptr;
        SetUp();
        // Red covers (2,2) to (6,6) and green (0,0) to (2,2), with no overlap. Pixel (4, 4)
        // therefore shows only what the first frame's disposal left.
        Add(Solid(4, 4, 0, 0, 255), 2, 2, c.disposal);
        Add(Solid(2, 2, 0, 255, 0), 0, 0, IMG_DISPOSE_NONE);
        Start();
        StepsTo(IMG_PLAY_RENDERED);
        RECT update {};
        // TRUE empties the rectangle once it is read, so the next reading covers only what changed
        // since. Here it is the first frame: left 2, bottom 2 + 4 = 6.
        ImgGetPlaybackUpdateRect(m_playback, &update, TRUE);
        EXPECT_EQ(update.left, 2);
        EXPECT_EQ(update.bottom, 6);
        StepsTo(IMG_PLAY_RENDERED);
        EXPECT_EQ(Pixel(m_display, 4, 4), c.underSecond) << "disposal " << c.disposal;
        EXPECT_EQ(Pixel(m_display, 1, 1), RGB(0, 255, 0));
        EXPECT_EQ(Pixel(m_display, 7, 7), RGB(0, 0, 0)) << "outside both frames";
        ImgGetPlaybackUpdateRect(m_playback, &update, TRUE);
        // Restoring the background or the previous picture changes the first frame's area again,
        // so the rectangle reaches to 6. Otherwise just the second frame was drawn and it ends at
        // 2.
        const LONG right = c.disposal == IMG_DISPOSE_BACKGROUND || c.disposal == IMG_DISPOSE_PREVIOUS ? 6 : 2;
        EXPECT_EQ(update.right, right) << "disposal " << c.disposal;
        ImgGetPlaybackUpdateRect(m_playback, &update, FALSE);
        EXPECT_EQ(update.right - update.left, 0) << "cleared";
    }
}

TEST_F(PlaybackTest, TransparentPixelsAndPaletteFramesAndClipping)
{
    // An 8-bit frame with a palette: index 1 transparent, index 2 blue.
    IMGBITMAPHANDLE indexed;
    ASSERT_EQ(ImgCreateBitmap(&indexed, 4, 1, 8), IMG_SUCCESS);
    indexed.PaletteCount = 3;
    // Green should never show, as its index is the transparent one; seeing it would mean that the
    // transparency was ignored.
    indexed.Palette[1] = { 0, 255, 0, 0 };
    indexed.Palette[2] = { 255, 0, 0, 0 };
    // Placed at column 6 of an 8-wide display, the first two pixels, blue and transparent, land on
    // columns 6 and 7. The other two fall outside and must be clipped.
    const BYTE row[4] = { 2, 1, 2, 1 };
    ImgPutBitmapRow(&indexed, row, 0, 4);
    indexed.Flags.Transparency = 1;
    indexed.Transparency = IMG_PALETTE_COLOUR(1);
    Add(indexed, 6, 0, IMG_DISPOSE_NONE);  // half of it past the right edge
    Start();
    StepsTo(IMG_PLAY_RENDERED);
    EXPECT_EQ(Pixel(m_display, 6, 0), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(m_display, 7, 0), RGB(0, 0, 0)) << "transparent";
}

TEST_F(PlaybackTest, ADelayIsWaitedOutInShortSteps)
{
    // Two seconds: long enough that a loaded machine's late wake-ups still
    // leave several short answers, and that one step holding the caller for
    // the whole delay would stand out.
    Add(Solid(8, 8, 0, 0, 255), 0, 0, IMG_DISPOSE_NONE, 200);
    Start();
    StepsTo(IMG_PLAY_RENDERED);
    // The clock starts once the frame is on the display, because its delay runs between RENDERED
    // and the next state.
    const auto start = std::chrono::steady_clock::now();
    int waits = 0;
    // Starting with the waiting state lets the loop run at least once, so the first call is timed
    // too.
    UINT state = IMG_PLAY_WAITDELAY;
    while (state == IMG_PLAY_WAITDELAY) {
        const auto before = std::chrono::steady_clock::now();
        ImgProcessPlayback(m_playback, &state);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        // The comparison adds 1 for a waiting answer and 0 for the final one, which is END as
        // there is a single frame.
        waits += state == IMG_PLAY_WAITDELAY;
    }
    EXPECT_EQ(state, static_cast<UINT>(IMG_PLAY_END));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_GE(waits, 2);
}

TEST(PlaybackArguments, RefusesMissingParts)
{
    HIMGPLAYBACK playback = nullptr;
    IMGBITMAPHANDLE empty;
    ImgInitBitmapHandle(&empty);
    HIMGBITMAPLIST list = nullptr;
    ImgCreateBitmapList(&list);
    // A display without pixels is refused even though the list is valid.
    EXPECT_EQ(ImgCreatePlayback(&playback, &empty, list, 0), IMG_ERROR_INV_PARAMETER);
    IMGBITMAPHANDLE display = Solid(2, 2, 0, 0, 0);
    ASSERT_EQ(ImgCreatePlayback(&playback, &display, list, 0), IMG_SUCCESS);
    UINT state = 0;
    // With no frames there is no PRERENDER or RENDERED; the very first call answers END, so a
    // caller's loop still stops.
    EXPECT_EQ(ImgProcessPlayback(playback, &state), IMG_SUCCESS);
    EXPECT_EQ(state, static_cast<UINT>(IMG_PLAY_END)) << "an empty list ends at once";
    ImgDestroyPlayback(playback);
    ImgFreeBitmap(&display);
    ImgDestroyBitmapList(list);
}

} // namespace
