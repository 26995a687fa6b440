// Movie files from outside: opened, every track's samples read, a frame drawn
// and the sound converted, as the readers do.
#include <QTML.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
// Puts the input into a temporary file, opens that as a movie and reads it in three ways. The
// entry point starts the toolbox, passes every track's media to ReadMedia and sound media to
// Convert as well, then draws the picture at two times into an offscreen world. The same path
// serves every input of a process: the file is rewritten at the start of a run and removed at its
// end.
std::string InputPath()
{
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/fuzz_movie_" + std::to_string(getpid()) + ".mov";
    return path;
}

// As the converter's data callback, false means that there is no more source sound, so the data
// pointer is left unset.
Boolean NoMoreSound(SoundComponentDataPtr *, void *) { return false; }

void ReadMedia(Media media, Handle data)
{
    TimeValue t = 0, end = GetMediaDuration(media);
    // Each step moves to the end of the samples just read: 3 samples of 100 units starting at 0
    // make the next time 300. A duration or count of zero or less would stall or reverse the walk,
    // so it ends the loop, and the cap of 2000 bounds media with very many samples.
    for (int n = 0; t < end && n < 2000; ++n) {
        TimeValue at = 0, per = 0;
        SInt32 size = 0, count = 0;
        if (GetMediaSample(media, data, 1 << 20, &size, t, &at, &per, nullptr, nullptr, 0, &count, nullptr) != noErr || per <= 0 ||
            count <= 0)
            break;
        t = at + per * count;
    }
}

void Convert(Media media)
{
    Handle desc = NewEmptyHandle();
    GetMediaSampleDescription(media, 1, desc);
    // The description comes from the file, so its length is checked before the fixed structure is
    // copied out of the handle.
    if (GetMoviesError() == noErr && GetHandleSize(desc) >= SInt32(sizeof(SoundDescription))) {
        SoundDescription sd = *reinterpret_cast<SoundDescription *>(*desc);
        SoundComponentData in{0, sd.dataFormat, sd.numChannels, sd.sampleSize, sd.sampleRate, 0, nullptr, 0};
        // Copying the input side keeps channels and sample rate equal, so only the format and
        // sample size are converted.
        SoundComponentData out = in;
        out.format = k16BitLittleEndianFormat;
        out.sampleSize = 16;
        SoundConverter sc = nullptr;
        if (SoundConverterOpen(&in, &out, &sc) == noErr) {
            Handle wave = nullptr;
            if (GetSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(desc), &wave, FOUR_CHAR_CODE("wave")) == noErr) {
                // Decompression parameters have to reach the converter before the conversion
                // begins. A sound without this extension is converted without them.
                SoundConverterSetInfo(sc, siDecompressionParams, wave);
                DisposeHandle(wave);
            }
            Handle data = NewHandle(0);
            if (SoundConverterBeginConversion(sc) == noErr &&
                GetMediaSample(media, data, 1 << 20, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr) == noErr) {
                unsigned char buffer[8192];
                UInt32 bytes = 0, frames = 0;
                // No source sound is consumed here: this call is given 0 frames, and the callback
                // of the next one supplies none.
                SoundConverterConvertBuffer(sc, *data, 0, buffer, &frames, &bytes);
                SoundConverterFillBuffer(sc, &NoMoreSound, nullptr, buffer, sizeof(buffer), &bytes, &frames, nullptr);
                SoundConverterEndConversion(sc, buffer, &frames, &bytes);
            }
            DisposeHandle(data);
            SoundConverterClose(sc);
        }
    }
    DisposeHandle(desc);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static runs the start-up once per process. If it fails, the result is kept and every
    // later input returns at once.
    static bool started = InitializeQTML(0) == noErr && EnterMovies() == noErr;
    if (!started)
        return 0;
    const std::string path = InputPath();
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    FSSpec spec;
    NativePathNameToFSSpec(path.c_str(), &spec, 0);
    SInt16 ref = 0;
    Movie movie = nullptr;
    if (OpenMovieFile(&spec, &ref, fsRdPerm) == noErr) {
        SInt16 resId = 0;
        if (NewMovieFromFile(&movie, ref, &resId, nullptr, newMovieActive, nullptr) == noErr) {
            Handle sample = NewHandle(0);
            // Track indexes in QuickTime start at 1, so the count itself is the last valid index.
            for (SInt32 i = 1; i <= GetMovieTrackCount(movie); ++i) {
                Media media = GetTrackMedia(GetMovieIndTrack(movie, i));
                ReadMedia(media, sample);
                OSType type = 0;
                GetMediaHandlerDescription(media, &type, nullptr, nullptr);
                if (type == SoundMediaType)
                    Convert(media);
            }
            DisposeHandle(sample);
            Rect box;
            GetMovieBox(movie, &box);
            // The program draws into a world of the frame's size: a box of any
            // size a file may claim would only measure how long a huge world
            // takes to fill.
            box.right = SInt16(std::min<int>(box.right, box.left + 1024));
            // The sum is made in int, where a top of 32000 gives 33024 instead of wrapping. The
            // smaller of that and bottom then fits an SInt16 again.
            box.bottom = SInt16(std::min<int>(box.bottom, box.top + 1024));
            GWorldPtr world = nullptr;
            if (QTNewGWorld(&world, k32BGRAPixelFormat, &box, nullptr, nullptr, 0) == noErr) {
                SetMovieGWorld(movie, world, nullptr);
                // The start and the midpoint are drawn. UpdateMovie only marks the picture as
                // needing a redraw; MoviesTask does the drawing.
                for (TimeValue t : {TimeValue(0), GetMovieDuration(movie) / 2}) {
                    SetMovieTimeValue(movie, t);
                    UpdateMovie(movie);
                    MoviesTask(movie, 0);
                }
                DisposeGWorld(world);
            }
            DisposeMovie(movie);
        }
        CloseMovieFile(ref);
    }
    std::remove(path.c_str());
    return 0;
}
