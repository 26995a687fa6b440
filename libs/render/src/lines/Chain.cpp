#include <QuarnGDI/lines/Chain.h>
#include <Q2DLtGeneral.h>
#include <Q2DMath.h>
#include "GDIInternal.h"
#include <crtrand.h>
#include <algorithm>

namespace QuarnGDI {

using namespace Detail;

QGDI_IMPLEMENT_SERIAL(CChain, CObject)

CChain::CChain(double spacing)
{
    SetSpacing(spacing);
}

CChain::CChain(const CChain &other) : CObject(), m_adopted(false)
{
    *this = other;
}

CChain &CChain::operator=(const CChain &other)
{
    m_spacing = other.m_spacing;
    m_dabs = other.m_dabs;
    m_orderType = other.m_orderType;
    m_rotation = other.m_rotation;
    m_rotationIncrement = other.m_rotationIncrement;
    m_followPath = other.m_followPath;
    m_offset = other.m_offset;
    m_offsetType = other.m_offsetType;
    m_scale = other.m_scale;
    m_scaleIncrement = other.m_scaleIncrement;
    m_seed = other.m_seed;
    return *this;
}

CChain::~CChain() = default;

void CChain::SetSpacing(double spacing)
{
    m_spacing = std::isfinite(spacing) ? std::max(1.0, spacing) : 36000;
}

void CChain::SetDabs(int dabs)
{
    m_dabs = ClampInt(dabs, 1, 100);
}

void CChain::SetScale(double scale)
{
    m_scale = std::isfinite(scale) ? scale : 1;
}

void CChain::SetScaleIncrement(double increment)
{
    m_scaleIncrement = std::isfinite(increment) && increment > 0 ? increment : 1;
}

void CChain::GetItemBounds(CRect &bounds, const Q2DLtGeneral &, int) const
{
    bounds.SetRectEmpty();
}

void CChain::SetSpacingFromVisibleBoxes()
{
    double widest = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemBounds(r, Q2DLtGeneral(), i);
        widest = std::max(widest, double(r.Width()));
    }
    if (widest > 0) SetSpacing(widest);
}

void CChain::Transform(const Q2DLtBase &t)
{
    const double s = std::sqrt(std::abs(Q2DLtGeneral(t).GetDeterminant()));
    if (!(s > 0) || !std::isfinite(s)) return;
    SetSpacing(m_spacing * s);
    m_offset *= s;
}

void CChain::Place(const double *xy, int n, bool closed,
                   const std::function<void(int, const Q2DLtGeneral &)> &place) const
{
    const int count = GetCount();
    if (count <= 0 || n < 2 || !xy) return;
    vn_srand(static_cast<unsigned>(m_seed));
    const int segments = closed ? n : n - 1;
    double along = m_spacing / 2;  // where the next position lies, from the segment start
    int element = 0;               // the running number of placed elements
    int pingPong = 0, direction = 1;
    long long budget = 1 << 20;    // no path places more than this
    for (int s = 0; s < segments && budget > 0; ++s) {
        const int j = (s + 1) % n;
        const double x0 = xy[2 * s], y0 = xy[2 * s + 1], x1 = xy[2 * j], y1 = xy[2 * j + 1];
        const double len = std::hypot(x1 - x0, y1 - y0);
        if (!(len > 0)) continue;
        const double dx = (x1 - x0) / len, dy = (y1 - y0) / len;
        const double pathAngle = std::atan2(-dy, dx);  // anticlockwise on the page
        while (along <= len && budget-- > 0) {
            const double px = x0 + dx * along, py = y0 + dy * along;
            for (int d = 0; d < m_dabs; ++d, ++element) {
                int index = 0;
                switch (m_orderType) {
                case 1: index = vn_rand() % count; break;
                case 2:
                    index = pingPong;
                    if (count > 1) {
                        if (pingPong + direction < 0 || pingPong + direction >= count) direction = -direction;
                        pingPong += direction;
                    }
                    break;
                default: index = element % count; break;
                }
                double offset = m_offset;
                if (m_offsetType == 1 && (element & 1)) offset = -offset;
                if (m_offsetType == 2) offset = m_offset * (vn_rand() / 32767.0);
                offset += (d - (m_dabs - 1) / 2.0) * m_spacing / 2;
                const double scale = std::clamp(m_scale * std::pow(m_scaleIncrement, element), -1e3, 1e3);
                double angle = (m_rotation + double(m_rotationIncrement) * element) * (Q2D_PI / 18000);
                if (m_followPath) angle += pathAngle;
                const double c = std::cos(angle) * scale, sn = std::sin(angle) * scale;
                // Left of the direction of travel on the page.
                const double ox = px + dy * offset, oy = py - dx * offset;
                place(index, Q2DLtGeneral(c, sn, ox, -sn, c, oy));
            }
            along += m_spacing;
        }
        along -= len;
    }
}

bool CChain::operator==(const CChain &o) const
{
    return m_spacing == o.m_spacing && m_dabs == o.m_dabs && m_orderType == o.m_orderType &&
           m_rotation == o.m_rotation && m_rotationIncrement == o.m_rotationIncrement &&
           m_followPath == o.m_followPath && m_offset == o.m_offset && m_offsetType == o.m_offsetType &&
           m_scale == o.m_scale && m_scaleIncrement == o.m_scaleIncrement && m_seed == o.m_seed;
}

UINT CChain::GetHash() const
{
    return CHash()
        .Add(m_spacing)
        .Add(m_dabs)
        .Add(m_orderType)
        .Add(m_rotation)
        .Add(m_rotationIncrement)
        .Add(int(m_followPath))
        .Add(m_offset)
        .Add(m_offsetType)
        .Add(m_scale)
        .Add(m_scaleIncrement)
        .Add(m_seed)
        .Get();
}

void CChain::Serialize(CArchive &ar)
{
    SerializeSchema(ar, 1);
    if (ar.IsStoring()) {
        ar << m_spacing << m_dabs << m_orderType << m_rotation << m_rotationIncrement
           << static_cast<BYTE>(m_followPath) << m_offset << m_offsetType << m_scale << m_scaleIncrement << m_seed;
    } else {
        double spacing = 36000, offset = 0, scale = 1, increment = 1;
        int dabs = 1;
        BYTE follow = 1;
        ar >> spacing >> dabs >> m_orderType >> m_rotation >> m_rotationIncrement >> follow >> offset >>
            m_offsetType >> scale >> increment >> m_seed;
        SetSpacing(spacing);
        SetDabs(dabs);
        m_followPath = follow != 0;
        m_offset = std::isfinite(offset) ? offset : 0;
        SetScale(scale);
        SetScaleIncrement(increment);
    }
}

}  // namespace QuarnGDI
