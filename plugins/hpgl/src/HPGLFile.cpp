/*
 * Writes HPGL commands, one a line, into a partial file beside the chosen one and moves it over
 * the target only in Close; a file object destroyed while open deletes its partial file, leaving
 * an earlier target untouched. Open comes first, then the unit scale and header, then pen
 * selections and moves. m_currentPen and m_penDown follow what has been written.
 */
#include <QuarnHPGL/HPGLFile.h>
#include <QuarnHPGL/HPGLModule.h>

#include "QuarnHPGLImportExportRes.h"

#include <afxexcept.h>
#include <fileapi.h>
#include <winbase.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace QuarnHPGL {

namespace {

// The partial file's name beside the chosen one.
CString PartialName(const CString& path)
{
    return path + L".partial";
}

} // namespace

CHPGLFile::~CHPGLFile()
{
    if (m_hFile != CFile::hFileNull) {
        CFile::Abort();
        ::DeleteFileW(m_partial);
    }
}

BOOL CHPGLFile::Open(LPCTSTR path, CFileException* pError)
{
    m_target = path;
    m_partial = PartialName(m_target);
    if (!CFile::Open(m_partial, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, pError)) {
        // The user chose the target, so the message names it and not the partial file.
        if (pError != nullptr)
            pError->m_strFileName = m_target;
        return FALSE;
    }
    m_penDown = false;
    m_currentPen = 0;
    // A failed first write is turned into the FALSE that callers of Open expect.
    try {
        WriteLine("IN;", 3);
    } catch (CFileException* e) {
        if (pError != nullptr) {
            pError->m_cause = e->m_cause;
            pError->m_lOsError = e->m_lOsError;
            pError->m_strFileName = m_target;
        }
        e->Delete();
        CFile::Abort();
        ::DeleteFileW(m_partial);
        return FALSE;
    }
    return TRUE;
}

void CHPGLFile::WriteLine(const char* text, size_t length)
{
    // Text over 262 characters is cut to leave room for the line end.
    char line[264];
    if (length > sizeof(line) - 2)
        length = sizeof(line) - 2;
    std::copy(text, text + length, line);
    line[length] = '\r';
    line[length + 1] = '\n';
    Write(line, static_cast<UINT>(length + 2));
}

bool CHPGLFile::IsPenUsed(const CString& colourName)
{
    return colourName != LoadHPGLString(IDS_HPGL_UNUSED);
}

void CHPGLFile::WriteHeader(const CHPGLSettings& settings)
{
    char buffer[256];
    const CString unused = LoadHPGLString(IDS_HPGL_UNUSED);
    for (int i = 0; i < kPenCount; ++i)
        if (settings.pens[i].colourName != unused)
            WriteLine(buffer, std::snprintf(buffer, sizeof(buffer), "VS%d,%d;", settings.pens[i].velocity, i + 1));
    // WU0 makes the following widths millimetres, so it precedes the PW lines.
    WriteLine("WU0;", 4);
    for (int i = 0; i < kPenCount; ++i) {
        if (settings.pens[i].colourName == unused)
            continue;
        // The width in millimetres with two decimals and a "." whatever the
        // user's locale.
        char* at = buffer;
        *at++ = 'P';
        *at++ = 'W';
        // Width 35 for pen 3 gives "PW0.35,3;".
        at = std::to_chars(at, buffer + 64, settings.pens[i].width / 100.0, std::chars_format::fixed, 2).ptr;
        at += std::snprintf(at, 32, ",%d;", i + 1);
        WriteLine(buffer, at - buffer);
    }
    WriteLine("LT;", 3);
}

void CHPGLFile::SelectPen(int pen)
{
    if (pen == m_currentPen)
        return;
    char buffer[32];
    WriteLine(buffer, std::snprintf(buffer, sizeof(buffer), "SP%d;", pen));
    m_penDown = false;
    m_currentPen = pen;
}

// Rounds to whole units, so 0.5 inch at 1016 gives 508, and keeps the result within plus or minus
// 2147483647. The negated comparisons also catch NaN, which ends at the lower limit, so the cast
// never sees a value it cannot hold.
long long CHPGLFile::ToPlotterUnits(double inches, int unitsPerInch)
{
    const double units = std::nearbyint(static_cast<double>(unitsPerInch) * inches);
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
    if (!(units > -kLimit))
        return -static_cast<long long>(kLimit);
    if (!(units < kLimit))
        return static_cast<long long>(kLimit);
    return static_cast<long long>(units);
}

void CHPGLFile::Move(const char* command, double x, double y)
{
    char buffer[64];
    WriteLine(buffer, std::snprintf(buffer, sizeof(buffer), "%s%lld,%lld;", command,
                                    ToPlotterUnits(x, m_plotterUnits), ToPlotterUnits(y, m_plotterUnits)));
}

void CHPGLFile::PenUp(double xInches, double yInches)
{
    Move("PU", xInches, yInches);
    m_penDown = false;
}

void CHPGLFile::PenDown(double xInches, double yInches)
{
    Move("PD", xInches, yInches);
    m_penDown = true;
}

void CHPGLFile::Close()
{
    if (m_hFile == CFile::hFileNull)
        return;
    WriteLine("SP0;", 4);
    // Windows cannot move the file while this handle holds it exclusively. A closed handle also
    // tells the destructor to leave the file alone.
    CFile::Close();
    if (!::MoveFileExW(m_partial, m_target, MOVEFILE_REPLACE_EXISTING)) {
        // Kept before DeleteFileW, which may change the last error.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(m_partial);
        CFileException::ThrowOsError(static_cast<LONG>(error), m_target);
    }
}

} // namespace QuarnHPGL
