// CStrokeBrushGridCell: a grid cell showing one stroke brush: its texture
// laid along the cell as a sample stroke (a vector brush's outlines are
// described in words) with the brush's label beside it, and a mark when
// the selection uses the brush. The brush is shared, not copied.
#pragma once

#include <QuarnUiGdi/GridCell.h>

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnUiGdi {

class CStrokeBrushGridCell : public CGridCell
{
public:
    explicit CStrokeBrushGridCell(QuarnGDI::CStroke_Brush* pBrush, bool used = false);
    ~CStrokeBrushGridCell() override;

    QuarnGDI::CStroke_Brush* GetBrush() const { return m_brush.Get(); }
    bool IsUsed() const { return m_used; }
    void SetUsed(bool used) { m_used = used; }

    void Draw(CDC& dc, const CRect& rect, bool list) const override;
    // The cells' own order: by label, then by file name.
    bool operator<(const CStrokeBrushGridCell& other) const;

protected:
    void DrawSwatch(CDC& dc, const CRect& rect) const override;
    CString GetText() const override;

private:
    Kernel::CPtr<QuarnGDI::CStroke_Brush> m_brush;
    bool m_used { false };
};

// Paints the part of a picture (the whole when the clip is empty) stretched
// over the rectangle, its transparent pixels over white.
void PaintPicture(CDC& dc, const CRect& rect, const QuarnGDI::CLtBitmap& picture, const CRect& clip);

} // namespace QuarnUiGdi
