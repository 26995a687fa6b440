/*
 * Holds the parameters of a colour source and passes them to the operation that draws it. The set
 * owns its fill and transparency objects, and SetIntoTarget lends them to a CColourSourceOp
 * together with the source rectangle and the hole converted to whole pixels. Tweening builds a new
 * set from two others, and Serialize also reads older layouts that stored one packed colour.
 */
#include "effects/sources/ColourParams.h"

#include "effects/sources/ColourSourceOp.h"
#include "effects/sources/SourceFills.h"
#include "engine/archive/PersistRef.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <algorithm>
#include <memory>

namespace QuarnAV::Sources {

namespace {

constexpr LONG kColourParamsSchema = 12;

// Linear blend: 0.2 to 0.6 at t 0.25 gives 0.3.
double TweenCoordinate(double a, double b, double t)
{
    const double v = a + t * (b - a);
    // Held to the bounds of any real the sets keep (a NaN goes to the top).
    if (v < -1e100)
        return -1e100;
    return v < 1e100 ? v : 1e100;
}

} // namespace

CColourParams::CColourParams()
    : m_fill(new QuarnGDI::CFillSolid(RGB(255, 255, 255))), m_trans(new QuarnGDI::CTransparencyFlat(255))
{
}

CColourParams::CColourParams(const CColourParams& other)
    : CSourceParams(other), m_cutOut(other.m_cutOut), m_fill(CloneOf(other.m_fill)), m_trans(CloneOf(other.m_trans))
{
}

CColourParams& CColourParams::operator=(const CColourParams& other)
{
    if (this == &other)
        return *this;
    CSourceParams::operator=(other);
    m_cutOut = other.m_cutOut;
    SetFill(other.m_fill);
    SetTrans(other.m_trans);
    return *this;
}

CColourParams::~CColourParams()
{
    delete m_fill;
    delete m_trans;
}

void CColourParams::SetARGB(DWORD argb)
{
    delete m_fill;
    delete m_trans;
    // Cleared before the allocations below, so that if one throws the destructor does not delete
    // the old objects again.
    m_fill = nullptr;
    m_trans = nullptr;
    // COLORREF keeps red in its low byte.
    const DWORD rgb = argb & 0xFFFFFF;
    // For 0x80FF4000 this is red 255, green 64, blue 0, and the transparency level below is 128.
    m_fill = new QuarnGDI::CFillSolid(RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb)));
    m_trans = new QuarnGDI::CTransparencyFlat(int(argb >> 24));
}

void CColourParams::SetFill(const QuarnGDI::CFill* fill)
{
    // Cloned before the delete, so passing the set's own GetFill() result works.
    QuarnGDI::CFill* copy = CloneOf(fill);
    delete m_fill;
    m_fill = copy;
}

void CColourParams::SetTrans(const QuarnGDI::CFill* trans)
{
    QuarnGDI::CFill* copy = CloneOf(trans);
    delete m_trans;
    m_trans = copy;
}

CParams* CColourParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CColourParams*>(other);
    if (!to)
        return nullptr;
    auto* made = new CColourParams;
    // The default fill made by the constructor is the fallback; TweenFill either returns it or
    // deletes it, so the result must replace the pointer.
    made->m_fill = TweenFill(m_fill, to->m_fill, t, made->m_fill);
    made->m_trans = TweenFill(m_trans, to->m_trans, t, made->m_trans);
    made->m_cutOut = Q2DDblRect(TweenCoordinate(m_cutOut.left, to->m_cutOut.left, t),
                                TweenCoordinate(m_cutOut.right, to->m_cutOut.right, t),
                                TweenCoordinate(m_cutOut.top, to->m_cutOut.top, t),
                                TweenCoordinate(m_cutOut.bottom, to->m_cutOut.bottom, t));
    return made;
}

CParamsTarget* CColourParams::CreateTarget() const
{
    return new CColourSourceOp;
}

bool CColourParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CColourSourceOp*>(target);
    if (!op)
        return false;
    const CRect source = GetSourceRect();
    op->SetSourceRect(source);
    // Turns fractions of the source into pixels: a left of 0.25 in a source 400 wide starting at 0
    // is pixel 100.
    op->SetCutOutRect(Q2DDblRect(source).GetMappedRect(m_cutOut).RoundOut());
    // The operation keeps these pointers, not copies, so the set must stay alive and its fills
    // unreplaced until rendering is over.
    op->SetFill(m_fill);
    op->SetTrans(m_trans);
    return true;
}

bool CColourParams::operator==(const CSourceParams& other) const
{
    const auto* colour = dynamic_cast<const CColourParams*>(&other);
    return colour && *this == *colour;
}

bool CColourParams::operator==(const CColourParams& other) const
{
    return CSourceParams::operator==(static_cast<const CSourceParams&>(other)) && m_cutOut == other.m_cutOut
        && SameFill(m_fill, other.m_fill) && SameFill(m_trans, other.m_trans);
}

void CColourParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, kColourParamsSchema);
    CParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_fill) << static_cast<CObject*>(m_trans);
        m_cutOut.Serialize(ar);
        return;
    }
    if (schema >= 12) {
        delete m_fill;
        delete m_trans;
        m_fill = nullptr;
        m_trans = nullptr;
        m_fill = ReadFill(ar);
        m_trans = ReadFill(ar);
    } else {
        // Stored as 0xAABBGGRR.
        DWORD stored = 0;
        ar >> stored;
        // Swaps the outer colour bytes: 0x80112233 becomes 0x80332211, the order SetARGB expects.
        SetARGB((stored & 0xFF00FF00) | ((stored & 0xFF) << 16) | ((stored >> 16) & 0xFF));
    }
    // Schema 10 stored no hole, and m_cutOut then keeps the value it had.
    if (schema > 10)
        m_cutOut.Serialize(ar);
}

} // namespace QuarnAV::Sources
