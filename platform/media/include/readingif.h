// What reading graphs use besides the core streaming interfaces: the
// identifiers of byte streams and compressed types, the reading filters'
// classes, seeking, file sources, the DV decoder's control and the wrapper
// of media objects.
#pragma once
#include "strmif.h"
#include "uuids.h"

// --- byte streams and compressed types --------------------------------------
DEFINE_GUID(MEDIATYPE_Stream, 0x59DE89C4, 0x7824, 0x48C3, 0xBC, 0xDC, 0xDC, 0xD8, 0xED, 0xF4, 0xA8, 0xD9);
DEFINE_GUID(MEDIATYPE_MPEG2_PES, 0xB5CEDDAA, 0x9AB8, 0x4E19, 0x96, 0xDB, 0xC2, 0xF6, 0xC7, 0xF1, 0x91, 0xE3);
DEFINE_GUID(MEDIASUBTYPE_Avi, 0xB5B8C6FE, 0x3571, 0x4BB0, 0xBB, 0x63, 0xD3, 0xFA, 0xDC, 0x6A, 0xF9, 0xA9);
DEFINE_GUID(MEDIASUBTYPE_Asf, 0x89BCCA37, 0x7182, 0x4E02, 0x9C, 0x03, 0x85, 0x14, 0xC7, 0xBA, 0xB3, 0x1F);
DEFINE_GUID(MEDIASUBTYPE_MPEG1System, 0x3B707521, 0x3E8F, 0x4959, 0x8C, 0x70, 0xBC, 0x89, 0x5E, 0x07, 0x6C, 0x12);
DEFINE_GUID(MEDIASUBTYPE_MPEG1VideoCD, 0x65654BDD, 0xD775, 0x449B, 0xAD, 0x42, 0x8B, 0x74, 0x10, 0x13, 0x1A, 0x52);
DEFINE_GUID(MEDIASUBTYPE_MPEG2_PROGRAM, 0xBBEEB519, 0xBC90, 0x491A, 0x95, 0x42, 0x00, 0x08, 0xF9, 0x88, 0x0F, 0x32);
DEFINE_GUID(MEDIASUBTYPE_MPEG1Video, 0x5A45414F, 0xBDE7, 0x4374, 0xA9, 0x26, 0xFA, 0x55, 0x33, 0xFB, 0xFE, 0x42);
DEFINE_GUID(MEDIASUBTYPE_MPEG2_VIDEO, 0x6DF54106, 0x2296, 0x4CE4, 0x85, 0x7D, 0x25, 0xAC, 0x27, 0x29, 0x59, 0xEE);
DEFINE_GUID(MEDIASUBTYPE_MPEG1Audio, 0x3DC23078, 0xC508, 0x4A59, 0x93, 0xA9, 0xDA, 0x9F, 0x80, 0x31, 0x04, 0x3A);
DEFINE_GUID(MEDIASUBTYPE_QTMovie, 0x9DE8F038, 0x8FD5, 0x4707, 0xAE, 0xCF, 0xA6, 0x6A, 0x2E, 0x31, 0xE3, 0x90);
DEFINE_GUID(MEDIASUBTYPE_WAVE, 0x66F63326, 0x5259, 0x4BEC, 0xA5, 0xAF, 0x23, 0x0A, 0xD6, 0x19, 0xC0, 0x08);
DEFINE_GUID(MEDIASUBTYPE_AIFF, 0x8628C41A, 0xBB54, 0x451B, 0x98, 0x5A, 0xEE, 0x3C, 0x5B, 0x43, 0xB1, 0x42);
DEFINE_GUID(MEDIASUBTYPE_AU, 0x79736ACC, 0x3F62, 0x4850, 0xAE, 0x67, 0x23, 0x75, 0xC7, 0x0E, 0x98, 0x89);
DEFINE_GUID(MEDIASUBTYPE_MPEG1Packet, 0x6CF2957B, 0x26C6, 0x45A3, 0xAA, 0x79, 0x1D, 0x30, 0x32, 0x38, 0x6F, 0x72);
DEFINE_GUID(MEDIASUBTYPE_MPEG1Payload, 0xB3DD5F76, 0xD25F, 0x497A, 0xBF, 0x67, 0x4D, 0xAD, 0xE4, 0x18, 0xF1, 0xE2);
DEFINE_GUID(MEDIASUBTYPE_MPEG1AudioPayload, 0x446C23F5, 0xC231, 0x4CEE, 0xA1, 0x61, 0x00, 0x4B, 0x80, 0xED, 0xCB, 0x2F);
DEFINE_GUID(MEDIASUBTYPE_MPEG2_AUDIO, 0x3019198B, 0xBD75, 0x44E0, 0x91, 0xA3, 0x89, 0x3F, 0xE7, 0xF5, 0x63, 0xF9);
DEFINE_GUID(MEDIASUBTYPE_DVD_LPCM_AUDIO, 0x86A97BD8, 0x209D, 0x4D44, 0x81, 0x53, 0x56, 0x2F, 0x07, 0xA4, 0xCF, 0xDB);
DEFINE_GUID(MEDIASUBTYPE_DOLBY_AC3, 0x3F3669BD, 0x54E5, 0x496E, 0xAD, 0x7F, 0x0E, 0xB3, 0x43, 0xEC, 0xFF, 0x27);
// The other uncompressed pictures.
DEFINE_GUID(MEDIASUBTYPE_RGB555, 0xB4A65584, 0xA0F7, 0x4B6C, 0x96, 0x8F, 0xDB, 0xCC, 0x8C, 0xF5, 0x53, 0x2C);
DEFINE_GUID(MEDIASUBTYPE_RGB565, 0x100E2E3A, 0x899A, 0x49AB, 0x87, 0x58, 0xD8, 0xB6, 0xCB, 0x5E, 0xD3, 0x11);
DEFINE_GUID(MEDIASUBTYPE_RGB8, 0x0946E4DF, 0xCD0D, 0x4772, 0xB3, 0x1C, 0x37, 0x68, 0xA3, 0x93, 0x3D, 0x30);
// YUV pictures, by their four characters.
VN_FOURCC_GUID(MEDIASUBTYPE_AYUV, 0x56555941);  // 'AYUV'
VN_FOURCC_GUID(MEDIASUBTYPE_UYVY, 0x59565955);  // 'UYVY'
VN_FOURCC_GUID(MEDIASUBTYPE_YUY2, 0x32595559);  // 'YUY2'
VN_FOURCC_GUID(MEDIASUBTYPE_YVYU, 0x55595659);  // 'YVYU'
VN_FOURCC_GUID(MEDIASUBTYPE_YUYV, 0x56595559);  // 'YUYV'
VN_FOURCC_GUID(MEDIASUBTYPE_Y411, 0x31313459);  // 'Y411'
VN_FOURCC_GUID(MEDIASUBTYPE_Y41P, 0x50313459);  // 'Y41P'
VN_FOURCC_GUID(MEDIASUBTYPE_Y211, 0x31313259);  // 'Y211'
VN_FOURCC_GUID(MEDIASUBTYPE_IF09, 0x39304649);  // 'IF09'
VN_FOURCC_GUID(MEDIASUBTYPE_I420, 0x30323449);  // 'I420'
VN_FOURCC_GUID(MEDIASUBTYPE_IYUV, 0x56555949);  // 'IYUV'
VN_FOURCC_GUID(MEDIASUBTYPE_YV12, 0x32315659);  // 'YV12'
VN_FOURCC_GUID(MEDIASUBTYPE_YVU9, 0x39555659);  // 'YVU9'
VN_FOURCC_GUID(MEDIASUBTYPE_MJPG, 0x47504A4D);  // 'MJPG'
DEFINE_GUID(FORMAT_MPEGVideo, 0xD8CE701A, 0x67E7, 0x4911, 0xB1, 0x70, 0x31, 0xFE, 0x76, 0x2A, 0x67, 0x6B);
DEFINE_GUID(FORMAT_MPEG2Video, 0x3E051EE2, 0xEA99, 0x4D2B, 0x84, 0xD0, 0x76, 0xDE, 0x7C, 0x75, 0x1C, 0x79);

// Time formats of IMediaSeeking.
DEFINE_GUID(TIME_FORMAT_FRAME, 0x7B785570, 0x8C82, 0x11CF, 0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6);
DEFINE_GUID(TIME_FORMAT_SAMPLE, 0x7B785572, 0x8C82, 0x11CF, 0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6);
DEFINE_GUID(TIME_FORMAT_MEDIA_TIME, 0x7B785574, 0x8C82, 0x11CF, 0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6);

// --- the reading filters, by class ------------------------------------------
// The file source: one output of MEDIATYPE_Stream whose subtype names the
// container; AddSourceFilter makes it.
DEFINE_GUID(CLSID_AsyncReader, 0x0F46E387, 0xF3E7, 0x49F9, 0xA8, 0x3E, 0x6C, 0x15, 0x43, 0x96, 0xA9, 0xDC);
DEFINE_GUID(CLSID_AviSplitter, 0x1B544C20, 0xFD0B, 0x11CE, 0x8C, 0x63, 0x00, 0xAA, 0x00, 0x44, 0xB5, 0x1E);
DEFINE_GUID(CLSID_MPEG1Splitter, 0x336475D0, 0x942A, 0x11CE, 0xA8, 0x70, 0x00, 0xAA, 0x00, 0x2F, 0xEA, 0xB5);
DEFINE_GUID(CLSID_MCMpegSplitter, 0x2BE4D120, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(CLSID_MCMpegAudioDecoder, 0x2BE4D130, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(CLSID_MCMpegVideoDecoder, 0x2BE4D140, 0x6F2E, 0x4B3A, 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC);
DEFINE_GUID(CLSID_QuickTimeParser, 0xD51BD5A0, 0x7548, 0x11CF, 0xA5, 0x20, 0x00, 0x80, 0xC7, 0x7E, 0xF5, 0x8A);
DEFINE_GUID(CLSID_WAVEParser, 0xD51BD5A1, 0x7548, 0x11CF, 0xA5, 0x20, 0x00, 0x80, 0xC7, 0x7E, 0xF5, 0x8A);
DEFINE_GUID(CLSID_DVSplitter, 0x4EB31670, 0x9FC6, 0x11CF, 0xAF, 0x6E, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42);
DEFINE_GUID(CLSID_CMpegAudioCodec, 0x4A2286E0, 0x7BEF, 0x11CE, 0x9B, 0xD9, 0x00, 0x00, 0xE2, 0x02, 0x59, 0x9C);
DEFINE_GUID(CLSID_CMpegVideoCodec, 0xFEB50740, 0x7BEF, 0x11CE, 0x9B, 0xD9, 0x00, 0x00, 0xE2, 0x02, 0x59, 0x9C);
DEFINE_GUID(CLSID_MP3Decoder, 0x38BE3000, 0xDBF4, 0x11D0, 0x86, 0x0E, 0x00, 0xA0, 0x24, 0xCF, 0xEF, 0x6D);
DEFINE_GUID(CLSID_AC3Filter, 0xA753A1EC, 0x973E, 0x4718, 0xAF, 0x8E, 0xA3, 0xF5, 0x54, 0xD4, 0x5C, 0x44);
DEFINE_GUID(CLSID_ACMWrapper, 0x6A08CF80, 0x0E18, 0x11CF, 0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67);
DEFINE_GUID(CLSID_Colour2, 0x1643E180, 0x90F5, 0x11CE, 0x97, 0xD5, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A);
DEFINE_GUID(CLSID_DVVideoCodec, 0xB1B77C00, 0xC3E4, 0x11CF, 0xAF, 0x79, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42);
DEFINE_GUID(CLSID_QuickTimeDecoder, 0xFDFE9681, 0x74A3, 0x11D0, 0xAF, 0xA7, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42);
DEFINE_GUID(CLSID_MjpegDec, 0x301056D0, 0x6DFF, 0x11D2, 0x9E, 0xEB, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37);
DEFINE_GUID(CLSID_DivXDecoder, 0x78766964, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
DEFINE_GUID(CLSID_FFDShow, 0x04FE9017, 0xF873, 0x410E, 0x87, 0x1E, 0xAB, 0x91, 0x66, 0x1A, 0x4E, 0xF7);
DEFINE_GUID(CLSID_AVIDec, 0xCF49D4E0, 0x1115, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(CLSID_DMOWrapperFilter, 0x94297043, 0xBD82, 0x4DFD, 0xB0, 0xDE, 0x81, 0x77, 0x73, 0x9C, 0x6D, 0x20);
// The Windows Media audio decoder object and its category.
DEFINE_GUID(CLSID_CWMADecMediaObject, 0x2EEB4ADF, 0x4578, 0x4D10, 0xBC, 0xA7, 0xBB, 0x95, 0x5F, 0x56, 0x32, 0x0A);
DEFINE_GUID(DMOCATEGORY_AUDIO_DECODER, 0x57F2DB8B, 0xE6BB, 0x4513, 0x9D, 0x43, 0xDC, 0xD2, 0xA6, 0x59, 0x31, 0x25);

// The subtype of a wave format tag or a four-character code: the value in
// the first field, the standard tail after it.
inline GUID VnFourCCSubtype(DWORD value)
{
    GUID g = MEDIASUBTYPE_PCM;
    g.Data1 = value;
    return g;
}
// The tag or code of such a subtype; false for any other subtype.
inline bool VnIsFourCCSubtype(const GUID &g)
{
    GUID tail = g;
    tail.Data1 = MEDIASUBTYPE_PCM.Data1;
    return tail == MEDIASUBTYPE_PCM;
}

#define VFW_E_UNSUPPORTED_STREAM _HRESULT_TYPEDEF_(0x80040265L)
#define VFW_E_STATE_CHANGED _HRESULT_TYPEDEF_(0x80040223L)

DEFINE_GUID(IID_IMediaSeeking, 0xBAB14A41, 0x2E27, 0x4149, 0xAA, 0x6F, 0x85, 0x25, 0xF1, 0x1C, 0xF9, 0x94);
DEFINE_GUID(IID_IFileSourceFilter, 0x0EA1BA1C, 0x6B36, 0x463F, 0xB2, 0x65, 0x2E, 0x4C, 0x98, 0x50, 0xA2, 0x73);
DEFINE_GUID(IID_IIPDVDec, 0xB5B19394, 0x86EA, 0x42A5, 0x9C, 0x5F, 0x43, 0xBF, 0xC1, 0x41, 0x2D, 0x0D);
DEFINE_GUID(IID_IMediaEvent, 0x91FFBA4F, 0x4F75, 0x4917, 0x86, 0x6C, 0x30, 0x2B, 0x4B, 0x90, 0x83, 0x0C);
DEFINE_GUID(IID_IMediaEventSink, 0xD59114DB, 0x6B84, 0x41C0, 0xB6, 0x5C, 0x14, 0x1D, 0x79, 0x33, 0xC2, 0x88);
DEFINE_GUID(IID_IDMOWrapperFilter, 0x73408F91, 0x27F3, 0x4A95, 0xAC, 0xE6, 0x5D, 0xBB, 0x42, 0x9B, 0xC9, 0xC9);

// Seeking and length of a stream. A reading output offers its length
// (GetDuration) in media time, in frames (video) or in samples (audio), and
// seeks its stream to an absolute current position (SetPositions); the
// graph's seeking is that of the stream its renderer reads.
#define AM_SEEKING_NoPositioning 0x0
#define AM_SEEKING_AbsolutePositioning 0x1
#define AM_SEEKING_RelativePositioning 0x2
#define AM_SEEKING_IncrementalPositioning 0x3
#define AM_SEEKING_PositioningBitsMask 0x3
struct DECLSPEC_NOVTABLE IMediaSeeking : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD *pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD *pCapabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID *pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID *pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID *pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID *pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID *pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG *pDuration) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG *pStop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG *pCurrent) = 0;
    virtual HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG *pTarget, const GUID *pTargetFormat, LONGLONG Source,
                                                        const GUID *pSourceFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *pStop,
                                                   DWORD dwStopFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG *pCurrent, LONGLONG *pStop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG *pEarliest, LONGLONG *pLatest) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRate(double dRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRate(double *pdRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG *pllPreroll) = 0;
};
VN_DEFINE_UUIDOF(IMediaSeeking, IID_IMediaSeeking)

// The graph's events. A renderer that reaches the end of its stream reports
// EC_COMPLETE with its filter; once every renderer has, the graph queues one
// EC_COMPLETE whose second parameter is 0. A filter that cannot go on reports
// EC_ERRORABORT with its status. An encoder that codes in two passes reports
// EC_PREPROCESS_COMPLETE when the first is over.
#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define EC_QUALITY_CHANGE 0x0B
#define EC_DEVICE_LOST 0x1F
#define EC_PREPROCESS_COMPLETE 0x56
struct DECLSPEC_NOVTABLE IMediaEvent : public IDispatch {
    // A manual-reset event, set while events wait.
    virtual HRESULT STDMETHODCALLTYPE GetEventHandle(OAEVENT *hEvent) = 0;
    // E_ABORT when none came within the time-out.
    virtual HRESULT STDMETHODCALLTYPE GetEvent(long *lEventCode, LONG_PTR *lParam1, LONG_PTR *lParam2, long msTimeout) = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForCompletion(long msTimeout, long *pEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelDefaultHandling(long lEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE RestoreDefaultHandling(long lEvCode) = 0;
    virtual HRESULT STDMETHODCALLTYPE FreeEventParams(long lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
};
VN_DEFINE_UUIDOF(IMediaEvent, IID_IMediaEvent)

// What filters report events to: the graph they joined.
struct DECLSPEC_NOVTABLE IMediaEventSink : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Notify(long EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) = 0;
};
VN_DEFINE_UUIDOF(IMediaEventSink, IID_IMediaEventSink)

// A source filter's file.
struct DECLSPEC_NOVTABLE IFileSourceFilter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, const AM_MEDIA_TYPE *pmt) = 0;
    // The name in task memory; pmt (may be null) gets the output's type.
    virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *ppszFileName, AM_MEDIA_TYPE *pmt) = 0;
};
VN_DEFINE_UUIDOF(IFileSourceFilter, IID_IFileSourceFilter)

// The DV decoder's picture size: full, half, quarter or DC resolution.
#define DVRESOLUTION_FULL 1000
#define DVRESOLUTION_HALF 1001
#define DVRESOLUTION_QUARTER 1002
#define DVRESOLUTION_DC 1003
struct DECLSPEC_NOVTABLE IIPDVDec : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_IPDisplay(int *displayPix) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IPDisplay(int displayPix) = 0;
};
VN_DEFINE_UUIDOF(IIPDVDec, IID_IIPDVDec)

// The filter that hosts a media object: Init chooses the object.
struct DECLSPEC_NOVTABLE IDMOWrapperFilter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Init(REFCLSID clsidDMO, REFCLSID catDMO) = 0;
};
VN_DEFINE_UUIDOF(IDMOWrapperFilter, IID_IDMOWrapperFilter)
