// The page setup of a document: its type, sheet size, margins, facing pages
// and page count, and from them which page id lies on which spread id and
// where each page lies on its spread. Page ids run from 0 over all pages;
// spread ids from 0 over all spreads. An id that names no page or spread
// answers -1 (or an empty rectangle), never another page's values.
#pragma once

#include "QuarnUiGdiForward.h"

#include <Common/PaperSize.h>

#include <afxwin.h>

namespace QuarnUiGdi {

namespace DocModel {
enum Type : int { TypeNone = 0, TypeDrawing = 1, TypeAnimation = 3, TypeInPlace = 4 };
}

class CDocModel : public CCmdTarget
{
    DECLARE_SERIAL(CDocModel)
public:
    // Upper bound of pages a model holds, also for models read from files.
    static constexpr int kMaxPageCount = 9999;

    CDocModel() = default;
    explicit CDocModel(int type) : m_nType(type) {}
    CDocModel(const CDocModel& other);
    CDocModel& operator=(const CDocModel& other);
    ~CDocModel() override = default;

    // A new model of the same class holding the same setup.
    virtual CDocModel* CreateCopy() const;
    void Serialize(CArchive& ar) override;
    bool operator==(const CDocModel& other) const;

    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }

    void SetDocSheetSize(const QCPaperSize& paper);
    void SetDocSheetSize(const CSize& size);
    CSize GetDocSheetSize() const { return m_sizeSheet; }
    int GetPaperCode() const { return m_nPaperCode; }

    // Insets from the page edges (left, top, right, bottom).
    void SetMargins(const CRect& margins) { m_rcMargins = margins; }
    CRect GetMargins() const { return m_rcMargins; }
    // The insets of one page: mirrored margins swap left and right on left
    // pages, balanced margins give both sides their mean.
    CRect GetMargins(int pageId) const;

    void SetIsOptionalFacingPages(bool on) { m_bFacingPages = on; }
    bool IsOptionalFacingPages() const { return m_bFacingPages; }
    void SetIsBalancedMargins(bool on) { m_bBalancedMargins = on; }
    bool IsBalancedMargins() const { return m_bBalancedMargins; }
    void SetIsMirroredMargins(bool on) { m_bMirroredMargins = on; }
    bool IsMirroredMargins() const { return m_bMirroredMargins; }
    void SetIsLeftStart(bool on) { m_bLeftStart = on; }
    bool IsLeftStart() const { return m_bLeftStart; }

    // Clamped to 0..kMaxPageCount.
    void SetPageCount(int count);
    int GetPageCount() const { return m_nPageCount; }
    int GetMinimumPageCount() const { return 1; }
    // Only drawings take further pages, and give up pages while they keep
    // the minimum.
    bool CanAddPages() const { return m_nType == DocModel::TypeDrawing && m_nPageCount < kMaxPageCount; }
    bool CanRemovePages() const
    {
        return m_nType == DocModel::TypeDrawing && m_nPageCount > GetMinimumPageCount();
    }
    // The pages that make one run of the layout: a facing pair, or one page.
    int GetPagesPerSequence() const { return IsFacing() ? 2 : 1; }

    // Pages are named "Page 1", "Page 2", ... by their id; a name is found
    // back whatever its case and surrounding blanks, and so is a bare page
    // number. -1 for a text that names no page of the model.
    CString GetNameForPageId(int pageId) const;
    int GetPageIdForName(const CString& name) const;

    int GetSpreadCount() const;
    bool IsValidPageId(int pageId) const { return pageId >= 0 && pageId < m_nPageCount; }
    bool IsValidSpreadId(int spreadId) const { return spreadId >= 0 && spreadId < GetSpreadCount(); }
    int GetSpreadIdForPageId(int pageId) const;
    int GetFirstPageIdForSpreadId(int spreadId) const;
    int GetPageCountForSpreadId(int spreadId) const;
    bool IsLeftPage(int pageId) const;

    // The page's rectangle on its spread: pages of a spread lie side by side
    // from the spread's origin.
    CRect GetPageRect(int pageId) const;
    CRect GetSpreadRect(int spreadId) const;
    // The rectangle of the widest spread the setup can make.
    CRect GetMaxSpreadRect() const;

private:
    bool IsFacing() const { return m_bFacingPages && m_nType == DocModel::TypeDrawing; }
    // The first spread holds a single right-hand page unless pages start on
    // the left.
    bool HasSingleFirstSpread() const { return IsFacing() && !m_bLeftStart; }

    int m_nType { DocModel::TypeNone };
    int m_nPaperCode { QCPaperSize::DMPAPER_USER_CODE };
    CSize m_sizeSheet;
    CRect m_rcMargins;
    bool m_bFacingPages { false };
    bool m_bBalancedMargins { false };
    bool m_bMirroredMargins { false };
    bool m_bLeftStart { false };
    int m_nPageCount { 0 };
};

} // namespace QuarnUiGdi
