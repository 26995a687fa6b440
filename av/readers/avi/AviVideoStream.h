// A "vids" stream: its format block is a BITMAPINFOHEADER and what follows it. A
// type-2 DV stream ("dvsd" with a 72-byte block) carries the DV description after
// the bitmap header.
#pragma once

#include "readers/avi/AviStream.h"

namespace QuarnAV {

class CAviVideoStream : public CAviStream
{
public:
    static constexpr DWORD MinFormatSize = 40;
    LONG GetStreamType() const override { return 2; }
    // The 32-byte DV description, or null.
    const BYTE* GetDVInfo() const;
};

} // namespace QuarnAV
