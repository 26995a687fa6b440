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
    // A bitmap's own size in pixels; another picture's bounds.
    CSize size = m_pPicture->GetBounds().Size();
    if (const auto* pDib = dynamic_cast<const CDIBitmap*>(m_pPicture); pDib != nullptr && pDib->GetDib() != nullptr)
        size = CSize(pDib->GetDib()->bmiHeader.biWidth, std::abs(pDib->GetDib()->bmiHeader.biHeight));
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const CRect fitted = FitRect(size.cx, size.cy, rect);
    m_pPicture->Draw(pDC->GetSafeHdc(), fitted);
}
