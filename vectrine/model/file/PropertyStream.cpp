/*
 * Wraps IStream so that a call either does its whole job or returns false, which lets callers
 * chain steps with || and stop at the first failure. Numbers are put together byte by byte, low
 * byte first, so the stored form does not depend on the machine.
 */
#include "model/file/PropertyStream.h"

namespace PropertyStream {

bool ReadBytes(IStream* pStream, void* pBuffer, ULONG nBytes)
{
    // Nothing to read counts as success, and neither the stream nor pBuffer is touched.
    if (nBytes == 0)
        return true;
    ULONG nRead = 0;
    return SUCCEEDED(pStream->Read(pBuffer, nBytes, &nRead)) && nRead == nBytes;
}

bool WriteBytes(IStream* pStream, const void* pBuffer, ULONG nBytes)
{
    if (nBytes == 0)
        return true;
    ULONG nWritten = 0;
    return SUCCEEDED(pStream->Write(pBuffer, nBytes, &nWritten)) && nWritten == nBytes;
}

bool ReadDword(IStream* pStream, DWORD& rValue)
{
    BYTE b[4];
    if (!ReadBytes(pStream, b, 4))
        return false;
    rValue = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<DWORD>(b[3]) << 24);
    return true;
}

bool WriteDword(IStream* pStream, DWORD nValue)
{
    const BYTE b[4] = { static_cast<BYTE>(nValue), static_cast<BYTE>(nValue >> 8), static_cast<BYTE>(nValue >> 16),
                        static_cast<BYTE>(nValue >> 24) };
    return WriteBytes(pStream, b, 4);
}

bool WriteZeros(IStream* pStream, ULONG nBytes)
{
    static const BYTE zeros[8] = {};
    // More than 8 bytes is refused outright, not written in part.
    return nBytes <= sizeof zeros && WriteBytes(pStream, zeros, nBytes);
}

bool Tell(IStream* pStream, ULONGLONG& rPos)
{
    LARGE_INTEGER zero {};
    ULARGE_INTEGER pos {};
    if (FAILED(pStream->Seek(zero, STREAM_SEEK_CUR, &pos)))
        return false;
    rPos = pos.QuadPart;
    return true;
}

bool SeekTo(IStream* pStream, ULONGLONG nPos)
{
    LARGE_INTEGER to {};
    to.QuadPart = static_cast<LONGLONG>(nPos);
    return SUCCEEDED(pStream->Seek(to, STREAM_SEEK_SET, nullptr));
}

bool Remaining(IStream* pStream, ULONGLONG& rBytes)
{
    ULONGLONG nPos = 0;
    if (!Tell(pStream, nPos))
        return false;
    LARGE_INTEGER zero {};
    ULARGE_INTEGER end {};
    if (FAILED(pStream->Seek(zero, STREAM_SEEK_END, &end)) || !SeekTo(pStream, nPos))
        return false;
    // The position may lie past the end after a seek; the unsigned difference would then wrap to a
    // huge count.
    rBytes = end.QuadPart > nPos ? end.QuadPart - nPos : 0;
    return true;
}

} // namespace PropertyStream
