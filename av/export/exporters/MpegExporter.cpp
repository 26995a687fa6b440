/*
 * Supplies the MPEG steps of the DirectShow export: which filters join the graph and how their
 * settings are filled. SetOptions fixes whether one combined filter encodes and multiplexes or a
 * separate video encoder feeds a multiplexer, and the later steps branch on that choice.
 * GetMultiplexerOutput does the configuration, so the filters have to be in the graph and held as
 * compressors by then. Settings travel as raw byte records: the filter fills in the defaults of a
 * preset, the code patches single fields at fixed offsets, and the record goes back whole.
 */
#include "export/exporters/MpegExporter.h"

#include "export/CreateExporter.h"
#include "export/dx/Mpg.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/push/AVPushSourceCallback.h"
#include "export/push/PushSourceCallbackSync.h"

#include <dshow.h>
#include <writingif.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace QuarnAV::DX {

namespace {

struct MpegRegistration
{
    MpegRegistration() { RegisterExporter(CExportOptions::FileType_Mpeg, &CMpegExporter::Make); }
} g_mpegRegistration;

// Fields of the encoders' settings records (byte offsets).
enum : size_t {
    // The prefix tells the record: V_ video, A_ audio, M_ multiplexer. Rates are eight-byte
    // doubles and the rest four-byte integers, packed without alignment: V_AvgRate fills bytes 821
    // to 828 and V_MinRate starts at 829.
    V_Dvd = 28, V_Aspect = 48, V_RateCode = 52, V_CbrRate = 64, V_MaxRate = 72, V_Cbr = 88, V_Decided = 112,
    V_Dvd2 = 436, V_Field440 = 440, V_Field444 = 444, V_Field448 = 448, V_Field452 = 452, V_Progressive = 508,
    V_Vbr = 544, V_AvgRate = 821, V_MinRate = 829, V_Width = 869, V_Height = 873,
    A_Layer = 4, A_RateIndex = 12,
    M_Dvd = 24,
};

// Assembles four bytes, lowest first, because an offset such as 869 is not aligned for a LONG.
// Bytes 0xD0, 0x02, 0, 0 give 720. The range is not checked, so at + 4 must not exceed the
// record's size.
LONG GetLong(const std::vector<BYTE>& r, size_t at)
{
    DWORD v = 0;
    for (int i = 0; i < 4; ++i)
        v |= DWORD(r[at + i]) << (8 * i);
    return LONG(v);
}

void PutLong(std::vector<BYTE>& r, size_t at, LONG value)
{
    for (int i = 0; i < 4; ++i)
        r[at + i] = BYTE(DWORD(value) >> (8 * i));
}

void PutDouble(std::vector<BYTE>& r, size_t at, double value)
{
    std::memcpy(r.data() + at, &value, sizeof value);
}

const double kFrameRates[] = { 23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0 };
// Heights over widths, so PelAspectCode looks up the reciprocal of its pixel aspect. The position,
// counted from 1, is the code: moving an entry changes what the encoder is told.
const double kPelAspects[] = { 1.0, 0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                               0.9375, 0.9815, 1.0255, 1.0695, 1.125, 1.1575, 1.2015 };
const double kDisplayAspects[] = { 1.0, 0.75, 0.5625, 0.4525 };
const long kLayer1[15] = { 0, 32000, 64000, 96000, 128000, 160000, 192000, 224000,
                           256000, 288000, 320000, 352000, 384000, 416000, 448000 };
const long kLayer2[15] = { 0, 32000, 48000, 56000, 64000, 80000, 96000, 112000,
                           128000, 160000, 192000, 224000, 256000, 320000, 384000 };

// The code (1-based) of the entry nearest the target; the first of equals.
template <size_t N>
long Nearest(const double (&table)[N], double target)
{
    long code = 1;
    double best = std::fabs(table[0] - target);
    for (size_t i = 1; i < N; ++i)
        if (std::fabs(table[i] - target) < best) {
            best = std::fabs(table[i] - target);
            code = long(i + 1);
        }
    return code;
}

bool Near(double x, double y, double tolerance)
{
    return std::fabs(x - y) <= tolerance;
}

template <class T>
long Option(CExportOptions* options, const GUID& id, T fallback)
{
    T value = fallback;
    if (!options || FAILED(options->Get(id, value)))
        value = fallback;
    return long(value);
}

double RealOption(CExportOptions* options, const GUID& id, double fallback)
{
    double value = fallback;
    if (!options || FAILED(options->Get(id, value)))
        value = fallback;
    return value;
}

} // namespace

CMpegExporter::CMpegExporter() = default;

CMpegExporter::~CMpegExporter() = default;

long CMpegExporter::PresetOf(long mpegType)
{
    // The codes are not the type numbers: 1 and 2 change places, and an unknown type gets 7.
    switch (mpegType) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 7;
    }
}

long CMpegExporter::FrameRateCode(double rate)
{
    // The tolerance lets the exact NTSC rates through: 30000/1001 is 29.97003, only 0.00003 from
    // 29.97, and gives code 4. A rate between entries gives 0 instead of its neighbour.
    for (size_t i = 0; i < std::size(kFrameRates); ++i)
        if (Near(rate, kFrameRates[i], 0.0001 + 1e-9))
            return long(i + 1);
    return 0;
}

long CMpegExporter::PelAspectCode(double x, long standard)
{
    if (Near(x, 1.0, 0.01))
        return 1;
    // Fixed codes for known pixel shapes, since the nearest entry can differ: 59/54 has the
    // reciprocal 0.9154, nearest to 0.8935 with code 7, but standard 0 takes code 8.
    if (standard == 2) {
        if (Near(x, 10.0 / 11.0, 0.01))
            return 12;
        if (Near(x, 40.0 / 33.0, 0.01))
            return 6;
    } else if (standard == 0) {
        if (Near(x, 59.0 / 54.0, 0.01))
            return 8;
        if (Near(x, 118.0 / 81.0, 0.01))
            return 3;
    }
    return x > 0 ? Nearest(kPelAspects, 1.0 / x) : 1;
}

long CMpegExporter::DisplayAspectCode(long width, long height, double x)
{
    if (width <= 0 || x <= 0)
        return 1;
    // The height over the displayed width: 720 by 576 at 59/54 gives 576 / 786.7 = 0.732, nearest
    // to 0.75, so code 2. The guard above keeps the divisor positive.
    return Nearest(kDisplayAspects, double(height) / (double(width) * x));
}

long CMpegExporter::AudioBitrateIndex(long layer, double bitRate)
{
    const long* table = layer == 1 ? kLayer1 : kLayer2;
    for (long i = 1; i <= 14; ++i)
        if (std::fabs(table[i] - bitRate) < 0.1)
            return i;
    return 0;
}

bool CMpegExporter::SetOptions(CExportOptions* options)
{
    if (!CDShowExporter::SetOptions(options))
        return false;
    // Settled here because the filter steps and GetMultiplexerOutput must agree on it; refused
    // options leave the former choice.
    m_combined = Option(options, GO_MpgAudioType, 1L) != long(QuarnMpegAudio_LPCM);
    return true;
}

long CMpegExporter::GetBitRate()
{
    CExportOptions* options = GetOptions();
    return long(std::floor(RealOption(options, GO_VideoBitrate, 0) + RealOption(options, GO_AudioBitrate, 0) + 0.5));
}

long CMpegExporter::AddMultiplexer(CExportOptions*, IBaseFilter** mux)
{
    const HRESULT hr = AddSystemFilter(m_combined ? CLSID_MpegEncoder : CLSID_MpegMultiplexer,
                                       L"MainConcept MPEG Encoder", mux);
    if (FAILED(hr))
        return hr;
    // The one filter encodes both streams, so it is held in both roles, and ConfigureVideo and
    // ConfigureAudio look for their settings interfaces on it.
    if (m_combined)
        HoldCompressors(*mux, *mux);
    return S_OK;
}

long CMpegExporter::AddVideoCompressor(CExportOptions*, IPin* upstream, IPin** out)
{
    *out = nullptr;
    if (m_combined)
        return S_OK;
    IBaseFilter* encoder = nullptr;
    if (FAILED(AddSystemFilter(CLSID_MpegVideoEncoder, L"MainConcept MPEG Video Encoder", &encoder)))
        return kBuildFailed;
    IPin* in = GetInputPin(encoder, 0);
    IPin* pin = GetOutputPin(encoder, 0);
    const bool joined = in && pin && SUCCEEDED(Graph()->ConnectDirect(upstream, in, nullptr));
    if (joined) {
        HoldCompressors(encoder, GetAudioCompressor());
        pin->AddRef();
        *out = pin;
    }
    // Drops the reference from AddSystemFilter. The output pin handed out carries its own, because
    // GetOutputPin only lends it.
    encoder->Release();
    return joined ? S_OK : kBuildFailed;
}

long CMpegExporter::AddAudioCompressor(CExportOptions*, IPin*, IPin** out)
{
    // The combined encoder takes the sound itself; LPCM goes in as it is.
    *out = nullptr;
    // With no audio compressor held, GetMultiplexerOutput skips ConfigureAudio.
    if (!m_combined)
        HoldCompressors(GetVideoCompressor(), nullptr);
    return S_OK;
}

long CMpegExporter::GetMultiplexerOutput(CExportOptions* options, IBaseFilter* mux, IPin** out)
{
    *out = nullptr;
    // Read first: the three Configure methods take their preset from m_mpegType, and
    // ConfigureVideo also needs m_standard.
    m_mpegType = Option(options, GO_MpgVideoType, 0L);
    m_standard = Option(options, GO_VideoStandard, 0L);
    long result = S_OK;
    // Video and audio must be configured before the multiplexer, because ConfigureMultiplexer then
    // holds the multiplexer in place of both compressors. A result other than S_OK ends the build
    // here.
    if (GetVideoCompressor() && (result = ConfigureVideo(options)) != S_OK)
        return result;
    if (GetAudioCompressor() && (result = ConfigureAudio(options)) != S_OK)
        return result;
    if (!m_combined && GetVideoCallback() && GetAudioCallback()) {
        // LPCM reaches the multiplexer beside the pictures: both in step.
        Kernel::CPtr<CPushSourceCallbackSync> sync = new CPushSourceCallbackSync;
        GetVideoCallback()->SetSync(sync.Get());
        GetAudioCallback()->SetSync(sync.Get());
    }
    if ((result = ConfigureMultiplexer(mux)) != S_OK)
        return result;
    *out = GetOutputPin(mux, 0);
    if (!*out)
        return E_FAIL;
    (*out)->AddRef();
    return S_OK;
}

long CMpegExporter::ConfigureVideo(CExportOptions* options)
{
    IMpegVideoSettings* settings = nullptr;
    if (FAILED(GetVideoCompressor()->QueryInterface(IID_IMpegVideoSettings, reinterpret_cast<void**>(&settings))))
        return E_FAIL;
    std::vector<BYTE> r(MPEG_VIDEO_SETTINGS_BYTES, 0);
    HRESULT hr = settings->GetDefaults(PresetOf(m_mpegType), m_standard != 2, r.data());
    if (SUCCEEDED(hr)) {
        long kind = Option(options, GO_VideoBitrateType, 0L);
        double rate = RealOption(options, GO_VideoBitrate, 1140000);
        // Set before the limits are fetched, since they depend on the kind as well as on the type.
        if (m_mpegType == QuarnMpeg_VCD)
            kind = QuarnBitrate_Constant;
        double minimum = 0, maximum = 0, fallback = 0;
        Mpg::GetVideoBitrates(QuarnMpegType(m_mpegType), QuarnBitrateType(kind), minimum, maximum, fallback);
        rate = std::min(std::max(rate, minimum), maximum);
        // Constant clears the fields of the variable mode, so that no default rate stays beside
        // the flag. A kind that is neither leaves the preset's rates alone.
        if (kind == QuarnBitrate_Constant) {
            PutDouble(r, V_CbrRate, rate);
            PutLong(r, V_Cbr, 1);
            PutLong(r, V_Vbr, 0);
            PutDouble(r, V_MinRate, 0);
            PutDouble(r, V_AvgRate, 0);
            PutDouble(r, V_MaxRate, 0);
        } else if (kind == QuarnBitrate_Variable) {
            PutLong(r, V_Cbr, 0);
            PutDouble(r, V_MinRate, minimum);
            PutLong(r, V_Vbr, 1);
            PutDouble(r, V_AvgRate, rate);
            PutDouble(r, V_MaxRate, maximum);
        }
        SIZE size { 0, 0 };
        if (SUCCEEDED(options->Get(GO_VideoSize, size))) {
            PutLong(r, V_Width, size.cx);
            PutLong(r, V_Height, size.cy);
        }
        PutLong(r, V_RateCode, FrameRateCode(RealOption(options, GO_FrameRate, 25.0)));
        const double aspect = RealOption(options, GO_PixelAspectRatio, 1.0);
        if (m_mpegType == QuarnMpeg_MPEG1 || m_mpegType == QuarnMpeg_VCD)
            PutLong(r, V_Aspect, PelAspectCode(aspect, m_standard));
        else if (m_mpegType == QuarnMpeg_MPEG2 || m_mpegType == QuarnMpeg_SVCD || m_mpegType == QuarnMpeg_DVD)
            PutLong(r, V_Aspect, DisplayAspectCode(GetLong(r, V_Width), GetLong(r, V_Height), aspect));
        // Interlacing is applied only when the defaults left this field at 0; otherwise the
        // preset's own fields stand.
        if (GetLong(r, V_Decided) == 0) {
            switch (long(m_videoFormat.GetInterlacingType())) {
            case 0:
                PutLong(r, V_Progressive, 1);
                PutLong(r, V_Field444, 1);
                PutLong(r, V_Field448, 1);
                PutLong(r, V_Field452, 1);
                PutLong(r, V_Field440, 0);
                break;
            case 1:
                PutLong(r, V_Progressive, 0);
                PutLong(r, V_Field440, 1);
                break;
            case 2:
                PutLong(r, V_Progressive, 0);
                PutLong(r, V_Field440, 0);
                break;
            default: break;
            }
        }
        // Comes after the interlacing step, so that DVD sets fields 444, 448 and 452 whatever that
        // step chose.
        if (m_mpegType == QuarnMpeg_DVD) {
            PutLong(r, V_Dvd, 1);
            PutLong(r, V_Dvd2, 2);
            PutLong(r, V_Field444, 1);
            PutLong(r, V_Field448, 1);
            PutLong(r, V_Field452, 1);
        }
        hr = settings->SetSettings(r.data());
    }
    settings->Release();
    return hr;
}

long CMpegExporter::ConfigureAudio(CExportOptions* options)
{
    IMpegAudioSettings* settings = nullptr;
    if (FAILED(GetAudioCompressor()->QueryInterface(IID_IMpegAudioSettings, reinterpret_cast<void**>(&settings))))
        return E_FAIL;
    std::vector<BYTE> r(MPEG_AUDIO_SETTINGS_BYTES, 0);
    HRESULT hr = settings->GetDefaults(PresetOf(m_mpegType), r.data());
    if (SUCCEEDED(hr)) {
        const long layer = GetLong(r, A_Layer);
        const long defaultIndex = GetLong(r, A_RateIndex);
        double rate = RealOption(options, GO_AudioBitrate, 224000);
        // A bit rate type other than 0 ignores the option and turns the preset's index into a
        // rate, which the lookup below turns back into the same index: in Layer II, 11 gives
        // 224000 and then 11 again. An index outside 0 to 14 becomes rate 0 and index 0.
        if (Option(options, GO_AudioBitrateType, 0L) != 0)
            rate = defaultIndex >= 0 && defaultIndex <= 14 ? (layer == 1 ? kLayer1 : kLayer2)[defaultIndex] : 0;
        PutLong(r, A_RateIndex, AudioBitrateIndex(layer, rate));
        hr = settings->SetSettings(r.data());
    }
    settings->Release();
    return hr;
}

long CMpegExporter::ConfigureMultiplexer(IBaseFilter* mux)
{
    IMpegMuxSettings* settings = nullptr;
    if (FAILED(mux->QueryInterface(IID_IMpegMuxSettings, reinterpret_cast<void**>(&settings))))
        return E_FAIL;
    std::vector<BYTE> r(MPEG_MUX_SETTINGS_BYTES, 0);
    HRESULT hr = settings->GetDefaults(PresetOf(m_mpegType), r.data());
    if (SUCCEEDED(hr)) {
        if (m_mpegType == QuarnMpeg_DVD)
            PutLong(r, M_Dvd, 4);
        hr = settings->SetSettings(r.data());
    }
    settings->Release();
    if (FAILED(hr))
        return hr;
    // The property pages and saved settings address the multiplexer.
    HoldCompressors(mux, mux);
    return S_OK;
}

} // namespace QuarnAV::DX
