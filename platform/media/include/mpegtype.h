// The format block of MPEG-1 video (FORMAT_MPEGVideo): the video header, the
// first picture's GOP time code and the sequence header, cbSequenceHeader
// bytes from bSequenceHeader on (the block is that much longer than the
// structure).
#pragma once
#include "amvideo.h"

typedef struct tagMPEG1VIDEOINFO {
    VIDEOINFOHEADER hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    BYTE bSequenceHeader[1];
} MPEG1VIDEOINFO;
