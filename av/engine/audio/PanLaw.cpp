/*
 * Turns a pan and a mode into four fader positions, then maps each through the cubic fader law to
 * a linear factor.
 */
#include "engine/audio/PanLaw.h"
#include "engine/audio/FaderLaw.h"

#include <algorithm>

namespace QuarnAV {

double CPanLaw::GetCentreAttenuation() const
{
    switch (m_mode) {
    case 2: return -3.0;
    case 3: return -6.0;
    }
    return 0.0;
}

void CPanLaw::GetFaderMatrix(double (&g)[4]) const
{
    const double p = m_pan;
    switch (m_mode) {
    case 0:
    case 4: {
        // Each side stays at unity up to the centre; past it, the cross feed rises.
        double cross1 = std::max(-1.0, -p - 1.0);
        double cross2 = std::max(-1.0, p - 1.0);
        g[0] = -std::max(p, 0.0);
        // Mode 4 swaps the cross feeds: at pan 0.5, mode 0 gives g1 = -1 and g2 = -0.5.
        g[1] = m_mode == 0 ? cross1 : cross2;
        g[2] = m_mode == 0 ? cross2 : cross1;
        g[3] = std::min(p, 0.0);
        break;
    }
    case 1:
    case 2:
    case 3: {
        // Each channel runs in straight lines through c at the centre, reaching 0 on its own side
        // and -1 on the other.
        const double c = dB20ToFaderPos(GetCentreAttenuation());
        g[0] = p < 0.0 ? c * (p + 1.0) : c - p * (c + 1.0);
        g[3] = p < 0.0 ? c + (c + 1.0) * p : c * (1.0 - p);
        g[1] = -1.0;
        g[2] = -1.0;
        break;
    }
    default:
        break;
    }
}

void CPanLaw::GetGainMatrix(double (&g)[4]) const
{
    GetFaderMatrix(g);
    for (double& v : g)
        v = FaderPosToLinear(v);
}

} // namespace QuarnAV
