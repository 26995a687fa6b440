// Visitors of a spread's guides and page hints: they find the guide or hint
// under the pointer and redraw the guides and margins of a spread.
#pragma once

#include "model/objects/ObjectVisitor.h"

#include <atltypes.h>

class CGuides;
class CPage;
class CPageHints;

// A spread's own vertical and horizontal guides, then each page in order
// with its vertical and horizontal guides. Objects are not walked.
class CGuideVisitor : public CObjectVisitor
{
public:
    void VisitSpread(CSpread* pSpread) override;
    virtual void VisitPage(CPage* pPage);
    virtual void VisitGuides(CGuides*) {}
};

// The first guide within the tolerance of the point.
class CVHitTesterGuide : public CGuideVisitor
{
public:
    CVHitTesterGuide(const CPoint& point, int tolerance) : m_point(point), m_nTolerance(tolerance) {}
    void VisitGuides(CGuides* pGuides) override;

    // Null and -1 until a guide is found.
    CGuides* GetGuides() const { return m_pGuides; }
    int GetIndex() const { return m_nIndex; }

private:
    CPoint m_point;
    int m_nTolerance;
    CGuides* m_pGuides { nullptr };
    int m_nIndex { -1 };
};

// The first page hint whose icon lies under the point.
class CVHitTesterPageHints : public CGuideVisitor
{
public:
    CVHitTesterPageHints(const CPoint& point, const CSize& iconSize) : m_point(point), m_iconSize(iconSize) {}
    void VisitSpread(CSpread* pSpread) override;

    // Null and -1 until a hint is found.
    CPageHints* GetPageHints() const { return m_pHints; }
    int GetIndex() const { return m_nIndex; }

private:
    CPoint m_point;
    CSize m_iconSize;
    CPageHints* m_pHints { nullptr };
    int m_nIndex { -1 };
};

// Redraws every guide and page margin of one spread of the document: each
// guide's one-unit line, and each page's four margin edges, announced as
// DocHint::InvalidateArea inside command groups of the document.
class CVInvalidateGuides : public CGuideVisitor
{
public:
    CVInvalidateGuides(CVectrineDoc* pDoc, int spreadIndex) : m_pDoc(pDoc), m_nSpread(spreadIndex) {}
    // Visits the spread it was made for; nothing when the document has no
    // such spread.
    void Run();
    void VisitPage(CPage* pPage) override;
    void VisitGuides(CGuides* pGuides) override;

private:
    CVectrineDoc* m_pDoc;
    int m_nSpread;
};
