/*
 * Plays a list of frames onto a display bitmap, one small step per call of ImgProcessPlayback, so
 * the caller keeps control between steps. A frame is announced, drawn, held for its delay and then
 * disposed of, and the returned state tells the caller which of these happened. Drawing records
 * the frame's clipped rectangle and disposal, and the later disposal works from that record. Both
 * add the area they changed to an update rectangle, which the caller fetches and clears to know
 * what to repaint. Calls on one playback share this state without a lock.
 */
#include <vnimaging.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The longest a delay wait holds the caller before it answers again.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// The usual round is PreRender, Render, Wait. Between two frames the disposal is done within Wait;
// the Dispose step serves the last frame, at the start of the next round.
enum class Step { Dispose, PreRender, Render, Wait };

RECT FrameRect(const IMGBITMAPHANDLE &frame)
{
    return { frame.Left, frame.Top, frame.Left + frame.Width, frame.Top + frame.Height };
}

// A rectangle wholly outside the display comes back as all zeros, so loops over it do not run.
RECT Clip(RECT r, const IMGBITMAPHANDLE &display)
{
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, display.Width);
    r.bottom = std::min<LONG>(r.bottom, display.Height);
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

bool IsEmpty(const RECT &r) { return r.right <= r.left || r.bottom <= r.top; }

// Empty rectangles are skipped because taking minimums with a zeroed one would stretch the result
// to the origin. For example, 10,10,20,20 and 30,5,40,15 unite to 10,5,40,20.
void Unite(RECT &into, const RECT &r)
{
    if (IsEmpty(r))
        return;
    if (IsEmpty(into)) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

LONG PixelBytes(LONG bits) { return bits / 8; }

} // namespace

// The display and the list are borrowed: both must outlive the playback, which neither copies nor
// frees them.
struct _IMGPLAYBACK {
    IMGBITMAPHANDLE *display { nullptr };
    HIMGBITMAPLIST list { nullptr };
    COLORREF background { 0 };
    UINT index { 0 };
    Step next { Step::PreRender };
    // The frame last drawn, its disposal and, for a frame disposed to what
    // was there before, the display's pixels under it.
    RECT drawnRect {};
    UINT drawnDisposal { IMG_DISPOSE_NONE };
    std::vector<BYTE> saved;
    Clock::time_point shownUntil {};
    RECT update {};
    // Scratch space for one row of a frame, kept between frames to save allocations.
    std::vector<BYTE> row;

    bool Frame(UINT i, IMGBITMAPHANDLE &frame) const
    {
        ImgInitBitmapHandle(&frame);
        return ImgGetBitmapListItem(list, i, &frame) == IMG_SUCCESS;
    }
    UINT Count() const
    {
        UINT count = 0;
        ImgGetBitmapListCount(list, &count);
        return count;
    }

    // Stores the covered pixels as tightly packed rows. Dispose recomputes the same row length, so
    // the display's depth must not change between drawing a frame and disposing of it.
    void SaveUnder(const RECT &r)
    {
        const LONG bytes = (r.right - r.left) * PixelBytes(display->BitsPerPixel);
        saved.resize(static_cast<size_t>(bytes) * static_cast<size_t>(r.bottom - r.top));
        for (LONG y = r.top; y < r.bottom; ++y)
            std::copy_n(ImgGetRow(display, y) + r.left * PixelBytes(display->BitsPerPixel), bytes,
                        saved.data() + static_cast<size_t>(y - r.top) * bytes);
    }

    // Undoes the last drawn frame as its disposal asks. It relies on what Render recorded and not
    // on index, which may already point to the next frame. Other disposals leave the pixels and
    // the update rectangle alone.
    void Dispose()
    {
        const RECT r = drawnRect;
        const LONG px = PixelBytes(display->BitsPerPixel);
        if (drawnDisposal == IMG_DISPOSE_BACKGROUND) {
            const COLORREF c = ImgResolveColour(display, background);
            for (LONG y = r.top; y < r.bottom; ++y) {
                BYTE *p = ImgGetRow(display, y) + r.left * px;
                for (LONG x = r.left; x < r.right; ++x, p += px) {
                    if (px == 1) {
                        // An 8-bit display gets the low byte of the background unchanged, which
                        // lets it carry a palette index; deeper displays use the resolved colour.
                        p[0] = GetRValue(background);
                        continue;
                    }
                    const bool bgr = display->Order != IMG_ORDER_RGB;
                    p[0] = bgr ? GetBValue(c) : GetRValue(c);
                    p[1] = GetGValue(c);
                    p[2] = bgr ? GetRValue(c) : GetBValue(c);
                    if (px == 4)
                        p[3] = 255;
                }
            }
            Unite(update, r);
        } else if (drawnDisposal == IMG_DISPOSE_PREVIOUS && !saved.empty()) {
            const LONG bytes = (r.right - r.left) * px;
            for (LONG y = r.top; y < r.bottom; ++y)
                std::copy_n(saved.data() + static_cast<size_t>(y - r.top) * bytes, bytes,
                            ImgGetRow(display, y) + r.left * px);
            Unite(update, r);
        }
        // Emptying the buffer keeps old pixels from being restored a second time.
        saved.clear();
    }

    void Render(const IMGBITMAPHANDLE &frame)
    {
        const RECT r = Clip(FrameRect(frame), *display);
        // Recorded before the early return, so that after a frame lying outside the display the
        // next Dispose works on an empty rectangle and not on that of an earlier frame.
        drawnRect = r;
        drawnDisposal = frame.Disposal;
        if (IsEmpty(r))
            return;
        // This has to come before the drawing loop, while the display still shows what was there
        // before.
        if (frame.Disposal == IMG_DISPOSE_PREVIOUS)
            SaveUnder(r);
        const LONG px = PixelBytes(display->BitsPerPixel);
        const LONG width = r.right - r.left;
        // A frame with Left -5 is clipped to column 0 and so starts at its own column 5.
        const LONG firstColumn = r.left - frame.Left;
        // A transparent colour: a palette index of an 8-bit frame, or a colour.
        const bool keyed = frame.Flags.Transparency != 0;
        // Comparing indexes keeps apart two palette entries that have the same colour; only the
        // named one is transparent.
        const bool keyIndex = keyed && frame.BitsPerPixel == 8 && IMG_IS_PALETTE_COLOUR(frame.Transparency);
        const COLORREF key = keyed ? ImgResolveColour(&frame, frame.Transparency) : 0;
        // Four bytes per pixel cover the deepest format, because ImgConvertBuffer expands the row
        // in place.
        row.resize(static_cast<size_t>(width) * 4 + 4);
        for (LONG y = r.top; y < r.bottom; ++y) {
            const BYTE *src = ImgGetRow(&frame, y - frame.Top) + firstColumn * PixelBytes(frame.BitsPerPixel);
            BYTE *dst = ImgGetRow(display, y) + r.left * px;
            std::copy_n(src, width * PixelBytes(frame.BitsPerPixel), row.data());
            if (frame.BitsPerPixel != display->BitsPerPixel || frame.Order != display->Order)
                ImgConvertBuffer(row.data(), width, frame.BitsPerPixel, display->BitsPerPixel, frame.Order,
                                 display->Order, frame.PaletteCount ? frame.Palette : nullptr, frame.PaletteCount);
            for (LONG x = 0; x < width; ++x) {
                // The key is tested on the frame's own pixels, not on the converted row, where
                // different colours may have become the same grey. A skipped pixel leaves the
                // display showing through.
                if (keyed && IsKey(frame, src, x, keyIndex, key))
                    continue;
                std::copy_n(row.data() + x * px, px, dst + x * px);
            }
        }
        Unite(update, r);
    }

    static bool IsKey(const IMGBITMAPHANDLE &frame, const BYTE *src, LONG x, bool keyIndex, COLORREF key)
    {
        if (keyIndex)
            return src[x] == (frame.Transparency & 0xFF);
        COLORREF colour;
        if (frame.BitsPerPixel == 8) {
            const BYTE i = src[x];
            // Outside the palette, or without one, the value counts as a grey level.
            colour = i < frame.PaletteCount ? RGB(frame.Palette[i].rgbRed, frame.Palette[i].rgbGreen,
                                                  frame.Palette[i].rgbBlue)
                                            : RGB(i, i, i);
        } else {
            const BYTE *p = src + x * PixelBytes(frame.BitsPerPixel);
            colour = frame.Order == IMG_ORDER_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
        }
        return colour == key;
    }
};

// Prepares the state without drawing; the first step comes with ImgProcessPlayback. The depth
// check makes PixelBytes exact for the display.
int ImgCreatePlayback(HIMGPLAYBACK *phPlayback, IMGBITMAPHANDLE *pDisplay, HIMGBITMAPLIST hList,
                      COLORREF background)
{
    if (!phPlayback || !pDisplay || !pDisplay->Data || !hList)
        return IMG_ERROR_INV_PARAMETER;
    if (pDisplay->BitsPerPixel != 8 && pDisplay->BitsPerPixel != 24 && pDisplay->BitsPerPixel != 32)
        return IMG_ERROR_INV_PARAMETER;
    auto *playback = new (std::nothrow) _IMGPLAYBACK;
    if (!playback)
        return IMG_ERROR_NO_MEMORY;
    playback->display = pDisplay;
    playback->list = hList;
    playback->background = background;
    *phPlayback = playback;
    return IMG_SUCCESS;
}

// Frees the playback and its buffers. The display keeps the last picture drawn.
int ImgDestroyPlayback(HIMGPLAYBACK hPlayback)
{
    if (!hPlayback)
        return IMG_ERROR_INV_PARAMETER;
    delete hPlayback;
    return IMG_SUCCESS;
}

// Performs one step and reports it in puState; the caller repeats the call for as long as it wants
// to play. The frame count is read anew each time, so index is brought back to 0 if the list has
// become shorter.
int ImgProcessPlayback(HIMGPLAYBACK hPlayback, UINT *puState)
{
    if (!hPlayback || !puState)
        return IMG_ERROR_INV_PARAMETER;
    _IMGPLAYBACK &p = *hPlayback;
    const UINT count = p.Count();
    if (count == 0) {
        *puState = IMG_PLAY_END;
        return IMG_SUCCESS;
    }
    if (p.index >= count)
        p.index = 0;
    switch (p.next) {
    case Step::Dispose:
        p.Dispose();
        p.next = Step::PreRender;
        *puState = IMG_PLAY_DISPOSED;
        return IMG_SUCCESS;
    case Step::PreRender:
        p.next = Step::Render;
        *puState = IMG_PLAY_PRERENDER;
        return IMG_SUCCESS;
    case Step::Render: {
        IMGBITMAPHANDLE frame;
        // Neither index nor next has changed here, so the following call tries the same frame
        // again.
        if (!p.Frame(p.index, frame))
            return IMG_ERROR_INDEX;
        p.Render(frame);
        // Delay counts hundredths of a second: 10 means 100 milliseconds, measured from the end of
        // drawing.
        p.shownUntil = Clock::now() + std::chrono::milliseconds(10 * static_cast<int64_t>(frame.Delay));
        p.next = Step::Wait;
        *puState = IMG_PLAY_RENDERED;
        return IMG_SUCCESS;
    }
    case Step::Wait: {
        const auto now = Clock::now();
        if (now < p.shownUntil) {
            // Sleeps for the remaining time but at most one slice. If the delay has run out by
            // then, this same call goes on to the next frame instead of reporting another wait.
            std::this_thread::sleep_for(std::min<Clock::duration>(p.shownUntil - now, kWaitSlice));
            if (Clock::now() < p.shownUntil) {
                *puState = IMG_PLAY_WAITDELAY;
                return IMG_SUCCESS;
            }
        }
        // The end is reported once per round and does not stop the playback: another call disposes
        // of the last frame and starts over. After this state ImgGetPlaybackIndex already gives 0.
        if (p.index + 1 >= count) {
            // The last frame stays until the next round disposes of it.
            p.index = 0;
            p.next = Step::Dispose;
            *puState = IMG_PLAY_END;
            return IMG_SUCCESS;
        }
        ++p.index;
        p.Dispose();
        p.next = Step::PreRender;
        *puState = IMG_PLAY_DISPOSED;
        return IMG_SUCCESS;
    }
    }
    return IMG_ERROR_INV_PARAMETER;
}

// After a rendered state this is the frame just drawn; after a disposed state it is the one about
// to be drawn.
int ImgGetPlaybackIndex(HIMGPLAYBACK hPlayback, UINT *puIndex)
{
    if (!hPlayback || !puIndex)
        return IMG_ERROR_INV_PARAMETER;
    *puIndex = hPlayback->index;
    return IMG_SUCCESS;
}

// Gives the area changed since it was last cleared, in display coordinates. Without bClear the
// area keeps growing, so a caller that repaints should clear it.
int ImgGetPlaybackUpdateRect(HIMGPLAYBACK hPlayback, RECT *pRect, BOOL bClear)
{
    if (!hPlayback || !pRect)
        return IMG_ERROR_INV_PARAMETER;
    *pRect = hPlayback->update;
    if (bClear)
        hPlayback->update = {};
    return IMG_SUCCESS;
}
