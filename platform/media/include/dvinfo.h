// The format block of a DV stream: the payloads of the audio and video
// auxiliary packs of the stream's first frame. Each word holds a pack's PC1 to
// PC4 with PC1 in its low byte; read and write it word by word, never as bytes
// of the structure.
#pragma once

#include <windef.h>

#ifndef VN_DVINFO_DEFINED
#define VN_DVINFO_DEFINED
typedef struct tagDVINFO {
    DWORD dwDVAAuxSrc;  // audio source, first half of the frame
    DWORD dwDVAAuxCtl;  // audio source control, first half
    DWORD dwDVAAuxSrc1; // audio source, second half
    DWORD dwDVAAuxCtl1; // audio source control, second half
    DWORD dwDVVAuxSrc;  // video source
    DWORD dwDVVAuxCtl;  // video source control
    DWORD dwDVReserved[2];
} DVINFO, *PDVINFO;
#endif
