/*
 * Builds one table of shape kinds and, beside it, one ready shape per kind with the kind's default
 * parameters. Both tables share the same index, which is also what a shape stores to find its kind
 * again. Lookups with an index out of range give null, and a caller that wants a shape of its own
 * gets a clone.
 */
#include "Q2DQuickShapesLibrary.h"
#include "Q2DQuickShape.h"
#include "Q2DQuickShapeHandles.h"
#include "quickshapes/Q2DQsKinds.h"

const Q2DQuickShapesLibrary &Q2DQuickShapesLibrary::Instance()
{
    // Built on the first call and kept until the program ends. The constructor must not come back
    // here, as it would re-enter its own initialisation.
    static const Q2DQuickShapesLibrary library;
    return library;
}

Q2DQuickShapesLibrary::Q2DQuickShapesLibrary()
{
    // A kind's position is its index in shapes and archives, and the tool kinds are a run counted
    // from FirstToolKind, so moving or inserting an entry changes what stored numbers mean.
    m_kinds = { &Q2DQsRoundedRectangleKind(), &Q2DQsOvalKind(),
                &Q2DQsRectangleKind(), &Q2DQsEllipseKind(), &Q2DQsPolygonKind(), &Q2DQsArrowKind(),
                &Q2DQsDoubleArrowKind(), &Q2DQsStarKind(), &Q2DQsSpiralKind(), &Q2DQsZigZagKind(),
                &Q2DQsWaveKind(), &Q2DQsFaceKind(), &Q2DQsDonutKind(), &Q2DQsGridKind(),
                &Q2DQsCombKind(), &Q2DQsHeartKind(), &Q2DQsClockKind(), &Q2DQsCubeKind(),
                &Q2DQsCylinderKind(), &Q2DQsCornerKind(), &Q2DQsTeeKind(), &Q2DQsCrossKind(),
                &Q2DQsSpeechKind(), &Q2DQsThoughtKind(), &Q2DQsThermoKind(), &Q2DQsMoonKind(),
                &Q2DQsGrillKind(), &Q2DQsWebKind(), &Q2DQsTearKind(), &Q2DQsCloudKind(),
                &Q2DQsChevronKind(), &Q2DQsBadgeKind(), &Q2DQsPetalKind() };
    for (int index = 0; index < int(m_kinds.size()); ++index) {
        const Q2DQuickShapeKind &kind = *m_kinds[index];
        // Parameters run over the kind's own range from its defaults.
        Q2DQuickShapeHandles handles(&kind);
        // The handles all get their maximum before the first GetDefault, since that call receives
        // the whole set.
        for (int n = 0; n < kind.GetHandleCount(); ++n) handles.Set(n, 0, kind.GetSpec(n)->maximum);
        CArray<Q2DQuickShapeParam> params;
        for (int n = 0; n < kind.GetHandleCount(); ++n)
            params.Add(Q2DQuickShapeParam(kind.GetDefault(n, handles), 0, kind.GetSpec(n)->maximum));
        m_shapes.push_back(new Q2DQuickShape(index, params));
    }
}

Q2DQuickShapesLibrary::~Q2DQuickShapesLibrary()
{
    // Only the shapes were allocated here; m_kinds just holds addresses of objects handed out by
    // reference.
    for (Q2DQuickShape *shape : m_shapes) delete shape;
}

int Q2DQuickShapesLibrary::GetNumQuickShapes() const { return int(m_shapes.size()); }

const Q2DQuickShape *Q2DQuickShapesLibrary::GetQuickShape(int index) const
{
    return index >= 0 && index < GetNumQuickShapes() ? m_shapes[index] : nullptr;
}

Q2DQuickShape *Q2DQuickShapesLibrary::CreateQuickShape(int index) const
{
    const Q2DQuickShape *shape = GetQuickShape(index);
    return shape ? shape->Clone() : nullptr;
}

const Q2DQuickShapeKind *Q2DQuickShapesLibrary::GetKind(int index) const
{
    return index >= 0 && index < int(m_kinds.size()) ? m_kinds[index] : nullptr;
}

const Q2DQuickShapeKind *Q2DQuickShapesLibrary::GetToolKind(int toolKind) const
{
    return toolKind >= 0 && toolKind < ToolKindCount ? GetKind(FirstToolKind + toolKind) : nullptr;
}
