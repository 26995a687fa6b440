#include "Q2DQuickShapesLibrary.h"
#include "Q2DQuickShape.h"

const Q2DQuickShapesLibrary &Q2DQuickShapesLibrary::Instance()
{
    static const Q2DQuickShapesLibrary library;
    return library;
}

Q2DQuickShapesLibrary::Q2DQuickShapesLibrary()
{
    m_shapes[0] = new Q2DQuickShape;
    m_shapes[1] = new Q2DQuickShape(1, CArray<Q2DQuickShapeParam>());
}

Q2DQuickShapesLibrary::~Q2DQuickShapesLibrary()
{
    for (Q2DQuickShape *shape : m_shapes) delete shape;
}

int Q2DQuickShapesLibrary::GetNumQuickShapes() const { return int(sizeof m_shapes / sizeof m_shapes[0]); }

const Q2DQuickShape *Q2DQuickShapesLibrary::GetQuickShape(int index) const
{
    return index >= 0 && index < GetNumQuickShapes() ? m_shapes[index] : nullptr;
}

Q2DQuickShape *Q2DQuickShapesLibrary::CreateQuickShape(int index) const
{
    const Q2DQuickShape *shape = GetQuickShape(index);
    return shape ? shape->Clone() : nullptr;
}
