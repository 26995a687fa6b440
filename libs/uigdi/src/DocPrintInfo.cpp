/*
 * Keeps the settings of a print job: copies, layers, page range, scale, separations and trapping.
 * The setters pull numbers into their limits, while loading refuses a record that breaks those
 * limits. Serialize uses one list of members for both directions and accepts two schemas. Stored
 * settings can be taken over for a new job without losing that job's own title and application
 * name.
 */
#include "QuarnUiGdi/DocPrintInfo.h"

#include <Common/FF.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_SERIAL(CDocPrintInfo, CObject, 1)

namespace {

// Schema 10: up to the separations flag; 11 adds trapping and OPI.
constexpr int kFirstPrintInfoSchema = 10;
constexpr int kPrintInfoSchema = 11;

// Both ends count as inside the range.
bool InRange(int value, int lowest, int highest)
{
    return value >= lowest && value <= highest;
}

} // namespace

CDocPrintInfo::CDocPrintInfo(const CDocPrintInfo& other) : CObject()
{
    *this = other;
}

// A new setting must be added here as well as in operator== and Serialize. Loading ends with this
// assignment, so a member left out here would be read and then dropped.
CDocPrintInfo& CDocPrintInfo::operator=(const CDocPrintInfo& other)
{
    m_strTitle = other.m_strTitle;
    m_strAppName = other.m_strAppName;
    m_nCopies = other.m_nCopies;
    m_bCollate = other.m_bCollate;
    m_nLayers = other.m_nLayers;
    m_nRange = other.m_nRange;
    m_strPages = other.m_strPages;
    m_bBestFit = other.m_bBestFit;
    m_bAskedBestFit = other.m_bAskedBestFit;
    m_nScale = other.m_nScale;
    m_bPrintMarks = other.m_bPrintMarks;
    m_bSeparations = other.m_bSeparations;
    m_bTrapping = other.m_bTrapping;
    m_nTextThreshold = other.m_nTextThreshold;
    m_nTextTrap = other.m_nTextTrap;
    m_nGraphicTrapMax = other.m_nGraphicTrapMax;
    m_nGraphicTrapPercent = other.m_nGraphicTrapPercent;
    m_bOpiImages = other.m_bOpiImages;
    return *this;
}

bool CDocPrintInfo::operator==(const CDocPrintInfo& other) const
{
    return m_strTitle == other.m_strTitle && m_strAppName == other.m_strAppName && m_nCopies == other.m_nCopies &&
           m_bCollate == other.m_bCollate && m_nLayers == other.m_nLayers && m_nRange == other.m_nRange &&
           m_strPages == other.m_strPages && m_bBestFit == other.m_bBestFit &&
           m_bAskedBestFit == other.m_bAskedBestFit && m_nScale == other.m_nScale &&
           m_bPrintMarks == other.m_bPrintMarks && m_bSeparations == other.m_bSeparations &&
           m_bTrapping == other.m_bTrapping && m_nTextThreshold == other.m_nTextThreshold &&
           m_nTextTrap == other.m_nTextTrap && m_nGraphicTrapMax == other.m_nGraphicTrapMax &&
           m_nGraphicTrapPercent == other.m_nGraphicTrapPercent && m_bOpiImages == other.m_bOpiImages;
}

// Out-of-range numbers are moved to the nearest limit without any sign to the caller: 0 copies
// becomes 1. The other setters work the same way.
void CDocPrintInfo::SetCopies(int copies)
{
    m_nCopies = std::clamp(copies, 1, kMaxCopies);
}

void CDocPrintInfo::SetScale(int percent)
{
    m_nScale = std::clamp(percent, kMinScale, kMaxScale);
}

void CDocPrintInfo::SetTextThreshold(int units)
{
    m_nTextThreshold = std::clamp(units, 0, kMaxTextThreshold);
}

void CDocPrintInfo::SetTextTrap(int units)
{
    m_nTextTrap = std::clamp(units, 0, kMaxTrapWidth);
}

void CDocPrintInfo::SetGraphicTrapMax(int units)
{
    m_nGraphicTrapMax = std::clamp(units, 0, kMaxTrapWidth);
}

void CDocPrintInfo::SetGraphicTrapPercent(int percent)
{
    m_nGraphicTrapPercent = std::clamp(percent, 0, 100);
}

void CDocPrintInfo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kFirstPrintInfoSchema, kPrintInfoSchema);
    // Read into a copy: a record with values out of range changes nothing.
    CDocPrintInfo read;
    // When storing, the members of this object are written directly; when loading, the same calls
    // fill the local copy. One list therefore keeps the order of writing and reading the same.
    CDocPrintInfo& target = ar.IsStoring() ? *this : read;
    QCFF::Serialize(ar, target.m_strTitle);
    QCFF::Serialize(ar, target.m_strAppName);
    QCFF::Serialize(ar, target.m_nCopies);
    QCFF::Serialize(ar, target.m_bCollate);
    QCFF::Serialize(ar, target.m_nLayers);
    QCFF::Serialize(ar, target.m_nRange);
    QCFF::Serialize(ar, target.m_strPages);
    QCFF::Serialize(ar, target.m_bBestFit);
    QCFF::Serialize(ar, target.m_bAskedBestFit);
    QCFF::Serialize(ar, target.m_nScale);
    QCFF::Serialize(ar, target.m_bPrintMarks);
    QCFF::Serialize(ar, target.m_bSeparations);
    // Settings of schema 10 keep the defaults of what came later.
    if (schema >= 11) {
        QCFF::Serialize(ar, target.m_bTrapping);
        QCFF::Serialize(ar, target.m_nTextThreshold);
        QCFF::Serialize(ar, target.m_nTextTrap);
        QCFF::Serialize(ar, target.m_nGraphicTrapMax);
        QCFF::Serialize(ar, target.m_nGraphicTrapPercent);
        QCFF::Serialize(ar, target.m_bOpiImages);
    }
    // Storing must leave here: the local copy was not filled and must not replace the settings
    // just written.
    if (ar.IsStoring())
        return;
    // One number out of range rejects the whole record, and the exception leaves this object as it
    // was. These limits must match those of the setters, or a value that could be set and saved
    // could not be loaded again. Strings and flags are not checked.
    if (!InRange(read.m_nCopies, 1, kMaxCopies) || !InRange(read.m_nScale, kMinScale, kMaxScale) ||
        !InRange(read.m_nLayers, DocPrint::LayersVisible, DocPrint::LayersCurrent) ||
        !InRange(read.m_nRange, DocPrint::RangeAll, DocPrint::RangePages) ||
        !InRange(read.m_nTextThreshold, 0, kMaxTextThreshold) || !InRange(read.m_nTextTrap, 0, kMaxTrapWidth) ||
        !InRange(read.m_nGraphicTrapMax, 0, kMaxTrapWidth) || !InRange(read.m_nGraphicTrapPercent, 0, 100))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    *this = read;
}

void CDocPrintInfo::LoadForPrinting(const CDocPrintInfo& stored)
{
    // The assignment overwrites every member, so both strings are saved before it and put back
    // after it.
    const CString title = m_strTitle;
    const CString appName = m_strAppName;
    *this = stored;
    m_strTitle = title;
    m_strAppName = appName;
}

} // namespace QuarnUiGdi
