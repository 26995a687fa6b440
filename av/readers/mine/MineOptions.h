// How the readers open files; held by the mine and read by readers.
#pragma once

#include <windef.h>

namespace QuarnAV {

struct CMineOptions {
    // 1 switches the description reader's own AVI probe off.
    int aviProbeMode { 3 };
    // 1 switches its MPEG probe off.
    int mpegProbeMode { 7 };
    // The MPEG readers take their stream index from the index cache.
    bool useMpegIndexCache { false };
    // Stored and handed back; no reader consults it.
    bool secondFlag { false };

    bool operator==(const CMineOptions&) const = default;
};

} // namespace QuarnAV
