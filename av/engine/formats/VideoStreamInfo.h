// The description of a video stream: its common part, frame rate, scanning and
// picture format, and for a variable-rate stream its length in ticks.
#pragma once

#include "engine/formats/DIBFormat.h"
#include "engine/formats/MediaStreamInfo.h"
#include "engine/time/TDur.h"

namespace QuarnAV {

// An MFC serial class, "CVideoStreamInfo" of schema 1, when referenced from other
// objects.
class CVideoStreamInfo : public CMediaStreamInfo
{
    DECLARE_SERIAL(CVideoStreamInfo)

public:
    CVideoStreamInfo() = default;
    CVideoStreamInfo(const CVideoStreamInfo& other) = default;
    CVideoStreamInfo& operator=(const CVideoStreamInfo& other) = default;

    CVideoStreamInfo* Clone() const { return new CVideoStreamInfo(*this); }

    const CDIBFormat& GetDIBFormat() const { return m_format; }
    CDIBFormat& GetDIBFormat() { return m_format; }
    void SetDIBFormat(const CDIBFormat& format) { m_format = format; }
    operator const CDIBFormat&() const { return m_format; }
    operator CDIBFormat&() { return m_format; }

    // 0 marks a still image, -1 a variable rate.
    double GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(double rate) { m_frameRate = rate; }
    InterlaceType GetInterlacingType() const { return m_interlacing; }
    void SetInterlacingType(InterlaceType type) { m_interlacing = type; }
    // Used only while the rate is variable.
    void SetDuration(const CTDur& duration) { m_duration = duration; }
    bool IsStatic() const;
    bool IsVariableRate() const;

    CVideoStreamInfo& operator=(const CMediaStreamInfo& other) override;
    bool operator==(const CMediaStreamInfo& other) const override;
    bool operator<(const CMediaStreamInfo& other) const override;
    DWORD GetHash() const;

    CTDur GetDuration() const override;
    // Frames, or ticks for a variable-rate stream.
    CTPos GetMediaEnd() const override;
    CTimeXForm GetScaleMedia2Std() const override;

    // Takes the other description's common part and picture layout, keeping this
    // pixel shape; true when anything changed.
    bool CopyReadOnlyAttributes(const CVideoStreamInfo& other);

    void Serialize(CArchive& ar) override;

protected:
    CMediaStreamInfo* BaseClone() const override { return Clone(); }

private:
    double m_frameRate { -1.0 };
    InterlaceType m_interlacing { Interlace_Progressive };
    CDIBFormat m_format;
    CTDur m_duration;
};

} // namespace QuarnAV
