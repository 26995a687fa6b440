/*
 * Blends two crop sets, compares them and archives them, and gives the rectangles that really
 * apply. Tweening mixes the stored rectangles edge by edge whatever the size mode, while the
 * effective getters look at the mode afterwards. Every mixed edge passes through one clamping
 * helper, so results stay finite even for infinite edges.
 */
#include "records/CropParams.h"

#include "engine/archive/PersistRef.h"
#include <afx.h>

#include <cmath>

namespace QuarnAV {

namespace {

double MixCropValue(double a, double b, double t)
{
    const double v = a + t * (b - a);
    // Two infinite edges of the same sign give NaN here. Without this test fmax would pass over
    // the NaN and return -1e100.
    if (std::isnan(v))
        return 1e100;
    return std::fmin(std::fmax(v, -1e100), 1e100);
}

Q2DDblRect MixCropRect(const Q2DDblRect& a, const Q2DDblRect& b, double t)
{
    return Q2DDblRect(MixCropValue(a.left, b.left, t), MixCropValue(a.right, b.right, t),
                      MixCropValue(a.top, b.top, t), MixCropValue(a.bottom, b.bottom, t));
}

void SerializeCropRect(CArchive& ar, Q2DDblRect& rect)
{
    SerializeDouble(ar, rect.left);
    SerializeDouble(ar, rect.right);
    SerializeDouble(ar, rect.top);
    SerializeDouble(ar, rect.bottom);
}

} // namespace

CParams* CCropParams::TweenParams(double t, const CParams* other) const
{
    const CCropParams* to = dynamic_cast<const CCropParams*>(other);
    if (!to)
        return nullptr;
    // Mode and expand cannot be mixed, so they switch at once, and t = 0.5 already takes them from
    // the other set. The copy is unreferenced and goes to the caller.
    CCropParams* mixed = new CCropParams(t < 0.5 ? *this : *to);
    mixed->m_src = MixCropRect(m_src, to->m_src, t);
    mixed->m_dst = MixCropRect(m_dst, to->m_dst, t);
    return mixed;
}

bool CCropParams::operator==(const CParams& other) const
{
    const CCropParams* crop = dynamic_cast<const CCropParams*>(&other);
    return crop && m_src == crop->m_src && m_dst == crop->m_dst && m_sizeMode == crop->m_sizeMode
        && m_expand == crop->m_expand;
}

Q2DDblRect CCropParams::GetEffectiveSrcRect() const
{
    return m_sizeMode == kExplicitRects ? m_src : Q2DDblRect(0, 1, 0, 1);
}

Q2DDblRect CCropParams::GetEffectiveDstRect() const
{
    return m_sizeMode == kExplicitRects ? m_dst : Q2DDblRect(0, 1, 0, 1);
}

void CCropParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, 10);
    CParams::Serialize(ar);
    // The destination goes before the source, and reading uses the same calls, so swapping them
    // would exchange the rectangles of existing archives.
    SerializeCropRect(ar, m_dst);
    SerializeCropRect(ar, m_src);
    if (ar.IsStoring()) {
        ar << BYTE(m_expand ? 1 : 0) << LONG(m_sizeMode);
    } else {
        BYTE expand = 0;
        LONG mode = 0;
        ar >> expand >> mode;
        m_expand = expand != 0;
        m_sizeMode = SizeMode(mode);
    }
}

} // namespace QuarnAV
