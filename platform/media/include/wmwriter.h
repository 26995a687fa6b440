// The Windows Media writer: a profile's streams written into a Windows Media
// (ASF) file from uncompressed inputs (RGB pictures, PCM sound), with a file
// sink that reports to status callbacks, and preprocessing passes that
// gather an encoder's rate statistics before the writing pass.
#pragma once

#include <wmmediatype.h>
#include <wmreader.h>
#include <wmsdkidl.h>

DEFINE_GUID(IID_IWMWriter, 0x96406BD4, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);
DEFINE_GUID(IID_IWMWriterAdvanced, 0x96406BE3, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);
DEFINE_GUID(IID_IWMWriterPreprocess, 0xFC54A285, 0x38C4, 0x45B5, 0xAA, 0x23, 0x85, 0xB9, 0xF7, 0xCB, 0x42, 0x4B);
DEFINE_GUID(IID_IWMWriterSink, 0x96406BE4, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);
DEFINE_GUID(IID_IWMInputMediaProps, 0x96406BD5, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);
DEFINE_GUID(IID_IWMStatusCallback, 0x6D7CDC70, 0x9888, 0x11D3, 0x8E, 0xDC, 0x00, 0xC0, 0x4F, 0x61, 0x09, 0xCF);
DEFINE_GUID(IID_IWMRegisterCallback, 0xCF4B1F99, 0x4DE2, 0x4E49, 0xA3, 0x63, 0x25, 0x27, 0x40, 0xD9, 0x9B, 0xC1);

typedef enum WMT_STATUS {
    WMT_ERROR = 0,
    WMT_OPENED = 1,
    WMT_STARTED = 4,
    WMT_STOPPED = 5,
    WMT_CLOSED = 6,
    WMT_END_OF_FILE = 8,
} WMT_STATUS;

// Results of the writer.
#define NS_E_INVALID_INPUT_FORMAT _HRESULT_TYPEDEF_(0xC00D0BB8L)
#define NS_E_INVALID_REQUEST_WRITER NS_E_INVALID_REQUEST
#define NS_E_NO_PROFILE_IN_WRITER _HRESULT_TYPEDEF_(0xC00D0BC4L)
#define NS_E_INCOMPATIBLE_FORMAT _HRESULT_TYPEDEF_(0xC00D0BBBL)
#define NS_E_FILE_WRITE _HRESULT_TYPEDEF_(0xC00D0013L)

// Told of the writer's state and of errors, on the writer's thread of the
// moment (a failed write tells WMT_ERROR with its result).
struct DECLSPEC_NOVTABLE IWMStatusCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnStatus(WMT_STATUS Status, HRESULT hr, WMT_ATTR_DATATYPE dwType, BYTE *pValue,
                                               void *pvContext) = 0;
};
VN_DEFINE_UUIDOF(IWMStatusCallback, IID_IWMStatusCallback)

struct DECLSPEC_NOVTABLE IWMRegisterCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Advise(IWMStatusCallback *pCallback, void *pvContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(IWMStatusCallback *pCallback, void *pvContext) = 0;
};
VN_DEFINE_UUIDOF(IWMRegisterCallback, IID_IWMRegisterCallback)

// Where the writer's file goes; it also offers IWMRegisterCallback.
struct DECLSPEC_NOVTABLE IWMWriterSink : public IUnknown {
};
VN_DEFINE_UUIDOF(IWMWriterSink, IID_IWMWriterSink)

// The uncompressed format an input takes: a media type whose major type is
// the input's (GetType); RGB pictures (24 or 32 bits, a video-information
// header of either kind) or PCM sound.
struct DECLSPEC_NOVTABLE IWMInputMediaProps : public IWMMediaProps {
    virtual HRESULT STDMETHODCALLTYPE GetConnectionName(WCHAR *pwszName, WORD *pcchName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGroupName(WCHAR *pwszName, WORD *pcchName) = 0;
};
VN_DEFINE_UUIDOF(IWMInputMediaProps, IID_IWMInputMediaProps)

// One input for each stream of the profile, in the profile's order. Samples
// are written with their times in 100 ns; pictures bottom-up as a bitmap
// holds them unless the input's height is negative.
struct DECLSPEC_NOVTABLE IWMWriter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetProfile(IWMProfile *pProfile) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOutputFilename(const WCHAR *pwszFilename) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputCount(DWORD *pcInputs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInputProps(DWORD dwInputNum, IWMInputMediaProps **ppInput) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetInputProps(DWORD dwInputNum, IWMInputMediaProps *pInput) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginWriting() = 0;
    virtual HRESULT STDMETHODCALLTYPE EndWriting() = 0;
    virtual HRESULT STDMETHODCALLTYPE AllocateSample(DWORD dwSampleSize, INSSBuffer **ppSample) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteSample(DWORD dwInputNum, QWORD cnsSampleTime, DWORD dwFlags,
                                                  INSSBuffer *pSample) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
};
VN_DEFINE_UUIDOF(IWMWriter, IID_IWMWriter)

// The writer's sinks: one file sink once an output file is named.
struct DECLSPEC_NOVTABLE IWMWriterAdvanced : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSinkCount(DWORD *pcSinks) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSink(DWORD dwSinkNum, IWMWriterSink **ppSink) = 0;
};
VN_DEFINE_UUIDOF(IWMWriterAdvanced, IID_IWMWriterAdvanced)

// Passes over the whole input before the writing pass, between BeginWriting
// and the first WriteSample. A video input whose encoder rates its output
// offers one pass; its statistics then shape the bit rate of the writing pass.
struct DECLSPEC_NOVTABLE IWMWriterPreprocess : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetMaxPreprocessingPasses(DWORD dwInputNum, DWORD dwFlags,
                                                                DWORD *pdwMaxNumPasses) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNumPreprocessingPasses(DWORD dwInputNum, DWORD dwFlags,
                                                                DWORD dwNumPasses) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginPreprocessingPass(DWORD dwInputNum, DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE PreprocessSample(DWORD dwInputNum, QWORD cnsSampleTime, DWORD dwFlags,
                                                       INSSBuffer *pSample) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndPreprocessingPass(DWORD dwInputNum, DWORD dwFlags) = 0;
};
VN_DEFINE_UUIDOF(IWMWriterPreprocess, IID_IWMWriterPreprocess)

// A new writer holding its first reference; pUnkCert is not used.
STDAPI WMCreateWriter(IUnknown *pUnkCert, IWMWriter **ppWriter);
