// QUIMemoryDC: an off-screen DC over a rectangle of another DC. Drawing goes
// to a compatible bitmap in the same coordinates; the destructor copies it
// back to the DC it was made over, so a window paints without flicker.
#pragma once

#include <afxdc.h>

class QUIMemoryDC : public CDC
{
public:
    QUIMemoryDC(CDC* dc, const CRect& rect);
    ~QUIMemoryDC() override;
    QUIMemoryDC(const QUIMemoryDC&) = delete;
    QUIMemoryDC& operator=(const QUIMemoryDC&) = delete;

private:
    CDC* m_target;
    CRect m_rect;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap { nullptr };
};
