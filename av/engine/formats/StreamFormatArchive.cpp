// Archive forms of the stream descriptions and their formats. These keep their own
// schema numbers and read older and newer schemas alike.
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/DIBFormat.h"
#include "engine/archive/PersistRef.h"
#include "engine/formats/MediaStreamInfo.h"
#include "engine/formats/PCMFormat.h"
#include "engine/time/TPos.h"
#include "engine/formats/VideoStreamInfo.h"

#include <afx.h>

namespace QuarnAV {

namespace {
// Each Serialize writes its number first, so a nested record carries its own version, apart from
// that of the record around it. PCM, picture and audio records share kFormatSchema.
constexpr LONG kStreamInfoSchema = 12;
constexpr LONG kFormatSchema = 10;
constexpr LONG kVideoInfoSchema = 2;
} // namespace

void CPCMFormat::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kFormatSchema << m_sampleRate << m_bitsPerSample << m_channels;
    } else {
        // The number has to be read to get past it, but the three fields are read alike for any
        // value.
        LONG schema = 0;
        ar >> schema >> m_sampleRate >> m_bitsPerSample >> m_channels;
    }
}

void CDIBFormat::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kFormatSchema << BYTE(m_pixelFormat) << m_width << m_height << m_pixelAspect
           << BYTE(m_bottomUp ? 1 : 0);
    } else {
        LONG schema = 0;
        BYTE format = 0, bottomUp = 0;
        // Only the low byte of the pixel format is archived; the upper bits stay those of the
        // object being read into, so 0x1234 with a stored 0x08 becomes 0x1208.
        ar >> schema >> format >> m_width >> m_height >> m_pixelAspect >> bottomUp;
        // The byte stands for the low byte of the stored field.
        m_pixelFormat = PixelFormat((LONG(m_pixelFormat) & ~0xFF) | format);
        m_bottomUp = bottomUp != 0;
    }
}

void CMediaStreamInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kStreamInfoSchema << m_sampleCount << LONG(m_minerType) << m_modifiedTime.dwLowDateTime
           << m_modifiedTime.dwHighDateTime;
        return;
    }
    LONG schema = 0;
    // The tests below guard fields that lower schemas lack; reading them regardless would consume
    // bytes of whatever follows. At schema 11 the count and reader kind are read and the file time
    // keeps its present value.
    ar >> schema >> m_sampleCount;
    if (schema >= 11) {
        LONG miner = 0;
        ar >> miner;
        m_minerType = MinerType(miner);
    }
    if (schema >= 12)
        ar >> m_modifiedTime.dwLowDateTime >> m_modifiedTime.dwHighDateTime;
}

void CAudioStreamInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kFormatSchema;
    } else {
        LONG schema = 0;
        ar >> schema;
    }
    // Both directions share these calls, which keeps the order the same: own number, common part,
    // sample layout.
    CMediaStreamInfo::Serialize(ar);
    m_format.Serialize(ar);
}

void CVideoStreamInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVideoInfoSchema;
        CMediaStreamInfo::Serialize(ar);
        ar << m_frameRate << BYTE(m_interlacing);
        m_format.Serialize(ar);
        ar << m_duration;
        return;
    }
    LONG schema = 0;
    ar >> schema;
    CMediaStreamInfo::Serialize(ar);
    BYTE interlacing = 0;
    ar >> m_frameRate >> interlacing;
    m_interlacing = InterlaceType(interlacing);
    m_format.Serialize(ar);
    // A schema 1 record ends with the picture format, and m_duration then keeps the value it had.
    if (schema >= 2)
        ar >> m_duration;
}

} // namespace QuarnAV
