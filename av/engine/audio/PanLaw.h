// The stereo pan law: a pan position (-1 hard left, 1 hard right) and a pan mode
// make a two-by-two matrix of gains. g0 and g3 feed each channel to itself, g1 the
// second input into the first output, g2 the first input into the second.
#pragma once

#include <windef.h>

namespace QuarnAV {

class CPanLaw
{
public:
    CPanLaw() = default;
    CPanLaw(double pan, LONG mode) : m_pan(pan), m_mode(mode) {}

    double GetPan() const { return m_pan; }
    void SetPan(double pan) { m_pan = pan; }
    LONG GetMode() const { return m_mode; }
    void SetMode(LONG mode) { m_mode = mode; }

    // The level at the centre in dB: -3 in mode 2, -6 in mode 3, otherwise 0.
    double GetCentreAttenuation() const;
    // The four gains as fader positions; an unknown mode leaves the matrix as it is.
    void GetFaderMatrix(double (&g)[4]) const;
    // The four gains as linear factors.
    void GetGainMatrix(double (&g)[4]) const;

private:
    double m_pan { 0.0 };
    LONG m_mode { 0 };
};

} // namespace QuarnAV
