// What capture graphs use besides the core streaming interfaces: analogue
// video standards, the connector types and routing of crossbars, the video
// capabilities a capture pin offers and the buffers it is asked for.
#pragma once
#include "strmif.h"
#include "uuids.h"
#include "readingif.h"
#include "writingif.h"

// --- analogue video standards (bits, combined into masks) -------------------
typedef enum tagAnalogVideoStandard {
    AnalogVideo_None = 0x00000000,
    AnalogVideo_NTSC_M = 0x00000001,
    AnalogVideo_NTSC_M_J = 0x00000002,
    AnalogVideo_NTSC_433 = 0x00000004,
    AnalogVideo_PAL_B = 0x00000010,
    AnalogVideo_PAL_D = 0x00000020,
    AnalogVideo_PAL_G = 0x00000040,
    AnalogVideo_PAL_H = 0x00000080,
    AnalogVideo_PAL_I = 0x00000100,
    AnalogVideo_PAL_M = 0x00000200,
    AnalogVideo_PAL_N = 0x00000400,
    AnalogVideo_PAL_60 = 0x00000800,
    AnalogVideo_SECAM_B = 0x00001000,
    AnalogVideo_SECAM_D = 0x00002000,
    AnalogVideo_SECAM_G = 0x00004000,
    AnalogVideo_SECAM_H = 0x00008000,
    AnalogVideo_SECAM_K = 0x00010000,
    AnalogVideo_SECAM_K1 = 0x00020000,
    AnalogVideo_SECAM_L = 0x00040000,
    AnalogVideo_SECAM_L1 = 0x00080000,
    AnalogVideo_PAL_N_COMBO = 0x00100000,
} AnalogVideoStandard;

// --- connectors of crossbars: video below 0x1000, audio from it -------------
typedef enum tagPhysicalConnectorType {
    PhysConn_Video_Tuner = 1,
    PhysConn_Video_Composite = 2,
    PhysConn_Video_SVideo = 3,
    PhysConn_Video_RGB = 4,
    PhysConn_Video_YRYBY = 5,
    PhysConn_Video_SerialDigital = 6,
    PhysConn_Video_ParallelDigital = 7,
    PhysConn_Video_SCSI = 8,
    PhysConn_Video_AUX = 9,
    PhysConn_Video_1394 = 10,
    PhysConn_Video_USB = 11,
    PhysConn_Video_VideoDecoder = 12,
    PhysConn_Video_VideoEncoder = 13,
    PhysConn_Video_SCART = 14,
    PhysConn_Video_Black = 15,
    PhysConn_Audio_Tuner = 0x1000,
    PhysConn_Audio_Line = 0x1001,
    PhysConn_Audio_Mic = 0x1002,
    PhysConn_Audio_AESDigital = 0x1003,
    PhysConn_Audio_SPDIFDigital = 0x1004,
    PhysConn_Audio_SCSI = 0x1005,
    PhysConn_Audio_AUX = 0x1006,
    PhysConn_Audio_1394 = 0x1007,
    PhysConn_Audio_USB = 0x1008,
    PhysConn_Audio_AudioDecoder = 0x1009,
} PhysicalConnectorType;

DEFINE_GUID(IID_IAMCrossbar, 0x8F44BDE0, 0x95CF, 0x45E9, 0xBF, 0xB0, 0x63, 0x82, 0xD4, 0x4A, 0x61, 0x13);
DEFINE_GUID(IID_IAMBufferNegotiation, 0x4D15F82E, 0x69B5, 0x4C6B, 0xA5, 0x24, 0x68, 0xB3, 0x4D, 0xB7, 0x85, 0x60);

// A switch between the physical inputs of a capture card and its outputs.
// Pins are numbered inputs first, then outputs, each from 0; a pin's related
// pin is the audio (or video) pin that goes with it, -1 for none.
struct DECLSPEC_NOVTABLE IAMCrossbar : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_PinCounts(LONG *OutputPinCount, LONG *InputPinCount) = 0;
    // S_OK when the output can take the input, S_FALSE when it cannot.
    virtual HRESULT STDMETHODCALLTYPE CanRoute(LONG OutputPinIndex, LONG InputPinIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE Route(LONG OutputPinIndex, LONG InputPinIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRoutedTo(LONG OutputPinIndex, LONG *InputPinIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG *PinIndexRelated,
                                                          LONG *PhysicalType) = 0;
};
VN_DEFINE_UUIDOF(IAMCrossbar, IID_IAMCrossbar)

// The buffers an output pin is asked to allocate before it connects; -1 in a
// field leaves it to the pin.
struct DECLSPEC_NOVTABLE IAMBufferNegotiation : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES *pprop) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllocatorProperties(ALLOCATOR_PROPERTIES *pprop) = 0;
};
VN_DEFINE_UUIDOF(IAMBufferNegotiation, IID_IAMBufferNegotiation)

// The ranges of one video format a capture pin offers (128 bytes): the
// standards it is for, the input and output sizes with their steps, the
// cropping and shrinking it can do, and the frame intervals and bit rates.
typedef struct _VIDEO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG VideoStandard;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    int CropGranularityX;
    int CropGranularityY;
    int CropAlignX;
    int CropAlignY;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    int OutputGranularityX;
    int OutputGranularityY;
    int StretchTapsX;
    int StretchTapsY;
    int ShrinkTapsX;
    int ShrinkTapsY;
    LONGLONG MinFrameInterval;
    LONGLONG MaxFrameInterval;
    LONG MinBitsPerSecond;
    LONG MaxBitsPerSecond;
} VIDEO_STREAM_CONFIG_CAPS;

// --- the picture controls, the decoder's standard and the dropped frames ----
DEFINE_GUID(IID_IAMVideoProcAmp, 0x6718E53C, 0x1FF0, 0x417C, 0x85, 0xDA, 0xD8, 0xE2, 0x82, 0x67, 0x6C, 0xE1);
DEFINE_GUID(IID_IAMAnalogVideoDecoder, 0xEAFB6806, 0xA074, 0x4258, 0xB2, 0x4D, 0x0D, 0x9E, 0x37, 0x61, 0xB7, 0xCB);
DEFINE_GUID(IID_IAMDroppedFrames, 0x884D1968, 0x1932, 0x4550, 0xB0, 0xE4, 0x31, 0xEE, 0x88, 0xF0, 0xF5, 0xBE);

typedef enum tagVideoProcAmpProperty {
    VideoProcAmp_Brightness = 0,
    VideoProcAmp_Contrast = 1,
    VideoProcAmp_Hue = 2,
    VideoProcAmp_Saturation = 3,
    VideoProcAmp_Sharpness = 4,
    VideoProcAmp_Gamma = 5,
    VideoProcAmp_ColorEnable = 6,
    VideoProcAmp_WhiteBalance = 7,
    VideoProcAmp_BacklightCompensation = 8,
    VideoProcAmp_Gain = 9,
} VideoProcAmpProperty;

typedef enum tagVideoProcAmpFlags {
    VideoProcAmp_Flags_Auto = 0x0001,
    VideoProcAmp_Flags_Manual = 0x0002,
} VideoProcAmpFlags;

// The picture controls of a capture device.
struct DECLSPEC_NOVTABLE IAMVideoProcAmp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRange(LONG Property, LONG *pMin, LONG *pMax, LONG *pSteppingDelta,
                                               LONG *pDefault, LONG *pCapsFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Set(LONG Property, LONG lValue, LONG Flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Get(LONG Property, LONG *lValue, LONG *Flags) = 0;
};
VN_DEFINE_UUIDOF(IAMVideoProcAmp, IID_IAMVideoProcAmp)

// The analogue decoder of a capture device: the standards it can take (a
// mask of AnalogVideoStandard bits) and the one it takes now.
struct DECLSPEC_NOVTABLE IAMAnalogVideoDecoder : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_AvailableTVFormats(LONG *lAnalogVideoStandard) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TVFormat(LONG lAnalogVideoStandard) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TVFormat(LONG *plAnalogVideoStandard) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontalLocked(LONG *plLocked) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_VCRHorizontalLocking(LONG lVCRHorizontalLocking) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VCRHorizontalLocking(LONG *plVCRHorizontalLocking) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NumberOfLines(LONG *plNumberOfLines) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_OutputEnable(LONG lOutputEnable) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OutputEnable(LONG *plOutputEnable) = 0;
};
VN_DEFINE_UUIDOF(IAMAnalogVideoDecoder, IID_IAMAnalogVideoDecoder)

// The frames a capture pin dropped and delivered since it started.
struct DECLSPEC_NOVTABLE IAMDroppedFrames : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetNumDropped(LONG *plDropped) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumNotDropped(LONG *plNotDropped) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDroppedInfo(LONG lSize, LONG *plArray, LONG *plNumCopied) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAverageFrameSize(LONG *plAverageSize) = 0;
};
VN_DEFINE_UUIDOF(IAMDroppedFrames, IID_IAMDroppedFrames)

// --- external devices (DV decks and camcorders) ------------------------------
#define ED_BASE 0x1000L
// Capabilities asked with GetCapability; OATRUE or OAFALSE, or a device type.
#define ED_DEVCAP_CAN_RECORD (ED_BASE + 1)
#define ED_DEVCAP_DEVICE_TYPE (ED_BASE + 7)
#define ED_DEVTYPE_VCR (ED_BASE + 8)
// Transport modes.
#define ED_MODE_PLAY (ED_BASE + 200)
#define ED_MODE_STOP (ED_BASE + 201)
#define ED_MODE_FREEZE (ED_BASE + 202)
#define ED_MODE_THAW (ED_BASE + 203)
#define ED_MODE_FF (ED_BASE + 204)
#define ED_MODE_REW (ED_BASE + 205)
#define ED_MODE_RECORD (ED_BASE + 206)

DEFINE_GUID(IID_IAMExtDevice, 0x6E0D8A27, 0x4F51, 0x4B9C, 0x8A, 0x1E, 0x30, 0xC4, 0x77, 0x52, 0x9B, 0x06);
DEFINE_GUID(IID_IAMExtTransport, 0x0B9C4D61, 0x2E8A, 0x4F37, 0x9C, 0x45, 0x7A, 0x11, 0xE3, 0x68, 0x5D, 0xB2);
// What an external device can do.
struct DECLSPEC_NOVTABLE IAMExtDevice : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCapability(LONG Capability, LONG *pValue, double *pdblValue) = 0;
};
VN_DEFINE_UUIDOF(IAMExtDevice, IID_IAMExtDevice)
// The transport of a deck: its mode (ED_MODE_*), read and set.
struct DECLSPEC_NOVTABLE IAMExtTransport : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_Mode(LONG Mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Mode(LONG *pMode) = 0;
};
VN_DEFINE_UUIDOF(IAMExtTransport, IID_IAMExtTransport)

// --- pin categories of capture devices --------------------------------------
DEFINE_GUID(PIN_CATEGORY_PREVIEW, 0xDABDAA61, 0x4FE0, 0x44F9, 0xBB, 0x0A, 0x03, 0xEF, 0xBE, 0x59, 0xA9, 0x22);
DEFINE_GUID(PIN_CATEGORY_ANALOGVIDEOIN, 0xA1353866, 0xD271, 0x474A, 0x9F, 0xD0, 0x1D, 0xB7, 0x4A, 0x3E, 0xCD, 0x43);
DEFINE_GUID(PIN_CATEGORY_VIDEOPORT, 0xF9E873D4, 0x7F3D, 0x42D2, 0x9F, 0xCD, 0xBE, 0x3E, 0x59, 0x1F, 0xED, 0xCB);

// --- graph events posted to a window ----------------------------------------
DEFINE_GUID(IID_IMediaEventEx, 0x7D5170D5, 0x9F18, 0x4800, 0xB6, 0xA0, 0xAA, 0xD3, 0x55, 0xFE, 0xAA, 0x53);
#define EC_LENGTH_CHANGED 0x1E
#define AM_MEDIAEVENT_NONOTIFY 0x01

// The graph's events, each also announced by a message posted to a window
// (the message number and lParam given; wParam 0) while one is set.
struct DECLSPEC_NOVTABLE IMediaEventEx : public IMediaEvent {
    virtual HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND hwnd, long lMsg, LONG_PTR lInstanceData) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNotifyFlags(long lNoNotifyFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNotifyFlags(long *lplNoNotifyFlags) = 0;
};
VN_DEFINE_UUIDOF(IMediaEventEx, IID_IMediaEventEx)

// --- the capture graph builder ----------------------------------------------
DEFINE_GUID(CLSID_CaptureGraphBuilder2, 0x5DA4218C, 0x5367, 0x4085, 0xA8, 0x6D, 0xCA, 0x1E, 0xF5, 0x05, 0xF2, 0x1B);
DEFINE_GUID(IID_ICaptureGraphBuilder2, 0xEFAAB0AB, 0x81FB, 0x4F70, 0x8F, 0x3B, 0x68, 0x5D, 0x7D, 0xCC, 0x91, 0x37);

// Builds capture graphs in a filter graph: finds pins by category and type
// and interfaces on or around a filter, and renders a stream from a source
// (a filter or a pin) through an optional intermediate filter to a sink.
struct DECLSPEC_NOVTABLE ICaptureGraphBuilder2 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFiltergraph(IGraphBuilder *pfg) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFiltergraph(IGraphBuilder **ppfg) = 0;
    // Not offered (E_NOTIMPL): the engine writes its files itself.
    virtual HRESULT STDMETHODCALLTYPE SetOutputFileName(const GUID *pType, LPCOLESTR lpstrFile, IBaseFilter **ppf,
                                                        IFileSinkFilter **ppSink) = 0;
    // The interface on the filter, on its pins of the category and type, or
    // on the filters upstream and downstream of them.
    virtual HRESULT STDMETHODCALLTYPE FindInterface(const GUID *pCategory, const GUID *pType, IBaseFilter *pf,
                                                    REFIID riid, void **ppint) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderStream(const GUID *pCategory, const GUID *pType, IUnknown *pSource,
                                                   IBaseFilter *pfCompressor, IBaseFilter *pfRenderer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ControlStream(const GUID *pCategory, const GUID *pType, IBaseFilter *pFilter,
                                                    REFERENCE_TIME *pstart, REFERENCE_TIME *pstop, WORD wStartCookie,
                                                    WORD wStopCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocCapFile(LPCOLESTR lpstr, DWORDLONG dwlSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyCaptureFile(LPOLESTR lpwstrOld, LPOLESTR lpwstrNew, int fAllowEscAbort,
                                                      IUnknown *pCallback) = 0;
    // The index-th pin of the direction, category and type (any when null),
    // unconnected only when asked; E_FAIL when there is none.
    virtual HRESULT STDMETHODCALLTYPE FindPin(IUnknown *pSource, PIN_DIRECTION pindir, const GUID *pCategory,
                                              const GUID *pType, BOOL fUnconnected, int num, IPin **ppPin) = 0;
};
VN_DEFINE_UUIDOF(ICaptureGraphBuilder2, IID_ICaptureGraphBuilder2)

// --- the system's tees and renderers, by class -------------------------------
// The Smart Tee: one input, a "Capture" output that never drops and a
// "Preview" output that gets what the capture side can spare.
DEFINE_GUID(CLSID_SmartTee, 0xEDBDDFE3, 0x27E0, 0x4358, 0xA1, 0xA7, 0x44, 0xFD, 0xCA, 0x11, 0x43, 0x9E);
// The Infinite Pin Tee: one input, and a new free output each time the last
// one connects; every output gets every sample.
DEFINE_GUID(CLSID_InfTee, 0xB3F3F1E0, 0x4ECB, 0x481F, 0x80, 0xB1, 0x6A, 0x3A, 0xB4, 0xE4, 0x68, 0x98);
// The sound renderer over wave-out.
DEFINE_GUID(CLSID_AudioRender, 0xC360F98A, 0xD0A1, 0x4304, 0x89, 0xA4, 0x0D, 0xB1, 0x00, 0xB5, 0xA3, 0x28);
DEFINE_GUID(CLSID_LegacyAmFilterCategory, 0xB7CD5CE3, 0xC6AD, 0x4D4E, 0xAA, 0xA9, 0x4B, 0x6D, 0x9A, 0x59, 0xA8, 0xB7);
#define CLSID_VideoRenderer CLSID_VideoMixingRenderer9

// A sound renderer's figures; offered by sound renderers only.
DEFINE_GUID(IID_IAMAudioRendererStats, 0xFCF840AD, 0xB326, 0x4DAF, 0x92, 0xFE, 0xF0, 0xC0, 0x65, 0x9B, 0xED, 0xE7);
struct DECLSPEC_NOVTABLE IAMAudioRendererStats : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStatParam(DWORD dwParam, DWORD *pdwParam1, DWORD *pdwParam2) = 0;
};
VN_DEFINE_UUIDOF(IAMAudioRendererStats, IID_IAMAudioRendererStats)

// The synthetic camera of the media layer (listed among the video input
// devices when the "CaptureDevices" setting is "synthetic"): numbered test
// cards in YUY2, I420 and RGB24, PAL and NTSC, a settable drop rate.
DEFINE_GUID(CLSID_SyntheticCamera, 0x7C50DA26, 0x547A, 0x4F13, 0x9E, 0x74, 0xB9, 0xF2, 0x20, 0x46, 0x32, 0xA4);
// The synthetic camera's own control: drop every n-th frame (0: none).
DEFINE_GUID(IID_ISyntheticCamera, 0x190128B6, 0x0A9D, 0x49DD, 0xAD, 0x53, 0xD2, 0xBD, 0x2D, 0xFA, 0x05, 0x31);
struct DECLSPEC_NOVTABLE ISyntheticCamera : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetDropEvery(LONG every) = 0;
};
VN_DEFINE_UUIDOF(ISyntheticCamera, IID_ISyntheticCamera)
// The synthetic camcorder (listed among the video input devices with the
// camera when the "CamcorderFile" setting names a .dv file): plays that file's
// frames as an interleaved DV stream at the frame rate of its system, then
// holds at the tape's end. Its transport (IAMExtTransport on the filter) plays
// from the start of streaming; stop, freeze and record hold the tape.
DEFINE_GUID(CLSID_SyntheticCamcorder, 0x3A0F6E51, 0x7C2B, 0x4D8E, 0x9B, 0x14, 0x5E, 0x62, 0xC7, 0x0D, 0x93, 0x2F);
// The synthetic microphone (listed among the audio input devices with the
// camera): inputs "Microphone", "LINE IN" and "CD", each a sine of its own
// (440, 660 and 880 Hz at half scale times its mix level), as PCM of 1 or 2
// channels, 8 or 16 bits, 8,000 to 48,000 samples a second.
DEFINE_GUID(CLSID_SyntheticMicrophone, 0xAE9BB092, 0xDF22, 0x4EF5, 0x8F, 0xD5, 0x60, 0xE0, 0x08, 0x77, 0x2F, 0xC2);
