// Index files of the MPEG parser library from outside: the input is the index
// of a small MPEG program stream; when the library takes it, the file is
// sought to its first and last frames and read from its index's key pictures.
// The sanitizers catch any access beyond the index or the stream.
#include <mvp5mi.h>
#include <windows.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Write(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = "/tmp/fuzz_mpeg_index_" + std::to_string(getpid()) + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HMODULE library = LoadLibraryW(MVP5MI_LIBRARY);
    if (!library)
        return 0;
    auto get = [](int ordinal) { return reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))); };
    static auto create = reinterpret_cast<MpegParserCreate>(get(MVP5MI_CREATE));
    static auto openIndexed = reinterpret_cast<MpegParserOpenIndexed>(get(MVP5MI_OPEN_INDEXED));
    static auto seek = reinterpret_cast<MpegParserSeekVideo>(get(MVP5MI_SEEK_VIDEO));
    static auto readAudio = reinterpret_cast<MpegParserSeekReadAudio>(get(MVP5MI_SEEK_READ_AUDIO));
    static auto free = reinterpret_cast<MpegParserFree>(get(MVP5MI_FREE));
    if (!create || !openIndexed || !seek || !readAudio || !free)
        return 0;
    // The media seed's first byte chooses its extension in the media target.
    static const std::string media = [] {
        std::vector<uint8_t> bytes;
        if (FILE* file = std::fopen(VN_FUZZ_MPEG_SEED, "rb")) {
            int c;
            while ((c = std::fgetc(file)) != EOF)
                bytes.push_back(uint8_t(c));
            std::fclose(file);
        }
        return bytes.size() > 1 ? Write(".mpg", bytes.data() + 1, bytes.size() - 1) : std::string();
    }();
    const std::string index = Write(".vnx", data, size);
    MpegParserContext* context = create(nullptr, nullptr);
    if (!context)
        return 0;
    context->fileName = media.c_str();
    if (openIndexed(context, nullptr, index.c_str(), 1) == 0) {
        if (context->frameCount > 0) {
            seek(context, 0);
            seek(context, int(context->frameCount - 1));
        }
        short samples[2 * 1152];
        if (context->sampleCount > 0)
            readAudio(context, samples, context->sampleCount - 1, 1152);
    }
    free(context);
    return 0;
}
