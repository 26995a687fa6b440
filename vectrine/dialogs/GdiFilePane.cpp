#include "dialogs/GdiFilePane.h"

#include "model/pictures/DIBitmap.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CGdiFilePane, CCheckPane)

void CGdiFilePane::SetPreview(const CGdiFile* pPicture)
{
    m_pPicture = pPicture;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CGdiFilePane::DrawContents(CDC* pDC, CRect rect)
{
    pDC->FillSolidRect(rect, ::GetSysColor(COLOR_WINDOW));
    if (m_pPicture == nullptr || !m_pPicture->IsValid())
        return;
    const auto* pDib = dynamic_cast<const CDIBitmap*>(m_pPicture);
    if (pDib == nullptr || pDib->GetDib() == nullptr) {
        // A metafile is scaled to the pane, keeping its proportions.
        const CSize size = m_pPicture->GetBounds().Size();
        if (size.cx > 0 && size.cy > 0)
            m_pPicture->Draw(pDC->GetSafeHdc(), FitRect(size.cx, size.cy, rect));
        return;
    }
    // A bitmap sits on white: shrunk to fit when larger than the pane, at its
    // own size and centred otherwise.
    pDC->FillSolidRect(rect, RGB(255, 255, 255));
    const CSize size(pDib->GetDib()->bmiHeader.biWidth, std::abs(pDib->GetDib()->bmiHeader.biHeight));
    if (size.cx <= 0 || size.cy <= 0)
        return;
    CRect target;
    if (size.cx > rect.Width() || size.cy > rect.Height()) {
        target = FitRect(size.cx, size.cy, rect);
    } else {
        const CPoint centre = rect.CenterPoint();
        target = CRect(CPoint(centre.x - size.cx / 2, centre.y - size.cy / 2), size);
    }
    m_pPicture->Draw(pDC->GetSafeHdc(), target);
}
