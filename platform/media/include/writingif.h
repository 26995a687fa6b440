// What writing graphs use besides the File Writer: the multiplexers' and
// compressors' classes, the multiplexers' configuration and the stream
// configuration and quality of compressors.
#pragma once
#include "strmif.h"
#include "uuids.h"

// --- multiplexers and compressors, by class ---------------------------------
DEFINE_GUID(CLSID_AviDest, 0xE2510970, 0xF137, 0x11CE, 0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6);
DEFINE_GUID(CLSID_DVMux, 0x129D7E40, 0xC10D, 0x11D0, 0xAF, 0xB9, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42);
DEFINE_GUID(CLSID_MJPGEnc, 0xB80AB0A0, 0x7416, 0x11D2, 0x9E, 0xEB, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37);
DEFINE_GUID(CLSID_DVVideoEnc, 0x13AA3650, 0xBB6F, 0x11D0, 0xAF, 0xB9, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42);

// --- the AVI multiplexer's configuration ------------------------------------
DEFINE_GUID(IID_IConfigInterleaving, 0xBEE3D220, 0x157B, 0x11D0, 0xBD, 0x23, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);
DEFINE_GUID(IID_IConfigAviMux, 0x5ACD6AA0, 0xF482, 0x11CE, 0x8B, 0x67, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6);

// How chunks of the streams follow one another in the file: as they come
// (none), by arrival with audio leading (capture), or in order of time (full).
typedef enum InterleavingMode {
    INTERLEAVE_NONE = 0,
    INTERLEAVE_CAPTURE = 1,
    INTERLEAVE_FULL = 2,
    INTERLEAVE_NONE_BUFFERED = 3
} InterleavingMode;

struct DECLSPEC_NOVTABLE IConfigInterleaving : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_Mode(InterleavingMode mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Mode(InterleavingMode *pMode) = 0;
    // Both in 100-nanosecond units.
    virtual HRESULT STDMETHODCALLTYPE put_Interleaving(const REFERENCE_TIME *prtInterleave,
                                                       const REFERENCE_TIME *prtPreroll) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Interleaving(REFERENCE_TIME *prtInterleave, REFERENCE_TIME *prtPreroll) = 0;
};
VN_DEFINE_UUIDOF(IConfigInterleaving, IID_IConfigInterleaving)

struct DECLSPEC_NOVTABLE IConfigAviMux : public IUnknown {
    // The stream whose time rules the others; -1: none.
    virtual HRESULT STDMETHODCALLTYPE SetMasterStream(LONG iStream) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMasterStream(LONG *pStream) = 0;
    // Whether the file carries the old index only (no extended indexes).
    virtual HRESULT STDMETHODCALLTYPE SetOutputCompatibilityIndex(BOOL fOldIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputCompatibilityIndex(BOOL *pfOldIndex) = 0;
};
VN_DEFINE_UUIDOF(IConfigAviMux, IID_IConfigAviMux)

// --- compressors' quality ---------------------------------------------------
DEFINE_GUID(IID_IAMVideoCompression, 0xC6E13343, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);

typedef enum CompressionCaps {
    CompressionCaps_CanQuality = 0x01,
    CompressionCaps_CanCrunch = 0x02,
    CompressionCaps_CanKeyFrame = 0x04,
    CompressionCaps_CanBFrame = 0x08,
    CompressionCaps_CanWindow = 0x10
} CompressionCaps;

// On a compressor's output pin. Quality runs from 0 (worst) to 1 (best); a
// negative value asks for the default.
struct DECLSPEC_NOVTABLE IAMVideoCompression : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_KeyFrameRate(long) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE get_KeyFrameRate(long *) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE put_PFramesPerKeyFrame(long) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE get_PFramesPerKeyFrame(long *) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE put_Quality(double Quality) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Quality(double *pQuality) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WindowSize(DWORDLONG) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE get_WindowSize(DWORDLONG *) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetInfo(LPWSTR pszVersion, int *pcbVersion, LPWSTR pszDescription,
                                              int *pcbDescription, long *pDefaultKeyFrameRate,
                                              long *pDefaultPFramesPerKey, double *pDefaultQuality,
                                              long *pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE OverrideKeyFrame(long) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE OverrideFrameSize(long, long) { return E_NOTIMPL; }
};
VN_DEFINE_UUIDOF(IAMVideoCompression, IID_IAMVideoCompression)

// --- the DV video encoder's format -----------------------------------------
// On the "DV Video Encoder": the television system, the DV format and the
// resolution it reports and is told. The system its pictures take is the
// one their size gives (720 x 576: PAL, 720 x 480: NTSC).
DEFINE_GUID(IID_IDVEnc, 0xD18E17A0, 0xAACB, 0x11D0, 0xAF, 0xB0, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42);
enum {
    DVENCODERVIDEOFORMAT_NTSC = 2000,
    DVENCODERVIDEOFORMAT_PAL = 2001,
    DVENCODERFORMAT_DVSD = 2007,
    DVENCODERFORMAT_DVHD = 2008,
    DVENCODERFORMAT_DVSL = 2009,
    DVENCODERRESOLUTION_720x480 = 2012,
    DVENCODERRESOLUTION_360x240 = 2013,
    DVENCODERRESOLUTION_180x120 = 2014,
    DVENCODERRESOLUTION_88x60 = 2015
};
struct tagDVINFO;
struct DECLSPEC_NOVTABLE IDVEnc : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IFormatResolution(int *VideoFormat, int *DVFormat, int *Resolution,
                                                            BYTE fDVInfo, struct tagDVINFO *sDVInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IFormatResolution(int VideoFormat, int DVFormat, int Resolution,
                                                            BYTE fDVInfo, struct tagDVINFO *sDVInfo) = 0;
};
VN_DEFINE_UUIDOF(IDVEnc, IID_IDVEnc)

// --- the MPEG encoder filters -----------------------------------------------
// The combined encoder takes pictures and sound and writes an MPEG stream;
// the video encoder writes the elementary video stream, which the
// multiplexer joins with PCM sound (LPCM).
DEFINE_GUID(CLSID_MpegEncoder, 0x2BE4D150, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(CLSID_MpegVideoEncoder, 0x2BE4D160, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(CLSID_MpegMultiplexer, 0x2BE4D180, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(IID_IMpegVideoSettings, 0x2BE4D151, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(IID_IMpegAudioSettings, 0x2BE4D152, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(IID_IMpegMuxSettings, 0x2BE4D153, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);

// The settings records' sizes in bytes. Presets: 0 MPEG-1, 1 VCD, 2 MPEG-2,
// 3 SVCD, 4 DVD, 7 a plain MPEG-1 stream.
#define MPEG_VIDEO_SETTINGS_BYTES 877
#define MPEG_AUDIO_SETTINGS_BYTES 36
#define MPEG_MUX_SETTINGS_BYTES 108

// Each fills a record with the defaults of a preset, and takes a record as
// the settings of the next stream (while stopped).
struct DECLSPEC_NOVTABLE IMpegVideoSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDefaults(LONG preset, BOOL pal, BYTE *record) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSettings(const BYTE *record) = 0;
};
VN_DEFINE_UUIDOF(IMpegVideoSettings, IID_IMpegVideoSettings)

struct DECLSPEC_NOVTABLE IMpegAudioSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDefaults(LONG preset, BYTE *record) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSettings(const BYTE *record) = 0;
};
VN_DEFINE_UUIDOF(IMpegAudioSettings, IID_IMpegAudioSettings)

struct DECLSPEC_NOVTABLE IMpegMuxSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDefaults(LONG preset, BYTE *record) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSettings(const BYTE *record) = 0;
};
VN_DEFINE_UUIDOF(IMpegMuxSettings, IID_IMpegMuxSettings)

// --- a compressor's output formats ------------------------------------------
DEFINE_GUID(IID_IAMStreamConfig, 0xC6E13340, 0x30AC, 0x11D0, 0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56);

// The ranges of one audio format a pin offers (52 bytes).
typedef struct _AUDIO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG MinimumChannels;
    ULONG MaximumChannels;
    ULONG ChannelsGranularity;
    ULONG MinimumBitsPerSample;
    ULONG MaximumBitsPerSample;
    ULONG BitsPerSampleGranularity;
    ULONG MinimumSampleFrequency;
    ULONG MaximumSampleFrequency;
    ULONG SampleFrequencyGranularity;
} AUDIO_STREAM_CONFIG_CAPS;

// The formats an output pin can give (with the size of one capability
// record) and the one it is to give.
struct DECLSPEC_NOVTABLE IAMStreamConfig : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFormat(AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFormat(AM_MEDIA_TYPE **ppmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfCapabilities(int *piCount, int *piSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamCaps(int iIndex, AM_MEDIA_TYPE **ppmt, BYTE *pSCC) = 0;
};
VN_DEFINE_UUIDOF(IAMStreamConfig, IID_IAMStreamConfig)
