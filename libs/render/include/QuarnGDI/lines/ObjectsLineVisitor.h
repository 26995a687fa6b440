// CObjectsLineVisitor: the base of visitors that draw a line's pieces as
// objects (the engine's title context, the program's outline converters).
// It gathers each piece's polygons into one poly-polygon and hands it to
// OnPiece when the piece ends.
#pragma once
#include <Q2DPolyPolygon.h>
#include "LineStyleVisitor.h"

namespace QuarnGDI {

class CObjectsLineVisitor : public CLineStyleVisitor {
public:
    void VisitPolygon(const Q2DArrayPoint &polygon) override { m_piece.Add(polygon); }
    void Flush() override
    {
        if (!m_piece.IsEmpty()) OnPiece(m_piece);
        m_piece.RemoveAll();
    }

protected:
    // One finished piece (to be filled with the winding rule).
    virtual void OnPiece(const Q2DPolyPolygon &) {}

private:
    Q2DPolyPolygon m_piece;
};

}  // namespace QuarnGDI
