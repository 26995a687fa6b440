// GIF over giflib. Every frame of an animation is a page: page n is the
// picture a viewer shows at that frame, the earlier frames drawn and disposed
// of as they say. The transparent colour is that of the frame's graphics
// control block.
#include "Picture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// Read position over the caller's memory, which is not copied and must outlive the decoding. The
// offset at stays within size, as ReadBytes moves it by no more than what is left.
struct Source {
    const BYTE* data;
    size_t size;
    size_t at;
};

// giflib's read callback. Near the end it returns fewer bytes than asked, which giflib takes as a
// failed read, so a cut-off file ends in an error instead of reading past the buffer.
int ReadBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<Source*>(gif->UserData);
    if (count < 0)
        return 0;
    const size_t n = std::min<size_t>(size_t(count), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return int(n);
}

bool Matches(const BYTE* data, size_t size)
{
    // The size is tested first so that memcmp is not run on shorter or empty input.
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

// Holds the giflib handle for one call and closes it on each return path. giflib keeps the address
// of source, so the object has to stay where it was built, and a copy would close the same handle
// twice.
struct Gif {
    Source source;
    GifFileType* gif { nullptr };
    Gif(const BYTE* data, size_t size) : source { data, size, 0 }
    {
        int error = 0;
        // DGifOpen reads the header through the callback at once, so source must be set up by now.
        // On failure gif stays null, which users test before anything else.
        gif = DGifOpen(&source, ReadBytes, &error);
    }
    ~Gif()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

// A file without a table counts as 8 bits, the most a GIF index can have.
LONG BitsOf(const ColorMapObject* map)
{
    return map ? std::max(1, map->BitsPerPixel) : 8;
}

// Reads no further than the screen description, so the page number has no effect: all frames share
// the screen's size.
int Info(const BYTE* data, size_t size, int, IMGFILEINFO& info)
{
    Gif g(data, size);
    if (!g.gif)
        return IMG_ERROR_BAD_DATA;
    info.Width = g.gif->SWidth;
    info.Height = g.gif->SHeight;
    info.BitsPerPixel = BitsOf(g.gif->SColorMap);
    // An animation counts its frames only when it is read.
    info.PageCount = 1;
    return IMG_SUCCESS;
}

// The settings for the next image. The defaults describe an image that has no control block: no
// transparent index, no disposal and no delay.
struct Control {
    int transparent { -1 };
    int disposal { 0 };
    int delay { 0 };
};

void ReadControl(const GifByteType* block, Control& control)
{
    // Block: size 4, packed fields, delay (two bytes), transparent index.
    if (block[0] < 4)
        return;
    // Disposal sits in bits 2 to 4 of the packed byte, and bit 0 says whether the transparent
    // index counts. A packed value of 9 gives disposal (9 >> 2) & 7 = 2 and takes the index from
    // block[4]. The delay is stored low byte first.
    control.disposal = (block[1] >> 2) & 7;
    control.delay = block[2] | (block[3] << 8);
    control.transparent = (block[1] & 1) ? block[4] : -1;
}

// Draws frames from the first up to the page asked for, because a frame may cover just part of the
// screen and rely on what came before. It then reads on to the end of the file to count the
// remaining frames, so damage after the wanted page still makes the call fail.
int Decode(const BYTE* data, size_t size, int page, Picture& picture)
{
    Gif g(data, size);
    if (!g.gif)
        return IMG_ERROR_BAD_DATA;
    GifFileType* gif = g.gif;
    picture.width = gif->SWidth;
    picture.height = gif->SHeight;
    if (!AllocatePicture(picture, true))
        return IMG_ERROR_TOO_LARGE;
    const size_t pixels = picture.index.size();
    // The canvas as indexes; -1 where no frame has drawn (or disposal cleared):
    // those show the page's transparent colour, or the background.
    constexpr short kNothing = -1;
    // Entries are short so that -1 can stand apart from the 256 possible indexes.
    std::vector<short> canvas(pixels, kNothing);
    std::vector<short> saved;
    std::vector<GifPixelType> line;
    std::vector<RGBQUAD> shown;  // the table of the page shown
    auto table = [](const ColorMapObject* map) {
        std::vector<RGBQUAD> colours;
        for (int i = 0; map && i < map->ColorCount && i < 256; ++i)
            colours.push_back(RGBQUAD { map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0 });
        return colours;
    };
    Control control;
    Control pageControl;
    int frame = 0;
    bool found = false;
    LONG fileBits = BitsOf(gif->SColorMap);
    // Frames are kept as indexes into the shown page's table: each frame's
    // own table replaces it (the usual single-table animation keeps one).
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return IMG_ERROR_BAD_DATA;
        if (record == TERMINATE_RECORD_TYPE)
            break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return IMG_ERROR_BAD_DATA;
            if (code == GRAPHICS_EXT_FUNC_CODE && block)
                ReadControl(block, control);
            // The remaining sub-blocks must be read to the end, even those of extensions not used
            // here, or the next record would be looked for in the middle of this one.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return IMG_ERROR_BAD_DATA;
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return IMG_ERROR_BAD_DATA;
        const GifImageDesc& desc = gif->Image;
        // Checked before the line buffer is sized, as a frame's size is independent of the
        // screen's.
        if (!SizeAllowed(desc.Width, desc.Height))
            return IMG_ERROR_BAD_DATA;
        const bool drawn = frame <= page;
        if (!drawn) {
            // Later frames are only counted: their data is skipped undecoded.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
                return IMG_ERROR_BAD_DATA;
            while (block)
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
                    return IMG_ERROR_BAD_DATA;
            // A control block applies to one image only, so it is reset after a counted frame just
            // as after a drawn one.
            control = Control {};
            ++frame;
            continue;
        }
        // The page's settings are copied now because control is cleared at the end of the round. A
        // frame's own table takes precedence over the screen's for the depth.
        if (frame == page)
            pageControl = control, fileBits = BitsOf(desc.ColorMap ? desc.ColorMap : gif->SColorMap);
        // Disposal 3 brings back what was there before the frame, so the canvas must be saved
        // before drawing starts.
        if (control.disposal == 3)
            saved = canvas;
        line.resize(size_t(desc.Width));
        // Interlaced frames send their rows in four passes.
        std::vector<int> order;
        if (desc.Interlace) {
            // For a height of 10 the passes give rows 0 8, then 4, then 2 6, then 1 3 5 7 9. Each
            // row appears once, in the order the file sends them.
            for (int start : { 0, 4, 2, 1 })
                for (int y = start; y < desc.Height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)
                    order.push_back(y);
        } else {
            for (int y = 0; y < desc.Height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            // Rows that fall outside the canvas must still be decoded, since the compressed data
            // is one continuous stream.
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                return IMG_ERROR_BAD_DATA;
            const long cy = long(desc.Top) + y;
            if (cy < 0 || cy >= picture.height)
                continue;
            for (int x = 0; x < desc.Width; ++x) {
                const long cx = long(desc.Left) + x;
                // A transparent pixel leaves the earlier one in place. Without a transparent index
                // the value is -1, which no byte can equal.
                if (cx < 0 || cx >= picture.width || line[size_t(x)] == control.transparent)
                    continue;
                canvas[size_t(cy) * size_t(picture.width) + size_t(cx)] = short(line[size_t(x)]);
            }
        }
        if (frame == page) {
            shown = table(desc.ColorMap ? desc.ColorMap : gif->SColorMap);
            found = true;
        } else {
            // Disposal before the next frame.
            if (control.disposal == 2) {
                // Just the frame's rectangle is cleared, cut to the canvas. The page asked for
                // does not get here, so its own disposal does not affect the result.
                for (int y = std::max(0, desc.Top); y < std::min<long>(picture.height, long(desc.Top) + desc.Height); ++y)
                    for (int x = std::max(0, desc.Left); x < std::min<long>(picture.width, long(desc.Left) + desc.Width); ++x)
                        canvas[size_t(y) * size_t(picture.width) + size_t(x)] = kNothing;
            } else if (control.disposal == 3 && !saved.empty()) {
                canvas = saved;
            }
        }
        control = Control {};
        ++frame;
    }
    // A file with no image is damaged, while one that has images but too few is a wrong page
    // number: with 3 frames, pages 0 to 2 exist and 3 gives IMG_ERROR_PAGE.
    if (!found)
        return frame == 0 ? IMG_ERROR_BAD_DATA : IMG_ERROR_PAGE;
    picture.pages = UINT(frame);
    picture.palette = shown;
    picture.fileBits = std::min<LONG>(fileBits, 8);
    picture.delay = UINT(pageControl.delay);
    picture.transparentIndex = pageControl.transparent;
    // Untouched places take the transparent index when the page has one, so that they come out
    // with alpha 0 below; otherwise they take the screen's background index.
    const BYTE uncovered = BYTE(pageControl.transparent >= 0 ? pageControl.transparent : gif->SBackGroundColor);
    for (size_t i = 0; i < pixels; ++i)
        picture.index[i] = canvas[i] == kNothing ? uncovered : BYTE(canvas[i]);
    for (size_t i = 0; i < pixels; ++i) {
        const BYTE v = picture.index[i];
        // An index beyond the table is shown as black instead of reading past the palette.
        const RGBQUAD c = v < picture.palette.size() ? picture.palette[v] : RGBQUAD {};
        BYTE* p = &picture.rgba[i * 4];
        p[0] = c.rgbRed, p[1] = c.rgbGreen, p[2] = c.rgbBlue;
        p[3] = int(v) == picture.transparentIndex ? 0 : 255;
    }
    return IMG_SUCCESS;
}

struct Sink {
    std::vector<BYTE>* out;
};

// giflib's write callback, which appends to the caller's vector. Returning the full count tells
// giflib that the write succeeded.
int WriteBytes(GifFileType* gif, const GifByteType* data, int count)
{
    auto* sink = static_cast<Sink*>(gif->UserData);
    sink->out->insert(sink->out->end(), data, data + count);
    return count;
}

// A colour table of 2^bits entries holding the palette.
ColorMapObject* MakeMap(const std::vector<RGBQUAD>& palette, int bits)
{
    // The table size must be a power of two. Palette entries beyond it are dropped, and the caller
    // frees the map.
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map)
        return nullptr;
    for (size_t i = 0; i < palette.size() && i < size_t(1) << bits; ++i)
        map->Colors[i] = GifColorType { palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue };
    return map;
}

// The table's bits: the rows' own, or as many as the palette needs.
int BitsFor(const Rows& rows)
{
    if (rows.fileBits > 0 && rows.fileBits < 8)
        return int(rows.fileBits);
    // Finds the smallest table that holds the palette, from 1 to 8 bits: 5 colours pass 2 and 4
    // and stop at 8 entries, so 3 bits. An empty palette still gets 1.
    int bits = 1;
    while ((1u << bits) < rows.palette.size() && bits < 8)
        ++bits;
    return bits;
}

// A single picture gets the block only for its transparency, so without that its delay and
// disposal are not written. An animation passes always, since its frames need both.
int PutControl(GifFileType* gif, const Rows& rows, bool always)
{
    if (!always && rows.transparentIndex < 0)
        return GIF_OK;
    GraphicsControlBlock control {};
    control.DisposalMode = int(std::min<UINT>(rows.disposal, 3));
    control.UserInputFlag = false;
    control.DelayTime = int(std::min<UINT>(rows.delay, 0xFFFF));
    control.TransparentColor = rows.transparentIndex >= 0 ? rows.transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    const size_t length = EGifGCBToExtension(&control, block);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block);
}

// One frame's image: its descriptor (with a table of its own when given)
// and its rows, interlaced in four passes when asked.
int PutImage(GifFileType* gif, const Rows& rows, int bits, const ColorMapObject* local)
{
    const int left = int(std::clamp<LONG>(rows.left, 0, 0xFFFF));
    const int top = int(std::clamp<LONG>(rows.top, 0, 0xFFFF));
    if (EGifPutImageDesc(gif, left, top, rows.width, rows.height, rows.interlace, local) == GIF_ERROR)
        return IMG_ERROR_FILE_WRITE;
    // Indexes above the table are lowered to its last entry: with 3 bits the limit is 7 and an
    // index of 9 is written as 7.
    const BYTE limit = BYTE((1 << bits) - 1);
    std::vector<GifPixelType> line(size_t(rows.width));
    auto put = [&](LONG y) {
        const BYTE* row = rows.Row(y);
        for (LONG x = 0; x < rows.width; ++x)
            line[size_t(x)] = std::min(row[x], limit);
        return EGifPutLine(gif, line.data(), rows.width) != GIF_ERROR;
    };
    if (rows.interlace) {
        // Start and step of each pass, the same order Decode uses when it reads interlaced rows.
        for (auto [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
            for (LONG y = start; y < rows.height; y += step)
                if (!put(y))
                    return IMG_ERROR_FILE_WRITE;
    } else {
        for (LONG y = 0; y < rows.height; ++y)
            if (!put(y))
                return IMG_ERROR_FILE_WRITE;
    }
    return IMG_SUCCESS;
}

int Encode(const Rows& rows, int, std::vector<BYTE>& out)
{
    Sink sink { &out };
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, WriteBytes, &error);
    if (!gif)
        return IMG_ERROR_NO_MEMORY;
    const int bits = BitsFor(rows);
    ColorMapObject* map = MakeMap(rows.palette, bits);
    int result = map ? IMG_SUCCESS : IMG_ERROR_NO_MEMORY;
    if (map) {
        // The 89a version is set because the graphics control extension does not exist in 87a. It
        // has to be chosen before the screen description, which writes the header.
        EGifSetGifVersion(gif, true);
        if (EGifPutScreenDesc(gif, rows.width, rows.height, bits, 0, map) == GIF_ERROR ||
            PutControl(gif, rows, false) == GIF_ERROR)
            result = IMG_ERROR_FILE_WRITE;
        if (result == IMG_SUCCESS)
            result = PutImage(gif, rows, bits, nullptr);
        // giflib made its own copy of the table, so this one can go before the file is closed.
        GifFreeMapObject(map);
    }
    // Closing writes the trailer and frees the handle, so it is done after errors too. Its failure
    // is reported only when no earlier error is already held.
    if (EGifCloseFile(gif, &error) == GIF_ERROR && result == IMG_SUCCESS)
        result = IMG_ERROR_FILE_WRITE;
    return result;
}

} // namespace

// Writes the screen, the optional loop block and then a control block and an image for each frame.
// After the handle is opened, errors are kept in result instead of returned at once, so that the
// tables and the handle are released at the end.
int EncodeGifAnimation(const std::vector<Rows>& frames, const IMGSAVEOPTIONS& options, std::vector<BYTE>& out)
{
    if (frames.empty())
        return IMG_ERROR_NO_BITMAP;
    // The screen holds every frame where it is placed.
    LONG width = 0;
    LONG height = 0;
    for (const Rows& frame : frames) {
        // A frame reaches from its offset to offset plus size: 100 wide at left 10 needs 110. The
        // offsets are limited exactly as in PutImage, so the screen matches where the frames are
        // written.
        width = std::max(width, std::clamp<LONG>(frame.left, 0, 0xFFFF) + frame.width);
        height = std::max(height, std::clamp<LONG>(frame.top, 0, 0xFFFF) + frame.height);
    }
    if (width > 0xFFFF || height > 0xFFFF)
        return IMG_ERROR_TOO_LARGE;
    const bool global = (options.Flags & IMG_SAVE_GLOBAL_PALETTE) != 0;
    std::vector<RGBQUAD> globalPalette;
    if (global)
        globalPalette.assign(options.GlobalPalette, options.GlobalPalette + std::min<UINT>(options.GlobalPaletteCount, 256));
    // The first frame sets the table size for the screen and for all local tables.
    const int bits = BitsFor(frames.front());
    Sink sink { &out };
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, WriteBytes, &error);
    if (!gif)
        return IMG_ERROR_NO_MEMORY;
    ColorMapObject* screenMap = MakeMap(global ? globalPalette : frames.front().palette, bits);
    int result = screenMap ? IMG_SUCCESS : IMG_ERROR_NO_MEMORY;
    EGifSetGifVersion(gif, true);
    if (result == IMG_SUCCESS && EGifPutScreenDesc(gif, int(width), int(height), bits, 0, screenMap) == GIF_ERROR)
        result = IMG_ERROR_FILE_WRITE;
    if (result == IMG_SUCCESS && (options.Flags & IMG_SAVE_LOOP)) {
        // The application block that tells viewers how often to repeat.
        const GifByteType id[] = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
        const UINT loops = std::min<UINT>(options.LoopCount, 0xFFFF);
        // The count is written low byte first: 500 is 0x1F4 and goes out as 0xF4, 0x01.
        const GifByteType count[] = { 1, GifByteType(loops & 0xFF), GifByteType(loops >> 8) };
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof id, id) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, sizeof count, count) == GIF_ERROR || EGifPutExtensionTrailer(gif) == GIF_ERROR)
            result = IMG_ERROR_FILE_WRITE;
    }
    for (size_t i = 0; result == IMG_SUCCESS && i < frames.size(); ++i) {
        const Rows& frame = frames[i];
        if (PutControl(gif, frame, true) == GIF_ERROR) {
            result = IMG_ERROR_FILE_WRITE;
            break;
        }
        // A frame whose colours differ from the screen's carries its own table.
        ColorMapObject* local = nullptr;
        // Comparing the sizes first means the loop below can index both palettes with the same c.
        // A null local leaves the frame on the screen's table; with a global palette no frame gets
        // its own.
        if (!global && i > 0 && frame.palette.size() != frames.front().palette.size()) {
            local = MakeMap(frame.palette, bits);
        } else if (!global && i > 0) {
            for (size_t c = 0; c < frame.palette.size() && !local; ++c) {
                const RGBQUAD& a = frame.palette[c];
                const RGBQUAD& b = frames.front().palette[c];
                if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue)
                    local = MakeMap(frame.palette, bits);
            }
        }
        result = PutImage(gif, frame, bits, local);
        if (local)
            GifFreeMapObject(local);
    }
    if (screenMap)
        GifFreeMapObject(screenMap);
    if (EGifCloseFile(gif, &error) == GIF_ERROR && result == IMG_SUCCESS)
        result = IMG_ERROR_FILE_WRITE;
    return result;
}

namespace {
} // namespace

// Bit 1 alone is set in the write depths, so Encode in the file code lets just 8-bit rows through,
// after depths of 1 to 7 have been raised to 8.
const Codec kGifCodec { IMG_FILE_GIF, Matches, Info, Decode, 1u << 1, Encode };

} // namespace imaging
