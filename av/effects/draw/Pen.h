// What the engine's drawing context outlines with: a brush that fills the
// outline its line style makes of a path.
#pragma once

#include "effects/draw/Brush.h"

namespace QuarnGDI {
class CLineStyle;
}

namespace QuarnAV {

class CPen : public CBrush
{
    DECLARE_SERIAL(CPen)
public:
    // A null brush and no line.
    CPen();
    // A plain line of the width.
    CPen(double width, COLORREF colour);
    CPen(double width, const QuarnGDI::CFill& fill, const QuarnGDI::CFill& transparency);
    CPen(double width, const QuarnGDI::CFill& fill);
    CPen(const CPen& other);
    ~CPen() override;

    const QuarnGDI::CLineStyle& GetLineStyle() const { return *m_lineStyle; }
    // Keeps a copy.
    void SetLineStyle(const QuarnGDI::CLineStyle& style);
    // Takes the style.
    void AttachLineStyle(QuarnGDI::CLineStyle* style);

    bool operator==(const CPen& other) const;
    // A null brush, no line, or a line no wider than a millionth.
    bool IsNull() const override;
    UINT GetHash() const;

    // Schema 10, the brush part (its own schema 10 again), the line style object.
    void Serialize(CArchive& ar) override;

private:
    QuarnGDI::CLineStyle* m_lineStyle;
};

} // namespace QuarnAV
