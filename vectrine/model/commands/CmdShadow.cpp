/*
 * Edits one attribute of the drop shadow on each selected object that has one. Do takes a snapshot
 * through ShadowAtts::Of before it changes a shadow, and m_saved holds the snapshots by selection
 * index so that UndoOn can match them up again. The shear kinds go through SetAxes, which rewrites
 * the shadow's 2x2 slant matrix, while undo writes the saved matrix back directly.
 */
#include "model/commands/CmdShadow.h"

#include "Vectrine/AttributesRes.h"
#include "model/effects/DoFX.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>
#include <Raster/DropShadowEffect.h>

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_DYNAMIC(CCmdShadow, CCmdSelection)

namespace {

// Gives null for a null object too, so callers need to test only the result before they use the
// object.
Raster::CDropShadowEffect* DropShadowOf(CBaseDo* pObject)
{
    return pObject != nullptr ? pObject->GetEffectsHolder()->GetDropShadow() : nullptr;
}

} // namespace

ShadowAtts ShadowAtts::Of(const Raster::CShadowEffect& shadow)
{
    ShadowAtts atts;
    atts.opacity = shadow.GetOpacity();
    atts.colour = shadow.GetColour();
    atts.blur = shadow.GetBlur();
    shadow.GetSlant(atts.slant);
    // The images of the unit axes: (a, c) and (b, d).
    atts.xAxisAngle = std::atan2(atts.slant[2], atts.slant[0]);
    // A slant of {1, 1, 0, 1} has its x axis at atan2(0, 1) = 0 and its y axis at atan2(1, 1) =
    // pi/4.
    atts.yAxisAngle = std::atan2(atts.slant[3], atts.slant[1]);
    return atts;
}

void CCmdShadow::SetAxes(Raster::CShadowEffect& shadow, double yAxisAngle, double xAxisAngle)
{
    double m[4];
    shadow.GetSlant(m);
    // The lengths come from the present matrix before it is replaced. With {2, 0, 0, 1} and an x
    // angle of pi/2, the x axis turns from (2, 0) to about (0, 2). An axis of zero length stays
    // zero at any angle.
    const double lengthX = std::hypot(m[0], m[2]);
    const double lengthY = std::hypot(m[1], m[3]);
    shadow.SetSlant(std::cos(xAxisAngle) * lengthX, std::cos(yAxisAngle) * lengthY, std::sin(xAxisAngle) * lengthX,
                    std::sin(yAxisAngle) * lengthY);
}

CCmdShadow::CCmdShadow(Kind kind, const ShadowAtts& value) : m_kind(kind), m_value(value) {}

CCmdShadow::~CCmdShadow() = default;

CString CCmdShadow::GetDescription(int maxLength) const
{
    // Indexed by m_kind, so the order must follow the Kind enum.
    static const UINT ids[] = { IDS_CMD_SHADOW_OPACITY, IDS_CMD_SHADOW_COLOUR, IDS_CMD_SHADOW_BLUR,
                                IDS_CMD_SHADOW_SHEAR_X, IDS_CMD_SHADOW_SHEAR_Y };
    return Shorten(QCResString(ids[m_kind]), maxLength);
}

QCCmd* CCmdShadow::Clone() const
{
    auto* pClone = new CCmdShadow(m_kind, m_value);
    // The clone takes the saved values along; a later Do on it clears and refills them.
    pClone->m_saved = m_saved;
    return pClone;
}

bool CCmdShadow::CanMerge(const QCCmd* newer) const
{
    const auto* pNewer = dynamic_cast<const CCmdShadow*>(newer);
    return pNewer != nullptr && pNewer->m_kind == m_kind && IsSameKindAndSelection(newer);
}

void CCmdShadow::Merge(QCCmd* newer)
{
    if (auto* pNewer = dynamic_cast<CCmdShadow*>(newer))
        m_value = pNewer->m_value;
}

void CCmdShadow::Do(CSelection& selection)
{
    m_saved.clear();
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        Raster::CDropShadowEffect* pShadow = DropShadowOf(pObject);
        if (pShadow == nullptr) {
            // The empty entry keeps the indices in step; without it, later objects would get each
            // other's values on undo.
            m_saved.emplace_back();
            continue;
        }
        const ShadowAtts before = ShadowAtts::Of(*pShadow);
        m_saved.emplace_back(before);
        switch (m_kind) {
        case Opacity:
            pShadow->SetOpacity(m_value.opacity);
            break;
        case Colour:
            pShadow->SetColour(m_value.colour);
            break;
        case Blur:
            pShadow->SetBlur(m_value.blur);
            break;
        case ShearX:
            // For this kind the value is an offset from pi/2, unlike the absolute angle that Of
            // reports: 0 puts the y axis at pi/2, and -pi/4 puts it at pi/4. The x axis keeps its
            // angle from before.
            SetAxes(*pShadow, m_value.yAxisAngle + std::numbers::pi / 2, before.xAxisAngle);
            break;
        case ShearY:
            SetAxes(*pShadow, before.yAxisAngle, m_value.xAxisAngle);
            break;
        }
        pObject->InvalidateCaches();
    }
}

void CCmdShadow::UndoOn(CSelection& selection)
{
    // The smaller count bounds the loop, so neither list is read past its end.
    const int count = std::min(selection.GetCount(), static_cast<int>(m_saved.size()));
    for (int i = 0; i < count; ++i) {
        const std::optional<ShadowAtts>& saved = m_saved[static_cast<size_t>(i)];
        CBaseDo* pObject = selection.GetItem(i);
        Raster::CDropShadowEffect* pShadow = DropShadowOf(pObject);
        if (!saved || pShadow == nullptr)
            continue;
        switch (m_kind) {
        case Opacity:
            pShadow->SetOpacity(saved->opacity);
            break;
        case Colour:
            pShadow->SetColour(saved->colour);
            break;
        case Blur:
            pShadow->SetBlur(saved->blur);
            break;
        case ShearX:
        case ShearY:
            // The saved matrix holds both axes, so one call serves both shear kinds.
            pShadow->SetSlant(saved->slant[0], saved->slant[1], saved->slant[2], saved->slant[3]);
            break;
        }
        pObject->InvalidateCaches();
    }
    selection.RecalcBounds();
}
