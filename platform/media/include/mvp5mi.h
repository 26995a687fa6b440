// The MPEG parser library "mvp5mi.dll" (libmvp5mi.so), called by ordinal
// through LoadLibrary and GetProcAddress: it opens an MPEG program or
// elementary stream and reports its first video stream (sizes, rate, frames,
// interlacing, aspect code) and its first MPEG audio stream (rate, samples,
// channels), and which audio it does not decode.
#pragma once

#include <windef.h>

#define MVP5MI_LIBRARY L"mvp5mi.dll"

// Ordinals.
#define MVP5MI_CREATE 43 // MpegParserContext *(void *, void *): both null
#define MVP5MI_OPEN 44   // int (MpegParserContext *, const char *path): 0 opened, 1 failed
#define MVP5MI_OPEN_INDEXED 25 // int (MpegParserContext *, void *, const char *index, int): the media
                               // file is the fileName field; 0 opened, 1 failed
#define MVP5MI_CLOSE 45  // void (MpegParserContext *)
#define MVP5MI_FREE 46   // void (MpegParserContext *)
#define MVP5MI_READ_AUDIO 7       // int (MpegParserContext *, short *, int count): samples read, -1 failed
#define MVP5MI_SEEK_READ_AUDIO 49 // int (MpegParserContext *, short *, long long start, int count)
#define MVP5MI_SEEK_VIDEO 4       // int (MpegParserContext *, int frame): 0 the picture is that frame, 1 failed
#define MVP5MI_NEXT_PICTURE 5     // int (MpegParserContext *): 0 the picture is the next frame, 1 end or failed
#define MVP5MI_WRITE_INDEX 100    // int (MpegParserContext *, const char *index): the open file's index; 0 written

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

    // Reading. The media file's name (the library keeps its own copy at the
    // open call) and the settings the caller makes before opening.
    const char *fileName;
    int noIndex;
    int audioSettings[2];
    unsigned pixelFormat; // 0x41524742: 32-bit BGRA
    int videoSetting;
    // Set by the caller when it reads another stream, and before a seek.
    int audioStreamChanged;
    int videoStreamChanged;
    int seeking;
    // The current picture: height rows of width 32-bit pixels (null before
    // the first), its frame number and its GOP time code.
    const unsigned char *picture;
    long long pictureFrame;
    int timeCodeHours;
    int timeCodeMinutes;
    int timeCodeSeconds;
    int timeCodePictures;
    int frameOffset; // always 0
} MpegParserContext;

typedef MpegParserContext *(*MpegParserCreate)(void *, void *);
typedef void (*MpegParserFree)(MpegParserContext *);
typedef int (*MpegParserOpen)(MpegParserContext *, const char *);
typedef void (*MpegParserClose)(MpegParserContext *);
typedef int (*MpegParserOpenIndexed)(MpegParserContext *, void *, const char *, int);
typedef int (*MpegParserReadAudio)(MpegParserContext *, short *, int);
typedef int (*MpegParserSeekReadAudio)(MpegParserContext *, short *, long long, int);
typedef int (*MpegParserSeekVideo)(MpegParserContext *, int);
typedef int (*MpegParserNextPicture)(MpegParserContext *);
typedef int (*MpegParserWriteIndex)(MpegParserContext *, const char *);
// By name, "VnMpegParserCallCounts": the process's seek (4) and decode-on (5)
// calls so far.
typedef void (*MpegParserCallCounts)(long *seeks, long *pictures);
