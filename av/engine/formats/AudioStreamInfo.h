// The description of an audio stream: its common part and its sample layout.
#pragma once

#include "engine/formats/MediaStreamInfo.h"
#include "engine/formats/PCMFormat.h"

namespace QuarnAV {

// An MFC serial class, "CAudioStreamInfo" of schema 1, when referenced from other
// objects.
class CAudioStreamInfo : public CMediaStreamInfo
{
    DECLARE_SERIAL(CAudioStreamInfo)

public:
    CAudioStreamInfo() = default;
    explicit CAudioStreamInfo(const CPCMFormat& format) : m_format(format) {}
    CAudioStreamInfo(const CAudioStreamInfo& other) = default;
    CAudioStreamInfo& operator=(const CAudioStreamInfo& other) = default;

    CAudioStreamInfo* Clone() const { return new CAudioStreamInfo(*this); }

    const CPCMFormat& GetPCMFormat() const { return m_format; }
    CPCMFormat& GetPCMFormat() { return m_format; }
    void SetPCMFormat(const CPCMFormat& format) { m_format = format; }
    operator const CPCMFormat&() const { return m_format; }
    operator CPCMFormat&() { return m_format; }

    CAudioStreamInfo& operator=(const CMediaStreamInfo& other) override;
    bool operator==(const CMediaStreamInfo& other) const override;
    bool operator<(const CMediaStreamInfo& other) const override;
    DWORD GetHash() const;

    // The sample count in ticks at the sample rate.
    CTDur GetDuration() const override;
    CTPos GetMediaEnd() const override;
    CTimeXForm GetScaleMedia2Std() const override;

    // Takes the other description's common part and sample layout, keeping this rate.
    virtual bool CopyReadOnlyAttributes(const CAudioStreamInfo& other);

    void Serialize(CArchive& ar) override;

protected:
    CMediaStreamInfo* BaseClone() const override { return Clone(); }

private:
    CPCMFormat m_format;
};

} // namespace QuarnAV
