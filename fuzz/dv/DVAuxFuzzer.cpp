// Every DV reader on the input as a frame of exactly its length and as a
// format block, and the pack writer on a frame buffer of that length; the
// sanitizers catch any access beyond it.
#include "engine/formats/PCMFormat.h"
#include "readers/dv/DVUtils.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DVUtils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that reading past it is caught.
    std::vector<BYTE> frame(data, data + size);
    const BYTE* p = frame.empty() ? nullptr : frame.data();

    volatile int sink = 0;
    sink = sink + FrameIs50Hz(p, frame.size());
    sink = sink + FrameGetInterlaceCode(p, frame.size());
    sink = sink + FrameGetPictureChange(p, frame.size());
    sink = sink + int(FrameGetPixelAspect(p, frame.size()));
    CPCMFormat format;
    double samples = 0;
    sink = sink + FrameGetAudioFormat(p, frame.size(), format, samples);

    DVINFO record {};
    if (CopyFormatRecord(record, p, frame.size())) {
        sink = sink + RecordIs50Hz(record) + RecordGetAudioFormat(record, format);
        sink = sink + int(RecordGetPixelAspect(record) + RecordGetSamplesPerFrame(record));
        std::vector<BYTE> block(FormatRecordBytes);
        StoreFormatRecord(record, block.data(), block.size());
    }

    // The writer with settings from the first bytes.
    if (size >= 4) {
        static const LONG Rates[] = { 48000, 44100, 32000, 22050 };
        const CPCMFormat written(Rates[data[0] & 3], 16, data[1] & 3);
        const bool is50Hz = (data[2] & 1) != 0;
        if (WriteAudioPacks(frame.data(), frame.size(), is50Hz, written, 1000 + data[3] * 4))
            sink = sink + FrameGetAudioFormat(frame.data(), frame.size(), format, samples);
    }
    return 0;
}
