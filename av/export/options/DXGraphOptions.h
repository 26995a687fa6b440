// The option kinds of the export and capture sets that know their legal
// values: compressor lists, audio and frame rates, and the MPEG options whose
// lists depend on one another (those read other options of the set that owns
// them, through a plain pointer: the set outlives its options). The Dynamic
// audio kinds stand for another option of a set they hold a reference to.
#pragma once

#include "export/options/GraphOption.h"
#include "export/options/GraphOptions.h"
#include "export/options/OptionValues.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::DX {

// The friendly names of the installed compressors, "MJPEG Compressor" and
// "DV Video Encoder" first for video, and "" (none) last.
class CDXGraphOptionCompressor : public CGraphOptionString
{
public:
    explicit CDXGraphOptionCompressor(bool video) : m_video(video) {}
    long GetList(const GUID& id, CStringList& list) override;

private:
    bool m_video;
};

class CDXGraphOptionAudioCompressionFormat : public CGraphOptionString
{
public:
    long GetList(const GUID& id, CStringList& list) override;
    long SetList(const GUID& id, const CStringList& list) override;

private:
    CStringList m_formats { 10 };
};

class CDXGraphOptionVideoCompressionQuality : public CGraphOptionDouble
{
public:
    CDXGraphOptionVideoCompressionQuality() : CGraphOptionDouble(true, false) {}
    long GetRange(const GUID& id, double& minimum, double& maximum, double& fallback) override;
};

class CDXGraphOptionMuxInterleaveRate : public CGraphOptionLong
{
public:
    long GetRange(const GUID& id, long& minimum, long& maximum, long& step, long& fallback) override;
};

// An option whose list is a fixed run of values; appends or fills the
// caller's list as the kind does.
template <class Base, class Value, bool Fill>
class TDXGraphOptionListed : public Base
{
public:
    TDXGraphOptionListed(std::initializer_list<Value> values, bool rebuild = false) : Base(false, rebuild)
    {
        for (Value value : values)
            m_values[m_count++] = value;
    }
    long GetList(const GUID&, CList<Value, Value>& list) override
    {
        if (Fill)
            list.RemoveAll();
        for (int i = 0; i < m_count; ++i)
            list.AddTail(m_values[i]);
        return S_OK;
    }

private:
    Value m_values[12] {};
    int m_count { 0 };
};

class CDXGraphOptionFrameResampleType : public TDXGraphOptionListed<CGraphOptionLong, long, false>
{
public:
    CDXGraphOptionFrameResampleType() : TDXGraphOptionListed({ 0, 2, 3 }) {}
};

class CDXGraphOptionAudioChannels : public TDXGraphOptionListed<CGraphOptionLong, long, true>
{
public:
    CDXGraphOptionAudioChannels() : TDXGraphOptionListed({ 1, 2 }, true) {}
};

class CDXGraphOptionAudioBitdepth : public TDXGraphOptionListed<CGraphOptionLong, long, true>
{
public:
    CDXGraphOptionAudioBitdepth() : TDXGraphOptionListed({ 8, 16 }, true) {}
};

class CDXGraphOptionAudioSamplingRate : public TDXGraphOptionListed<CGraphOptionLong, long, true>
{
public:
    CDXGraphOptionAudioSamplingRate()
        : TDXGraphOptionListed({ 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 }, true)
    {
    }
};

class CDXGraphOptionInterlacing : public TDXGraphOptionListed<CGraphOptionLong, long, false>
{
public:
    CDXGraphOptionInterlacing() : TDXGraphOptionListed({ 0, 1, 2 }) {}
};

class CDXGraphOptionScanlineInterpolation : public TDXGraphOptionListed<CGraphOptionLong, long, false>
{
public:
    CDXGraphOptionScanlineInterpolation() : TDXGraphOptionListed({ 0, 1, 2, 3 }) {}
};

class CDXGraphOptionMpgVideoType : public TDXGraphOptionListed<CGraphOptionLong, long, false>
{
public:
    CDXGraphOptionMpgVideoType() : TDXGraphOptionListed({ 0, 1, 2, 3, 4 }) {}
};

// MPEG layer 2 and LPCM.
class CDXGraphOptionMpgAudioType : public TDXGraphOptionListed<CGraphOptionLong, long, false>
{
public:
    CDXGraphOptionMpgAudioType() : TDXGraphOptionListed({ 1, 2 }) {}
};

class CDXGraphOptionDeInterlaceMethod : public TDXGraphOptionListed<CGraphOptionLong, long, false>
{
public:
    explicit CDXGraphOptionDeInterlaceMethod(long method);
};

class CDXGraphOptionPixelAspectRatio : public CGraphOptionDouble
{
public:
    long GetRange(const GUID& id, double& minimum, double& maximum, double& fallback) override;
};

class CDXGraphOptionFrameRate : public CGraphOptionDouble
{
public:
    long GetRange(const GUID& id, double& minimum, double& maximum, double& fallback) override;
    long GetList(const GUID& id, CList<double, double>& list) override;
};

class CDXGraphOptionFrameRateMpeg : public CDXGraphOptionFrameRate
{
public:
    long GetList(const GUID& id, CList<double, double>& list) override;
};

class CDXGraphOptionAudioSamplingRateMpeg : public CGraphOptionLong
{
public:
    explicit CDXGraphOptionAudioSamplingRateMpeg(CGraphOptions* owner) : CGraphOptionLong(false, true), m_owner(owner) {}
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CGraphOptions* m_owner;
};

class CDXGraphOptionBitrateType : public CGraphOptionLong
{
public:
    explicit CDXGraphOptionBitrateType(CGraphOptions* owner) : m_owner(owner) {}
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CGraphOptions* m_owner;
};

class CDXGraphOptionVideoBitrate : public CGraphOptionDouble
{
public:
    explicit CDXGraphOptionVideoBitrate(CGraphOptions* owner) : m_owner(owner) {}
    long GetRange(const GUID& id, double& minimum, double& maximum, double& fallback) override;

private:
    CGraphOptions* m_owner;
};

// The MPEG audio bit rates of the set's MPEG type, audio type and channel
// count, up to 224000 bits per second.
class CDXGraphOptionAudioBitrate : public CGraphOptionDouble
{
public:
    explicit CDXGraphOptionAudioBitrate(CGraphOptions* owner) : m_owner(owner) {}
    long GetList(const GUID& id, CList<double, double>& list) override;

private:
    CGraphOptions* m_owner;
};

// No standard for plain MPEG-1 and MPEG-2; PAL and NTSC otherwise.
class CDXGraphOptionVideoStandard : public CGraphOptionLong
{
public:
    explicit CDXGraphOptionVideoStandard(CGraphOptions* owner) : m_owner(owner) {}
    long GetList(const GUID& id, CList<long, long>& list) override;

private:
    CGraphOptions* m_owner;
};

#define VN_DYNAMIC_AUDIO_OPTION(Name, Base)                                       \
    class Name : public Base                                                      \
    {                                                                             \
    public:                                                                       \
        explicit Name(CGraphOptions* target) : m_target(target) {}                \
        long Get(const GUID& id, long& value) override;                           \
        long Set(const GUID& id, long value) override;                            \
        long GetList(const GUID& id, CList<long, long>& list) override;           \
                                                                                  \
    private:                                                                      \
        Kernel::CPtr<CGraphOptions> m_target;                                     \
    };

VN_DYNAMIC_AUDIO_OPTION(CDXGraphOptionAudioChannelsDynamic, CDXGraphOptionAudioChannels)
VN_DYNAMIC_AUDIO_OPTION(CDXGraphOptionAudioBitdepthDynamic, CDXGraphOptionAudioBitdepth)
VN_DYNAMIC_AUDIO_OPTION(CDXGraphOptionAudioSamplingRateDynamic, CDXGraphOptionAudioSamplingRate)

#undef VN_DYNAMIC_AUDIO_OPTION

} // namespace QuarnAV::DX
