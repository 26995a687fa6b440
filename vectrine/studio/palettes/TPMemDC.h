// CTPMemDC: drawing for a window's paint without flicker. It draws into a
// memory bitmap the size of a rectangle of the target, with the target's
// coordinates, and copies the bitmap onto the target when it goes.
#pragma once

#include <afxwin.h>

class CTPMemDC : public CDC
{
public:
    CTPMemDC(CDC* pTarget, const CRect& rect);
    ~CTPMemDC() override;
    CTPMemDC(const CTPMemDC&) = delete;
    CTPMemDC& operator=(const CTPMemDC&) = delete;

private:
    CDC* m_pTarget;
    CRect m_rect;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap { nullptr };
};
