// Exact reads and writes on an IStream for the property-set classes: every
// count read from a stream is checked against what the stream still holds
// before anything is allocated for it.
#pragma once

#include <afx.h>
#include <objidl.h>

namespace PropertyStream {

bool ReadBytes(IStream* pStream, void* pBuffer, ULONG nBytes);
bool WriteBytes(IStream* pStream, const void* pBuffer, ULONG nBytes);
bool ReadDword(IStream* pStream, DWORD& rValue);
bool WriteDword(IStream* pStream, DWORD nValue);
bool WriteZeros(IStream* pStream, ULONG nBytes);
// The current position, or false.
bool Tell(IStream* pStream, ULONGLONG& rPos);
bool SeekTo(IStream* pStream, ULONGLONG nPos);
// Bytes from the current position to the end of the stream.
bool Remaining(IStream* pStream, ULONGLONG& rBytes);

} // namespace PropertyStream
