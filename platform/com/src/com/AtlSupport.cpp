// What the template library keeps in the library: the module count,
// CComBSTR's conversions and stream form, and variant comparison.
#include <afx.h>
#include <atlbase.h>
#include <vntext.h>

namespace ATL {

namespace {
// Keeps the pointer to the process's current module, makes BSTRs from ANSI text, string resources
// and streams, and compares variants. The stream form is a four-byte little-endian byte count,
// then UTF-16 text with its terminator, whatever the width of wchar_t. AtlBstrWriteToStream and
// AtlBstrReadFromStream have to agree on it, so change them together.
CAtlModule g_defaultModule;
}

// The initial value is a constant address, so the pointer is already set while static constructors
// run.
CAtlModule *_pAtlModule = &g_defaultModule;

CAtlModule::CAtlModule() noexcept { _pAtlModule = this; }

CAtlModule::~CAtlModule()
{
    // Only the current module resets the pointer. If A and then B are made, destroying A leaves B
    // current, while destroying B selects the default module and not A.
    if (_pAtlModule == this) _pAtlModule = &g_defaultModule;
}

BSTR AtlBstrFromAnsi(LPCSTR psz, int nLen)
{
    // A negative nLen means the text ends in a null, so psz must then be a real string.
    CStringW text(psz, nLen < 0 ? static_cast<int>(strlen(psz)) : nLen);
    return SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
}

BOOL AtlBstrLoadString(HINSTANCE hInst, UINT nID, BSTR *pbstr)
{
    CStringW text;
    // On this failure *pbstr keeps its old value.
    if (!text.LoadString(hInst, nID)) return FALSE;
    *pbstr = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
    return *pbstr != nullptr;
}

HRESULT AtlBstrWriteToStream(BSTR bstr, IStream *pStream)
{
    if (pStream == nullptr) return E_INVALIDARG;
    std::u16string text = VnWideToUtf16(std::wstring_view(bstr ? bstr : L"", SysStringLen(bstr)));
    // Counted after conversion, in bytes and with the terminator: "ab" gives 6, an empty string 2
    // and a null BSTR 0. The reader can thus tell null from empty.
    ULONG cb = bstr ? static_cast<ULONG>((text.size() + 1) * 2) : 0;
    BYTE len[4] = { static_cast<BYTE>(cb), static_cast<BYTE>(cb >> 8), static_cast<BYTE>(cb >> 16), static_cast<BYTE>(cb >> 24) };
    ULONG cbWritten = 0;
    HRESULT hr = pStream->Write(len, 4, &cbWritten);
    if (FAILED(hr)) return hr;
    if (cbWritten != 4) return STG_E_MEDIUMFULL;
    if (cb == 0) return S_OK;
    std::string bytes = VnUtf16ToLeBytes(text);
    bytes.push_back(0);
    bytes.push_back(0);
    hr = pStream->Write(bytes.data(), cb, &cbWritten);
    if (FAILED(hr)) return hr;
    return cbWritten == cb ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT AtlBstrReadFromStream(IStream *pStream, BSTR *pbstr)
{
    if (pStream == nullptr || pbstr == nullptr) return E_INVALIDARG;
    *pbstr = nullptr;
    BYTE len[4];
    ULONG cbRead = 0;
    HRESULT hr = pStream->Read(len, 4, &cbRead);
    if (FAILED(hr)) return hr;
    if (cbRead != 4) return STG_E_READFAULT;
    // The cast keeps the top byte's shift unsigned; as an int, a byte of 0x80 or more would
    // overflow.
    ULONG cb = len[0] | len[1] << 8 | len[2] << 16 | static_cast<ULONG>(len[3]) << 24;
    if (cb == 0) return S_OK;
    // Grow with the data actually read: a damaged length asks for no more.
    std::string bytes;
    // A read may return less than was asked, so the loop goes on until cb bytes are in. A read of
    // nothing means the stream ended early. 10000 bytes take at least three reads: 4096, 4096 and
    // 1808.
    while (bytes.size() < cb) {
        char chunk[4096];
        ULONG want = static_cast<ULONG>(std::min<size_t>(sizeof(chunk), cb - bytes.size()));
        hr = pStream->Read(chunk, want, &cbRead);
        if (FAILED(hr)) return hr;
        if (cbRead == 0) return STG_E_READFAULT;
        bytes.append(chunk, cbRead);
    }
    std::u16string text = VnLeBytesToUtf16(bytes.data(), bytes.size() / 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    std::wstring wide = VnUtf16ToWide(text);
    *pbstr = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
    return *pbstr ? S_OK : E_OUTOFMEMORY;
}

bool CComVariant::operator==(const VARIANT &varSrc) const noexcept
{
    if (static_cast<const VARIANT *>(this) == &varSrc) return true;
    // No conversion is tried: a VT_I2 of 5 and a VT_I4 of 5 differ.
    if (vt != varSrc.vt) return false;
    switch (vt) {
    case VT_EMPTY: case VT_NULL: return true;
    case VT_BSTR: {
        UINT n = SysStringLen(bstrVal);
        // Compared by length, so nulls inside the text count. A null BSTR has length 0 and equals
        // an empty one, and the n == 0 test keeps null pointers out of wmemcmp.
        return n == SysStringLen(varSrc.bstrVal) && (n == 0 || wmemcmp(bstrVal, varSrc.bstrVal, n) == 0);
    }
    case VT_I1: case VT_UI1: return bVal == varSrc.bVal;
    case VT_I2: case VT_UI2: case VT_BOOL: return iVal == varSrc.iVal;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: return lVal == varSrc.lVal;
    case VT_R4: return fltVal == varSrc.fltVal;
    case VT_R8: case VT_DATE: return dblVal == varSrc.dblVal;
    case VT_I8: case VT_UI8: case VT_CY: return llVal == varSrc.llVal;
    default: return byref == varSrc.byref;
    }
}

} // namespace ATL
