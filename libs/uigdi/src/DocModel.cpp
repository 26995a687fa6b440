/*
 * Holds the page setup of a document and works out how its pages fall into spreads. Page and
 * spread ids count from zero, and a spread holds one page, or up to two when pages face each
 * other. The conversions between pages and spreads are the base on which the rectangles are built.
 * An id out of range gives -1, zero or an empty rectangle instead of an error. The setup can also
 * be copied, compared and stored in an archive.
 */
#include "QuarnUiGdi/DocModel.h"

#include <Common/FF.h>

#include <algorithm>
#include <cwchar>

namespace QuarnUiGdi {

IMPLEMENT_SERIAL(CDocModel, CCmdTarget, 1)

namespace {

constexpr int kSchema = 1;
// A sheet side of more than 150 inches is no page.
constexpr int kMaxSheetSide = 10800000;

} // namespace

CDocModel::CDocModel(const CDocModel& other) : CCmdTarget()
{
    *this = other;
}

// Copies member by member, because CObject does not allow its own assignment. A new setting has to
// be added here, in operator== and in Serialize, or copies will silently lose it.
CDocModel& CDocModel::operator=(const CDocModel& other)
{
    m_nType = other.m_nType;
    m_nPaperCode = other.m_nPaperCode;
    m_sizeSheet = other.m_sizeSheet;
    m_rcMargins = other.m_rcMargins;
    m_bFacingPages = other.m_bFacingPages;
    m_bBalancedMargins = other.m_bBalancedMargins;
    m_bMirroredMargins = other.m_bMirroredMargins;
    m_bLeftStart = other.m_bLeftStart;
    m_nPageCount = other.m_nPageCount;
    return *this;
}

bool CDocModel::operator==(const CDocModel& other) const
{
    return m_nType == other.m_nType && m_nPaperCode == other.m_nPaperCode && m_sizeSheet == other.m_sizeSheet &&
           m_rcMargins == other.m_rcMargins && m_bFacingPages == other.m_bFacingPages &&
           m_bBalancedMargins == other.m_bBalancedMargins && m_bMirroredMargins == other.m_bMirroredMargins &&
           m_bLeftStart == other.m_bLeftStart && m_nPageCount == other.m_nPageCount;
}

CDocModel* CDocModel::CreateCopy() const
{
    return new CDocModel(*this);
}

void CDocModel::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, kSchema, kSchema);
    // The order of these calls is the stored format, for saving and loading alike. Moving or
    // inserting one makes existing records unreadable unless the schema changes with it.
    QCFF::Serialize(ar, m_nType);
    QCFF::Serialize(ar, m_nPaperCode);
    QCFF::Serialize(ar, static_cast<SIZE&>(m_sizeSheet));
    QCFF::Serialize(ar, static_cast<RECT&>(m_rcMargins));
    QCFF::Serialize(ar, m_bFacingPages);
    QCFF::Serialize(ar, m_bBalancedMargins);
    QCFF::Serialize(ar, m_bMirroredMargins);
    QCFF::Serialize(ar, m_bLeftStart);
    QCFF::Serialize(ar, m_nPageCount);
    if (ar.IsLoading()) {
        // Only loaded values are checked. The limit on a sheet side also keeps the width of a
        // two-page spread, at most 21600000, well within an int.
        const bool typeKnown = m_nType >= DocModel::TypeNone && m_nType <= DocModel::TypeInPlace;
        const bool sheetSane = m_sizeSheet.cx >= 0 && m_sizeSheet.cy >= 0 && m_sizeSheet.cx <= kMaxSheetSide &&
                               m_sizeSheet.cy <= kMaxSheetSide;
        const bool marginsSane = m_rcMargins.left >= 0 && m_rcMargins.top >= 0 && m_rcMargins.right >= 0 &&
                                 m_rcMargins.bottom >= 0 && m_rcMargins.left <= kMaxSheetSide &&
                                 m_rcMargins.top <= kMaxSheetSide && m_rcMargins.right <= kMaxSheetSide &&
                                 m_rcMargins.bottom <= kMaxSheetSide;
        if (!typeKnown || !sheetSane || !marginsSane || m_nPageCount < 0 || m_nPageCount > kMaxPageCount)
            AfxThrowArchiveException(CArchiveException::genericException);
    }
}

void CDocModel::SetDocSheetSize(const QCPaperSize& paper)
{
    m_sizeSheet = paper.AsCSize();
    m_nPaperCode = paper.GetPaperCode();
}

// A size given without a paper is marked as a user size, so that no earlier paper code stays
// beside measurements it does not match.
void CDocModel::SetDocSheetSize(const CSize& size)
{
    m_sizeSheet = size;
    m_nPaperCode = QCPaperSize::DMPAPER_USER_CODE;
}

void CDocModel::SetPageCount(int count)
{
    m_nPageCount = std::clamp(count, 0, kMaxPageCount);
}

// With a single first page, 5 pages make 1 + 5 / 2 = 3 spreads: 0, then 1 and 2, then 3 and 4.
// Four pages also make 3, the last holding page 3 alone. Without it the pages pair from the start,
// and rounding up counts an odd last page.
int CDocModel::GetSpreadCount() const
{
    if (m_nPageCount <= 0)
        return 0;
    if (!IsFacing())
        return m_nPageCount;
    if (HasSingleFirstSpread())
        return 1 + m_nPageCount / 2;
    return (m_nPageCount + 1) / 2;
}

int CDocModel::GetSpreadIdForPageId(int pageId) const
{
    if (!IsValidPageId(pageId))
        return -1;
    if (!IsFacing())
        return pageId;
    // Pages 1 and 2 both give spread 1, pages 3 and 4 spread 2, and page 0 stays by itself in
    // spread 0.
    if (HasSingleFirstSpread())
        return (pageId + 1) / 2;
    return pageId / 2;
}

// The reverse of GetSpreadIdForPageId, giving the lowest page of the spread: with a single first
// page, spread 2 starts at page 3. The two must change together.
int CDocModel::GetFirstPageIdForSpreadId(int spreadId) const
{
    if (!IsValidSpreadId(spreadId))
        return -1;
    if (!IsFacing())
        return spreadId;
    if (HasSingleFirstSpread())
        return spreadId == 0 ? 0 : 2 * spreadId - 1;
    return 2 * spreadId;
}

int CDocModel::GetPageCountForSpreadId(int spreadId) const
{
    const int first = GetFirstPageIdForSpreadId(spreadId);
    if (first < 0)
        return 0;
    // The last spread has no successor, so the page count stands in for the next first page. With
    // 4 pages and a single first one, spread 2 holds 4 - 3 = 1 page.
    const int next = spreadId + 1 < GetSpreadCount() ? GetFirstPageIdForSpreadId(spreadId + 1) : m_nPageCount;
    return next - first;
}

CString CDocModel::GetNameForPageId(int pageId) const
{
    CString name;
    if (IsValidPageId(pageId))
        name.Format(L"Page %d", pageId + 1);
    return name;
}

int CDocModel::GetPageIdForName(const CString& name) const
{
    CString text = name;
    text.Trim();
    if (text.IsEmpty())
        return -1;
    // "Page n" or a bare n; the digits are read only when there are few
    // enough of them to name a page.
    constexpr wchar_t kWord[] = L"Page";
    if (text.GetLength() > 4 && text.Left(4).CompareNoCase(kWord) == 0)
        text = text.Mid(4).TrimLeft();
    // The word alone is not stripped above and fails here for want of digits. Six digits at most
    // keep the number within an int. "Page 12" gives id 11, and "0" gives -1.
    if (text.IsEmpty() || text.GetLength() > 6 || text.SpanIncluding(L"0123456789") != text)
        return -1;
    const int number = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
    return IsValidPageId(number - 1) ? number - 1 : -1;
}

bool CDocModel::IsLeftPage(int pageId) const
{
    if (!IsValidPageId(pageId) || !IsFacing())
        return false;
    return m_bLeftStart ? pageId % 2 == 0 : pageId % 2 == 1;
}

CRect CDocModel::GetMargins(int pageId) const
{
    if (!IsValidPageId(pageId))
        return CRect(0, 0, 0, 0);
    CRect margins = m_rcMargins;
    // Balancing comes before mirroring, so balanced margins are equal and the swap changes
    // nothing. Margins of 100 and 201 both become 150, as the division drops the half.
    if (m_bBalancedMargins) {
        const long mean = (margins.left + margins.right) / 2;
        margins.left = margins.right = mean;
    }
    if (m_bMirroredMargins && IsLeftPage(pageId))
        std::swap(margins.left, margins.right);
    return margins;
}

CRect CDocModel::GetPageRect(int pageId) const
{
    const int spreadId = GetSpreadIdForPageId(pageId);
    if (spreadId < 0)
        return CRect(0, 0, 0, 0);
    // The rectangle is relative to the spread, whose left edge is zero. The second page of a pair
    // has index 1 and starts one sheet width to the right.
    const int index = pageId - GetFirstPageIdForSpreadId(spreadId);
    const long left = static_cast<long>(index) * m_sizeSheet.cx;
    return CRect(left, 0, left + m_sizeSheet.cx, m_sizeSheet.cy);
}

CRect CDocModel::GetSpreadRect(int spreadId) const
{
    const int count = GetPageCountForSpreadId(spreadId);
    if (count == 0)
        return CRect(0, 0, 0, 0);
    return CRect(0, 0, count * m_sizeSheet.cx, m_sizeSheet.cy);
}

CRect CDocModel::GetMaxSpreadRect() const
{
    const int pages = IsFacing() && m_nPageCount > 1 ? 2 : 1;
    return CRect(0, 0, pages * m_sizeSheet.cx, m_sizeSheet.cy);
}

} // namespace QuarnUiGdi
