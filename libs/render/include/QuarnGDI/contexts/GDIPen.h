// CGDIBrush and CGDIPen: the brush and pen a render context draws with at a
// moment (what the stack's brush and pen sessions pushed). They point at the
// caller's fills and line style, which outlive the session.
#pragma once
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CGDIBrush {
public:
    CGDIBrush() = default;
    CGDIBrush(const CFill *fill, const CFill *transparency) : m_fill(fill), m_transparency(transparency) {}
    // Null: no fill.
    const CFill *GetFill() const { return m_fill; }
    // Null: fully opaque.
    const CFill *GetTransparency() const { return m_transparency; }

private:
    const CFill *m_fill { nullptr };
    const CFill *m_transparency { nullptr };
};

class CGDIPen : public CGDIBrush {
public:
    CGDIPen() = default;
    CGDIPen(const CFill *fill, const CFill *transparency, const CLineStyle *style)
        : CGDIBrush(fill, transparency), m_style(style)
    {
    }
    // Null: no line.
    const CLineStyle *GetLineStyle() const { return m_style; }

private:
    const CLineStyle *m_style { nullptr };
};

}  // namespace QuarnGDI
