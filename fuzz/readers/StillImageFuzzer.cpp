// Picture files from outside through the still-image reader: its description and
// both ways it decodes a page (into the frame's memory at the file's depth, and row
// by row from another depth), at the picture's size and at a fixed smaller one.
#include "readers/image/ImageMiner.h"

#include "engine/bitmaps/Bitmap.h"
#include "engine/formats/VideoStreamInfo.h"

#include <vnpath.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// One file per process, rewritten for each input.
const std::string& InputPath()
{
    static const std::string path = "/tmp/fuzz_readers_still_" + std::to_string(getpid());
    return path;
}

void Decode(const CString& path, LONG page, LONG width, LONG height, LONG pixelFormat)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    if (bitmap->CreateEx(width, height, Kernel::PixelFormat(pixelFormat), true, false))
        QuarnAV::CImageMiner::DecodePicture(path, page, *bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(InputPath().c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    const CString path = VnFromNativePath(InputPath()).c_str();

    QuarnAV::CVideoStreamInfo info;
    if (QuarnAV::CImageMiner::GetImageFileFormat(path, info)) {
        const CSize frame = info.GetDIBFormat().GetFrameSize();
        // Larger pictures are left to the toolkit's own target: the reader adds
        // nothing that depends on the size.
        if (LONGLONG(frame.cx) * frame.cy <= 256 * 256) {
            for (LONG pixelFormat : { 1, 3 })
                Decode(path, 0, frame.cx, frame.cy, pixelFormat);
            Decode(path, 1, frame.cx, frame.cy, 3);
        }
    }
    for (LONG pixelFormat : { 1, 4 })
        Decode(path, -1, 7, 5, pixelFormat);
    return 0;
}
