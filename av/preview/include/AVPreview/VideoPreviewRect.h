// A preview shown in a rectangle of the parent window itself.
#pragma once

#include <AVPreview/VideoPreviewHolder.h>

namespace QuarnAV {

class CVideoPreviewRect : public CVideoPreviewHolder
{
public:
    void MoveRect(const CRect& rect, bool repaint) override;
    void GetRect(CRect* rect) override;
    void SetViewTransform(const Q2DLtGeneral& transform, bool repaint) override;
    void Invalidate() override;
    void OnParentCreate(CWnd* parent, unsigned id) override;
    void OnParentPaint(CDC* dc, const CRect& rect) override;

protected:
    HWND GetHWND() override { return m_parent; }
    // The stored transform followed by the move to the rectangle.
    void UpdateTransform(bool repaint);

private:
    CRect m_rect { 0, 0, 0, 0 };
    Q2DLtGeneral m_view;
    HWND m_parent { nullptr };
};

} // namespace QuarnAV
