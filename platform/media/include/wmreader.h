// The Windows Media synchronous reader: a file's outputs with the formats
// they can be delivered in (32-bit RGB pictures, 16-bit PCM), its header
// attributes ("Duration") and its profile, and the samples of chosen
// streams in file order.
#pragma once

#include <wmmediatype.h>
#include <wmsdkidl.h>

DEFINE_GUID(IID_IWMSyncReader, 0xBFBA82E7, 0x8F1A, 0x44AC, 0xA0, 0x34, 0xF9, 0xCE, 0xF2, 0x50, 0x7B, 0x9F);
DEFINE_GUID(IID_IWMHeaderInfo, 0xA445B924, 0x6E01, 0x42D1, 0xBD, 0xC8, 0x3B, 0xE4, 0x4B, 0x5E, 0xBC, 0x42);
DEFINE_GUID(IID_IWMOutputMediaProps, 0x4A858AB8, 0xD825, 0x41F4, 0xAC, 0x88, 0x8A, 0xC2, 0xBB, 0xB2, 0x62, 0x9B);
DEFINE_GUID(IID_INSSBuffer, 0xF598797F, 0xF745, 0x4862, 0x9B, 0x65, 0x42, 0xC4, 0x7A, 0xDA, 0x46, 0xDC);
// The second video-information header (interlacing and picture aspect).
DEFINE_GUID(WMFORMAT_VideoInfo2, 0x9A6EE127, 0xD2BD, 0x4814, 0xB7, 0x2A, 0x05, 0x9A, 0xFB, 0x7A, 0xAA, 0x3B);
// 32-bit RGB: the streaming layer's own subtype.
DEFINE_GUID(WMMEDIASUBTYPE_RGB32, 0xCF985950, 0xAB47, 0x48F8, 0xB0, 0xD2, 0x96, 0xE8, 0x2F, 0xA7, 0x4E, 0x65);

#ifndef VN_QWORD_DEFINED
#define VN_QWORD_DEFINED
typedef unsigned long long QWORD;
#endif

#define WM_SF_CLEANPOINT 0x1

typedef enum WMT_STREAM_SELECTION { WMT_OFF = 0, WMT_CLEANPOINT_ONLY = 1, WMT_ON = 2 } WMT_STREAM_SELECTION;

#define NS_E_FILE_OPEN_FAILED _HRESULT_TYPEDEF_(0xC00D001DL)
#define NS_E_INVALID_REQUEST _HRESULT_TYPEDEF_(0xC00D002BL)
#define ASF_E_NOTFOUND _HRESULT_TYPEDEF_(0xC00D07F4L)

// A sample's bytes.
struct DECLSPEC_NOVTABLE INSSBuffer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetLength(DWORD *pdwLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLength(DWORD dwLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaxLength(DWORD *pdwLength) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(BYTE **ppdwBuffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBufferAndLength(BYTE **ppdwBuffer, DWORD *pdwLength) = 0;
};
VN_DEFINE_UUIDOF(INSSBuffer, IID_INSSBuffer)

struct DECLSPEC_NOVTABLE IWMOutputMediaProps : public IWMMediaProps {
    virtual HRESULT STDMETHODCALLTYPE GetStreamGroupName(WCHAR *pwszName, WORD *pcchName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectionName(WCHAR *pwszName, WORD *pcchName) = 0;
};
VN_DEFINE_UUIDOF(IWMOutputMediaProps, IID_IWMOutputMediaProps)

// The file's attributes by name, for the file (stream 0) or a stream.
struct DECLSPEC_NOVTABLE IWMHeaderInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetAttributeCount(WORD wStreamNum, WORD *pcAttributes) = 0;
    // With a null value, *pcbLength gets the size; ASF_E_BUFFERTOOSMALL when
    // smaller; ASF_E_NOTFOUND for a name the file lacks.
    virtual HRESULT STDMETHODCALLTYPE GetAttributeByName(WORD *pwStreamNum, LPCWSTR pszName, WMT_ATTR_DATATYPE *pType,
                                                         BYTE *pValue, WORD *pcbLength) = 0;
};
VN_DEFINE_UUIDOF(IWMHeaderInfo, IID_IWMHeaderInfo)

// Also offers IWMHeaderInfo and IWMProfile (the file's streams, each with
// its own media type).
struct DECLSPEC_NOVTABLE IWMSyncReader : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Open(const WCHAR *pwszFilename) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputCount(DWORD *pcOutputs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputProps(DWORD dwOutputNum, IWMOutputMediaProps **ppOutput) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputFormatCount(DWORD dwOutputNum, DWORD *pcFormats) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(DWORD dwOutputNum, DWORD dwFormatNum,
                                                      IWMOutputMediaProps **ppProps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamNumberForOutput(DWORD dwOutputNum, WORD *pwStreamNum) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetOutputNumberForStream(WORD wStreamNum, DWORD *pdwOutputNum) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStreamsSelected(WORD cStreamCount, WORD *pwStreamNumbers,
                                                         WMT_STREAM_SELECTION *pSelections) = 0;
    // The next sample of the selected streams (of wStreamNum alone when it is
    // not 0), its time and duration in 100 ns; NS_E_NO_MORE_SAMPLES at the end.
    virtual HRESULT STDMETHODCALLTYPE GetNextSample(WORD wStreamNum, INSSBuffer **ppSample, QWORD *pcnsSampleTime,
                                                    QWORD *pcnsDuration, DWORD *pdwFlags, DWORD *pdwOutputNum,
                                                    WORD *pwStreamNum) = 0;
    // One of the output's formats (GetOutputFormat): from then on its samples
    // come decoded in it. Until then they come as the file holds them.
    virtual HRESULT STDMETHODCALLTYPE SetOutputProps(DWORD dwOutputNum, IWMOutputMediaProps *pOutput) = 0;
    // The next samples start at or before the time (100 ns); duration 0 is to
    // the end.
    virtual HRESULT STDMETHODCALLTYPE SetRange(QWORD cnsStartTime, LONGLONG cnsDuration) = 0;
};
VN_DEFINE_UUIDOF(IWMSyncReader, IID_IWMSyncReader)

// A new reader holding its first reference; pUnkCert and dwRights are
// not used (no rights management).
STDAPI WMCreateSyncReader(IUnknown *pUnkCert, DWORD dwRights, IWMSyncReader **ppSyncReader);
