// Media files from outside through the reading graphs (file source,
// splitters, decoders and the media detector's queries), the Windows Media
// synchronous reader and the MPEG parser library. The first byte chooses the
// file's extension, the rest is the file.
#include "readers/dshow/MineMediaDet.h"

#include <dshow.h>
#include <mvp5mi.h>
#include <objbase.h>
#include <wmsdk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each input is written to one temporary file, and three independent passes then open that path in
// turn: the media detector, the synchronous reader and an MPEG library loaded at run time. The
// passes return nothing, and a failed call only shortens its own pass, so a file that one reader
// rejects still reaches the next. The file must stay in place until the last pass ends. COM
// start-up, the library handle and its entry points sit in function statics, set up once and
// reused by later inputs.
const char* const extensions[] = { "avi", "mpg", "wav", "asf", "mp3", "vob" };

void Detect(const std::wstring& path)
{
    QuarnAV::CMineMediaDet detector;
    // Only S_OK goes on; another success code such as S_FALSE ends the pass just as a failure
    // does.
    if (detector.Open(path.c_str()) != S_OK)
        return;
    LONG count = 0;
    detector.GetOutputStreamCount(&count);
    for (LONG i = 0; i < count; ++i) {
        // The queries below apply to the stream selected here, so this has to come first in each
        // round.
        detector.SetCurrentStream(i);
        GUID major {};
        double value = 0;
        LONG n = 0;
        ULONG types = 0;
        detector.GetStreamType(&major);
        detector.GetFrameRate(&value);
        detector.GetStreamLength(&value);
        detector.GetFrameCount(&n);
        detector.GetSampleCount(&n);
        // A count of zero or of 64 and more is skipped, which bounds the pointer array whatever
        // the file claims.
        if (SUCCEEDED(detector.GetMediaTypeCount(&types)) && types > 0 && types < 64) {
            std::vector<AM_MEDIA_TYPE*> copies(types);
            if (SUCCEEDED(detector.GetMediaTypes(0, types, copies.data())))
                for (AM_MEDIA_TYPE* mt : copies)
                    DeleteMediaType(mt);
        }
    }
}

void ReadWindowsMedia(const std::wstring& path)
{
    IWMSyncReader* reader = nullptr;
    if (FAILED(WMCreateSyncReader(nullptr, 0, &reader)))
        return;
    DWORD outputs = 0;
    if (SUCCEEDED(reader->Open(path.c_str())) && SUCCEEDED(reader->GetOutputCount(&outputs))) {
        for (DWORD o = 0; o < outputs; ++o) {
            DWORD formats = 0;
            reader->GetOutputFormatCount(o, &formats);
            for (DWORD f = 0; f < formats; ++f) {
                IWMOutputMediaProps* props = nullptr;
                if (FAILED(reader->GetOutputFormat(o, f, &props)))
                    continue;
                DWORD size = 0;
                // The first call, with no buffer, only asks for the size. The second fills a byte
                // vector, because the format block follows the WM_MEDIA_TYPE and the total varies.
                if (SUCCEEDED(props->GetMediaType(nullptr, &size))) {
                    std::vector<BYTE> type(size);
                    props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(type.data()), &size);
                }
                props->Release();
            }
        }
        // These samples are read before any output properties are set; the end of the file also
        // arrives as a failure and stops the loop.
        for (int n = 0; n < 8; ++n) {
            INSSBuffer* sample = nullptr;
            QWORD time = 0, duration = 0;
            if (FAILED(reader->GetNextSample(0, &sample, &time, &duration, nullptr, nullptr, nullptr)))
                break;
            sample->Release();
        }
        // Decoded: every output in its first format, from the start and from a second on.
        for (DWORD o = 0; o < outputs; ++o) {
            IWMOutputMediaProps* props = nullptr;
            if (SUCCEEDED(reader->GetOutputFormat(o, 0, &props))) {
                reader->SetOutputProps(o, props);
                props->Release();
            }
        }
        // Times count units of 100 nanoseconds, so 10000000 is one second; a duration of 0 means
        // up to the end of the file.
        for (QWORD start : { QWORD(0), QWORD(10000000) }) {
            if (FAILED(reader->SetRange(start, 0)))
                break;
            for (int n = 0; n < 16; ++n) {
                INSSBuffer* sample = nullptr;
                QWORD time = 0, duration = 0;
                if (FAILED(reader->GetNextSample(0, &sample, &time, &duration, nullptr, nullptr, nullptr)))
                    break;
                BYTE* bytes = nullptr;
                DWORD length = 0;
                // Reading the last byte shows whether the reported length really fits the buffer.
                // The volatile access keeps the read from being optimised away, and the length
                // test stops 0 - 1 from wrapping to a huge index.
                if (SUCCEEDED(sample->GetBufferAndLength(&bytes, &length)) && length)
                    (void)*(volatile BYTE*)&bytes[length - 1];
                sample->Release();
            }
        }
    }
    reader->Release();
}

void ParseMpeg(const std::string& path)
{
    static HMODULE library = LoadLibraryW(MVP5MI_LIBRARY);
    if (!library)
        return;
    // Entry points are looked up by ordinal, which MAKEINTRESOURCEA packs into the name argument.
    static auto create = reinterpret_cast<MpegParserCreate>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(MVP5MI_CREATE))));
    static auto open = reinterpret_cast<MpegParserOpen>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(MVP5MI_OPEN))));
    static auto free = reinterpret_cast<MpegParserFree>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(MVP5MI_FREE))));
    // These three are required; without the seek and read functions fetched below, a file is still
    // opened and its context freed.
    if (!create || !open || !free)
        return;
    static auto seek = reinterpret_cast<MpegParserSeekVideo>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(MVP5MI_SEEK_VIDEO))));
    static auto next = reinterpret_cast<MpegParserNextPicture>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(MVP5MI_NEXT_PICTURE))));
    static auto readAudio = reinterpret_cast<MpegParserSeekReadAudio>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(MVP5MI_SEEK_READ_AUDIO))));
    MpegParserContext* context = create(nullptr, nullptr);
    if (!context)
        return;
    // Opened, the stream is read: its last frame sought, two pictures from
    // the first, and a block of sound.
    if (open(context, path.c_str()) == 0 && seek && next && readAudio) {
        // The frame number is capped at 1 << 20 before it is narrowed to int: of 2000000 frames,
        // number 1048576 is sought. The picture's last byte is then touched, at four bytes a
        // pixel: 352 by 288 gives offset 405503.
        if (context->frameCount > 0 && seek(context, int(std::min<long long>(context->frameCount - 1, 1 << 20))) == 0)
            (void)*(volatile unsigned char*)&context->picture[size_t(context->width) * size_t(context->height) * 4 - 1];
        if (seek(context, 0) == 0)
            next(context) == 0 && next(context);
        // Room for 1152 samples in each of two channels, matching the count requested below.
        short samples[2 * 1152];
        readAudio(context, samples, 0, 1152);
    }
    // Reached whether or not the open succeeded, so the context is released either way. The name
    // is the library's function here, not the C runtime's.
    free(context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool com = SUCCEEDED(CoInitialize(nullptr));
    (void)com;
    if (size < 1)
        return 0;
    // The divisor must equal the number of entries in extensions; a first byte of 8 picks index 2,
    // "wav". The process id keeps parallel runs off each other's files.
    const std::string path = "/tmp/fuzz_media_" + std::to_string(getpid()) + "." + extensions[data[0] % 6];
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }
    // Widening char by char is enough because the path is plain ASCII.
    const std::wstring wide(path.begin(), path.end());
    Detect(wide);
    ReadWindowsMedia(wide);
    ParseMpeg(path);
    std::remove(path.c_str());
    return 0;
}
