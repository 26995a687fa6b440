// A page: a rectangle on a spread with margins and its own horizontal and
// vertical guides.
#pragma once

#include "model/document/Guides.h"

#include <Kernel/RefCount.h>

#include <afx.h>

#include <memory>

class CPage : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CPage)
public:
    CPage();
    explicit CPage(const CRect& rect);
    ~CPage() override;

    const CRect& GetRect() const { return m_rcPage; }
    // Also the bounding rectangle of both guides.
    void SetRect(const CRect& rect);
    // The four insets (left, top, right, bottom).
    const CRect& GetMargins() const { return m_rcMargins; }
    void SetMargins(const CRect& margins) { m_rcMargins = margins; }
    CRect GetMarginRect() const;

    CGuides& GetHorizontalGuides() { return *m_pHorizontalGuides; }
    CGuides& GetVerticalGuides() { return *m_pVerticalGuides; }
    const CGuides& GetHorizontalGuides() const { return *m_pHorizontalGuides; }
    const CGuides& GetVerticalGuides() const { return *m_pVerticalGuides; }

    // A damaged record can name one guides object from two pages; the
    // reader checks and lets the later page drop them before refusing it.
    bool SharesGuidesWith(const CPage& other) const;
    bool OwnsGuides(const CObject* pGuides) const;
    void DropSharedGuides(const CPage& owner);

    // Margins and guides, only on screen (draw mode 0) with guides shown.
    void Render(QuarnGDI::CRenderContextStack& stack) const;
    void Serialize(CArchive& ar) override;

private:
    CGuides* m_pHorizontalGuides;
    CGuides* m_pVerticalGuides;
    CRect m_rcPage;
    CRect m_rcMargins;
};
