/*
 * Mixes the blue, green and red bytes of each pixel through a 3 by 4 matrix of percentages. The
 * parameter set holds, compares, tweens and archives the matrix, and SetIntoTarget copies it into
 * an operation. The operation rewrites the bitmap in place from that copy, so a later change to
 * the set reaches it when SetIntoTarget runs again.
 */
#include "effects/channels/ChannelMixerParams.h"

#include "effects/EffectRounding.h"
#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <algorithm>
#include <cstring>

namespace QuarnAV::Effects {

namespace {

void SetIdentity(ChannelMatrix& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 100 : 0;
}

} // namespace

CChannelMixerOp::CChannelMixerOp()
{
    SetIdentity(m_percent);
}

CmdResult CChannelMixerOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    // Moves the rectangle into the bitmap's own coordinates, whose origin is the top left of the
    // extent.
    CRect area = (job->requiredRect & job->inputRect) - job->extent.TopLeft();
    CBitmap* bitmap = job->bitmap;
    if (!bitmap || !bitmap->GetBits() || bitmap->GetBytesPerPixel() < 3)
        return CmdResult_Done;
    // Nothing outside the bitmap may be addressed below; an empty result skips the loops.
    area &= CRect(0, 0, bitmap->Width(), bitmap->Height());
    // 8.8 fixed point; the division truncates towards zero.
    LONGLONG k[3][4];
    // 100 percent becomes exactly 256, so the identity gives each byte back unchanged; 33 becomes
    // 84, from 84.48.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            k[r][c] = LONGLONG(m_percent[r][c]) * 256 / 100;
    const LONG step = bitmap->GetBytesPerPixel();
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* p = bitmap->GetBits(CPoint(area.left, y));
        for (LONG x = area.left; x < area.right; ++x, p += step) {
            // The three inputs are read before a byte is written, since the output replaces them.
            const LONGLONG b = p[0], g = p[1], red = p[2];
            LONGLONG s[3];
            // With weights 50, 50, 0 and constant 0, blue 200 and green 100 give (128 * 200 + 128
            // * 100) >> 8 = 150.
            for (int r = 0; r < 3; ++r)
                s[r] = std::clamp<LONGLONG>((k[r][0] * b + k[r][1] * g + k[r][2] * red + k[r][3] * 255) >> 8, 0, 255);
            p[0] = BYTE(s[0]);
            p[1] = BYTE(s[1]);
            p[2] = BYTE(s[2]);
        }
    }
    return CmdResult_Done;
}

CChannelMixerParams::CChannelMixerParams()
{
    SetIdentity(m_percent);
}

CChannelMixerParams::CChannelMixerParams(const CChannelMixerParams& other) : CEffectParams()
{
    std::memcpy(m_percent, other.m_percent, sizeof m_percent);
}

CEffectParams* CChannelMixerParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CChannelMixerParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CChannelMixerParams;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const LONG a = m_percent[r][c];
            // The difference is taken in double so that distant LONG values cannot overflow: from
            // 100 to 50 at t 0.5 it is -25, giving 75.
            result->m_percent[r][c] = LONG(LONGLONG(a) + RoundHalfUp((double(to->m_percent[r][c]) - a) * t));
        }
    return result;
}

CEffectOp* CChannelMixerParams::CreateTarget() const
{
    auto* op = new CChannelMixerOp;
    SetIntoTarget(op);
    return op;
}

bool CChannelMixerParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CChannelMixerOp*>(target);
    if (!op)
        return false;
    std::memcpy(op->m_percent, m_percent, sizeof m_percent);
    return true;
}

bool CChannelMixerParams::operator==(const CChannelMixerParams& other) const
{
    return std::memcmp(m_percent, other.m_percent, sizeof m_percent) == 0;
}

bool CChannelMixerParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CChannelMixerParams*>(&other);
    return same && *this == *same;
}

void CChannelMixerParams::Serialize(CArchive& ar)
{
    // Loading must follow the storing order: schema, base data, then the twelve values row by row.
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    for (auto& row : m_percent)
        for (LONG& value : row) {
            if (ar.IsStoring())
                ar << value;
            else
                ar >> value;
        }
}

} // namespace QuarnAV::Effects
