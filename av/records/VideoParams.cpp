/*
 * Keeps the picture size a parameter set refers to and the scaling it has taken over from its
 * placement. DoTransform calls Transform, which reduces the given transform to an axis scale and
 * offers it through DoScale to the Scale overrides; what they accept is added to the accepted
 * transform. SetDIBFormat clears that transform, so call it before any DoTransform whose result
 * must last.
 */
#include "records/VideoParams.h"

#include "engine/formats/DIBFormat.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <cmath>

namespace QuarnAV {

namespace {
constexpr LONG kVideoParamsSchema = 12;
} // namespace

CVideoParams::CVideoParams(const CVideoParams& other)
    : CParams(other), m_progress(other.m_progress), m_projectWidth(other.m_projectWidth),
      m_projectHeight(other.m_projectHeight)
{
}

CVideoParams& CVideoParams::operator=(const CVideoParams& other)
{
    CParams::operator=(other);
    m_progress = other.m_progress;
    m_projectWidth = other.m_projectWidth;
    m_projectHeight = other.m_projectHeight;
    m_accepted = other.m_accepted;
    return *this;
}

void CVideoParams::Serialize(CArchive& ar)
{
    // The project size and the accepted transform are not archived: loading leaves them as they
    // are, and schema 11 leaves the progress too.
    const LONG schema = SerializeSchema(ar, kVideoParamsSchema);
    CParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_progress;
        return;
    }
    if (schema == 10) {
        CDIBFormat older;
        older.Serialize(ar);
    } else if (schema == 12) {
        ar >> m_progress;
    }
}

CRect CVideoParams::GetScaledProjectRect() const
{
    CRect rect(0, 0, m_projectWidth, m_projectHeight);
    m_accepted.ApplyToMaxRect(rect);
    return rect;
}

void CVideoParams::OnAccepted(const Q2DLtPlanar& t)
{
    m_accepted += t;
}

bool CVideoParams::Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    // The axis scale of the transform's affine part is what a set can take over.
    Q2DLtGeneral remainder;
    Q2DLtScale scale;
    Q2DLtRotate rotation;
    Q2DLtTranslate translation;
    Q2DLtGeneral(t).PolarDecompose(remainder, scale, rotation, translation);
    // Signs are dropped, so a factor of -2 is offered as 2 and the flip is not part of taken.
    double sx = std::fabs(scale.GetScaleX());
    double sy = std::fabs(scale.GetScaleY());
    if (!DoScale(sx, sy))
        return false;
    taken = Q2DLtScale(sx, sy);
    return true;
}

void CVideoParams::SetDIBFormat(const CDIBFormat& format)
{
    // A width of 720 at a pixel aspect ratio of 16/15 becomes 768.
    m_projectWidth = LONG(std::nearbyint(double(format.GetWidth()) * format.GetPixelAspectRatio()));
    m_projectHeight = format.GetHeight();
    m_accepted.SetToIdentity();
}

bool CVideoParams::DoTransform(const Q2DLtPlanar& t, Q2DLtPlanar& taken)
{
    if (!Transform(t, taken))
        return false;
    OnAccepted(taken);
    return true;
}

bool CVideoParams::DoScale(double& sx, double& sy)
{
    if (Scale(sx, sy))
        return true;
    // Factors 0.5 and 0.9 give 0.9; at equal distance, as with 0.5 and 1.5, sy wins.
    const double s = std::fabs(sx - 1.0) < std::fabs(sy - 1.0) ? sx : sy;
    if (!Scale(s))
        return false;
    sx = sy = s;
    return true;
}

} // namespace QuarnAV
