// The MPEG parser library "mvp5mi.dll" (libmvp5mi.so), called by ordinal
// through LoadLibrary and GetProcAddress: it opens an MPEG program or
// elementary stream and reports its first video stream (sizes, rate, frames,
// interlacing, aspect code) and its first MPEG audio stream (rate, samples,
// channels), and which audio it does not decode.
#pragma once

#include <windef.h>

#define MVP5MI_LIBRARY L"mvp5mi.dll"

// Ordinals.
#define MVP5MI_CREATE 1  // MpegParserContext *(void *, void *): both null
#define MVP5MI_FREE 2    // void (MpegParserContext *)
#define MVP5MI_OPEN 3    // int (MpegParserContext *, const char *path): 0 opened, 1 failed
#define MVP5MI_CLOSE 4   // void (MpegParserContext *)

typedef struct MpegParserContext {
    // Configuration, set before opening.
    int parseMode;   // 3: whole file
    int countFrames; // 1: count every frame
    // Video: the first MPEG-1 or MPEG-2 video stream.
    int hasVideo;
    int isMpeg2;
    int width;
    int height;
    int aspectCode; // the sequence header's aspect ratio information
    int progressive;
    int topFieldFirst;
    double frameRate;
    long long frameCount;
    // Audio: the first MPEG audio stream.
    int hasAudio;
    int sampleRate;
    int bitsPerSample;
    int stereo;
    long long sampleCount;
    // Audio streams present that the library does not decode.
    int hasAC3;
    int hasLPCM;
    int hasOtherAudio;
    void *internal;
} MpegParserContext;

typedef MpegParserContext *(*MpegParserCreate)(void *, void *);
typedef void (*MpegParserFree)(MpegParserContext *);
typedef int (*MpegParserOpen)(MpegParserContext *, const char *);
typedef void (*MpegParserClose)(MpegParserContext *);
