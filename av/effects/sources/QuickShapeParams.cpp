/*
 * Keeps a shape with its fill and transparency, works out the square or full-frame rectangle the
 * shape is fitted to, and passes it all to a CQuickShapeSourceOp. The three objects are owned by
 * the set: copies clone them, setters replace them, the destructor deletes them, and the operation
 * only borrows the pointers. GetQSRect is the untransformed rectangle; GetSourceRect carries it
 * through the accepted transform, which the operation receives separately.
 */
#include "effects/sources/QuickShapeParams.h"

#include "effects/EffectRounding.h"
#include "effects/sources/QuickShapeSourceOp.h"
#include "effects/sources/SourceFills.h"
#include "engine/archive/PersistRef.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <Q2DQuickShape.h>
#include <Q2DQuickShapesLibrary.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace QuarnAV::Sources {

namespace {

constexpr LONG kQuickShapeParamsSchema = 10;

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-6; }

bool SameShape(const Q2DQuickShape* a, const Q2DQuickShape* b)
{
    if (!a || !b)
        return a == b;
    return *a == *b;
}

} // namespace

CQuickShapeParams::CQuickShapeParams()
    : m_shape(Q2DQuickShapesLibrary::Instance().CreateQuickShape(0)),
      m_fill(new QuarnGDI::CFillSolid(RGB(255, 255, 255))), m_trans(new QuarnGDI::CTransparencyFlat(255))
{
}

CQuickShapeParams::CQuickShapeParams(const CQuickShapeParams& other)
    : CSourceParams(other), m_scale(other.m_scale), m_shape(other.m_shape ? other.m_shape->Clone() : nullptr),
      m_fill(CloneOf(other.m_fill)), m_trans(CloneOf(other.m_trans)), m_scaleX(other.m_scaleX),
      m_scaleY(other.m_scaleY), m_projectAspect(other.m_projectAspect)
{
}

CQuickShapeParams& CQuickShapeParams::operator=(const CQuickShapeParams& other)
{
    if (this == &other)
        return *this;
    CSourceParams::operator=(other);
    m_scale = other.m_scale;
    // Cloned before the delete, so a clone that throws leaves the current shape in place.
    Q2DQuickShape* shape = other.m_shape ? other.m_shape->Clone() : nullptr;
    delete m_shape;
    m_shape = shape;
    SetFill(other.m_fill);
    SetTrans(other.m_trans);
    m_scaleX = other.m_scaleX;
    m_scaleY = other.m_scaleY;
    m_projectAspect = other.m_projectAspect;
    return *this;
}

CQuickShapeParams::~CQuickShapeParams()
{
    delete m_shape;
    delete m_fill;
    delete m_trans;
}

void CQuickShapeParams::ReplaceQuickShape(const Q2DQuickShape& shape)
{
    // The copy is made first because the argument may be the set's own shape.
    Q2DQuickShape* copy = shape.Clone();
    delete m_shape;
    m_shape = copy;
}

void CQuickShapeParams::SetType(int index)
{
    const Q2DQuickShapesLibrary& library = Q2DQuickShapesLibrary::Instance();
    if (index < 0 || index >= library.GetNumQuickShapes())
        return;
    const Q2DQuickShape* model = library.GetQuickShape(index);
    if (m_shape && model && m_shape->IsSameKind(*model))
        return;
    delete m_shape;
    // Cleared before the library call, so an exception there cannot leave a pointer to the deleted
    // shape.
    m_shape = nullptr;
    m_shape = library.CreateQuickShape(index);
}

void CQuickShapeParams::SetFill(const QuarnGDI::CFill* fill)
{
    QuarnGDI::CFill* copy = CloneOf(fill);
    delete m_fill;
    m_fill = copy;
}

void CQuickShapeParams::SetTrans(const QuarnGDI::CFill* trans)
{
    QuarnGDI::CFill* copy = CloneOf(trans);
    delete m_trans;
    m_trans = copy;
}

CRect CQuickShapeParams::GetQSRect() const
{
    const LONG w = GetProjectWidth(), h = GetProjectHeight();
    if (m_projectAspect)
        return CRect(0, 0, w, h);
    // Square case: a 640 by 480 frame gives s 480, left 80 and top 0, so the rectangle is 80, 0,
    // 560, 480.
    const LONG s = std::min(w, h);
    const LONG left = Effects::RoundHalfUp((double(w) - s) * 0.5);
    const LONG top = Effects::RoundHalfUp((double(h) - s) * 0.5);
    return CRect(left, top, left + s, top + s);
}

CRect CQuickShapeParams::GetSourceRect() const
{
    CRect rect = GetQSRect();
    GetAcceptedTransform().ApplyToMaxRect(rect);
    return rect;
}

bool CQuickShapeParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    taken = t;
    return true;
}

CParams* CQuickShapeParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CQuickShapeParams*>(other);
    if (!to)
        return nullptr;
    auto made = std::make_unique<CQuickShapeParams>();
    if (m_shape) {
        // The kind's index is its place in the library.
        made->SetType(m_shape->GetKind());
        // Parameters blend only between shapes of one kind. With different kinds, or no second
        // shape, the result keeps the library's initial parameters for this set's kind.
        if (to->m_shape && to->m_shape->IsSameKind(*m_shape) && made->m_shape) {
            for (INT_PTR j = 0; j < m_shape->GetParamCount() && j < made->m_shape->GetParamCount(); ++j) {
                const double a = m_shape->GetParam(j).GetValue();
                const double b = to->m_shape->GetParam(j).GetValue();
                // Copied from this set, so everything but the number follows it.
                Q2DQuickShapeParam value = m_shape->GetParam(j);
                // The change is rounded, then added: 10 to 20 at t 0.3 gives 13.
                value.SetValue(int(a + Effects::RoundHalfUp(t * (b - a))));
                made->m_shape->GetParam(j) = value;
            }
        }
    }
    made->m_fill = TweenFill(m_fill, to->m_fill, t, made->m_fill);
    made->m_trans = TweenFill(m_trans, to->m_trans, t, made->m_trans);
    made->m_scaleX = m_scaleX + t * (to->m_scaleX - m_scaleX);
    made->m_scaleY = m_scaleY + t * (to->m_scaleY - m_scaleY);
    // A flag cannot be blended, so this set's value holds for every t.
    made->m_projectAspect = m_projectAspect;
    return made.release();
}

CParamsTarget* CQuickShapeParams::CreateTarget() const
{
    return new CQuickShapeSourceOp;
}

bool CQuickShapeParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CQuickShapeSourceOp*>(target);
    if (!op)
        return false;
    op->SetTransform(GetAcceptedTransform());
    op->SetShapeRect(GetQSRect());
    // Passes the raw pointers: SetFill, SetTrans, a change of kind or a load would delete what the
    // operation still points to, so none may run before rendering ends.
    op->SetShape(m_shape, m_fill, m_trans);
    return true;
}

bool CQuickShapeParams::operator==(const CSourceParams& other) const
{
    const auto* shape = dynamic_cast<const CQuickShapeParams*>(&other);
    return shape && *this == *shape;
}

bool CQuickShapeParams::operator==(const CQuickShapeParams& other) const
{
    // m_scale must match exactly, while the two plain factors have a tolerance.
    return CSourceParams::operator==(static_cast<const CSourceParams&>(other))
        && m_projectAspect == other.m_projectAspect && m_scale.GetScaleX() == other.m_scale.GetScaleX()
        && m_scale.GetScaleY() == other.m_scale.GetScaleY() && Near(m_scaleX, other.m_scaleX)
        && Near(m_scaleY, other.m_scaleY) && SameShape(m_shape, other.m_shape) && SameFill(m_fill, other.m_fill)
        && SameFill(m_trans, other.m_trans);
}

void CQuickShapeParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kQuickShapeParamsSchema);
    CSourceParams::Serialize(ar);
    m_scale.Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_shape) << static_cast<CObject*>(m_fill) << static_cast<CObject*>(m_trans);
        SerializeDouble(ar, m_scaleX);
        SerializeDouble(ar, m_scaleY);
        ar << BYTE(m_projectAspect ? 1 : 0);
        return;
    }
    delete m_shape;
    delete m_fill;
    delete m_trans;
    // The pointers are cleared before reading, so an archive that throws leaves a set without
    // objects that can still be destroyed.
    m_shape = nullptr;
    m_fill = nullptr;
    m_trans = nullptr;
    Q2DQuickShape* shape = nullptr;
    ar >> shape;
    m_shape = shape;
    m_fill = ReadFill(ar);
    m_trans = ReadFill(ar);
    SerializeDouble(ar, m_scaleX);
    SerializeDouble(ar, m_scaleY);
    BYTE aspect = 0;
    ar >> aspect;
    m_projectAspect = aspect != 0;
}

} // namespace QuarnAV::Sources
