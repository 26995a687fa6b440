// Format blocks of video and DV media types.
#pragma once
#include <windows.h>
#include <wingdi.h>
#include "strmif.h"

typedef struct tagVIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
} VIDEOINFOHEADER;

// The DV stream's audio and video auxiliary packs (the format block of
// FORMAT_DvInfo: 32 bytes).
#include "dvinfo.h"

#define DV_FRAME_BYTES_625_50 144000
#define DV_FRAME_BYTES_525_60 120000

// The video header of a media type whose format block holds one whole,
// else null: a block shorter than its format says is never read.
const VIDEOINFOHEADER *WINAPI VnVideoInfo(const AM_MEDIA_TYPE *pmt);
// Bytes of one frame of a bitmap header's size and depth (rows padded to
// four bytes); 0 for sizes that do not make a frame.
DWORD WINAPI VnDibImageSize(const BITMAPINFOHEADER &bmi);
