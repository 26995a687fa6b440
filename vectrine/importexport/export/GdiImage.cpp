/*
 * Draws a vector picture scaled so that the visible part fills the client area, over a
 * checkerboard that shows where the picture is transparent. The object owns its picture, which may
 * be null; then only the board appears.
 */
#include "importexport/export/GdiImage.h"

#include "model/pictures/GdiFile.h"

#include <algorithm>

CGdiImage::CGdiImage(CGdiFile* picture, const CRect& bounds) : m_picture(picture), m_bounds(bounds) {}

// Defined here because deleting the picture needs the complete CGdiFile.
CGdiImage::~CGdiImage() = default;

CPreviewImage* CGdiImage::Clone() const
{
    auto* pClone = new CGdiImage(m_picture ? m_picture->Clone() : nullptr, m_bounds);
    // The constructor does not take the file size, so it is carried over separately.
    pClone->SetFileSize(GetFileSize());
    return pClone;
}

void CGdiImage::Draw(CDC& dc, const CRect& visible, const CRect& client) const
{
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    if (visible.IsRectEmpty() || client.IsRectEmpty())
        return;
    // The picture's whole bounds in client pixels.
    const double sx = double(client.Width()) / visible.Width();
    const double sy = double(client.Height()) / visible.Height();
    // With bounds 0 to 400, visible 50 to 150 and a client 200 wide at 0, sx is 2 and the picture
    // spans -100 to 700.
    const CRect whole(client.left + int((m_bounds.left - visible.left) * sx),
                      client.top + int((m_bounds.top - visible.top) * sy),
                      client.left + int((m_bounds.right - visible.left) * sx),
                      client.top + int((m_bounds.bottom - visible.top) * sy));
    CRect shown;
    if (!shown.IntersectRect(whole, client))
        return;
    for (int y = shown.top; y < shown.bottom; y += 8)
        for (int x = shown.left; x < shown.right; x += 8)
            dc.FillSolidRect(x, y, std::min(8, int(shown.right - x)), std::min(8, int(shown.bottom - y)),
                             Checker(x - whole.left, y - whole.top) == 0xFFFFFFFFu ? RGB(255, 255, 255)
                                                                                  : RGB(0xCC, 0xCC, 0xCC));
    if (!m_picture)
        return;
    // Saving and restoring keeps the clip from outliving this call on the caller's context.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(shown);
    m_picture->Draw(dc.GetSafeHdc(), whole);
    dc.RestoreDC(saved);
}
