// A surface video is shown on, as the capture and output services describe it:
// one value beside its table of operations, copied with it.
#pragma once

#include <windef.h>

namespace QuarnAV {

class CVideoSurface
{
public:
    CVideoSurface() = default;
    explicit CVideoSurface(LONG value) : m_value(value) {}
    CVideoSurface(const CVideoSurface&) = default;
    CVideoSurface& operator=(const CVideoSurface&) = default;
    virtual ~CVideoSurface() = default;

    LONG GetValue() const { return m_value; }

protected:
    LONG m_value { 0 };
};

} // namespace QuarnAV
