// The DV codec library's decoding entry, by ordinal: one 25 Mbit/s DV frame
// into 32-bit blue, green, red, alpha rows at the size asked for (the frame's
// own, half of it, or any other, scaled).
#include <dvcodec.h>

#define VN_ORDINAL extern "C" __attribute__((visibility("default")))

VN_ORDINAL int VnOrdinal_2(const BYTE *frame, DWORD frameBytes, BYTE *pixels, LONG rowBytes, LONG width, LONG height,
                           DWORD flags, DWORD fourcc, void *reserved, DWORD reserved2)
{
    return DVCodecDecode(frame, frameBytes, pixels, rowBytes, width, height, flags, fourcc, reserved, reserved2);
}
