/*
 * Connects the stream expansion and a plain copy loop to files on disk, reporting to a progress
 * display as input is consumed. Expand lends Explode two lambdas, one reading the source and one
 * writing the destination under the size cap, and keeps the file only when the result is Ok. It
 * lets file exceptions out, whereas Copy turns them into -1.
 */
#include "model/file/FileCompressor.h"

#include "model/file/Explode.h"
#include "model/file/Progress.h"

#include "Vectrine/DocFileRes.h"

#include <boost/numeric/conversion/cast.hpp>

#include <vector>

IMPLEMENT_DYNAMIC(CFileCompressor, CObject)

namespace {

constexpr UINT kCopyBuffer = 32768;

CString ResourceText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

CFileCompressor::CFileCompressor(CProgress* pProgress) : m_pProgress(pProgress ? pProgress : &CProgress::Default()) {}

int CFileCompressor::Expand(LPCTSTR lpszDestination, LPCTSTR lpszSource, int maxBytes)
{
    CFile source(lpszSource, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite);
    // Throws for a source longer than INT_MAX, before the destination is created or emptied.
    int remaining = boost::numeric_cast<int>(source.GetLength());
    CFile destination(lpszDestination, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    m_pProgress->SetRange(0, remaining);
    m_pProgress->Begin();
    m_pProgress->SetText(ResourceText(IDS_FILE_EXPANDING));
    int written = 0;
    Explode::Result result = Explode::Damaged;
    try {
        result = Explode::Expand(
            [&](unsigned char* buffer, size_t size) -> size_t {
                // Never asks for more than is left; with nothing left it returns 0, which Explode
                // takes as the end of the input.
                const UINT wanted = static_cast<UINT>(std::min<size_t>(size, static_cast<size_t>(remaining)));
                const UINT got = wanted > 0 ? source.Read(buffer, wanted) : 0;
                remaining -= static_cast<int>(got);
                m_pProgress->Step(static_cast<int>(got));
                return got;
            },
            [&](const unsigned char* data, size_t size) {
                // Subtracting avoids an overflow in written + size. With maxBytes 5000 a first
                // block of 4096 passes, then one of 905 is refused and Expand returns -1.
                if (size > static_cast<size_t>(maxBytes - written))
                    return false;
                destination.Write(data, static_cast<UINT>(size));
                written += static_cast<int>(size);
                return true;
            });
    } catch (CException*) {
        m_pProgress->End();
        // Abort closes the handle without raising, so the file can be removed; the bare throw then
        // passes the same exception object on.
        destination.Abort();
        CFile::Remove(lpszDestination);
        throw;
    }
    m_pProgress->End();
    source.Close();
    if (result != Explode::Ok) {
        // What a damaged stream gave is no file of any use.
        destination.Abort();
        CFile::Remove(lpszDestination);
        return -1;
    }
    destination.Close();
    return written;
}

int CFileCompressor::Copy(LPCTSTR lpszDestination, LPCTSTR lpszSource)
{
    m_pProgress->Begin();
    m_pProgress->SetText(ResourceText(IDS_FILE_COPYING));
    int total = 0;
    bool copied = false;
    CFile source, destination;
    if (source.Open(lpszSource, CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)
        && destination.Open(lpszDestination, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        try {
            // Limits the source to INT_MAX bytes, which keeps total from overflowing.
            m_pProgress->SetRange(0, boost::numeric_cast<int>(source.GetLength()));
            std::vector<BYTE> buffer(kCopyBuffer);
            for (UINT got; (got = source.Read(buffer.data(), kCopyBuffer)) > 0;) {
                destination.Write(buffer.data(), got);
                total += static_cast<int>(got);
                m_pProgress->SetPos(total);
            }
            // Close can still fail, so the copy counts as done only after it.
            destination.Close();
            copied = true;
        } catch (CException* e) {
            e->Delete();
        } catch (const boost::bad_numeric_cast&) {
        }
    }
    if (!copied && destination.m_hFile != CFile::hFileNull)
        destination.Abort();
    if (source.m_hFile != CFile::hFileNull)
        source.Abort();
    m_pProgress->End();
    if (!copied) {
        if (destination.GetFilePath().GetLength() > 0)
            ::DeleteFileW(lpszDestination);
        return -1;
    }
    return total;
}
