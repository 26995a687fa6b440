#include "QuarnUiGdi/DocPrintInfo.h"

#include <Common/FF.h>

#include <algorithm>

namespace QuarnUiGdi {

IMPLEMENT_SERIAL(CDocPrintInfo, CObject, 1)

namespace {

constexpr int kPrintInfoSchema = 10;

} // namespace

CDocPrintInfo::CDocPrintInfo(const CDocPrintInfo& other) : CObject()
{
    *this = other;
}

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
    return *this;
}

bool CDocPrintInfo::operator==(const CDocPrintInfo& other) const
{
    return m_strTitle == other.m_strTitle && m_strAppName == other.m_strAppName && m_nCopies == other.m_nCopies &&
           m_bCollate == other.m_bCollate && m_nLayers == other.m_nLayers && m_nRange == other.m_nRange &&
           m_strPages == other.m_strPages && m_bBestFit == other.m_bBestFit &&
           m_bAskedBestFit == other.m_bAskedBestFit && m_nScale == other.m_nScale &&
           m_bPrintMarks == other.m_bPrintMarks && m_bSeparations == other.m_bSeparations;
}

void CDocPrintInfo::SetCopies(int copies)
{
    m_nCopies = std::clamp(copies, 1, kMaxCopies);
}

void CDocPrintInfo::SetScale(int percent)
{
    m_nScale = std::clamp(percent, kMinScale, kMaxScale);
}

void CDocPrintInfo::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kPrintInfoSchema, kPrintInfoSchema);
    // Read into a copy: a record with values out of range changes nothing.
    CDocPrintInfo read;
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
    if (ar.IsStoring())
        return;
    if (read.m_nCopies < 1 || read.m_nCopies > kMaxCopies || read.m_nScale < kMinScale || read.m_nScale > kMaxScale ||
        read.m_nLayers < DocPrint::LayersVisible || read.m_nLayers > DocPrint::LayersCurrent ||
        read.m_nRange < DocPrint::RangeAll || read.m_nRange > DocPrint::RangePages)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    *this = read;
}

void CDocPrintInfo::LoadForPrinting(const CDocPrintInfo& stored)
{
    const CString title = m_strTitle;
    const CString appName = m_strAppName;
    *this = stored;
    m_strTitle = title;
    m_strAppName = appName;
}

} // namespace QuarnUiGdi
