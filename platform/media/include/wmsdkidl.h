// The Windows Media profile interfaces: the profile manager and its codec
// information, profiles, stream configurations with their media properties
// and property vaults.
#pragma once

#include <wmmediatype.h>

#include <unknwn.h>

typedef enum WMT_ATTR_DATATYPE {
    WMT_TYPE_DWORD = 0,
    WMT_TYPE_STRING = 1, // UTF-16 with its terminator
    WMT_TYPE_BINARY = 2,
    WMT_TYPE_BOOL = 3, // 4 bytes
    WMT_TYPE_QWORD = 4,
    WMT_TYPE_WORD = 5,
    WMT_TYPE_GUID = 6,
} WMT_ATTR_DATATYPE;

typedef enum WMT_VERSION {
    WMT_VER_4_0 = 0x00040000,
    WMT_VER_7_0 = 0x00070000,
    WMT_VER_8_0 = 0x00080000,
    WMT_VER_9_0 = 0x00090000,
} WMT_VERSION;

// Results of the format layer.
#define ASF_E_BUFFERTOOSMALL _HRESULT_TYPEDEF_(0xC00D07F0L)
#define NS_E_INVALID_STREAM _HRESULT_TYPEDEF_(0xC00D002FL)
#define NS_E_NO_MORE_SAMPLES _HRESULT_TYPEDEF_(0xC00D0BCFL)
#define NS_E_INVALID_OUTPUT_FORMAT _HRESULT_TYPEDEF_(0xC00D0BC5L)
#define NS_E_INVALID_PROFILE _HRESULT_TYPEDEF_(0xC00D0BC6L)
#define NS_E_UNSUPPORTED_PROPERTY _HRESULT_TYPEDEF_(0xC00D1180L)

// Property and enumeration-setting names.
#define g_wszVBREnabled L"_VBRENABLED"
#define g_wszVBRQuality L"_VBRQUALITY"
#define g_wszVBRBitrateMax L"_RMAX"
#define g_wszVBRBufferWindowMax L"_BMAX"
#define g_wszNumPasses L"_PASSESUSED"

DEFINE_GUID(IID_IWMMediaProps, 0x698637eb, 0xb3a7, 0x4de9, 0x93, 0xcb, 0xce, 0xa6, 0xbb, 0xf6, 0xb2, 0x42);
DEFINE_GUID(IID_IWMStreamConfig, 0x28719d07, 0xcf3a, 0x4508, 0x84, 0x32, 0xeb, 0x12, 0x98, 0xa0, 0x69, 0x69);
DEFINE_GUID(IID_IWMPropertyVault, 0x37f5c829, 0x618e, 0x4bed, 0x8d, 0x84, 0x16, 0x5b, 0x46, 0x00, 0x50, 0xfb);
DEFINE_GUID(IID_IWMProfile, 0x0b2ac3d0, 0x9030, 0x4d81, 0xbe, 0x68, 0xbb, 0x95, 0x15, 0xb7, 0x44, 0xb8);
DEFINE_GUID(IID_IWMProfileManager, 0x5799a5ec, 0x1cea, 0x4cf1, 0x89, 0xbf, 0xa0, 0x64, 0x57, 0xd3, 0xa1, 0xf2);
DEFINE_GUID(IID_IWMVideoMediaProps, 0x96406BCF, 0x2B2B, 0x11D3, 0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF);
DEFINE_GUID(IID_IWMCodecInfo, 0xb67ede4c, 0x23a2, 0x48cf, 0xa4, 0x7c, 0xb0, 0xe8, 0xba, 0xbc, 0x0b, 0xea);
DEFINE_GUID(IID_IWMCodecInfo2, 0x6c10b8c2, 0x5cbc, 0x45c6, 0xa2, 0xd7, 0xaa, 0xa5, 0x8e, 0x40, 0x4c, 0x44);
DEFINE_GUID(IID_IWMCodecInfo3, 0x7d7dae9f, 0x2d3d, 0x4e98, 0x9c, 0x61, 0x29, 0x1c, 0x1d, 0xcd, 0x9f, 0x47);

// A stream's media type. GetType with a null type gives the size the type
// and its format block need together; the format block follows the structure.
struct DECLSPEC_NOVTABLE IWMMediaProps : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetType(GUID *pguidType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaType(WM_MEDIA_TYPE *pType, DWORD *pcbType) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaType(WM_MEDIA_TYPE *pType) = 0;
};
VN_DEFINE_UUIDOF(IWMMediaProps, IID_IWMMediaProps)

// A video stream's key-frame spacing (100 ns) and its quality (0 to 100,
// between smoothness and sharpness at a constant bit rate).
struct DECLSPEC_NOVTABLE IWMVideoMediaProps : public IWMMediaProps {
    virtual HRESULT STDMETHODCALLTYPE GetMaxKeyFrameSpacing(LONGLONG *pllTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaxKeyFrameSpacing(LONGLONG llTime) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQuality(DWORD *pdwQuality) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetQuality(DWORD dwQuality) = 0;
};
VN_DEFINE_UUIDOF(IWMVideoMediaProps, IID_IWMVideoMediaProps)

// Named, typed encoder settings of a stream.
struct DECLSPEC_NOVTABLE IWMPropertyVault : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPropertyCount(DWORD *pdwCount) = 0;
    // With a null value, *pdwSize gets the size; ASF_E_BUFFERTOOSMALL when
    // *pdwSize is below it; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) without one.
    virtual HRESULT STDMETHODCALLTYPE GetPropertyByName(LPCWSTR pszName, WMT_ATTR_DATATYPE *pType, BYTE *pValue,
                                                        DWORD *pdwSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProperty(LPCWSTR pszName, WMT_ATTR_DATATYPE pType, BYTE *pValue,
                                                  DWORD dwSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyByIndex(DWORD dwIndex, LPWSTR pszName, DWORD *pdwNameLen,
                                                         WMT_ATTR_DATATYPE *pType, BYTE *pValue, DWORD *pdwSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyPropertiesFrom(IWMPropertyVault *pIWMPropertyVault) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
};
VN_DEFINE_UUIDOF(IWMPropertyVault, IID_IWMPropertyVault)

// One stream of a profile; it also offers IWMMediaProps and IWMPropertyVault.
struct DECLSPEC_NOVTABLE IWMStreamConfig : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetStreamType(GUID *pguidStreamType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamNumber(WORD *pwStreamNum) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStreamNumber(WORD wStreamNum) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamName(WCHAR *pwszStreamName, WORD *pcchStreamName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStreamName(LPCWSTR pwszStreamName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectionName(WCHAR *pwszInputName, WORD *pcchInputName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetConnectionName(LPCWSTR pwszInputName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBitrate(DWORD *pdwBitrate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBitrate(DWORD pdwBitrate) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBufferWindow(DWORD *pmsBufferWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBufferWindow(DWORD msBufferWindow) = 0;
};
VN_DEFINE_UUIDOF(IWMStreamConfig, IID_IWMStreamConfig)

// A profile's streams. GetStream hands out a copy; ReconfigStream puts a
// changed copy back by its stream number.
struct DECLSPEC_NOVTABLE IWMProfile : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetVersion(WMT_VERSION *pdwVersion) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetName(WCHAR *pwszName, DWORD *pcchName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetName(const WCHAR *pwszName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(WCHAR *pwszDescription, DWORD *pcchDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(const WCHAR *pwszDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamCount(DWORD *pcStreams) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStream(DWORD dwStreamIndex, IWMStreamConfig **ppConfig) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamByNumber(WORD wStreamNum, IWMStreamConfig **ppConfig) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveStream(IWMStreamConfig *pConfig) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveStreamByNumber(WORD wStreamNum) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddStream(IWMStreamConfig *pConfig) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReconfigStream(IWMStreamConfig *pConfig) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateNewStream(REFGUID guidStreamType, IWMStreamConfig **ppConfig) = 0;
};
VN_DEFINE_UUIDOF(IWMProfile, IID_IWMProfile)

// Makes profiles, reads them from their text and writes them as text; it
// also offers IWMCodecInfo3. A profile's text is XML of the layer's own
// layout (a "profile" element, one "streamconfig" for each stream).
struct DECLSPEC_NOVTABLE IWMProfileManager : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateEmptyProfile(WMT_VERSION dwVersion, IWMProfile **ppProfile) = 0;
    // NS_E_INVALID_PROFILE for a text that is not a profile this layer reads.
    virtual HRESULT STDMETHODCALLTYPE LoadProfileByData(const WCHAR *pwszProfile, IWMProfile **ppProfile) = 0;
    // With a null text, *pdwLength gets the length with the terminator;
    // ASF_E_BUFFERTOOSMALL when the buffer is shorter.
    virtual HRESULT STDMETHODCALLTYPE SaveProfile(IWMProfile *pIWMProfile, WCHAR *pwszProfile, DWORD *pdwLength) = 0;
};
VN_DEFINE_UUIDOF(IWMProfileManager, IID_IWMProfileManager)

// The codecs of a stream type (WMMEDIATYPE_Audio or _Video) and the formats
// each offers, as stream configurations ready to add to a profile.
struct DECLSPEC_NOVTABLE IWMCodecInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCodecInfoCount(REFGUID guidType, DWORD *pcCodecs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCodecFormatCount(REFGUID guidType, DWORD dwCodecIndex, DWORD *pcFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCodecFormat(REFGUID guidType, DWORD dwCodecIndex, DWORD dwFormatIndex,
                                                     IWMStreamConfig **ppIStreamConfig) = 0;
};
VN_DEFINE_UUIDOF(IWMCodecInfo, IID_IWMCodecInfo)

struct DECLSPEC_NOVTABLE IWMCodecInfo2 : public IWMCodecInfo {
    // With a null name, *pcchName gets the length with the terminator.
    virtual HRESULT STDMETHODCALLTYPE GetCodecName(REFGUID guidType, DWORD dwCodecIndex, WCHAR *wszName,
                                                   DWORD *pcchName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCodecFormatDesc(REFGUID guidType, DWORD dwCodecIndex, DWORD dwFormatIndex,
                                                         IWMStreamConfig **ppIStreamConfig, WCHAR *wszDesc,
                                                         DWORD *pcchDesc) = 0;
};
VN_DEFINE_UUIDOF(IWMCodecInfo2, IID_IWMCodecInfo2)

// Enumeration settings ("_VBRENABLED", "_PASSESUSED") choose which formats a
// codec offers: constant bit rate in one pass by default.
struct DECLSPEC_NOVTABLE IWMCodecInfo3 : public IWMCodecInfo2 {
    virtual HRESULT STDMETHODCALLTYPE SetCodecEnumerationSetting(REFGUID guidType, DWORD dwCodecIndex, LPCWSTR pszName,
                                                                 WMT_ATTR_DATATYPE Type, const BYTE *pValue,
                                                                 DWORD dwSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCodecEnumerationSetting(REFGUID guidType, DWORD dwCodecIndex, LPCWSTR pszName,
                                                                 WMT_ATTR_DATATYPE *pType, BYTE *pValue,
                                                                 DWORD *pdwSize) = 0;
};
VN_DEFINE_UUIDOF(IWMCodecInfo3, IID_IWMCodecInfo3)
