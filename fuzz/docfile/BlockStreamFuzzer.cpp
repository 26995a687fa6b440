// Reads the bytes as a stream of the document file through the block
// decompression: the whole stream, then seeks driven by the input's first
// bytes, and its length.
#include "model/file/CompressionFile.h"

#include <afx.h>

#include <boost/numeric/conversion/cast.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile mem(const_cast<BYTE*>(data), static_cast<UINT>(size));
    // Small blocks reach the buffer's growth and the header rescans quickly.
    CCompressionFile file(&mem, false, size > 0 && (data[0] & 1) ? 64 : 0x80000);
    try {
        BYTE chunk[4096];
        ULONGLONG total = 0;
        while (UINT n = file.Read(chunk, sizeof chunk))
            total += n;
        (void)file.GetLength();
        for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
            try {
                file.Seek(data[i] * 97 + data[i + 1], i % 4 == 0 ? CFile::begin : CFile::current);
                file.Read(chunk, data[i + 1]);
            } catch (CFileException* e) {
                e->Delete();
            }
        }
        (void)total;
    } catch (CException* e) {
        e->Delete();
    } catch (const boost::bad_numeric_cast&) {
    }
    return 0;
}
