// The expansion of the data compression library's imploded streams: a
// two-byte header (literals as bytes or text-coded, dictionary size 1, 2 or
// 4 KB), then literals and back references under fixed prefix codes, up to
// the end code.
#pragma once

#include <cstddef>
#include <functional>

namespace Explode {

enum Result { Ok = 0, BadHeader = 1, Damaged = 2, Truncated = 3, OutputFailed = 4 };

// Reads up to the size given into the buffer; 0 at the end of the input.
using ReadFn = std::function<size_t(unsigned char* buffer, size_t size)>;
// Takes the bytes expanded so far; false stops the expansion.
using WriteFn = std::function<bool(const unsigned char* data, size_t size)>;

// Ok only when the end code was reached with every reference inside what
// was written before it.
Result Expand(const ReadFn& read, const WriteFn& write);

} // namespace Explode
