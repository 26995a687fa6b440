// BackBuffer: a bitmap of a window's client size that a paint draws into and
// that is then copied to the window in one go, so that the window does not
// flicker. The bitmap is made again only when the window's size changes.
#pragma once

#include <afxdc.h>
#include <afxwin.h>

class BackBuffer : public CBitmap
{
public:
    BackBuffer() = default;
    ~BackBuffer() override;

    // The device to draw into for this paint, clipped to the paint's clip
    // box (widened by 2 pixels at right and bottom); null when none can be
    // made (then draw on the paint device itself).
    CDC* Begin(CDC& paint, const CRect& client);
    // Copies the clip box to the paint device and frees the drawing device.
    void End(CDC& paint);

    CSize GetSize() const { return CSize(m_width, m_height); }

private:
    int m_width { 0 };
    int m_height { 0 };
    CDC m_memory;
    CBitmap* m_pOld { nullptr };
    CRgn m_clip;
    CRect m_clipBox;
};
