// Compression of blocks of bytes kept in the program's own records. Method 2
// is zlib's deflate stream (with its header and check value); the setting is
// its level (0 to 9; anything else the library's default). Buffers handed
// out are the C run time's (free them with free).
#pragma once

#include <afx.h>

#include <cstddef>

class QCCompressor
{
public:
    enum { MethodDeflate = 2 };

    // Null for a method this library does not know.
    static QCCompressor* Create(int method, int setting);
    static void Destroy(QCCompressor* pCompressor);

    // The data expanded to exactly size bytes; null when it does not expand
    // to exactly that many (damaged, short, or longer), or size is 0.
    BYTE* Expand(const BYTE* pData, size_t dataSize, size_t size) const;
    // The data compressed; null when it cannot be.
    BYTE* Compress(const BYTE* pData, size_t size, size_t& compressedSize) const;

private:
    explicit QCCompressor(int level) : m_level(level) {}
    int m_level;
};
