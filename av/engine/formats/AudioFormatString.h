// The text form of an audio compression format: four integers separated by commas
// (bit rate, sample rate, bits per sample and channel count, as callers pass them).
#pragma once

#include <afx.h>

namespace QuarnAV {

CString PackAudioFormatString(LONG a, LONG b, LONG c, LONG d);
// Reads the four integers; parsing stops at the first missing comma and the fields
// not reached stay 0. A text without a comma, or starting with one, gives all zeros.
void UnpackAudioFormatString(LPCWSTR text, LONG& a, LONG& b, LONG& c, LONG& d);

} // namespace QuarnAV
