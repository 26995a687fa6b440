// Decoding, encoding and smooth scaling of pictures for CLtBitmap. The bitmap
// itself is part of the Qt-free core; the codec that the rendering library
// installs when it loads works through Qt's image classes. Without one (the
// engine alone) pictures held as PNG or JPEG cannot be read or written and
// bitmaps cannot be resized smoothly: each such call fails.
#pragma once

#include <afx.h>

#include <functional>
#include <string>
#include <vector>

namespace QuarnGDI::Detail {

// Pixels as 0xAARRGGBB, row by row from the top.
struct Picture {
    LONG width = 0;
    LONG height = 0;
    std::vector<DWORD> argb;
    bool alpha = false; // the top byte is meant
    bool grey = false;  // every pixel is a grey
};

class CPictureCodec
{
public:
    virtual ~CPictureCodec() = default;

    // fits is asked of the picture's size before it is decoded, when the file
    // says it. format: "PNG", "JPEG" or null (whatever the bytes are).
    virtual bool Read(const void *data, size_t size, const char *format,
                      const std::function<bool(LONG, LONG)> &fits, Picture &out) const = 0;
    virtual bool ReadFile(const std::string &nativePath, const std::function<bool(LONG, LONG)> &fits,
                          Picture &out) const = 0;
    // PNG keeps the alpha when the picture has it; JPEG drops it (quality 0-100).
    virtual bool Write(const Picture &in, bool jpeg, int quality, std::vector<BYTE> &file) const = 0;
    // The format follows the path's extension.
    virtual bool WriteFile(const Picture &in, const std::string &nativePath) const = 0;
    virtual bool Scale(const Picture &in, LONG width, LONG height, Picture &out) const = 0;
    // One byte a pixel, scaled the same way.
    virtual bool ScaleGrey(const std::vector<BYTE> &in, LONG width, LONG height, LONG toWidth, LONG toHeight,
                           std::vector<BYTE> &out) const = 0;
};

// The installed codec, or null.
const CPictureCodec *GetPictureCodec();
void SetPictureCodec(const CPictureCodec *codec);

}  // namespace QuarnGDI::Detail
