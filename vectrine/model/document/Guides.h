// The ruler guides of one direction, kept per spread and per page: x
// positions of vertical guides or y positions of horizontal ones, within a
// bounding rectangle outside which they neither draw nor hit.
#pragma once

#include "model/base/ArrayLong.h"

#include <atltypes.h>

class Q2DLtBase;
namespace QuarnGDI {
class CRenderContextStack;
}

class CGuides : public CArrayLong
{
    DECLARE_SERIAL(CGuides)
public:
    enum Orientation { Horizontal = 0, Vertical = 1 };
    static const CRect kUnbounded;

    explicit CGuides(int orientation = Horizontal);
    CGuides(const CGuides& other);
    CGuides& operator=(const CGuides& other);

    int GetOrientation() const { return m_nOrientation; }
    const CRect& GetBounds() const { return m_rcBounds; }
    void SetBounds(const CRect& bounds) { m_rcBounds = bounds; }

    bool IsInBounds(LONG position) const;
    CRect GetGuideRect(int index) const;
    // The first guide within tolerance of the point, -1 when none or when the
    // point lies outside the bounds.
    int HitTest(const CPoint& point, int tolerance) const;
    // Moves every guide by the translation's part across the guides; answers it.
    LONG Offset(const Q2DLtBase& translation);
    void RemoveOutOfBounds();
    void OffsetAndTrim(const Q2DLtBase& translation);

    void Render(QuarnGDI::CRenderContextStack& stack) const;
    void Serialize(CArchive& ar) override;

    // A page or spread takes a guides object it read from an archive: false
    // when another already took it (a damaged record naming one object twice),
    // which must then be refused, never owned twice.
    bool TakeFromArchive();

private:
    int m_nOrientation;
    CRect m_rcBounds;
    bool m_bTaken = false;      // not copied: a copy is a new object
};
