// The outline attribute of a title run (glyph attribute slot 5): a pen whose
// fill and transparency are expressed in its control rectangle.
#pragma once

#include "effects/draw/Pen.h"

#include <Story/Atts.h>
#include <atltypes.h>

namespace QuarnAV {

class CTextPenAtt : public Story::CAtt
{
    DECLARE_SERIAL(CTextPenAtt)
public:
    // A null pen and a zero rectangle.
    CTextPenAtt();
    // A copy of the pen in the fills' default control rectangle.
    explicit CTextPenAtt(const CPen& pen);
    CTextPenAtt(const CTextPenAtt& other);

    const CPen& GetPen() const { return m_pen; }
    const CRect& GetBBox() const { return m_rect; }
    // Only on a mutable copy; the rectangle is the given one or the default.
    void SetPen(const CPen& pen, const CRect* rect = nullptr);
    // A copy whose fill and transparency are mapped from the control
    // rectangle onto the default one (the line style is not); owned by the
    // caller. An empty rectangle leaves them as they are.
    CPen* ClonePenAndTransform() const;
    int GetGlyphAttType() const override { return 5; }

    size_t GetHash() const override;
    bool IsEqual(const Story::CAtt& other) const override;
    Story::CAtt* MakeMutableCopy() const override { return new CTextPenAtt(*this); }

    // Schema 10, the attribute part, the pen in place, the rectangle.
    void Serialize(CArchive& ar) override;

private:
    CPen m_pen;
    CRect m_rect { 0, 0, 0, 0 };
};

} // namespace QuarnAV
