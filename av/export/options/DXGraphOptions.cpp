/*
 * Supplies the permitted values of DirectShow graph options, as a range with a default or as a
 * list to choose from. Some answers are constants, one comes from the system's device enumeration,
 * and the MPEG ones depend on other options: they query the owner for its current stream type,
 * bitrate type or channel count and pass the result to the Mpg tables. Those answers therefore
 * hold only for the owner's settings at the time of the call and must be fetched again after a
 * change. The dynamic audio options at the end hold no value here but forward reads and writes to
 * a target.
 */
#include "export/options/DXGraphOptions.h"

#include "export/dx/DXGetSystemDeviceList.h"
#include "export/dx/Mpg.h"
#include "export/options/GraphOptionIds.h"

#include <afx.h>
#include <uuids.h>

#include <new>

namespace QuarnAV::DX {

namespace {

// The owner's long option, or the fallback when it does not answer.
long Read(CGraphOptions* owner, const GUID& id, long fallback)
{
    // The fallback is assigned again after a failed Get because the callee may have written to
    // value before failing.
    long value = fallback;
    if (!owner || FAILED(owner->Get(id, value)))
        value = fallback;
    return value;
}

// Runs fill and turns an out-of-memory exception into E_OUTOFMEMORY, so it does not reach the
// caller. Other exceptions still pass through.
template <class Fill>
long Guarded(Fill fill, CList<long, long>& list)
{
    try {
        return fill();
    } catch (CMemoryException* e) {
        // MFC throws this exception by pointer, so the handler has to release it.
        e->Delete();
    } catch (std::bad_alloc&) {
    }
    // Reached only after a caught exception; a half-filled list is emptied rather than handed
    // back.
    list.RemoveAll();
    return E_OUTOFMEMORY;
}

// Asked of the enumerator for compressors (the flag that leaves out
// compressors the system marks as not for general use).
constexpr DWORD kCompressorFlags = 16;

} // namespace

long CDXGraphOptionCompressor::GetList(const GUID&, CStringList& list)
{
    const HRESULT hr = CDXGetSystemDeviceList::StaticGetList(
        m_video ? CLSID_VideoCompressorCategory : CLSID_AudioCompressorCategory, list, kCompressorFlags);
    if (FAILED(hr))
        return hr;
    if (m_video) {
        // Each AddHead goes in front of the last, so the list starts with MJPEG Compressor, then
        // DV Video Encoder, then the enumerated devices.
        list.AddHead(L"DV Video Encoder");
        list.AddHead(L"MJPEG Compressor");
    }
    list.AddTail(L"");
    return hr;
}

long CDXGraphOptionAudioCompressionFormat::GetList(const GUID&, CStringList& list)
{
    list.RemoveAll();
    list.AddTail(&m_formats);
    return S_OK;
}

long CDXGraphOptionAudioCompressionFormat::SetList(const GUID&, const CStringList& list)
{
    m_formats.RemoveAll();
    // The cast is needed because AddTail takes a non-const list pointer; it copies the strings and
    // leaves the source unchanged.
    m_formats.AddTail(const_cast<CStringList*>(&list));
    return S_OK;
}

long CDXGraphOptionVideoCompressionQuality::GetRange(const GUID&, double& minimum, double& maximum, double& fallback)
{
    minimum = 0;
    maximum = 1;
    fallback = 0.75;
    return S_OK;
}

long CDXGraphOptionMuxInterleaveRate::GetRange(const GUID&, long& minimum, long& maximum, long& step, long& fallback)
{
    minimum = 10;
    maximum = 10000;
    step = 1;
    fallback = 1000;
    return S_OK;
}

CDXGraphOptionDeInterlaceMethod::CDXGraphOptionDeInterlaceMethod(long method) : TDXGraphOptionListed({ -1, 0, 1, 2 })
{
    CGraphOptionLong::Set(GUID_NULL, method);
}

long CDXGraphOptionPixelAspectRatio::GetRange(const GUID&, double& minimum, double& maximum, double& fallback)
{
    minimum = 0.5;
    maximum = 4;
    fallback = 1;
    return S_OK;
}

long CDXGraphOptionFrameRate::GetRange(const GUID&, double& minimum, double& maximum, double& fallback)
{
    minimum = 0.01;
    maximum = 100;
    fallback = 25;
    return S_OK;
}

long CDXGraphOptionFrameRate::GetList(const GUID&, CList<double, double>& list)
{
    for (double rate : { 12.5, 14.985, 23.976, 25.0, 29.97 })
        list.AddTail(rate);
    return S_OK;
}

long CDXGraphOptionFrameRateMpeg::GetList(const GUID&, CList<double, double>& list)
{
    list.RemoveAll();
    Mpg::GetFrameRates(list);
    return S_OK;
}

long CDXGraphOptionAudioSamplingRateMpeg::GetList(const GUID&, CList<long, long>& list)
{
    return Guarded([&] {
        list.RemoveAll();
        long fallback = 44100;
        // Without an owner, Read yields 0 and the rates for that type are listed. The default rate
        // is a required argument but is not passed on.
        Mpg::GetAudioSampleRates(QuarnMpegType(Read(m_owner, GO_MpgVideoType, 0)), list, fallback);
        return long(S_OK);
    }, list);
}

long CDXGraphOptionBitrateType::GetList(const GUID&, CList<long, long>& list)
{
    // With no owner this succeeds and leaves the list as it came, unlike the bitrate queries
    // below, which fail.
    if (!m_owner)
        return S_OK;
    return Guarded([&] {
        list.RemoveAll();
        Mpg::GetVideoBitrateTypes(QuarnMpegType(Read(m_owner, GO_MpgVideoType, 0)), list);
        return long(S_OK);
    }, list);
}

long CDXGraphOptionVideoBitrate::GetRange(const GUID&, double& minimum, double& maximum, double& fallback)
{
    if (!m_owner)
        return E_FAIL;
    Mpg::GetVideoBitrates(QuarnMpegType(Read(m_owner, GO_MpgVideoType, 0)),
                          QuarnBitrateType(Read(m_owner, GO_VideoBitrateType, 0)), minimum, maximum, fallback);
    return S_OK;
}

long CDXGraphOptionAudioBitrate::GetList(const GUID&, CList<double, double>& list)
{
    if (!m_owner)
        return E_FAIL;
    double fallback = 0;
    Mpg::GetAudioBitrates(QuarnMpegType(Read(m_owner, GO_MpgVideoType, 0)),
                          QuarnMpegAudioType(Read(m_owner, GO_MpgAudioType, 1)),
                          int(Read(m_owner, GO_AudioChannels, 2)), list, fallback);
    // The encoders take no more than 224000 bits per second.
    for (POSITION at = list.GetHeadPosition(); at;) {
        // GetNext moves at forward before the removal, so deleting here does not break the walk.
        // The comparison is strict: of 192000, 224000 and 256000, only 256000 is removed.
        const POSITION here = at;
        if (list.GetNext(at) > 224000)
            list.RemoveAt(here);
    }
    return S_OK;
}

long CDXGraphOptionVideoStandard::GetList(const GUID&, CList<long, long>& list)
{
    long type = -1;
    // A stream type of 0 or 1 offers only -1. Another type, a failed query or a missing owner
    // offers 0 and 2.
    if (m_owner && SUCCEEDED(m_owner->Get(GO_MpgVideoType, type)) && (type == 0 || type == 1)) {
        list.AddTail(-1L);
        return S_OK;
    }
    list.AddTail(0L);
    list.AddTail(2L);
    return S_OK;
}

// Get and Set ignore the id they are given and use Target instead. GetList does not ask the target
// for values: the target only has to exist, and the choices come from the option's own list.
#define VN_DYNAMIC_AUDIO_OPTION(Name, Target)                                      \
    long Name::Get(const GUID&, long& value)                                       \
    {                                                                              \
        return m_target ? m_target->Get(Target, value) : E_FAIL;                   \
    }                                                                              \
    long Name::Set(const GUID&, long value)                                        \
    {                                                                              \
        return m_target ? m_target->Set(Target, value) : E_FAIL;                   \
    }                                                                              \
    long Name::GetList(const GUID& id, CList<long, long>& list)                    \
    {                                                                              \
        return m_target ? TDXGraphOptionListed::GetList(id, list) : E_FAIL;        \
    }

VN_DYNAMIC_AUDIO_OPTION(CDXGraphOptionAudioChannelsDynamic, GO_AudioChannels)
VN_DYNAMIC_AUDIO_OPTION(CDXGraphOptionAudioBitdepthDynamic, GO_AudioBitdepth)
VN_DYNAMIC_AUDIO_OPTION(CDXGraphOptionAudioSamplingRateDynamic, GO_AudioSamplingRate)

#undef VN_DYNAMIC_AUDIO_OPTION

} // namespace QuarnAV::DX
