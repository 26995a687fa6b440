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

struct Source {
    const BYTE* data;
    size_t size;
    size_t at;
};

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
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

struct Gif {
    Source source;
    GifFileType* gif { nullptr };
    Gif(const BYTE* data, size_t size) : source { data, size, 0 }
    {
        int error = 0;
        gif = DGifOpen(&source, ReadBytes, &error);
    }
    ~Gif()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

LONG BitsOf(const ColorMapObject* map)
{
    return map ? std::max(1, map->BitsPerPixel) : 8;
}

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
    control.disposal = (block[1] >> 2) & 7;
    control.delay = block[2] | (block[3] << 8);
    control.transparent = (block[1] & 1) ? block[4] : -1;
}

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
            control = Control {};
            ++frame;
            continue;
        }
        if (frame == page)
            pageControl = control, fileBits = BitsOf(desc.ColorMap ? desc.ColorMap : gif->SColorMap);
        if (control.disposal == 3)
            saved = canvas;
        line.resize(size_t(desc.Width));
        // Interlaced frames send their rows in four passes.
        std::vector<int> order;
        if (desc.Interlace) {
            for (int start : { 0, 4, 2, 1 })
                for (int y = start; y < desc.Height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)
                    order.push_back(y);
        } else {
            for (int y = 0; y < desc.Height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                return IMG_ERROR_BAD_DATA;
            const long cy = long(desc.Top) + y;
            if (cy < 0 || cy >= picture.height)
                continue;
            for (int x = 0; x < desc.Width; ++x) {
                const long cx = long(desc.Left) + x;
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
    if (!found)
        return frame == 0 ? IMG_ERROR_BAD_DATA : IMG_ERROR_PAGE;
    picture.pages = UINT(frame);
    picture.palette = shown;
    picture.fileBits = std::min<LONG>(fileBits, 8);
    picture.delay = UINT(pageControl.delay);
    picture.transparentIndex = pageControl.transparent;
    const BYTE uncovered = BYTE(pageControl.transparent >= 0 ? pageControl.transparent : gif->SBackGroundColor);
    for (size_t i = 0; i < pixels; ++i)
        picture.index[i] = canvas[i] == kNothing ? uncovered : BYTE(canvas[i]);
    for (size_t i = 0; i < pixels; ++i) {
        const BYTE v = picture.index[i];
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

int WriteBytes(GifFileType* gif, const GifByteType* data, int count)
{
    auto* sink = static_cast<Sink*>(gif->UserData);
    sink->out->insert(sink->out->end(), data, data + count);
    return count;
}

int Encode(const Rows& rows, int, std::vector<BYTE>& out)
{
    Sink sink { &out };
    int error = 0;
    GifFileType* gif = EGifOpen(&sink, WriteBytes, &error);
    if (!gif)
        return IMG_ERROR_NO_MEMORY;
    // The table is a power of two long.
    int bits = 1;
    while ((1u << bits) < rows.palette.size() && bits < 8)
        ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    int result = map ? IMG_SUCCESS : IMG_ERROR_NO_MEMORY;
    if (map) {
        for (size_t i = 0; i < rows.palette.size() && i < 256; ++i)
            map->Colors[i] = GifColorType { rows.palette[i].rgbRed, rows.palette[i].rgbGreen, rows.palette[i].rgbBlue };
        EGifSetGifVersion(gif, true);
        if (EGifPutScreenDesc(gif, rows.width, rows.height, bits, 0, map) == GIF_ERROR ||
            EGifPutImageDesc(gif, 0, 0, rows.width, rows.height, false, nullptr) == GIF_ERROR)
            result = IMG_ERROR_FILE_WRITE;
        for (LONG y = 0; result == IMG_SUCCESS && y < rows.height; ++y)
            if (EGifPutLine(gif, const_cast<GifPixelType*>(rows.Row(y)), rows.width) == GIF_ERROR)
                result = IMG_ERROR_FILE_WRITE;
        GifFreeMapObject(map);
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR && result == IMG_SUCCESS)
        result = IMG_ERROR_FILE_WRITE;
    return result;
}

} // namespace

const Codec kGifCodec { IMG_FILE_GIF, Matches, Info, Decode, 1u << 1, Encode };

} // namespace imaging
