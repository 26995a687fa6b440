// A stream configuration on a pin: what a consumer asks of its producer (for
// video the rectangle and pixel format, for audio the sample range). It travels
// upstream, against the data.
#pragma once

namespace QuarnAV::Cmd {

class CConfig
{
public:
    virtual ~CConfig() = default;
    virtual CConfig* Clone() const = 0;
    virtual bool IsEqual(const CConfig& other) const = 0;
    // Widens this request so that it also covers other's.
    virtual void Merge(const CConfig& other) = 0;
    // Whether a result made for this configuration serves other's request too;
    // a null request is always served.
    virtual bool Contains(const CConfig* other) const = 0;
};

} // namespace QuarnAV::Cmd
