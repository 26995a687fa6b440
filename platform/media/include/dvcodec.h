// The DV codec library: one 25 Mbit/s DV frame to a 32-bit picture and a
// 24-bit picture to one DV frame (625/50 at 720 x 576, 525/60 at 720 x 480).
#pragma once

#include <windef.h>

// Pixel layouts by their four characters, first character in the low byte.
#define DVCODEC_FOURCC_BGRA 0x41524742u // blue, green, red, alpha (255)
#define DVCODEC_FOURCC_BGR3 0x33524742u // blue, green, red

// Encoding flags.
#define DVCODEC_FLAG_WIDE 4u // 16:9 picture

#define DVCODEC_FRAME_BYTES_525 120000u
#define DVCODEC_FRAME_BYTES_625 144000u

// Results: 0 or more is success; the errors are negative.
#define DVCODEC_E_INVALIDARG (-1)  // null buffer, bad size, format or flag
#define DVCODEC_E_SHORTBUFFER (-2) // the frame or the output buffer is too small
#define DVCODEC_E_BADFRAME (-3)    // the data is not a frame the codec reads
#define DVCODEC_E_CODEC (-4)       // the codec failed

#ifdef __cplusplus
extern "C" {
#endif

// Decodes the DV frame in frame (frameBytes bytes; a whole frame of its
// system) into height rows of width pixels in the layout fourcc (only BGRA),
// scaled from the frame's picture when the size differs. pixels is the first
// row's address and rowBytes the signed step from one row to the next. flags,
// reserved and reserved2 are 0. Returns 0 on success.
int DVCodecDecode(const BYTE *frame, DWORD frameBytes, BYTE *pixels, LONG rowBytes, LONG width, LONG height, DWORD flags,
                  DWORD fourcc, void *reserved, DWORD reserved2);

// Encodes height rows of width pixels in the layout fourcc (only BGR3), the
// first row at pixels and the next rowBytes further, into one DV frame:
// 720 x 576 gives a 625/50 frame, 720 x 480 a 525/60 frame; other sizes are
// refused. flags may hold DVCODEC_FLAG_WIDE. Returns the frame's size in
// bytes, written to frame (frameCapacity bytes).
int DVCodecEncode(const BYTE *pixels, LONG rowBytes, LONG width, LONG height, DWORD fourcc, DWORD flags, BYTE *frame,
                  DWORD frameCapacity);

#ifdef __cplusplus
}
#endif
