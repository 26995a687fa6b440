// VARIANT: clearing, copying and the conversions between value types.
#include <oleauto.h>
#include <cfenv>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <string>

namespace {

// Manages the lifetime of VARIANT values and converts them between types. VariantClear and
// VariantCopy handle what a value owns, VariantCopyInd also follows references, and
// VariantChangeType builds on these: it takes a private value copy of the source, reads an
// object's default property if needed, and passes the result to ConvertValue. Numeric conversions
// meet in a long double, filled by NumberOf or ParseNumber and stored by NumberToVariant; TextOf
// makes the strings. Results are completed in a local before the destination is cleared, so a
// failed conversion leaves the destination as it was.
bool IsKnownBaseType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT: case VT_UNKNOWN:
    case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT: case VT_RECORD:
        return true;
    default:
        return false;
    }
}

// Bytes a VT_BYREF variant of this base type points at.
size_t ByrefSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_BSTR: case VT_UNKNOWN: case VT_DISPATCH: return sizeof(void *);
    // The 8-byte numbers, currency and dates land here. VariantCopyInd deals with arrays, decimals
    // and nested variants before it asks for a size.
    default: return 8;
    }
}

bool IsValidType(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    // Refuses modifier bits other than by-reference and array, such as VT_VECTOR.
    if (vt & ~(VT_TYPEMASK | VT_BYREF | VT_ARRAY)) return false;
    if (!IsKnownBaseType(base)) return false;
    // Empty and null exist only as values.
    if ((vt & (VT_BYREF | VT_ARRAY)) && (base == VT_EMPTY || base == VT_NULL)) return false;
    return true;
}

// A null source is a valid empty string and gives null with S_OK, so callers must look at hr, not
// at the pointer, to detect failure.
BSTR CopyBstr(BSTR src, HRESULT &hr)
{
    hr = S_OK;
    if (src == nullptr) return nullptr;
    BSTR copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src), SysStringByteLen(src));
    if (copy == nullptr) hr = E_OUTOFMEMORY;
    return copy;
}

// --- conversions ------------------------------------------------------------

// A value variant's number (VT_BOOL as -1/0, VT_CY scaled, VT_DATE as its
// day count); false for types without one.
bool NumberOf(const VARIANT &v, long double &x)
{
    switch (v.vt) {
    case VT_EMPTY: x = 0; return true;
    case VT_I1: x = v.cVal; return true;
    case VT_UI1: x = v.bVal; return true;
    case VT_I2: x = v.iVal; return true;
    case VT_UI2: x = v.uiVal; return true;
    case VT_I4: x = v.lVal; return true;
    case VT_UI4: x = v.ulVal; return true;
    case VT_INT: x = v.intVal; return true;
    case VT_UINT: x = v.uintVal; return true;
    case VT_I8: x = v.llVal; return true;
    case VT_UI8: x = v.ullVal; return true;
    case VT_R4: x = v.fltVal; return true;
    case VT_R8: x = v.dblVal; return true;
    case VT_DATE: x = v.date; return true;
    case VT_BOOL: x = v.boolVal ? -1 : 0; return true;
    // Currency is an integer count of ten-thousandths: 12345 stands for 1.2345.
    case VT_CY: x = static_cast<long double>(v.cyVal.int64) / 10000; return true;
    default: return false;
    }
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Text in the neutral form: an integer or a decimal number, blanks around.
HRESULT ParseNumber(const wchar_t *psz, size_t n, long double &x)
{
    size_t b = 0, e = n;
    while (b < e && IsSpace(psz[b])) ++b;
    while (e > b && IsSpace(psz[e - 1])) --e;
    // Empty or blank text is a type mismatch, not zero.
    if (b == e) return DISP_E_TYPEMISMATCH;
    std::string text;
    for (size_t i = b; i < e; ++i) {
        // Checked before the narrowing below, which could turn another character into a digit.
        if (psz[i] > 0x7F) return DISP_E_TYPEMISMATCH;
        text += static_cast<char>(psz[i]);
    }
    const char *first = text.c_str();
    const char *last = first + text.size();
    // std::from_chars does not accept a leading plus sign.
    if (*first == '+') ++first;
    long long i64;
    // Whole numbers are tried as integers first, because a double holds just 53 bits and would
    // round large ones. The unsigned attempt covers values above the signed maximum. Text such as
    // "12.5" stops at the point, so r1.ptr is not at the end and the double attempt takes over.
    auto r1 = std::from_chars(first, last, i64);
    if (r1.ec == std::errc() && r1.ptr == last) {
        x = static_cast<long double>(i64);
        return S_OK;
    }
    unsigned long long u64;
    auto r2 = std::from_chars(first, last, u64);
    if (r2.ec == std::errc() && r2.ptr == last) {
        x = static_cast<long double>(u64);
        return S_OK;
    }
    double d;
    auto r3 = std::from_chars(first, last, d);
    // Tested before the range error, since from_chars reports the end of the pattern even when the
    // value does not fit: "1e999" is an overflow, "1e999x" a mismatch.
    if (r3.ptr != last || first == last) return DISP_E_TYPEMISMATCH;
    if (r3.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    if (r3.ec != std::errc()) return DISP_E_TYPEMISMATCH;
    x = d;
    return S_OK;
}

template <typename T> HRESULT ToInteger(long double x, T &out)
{
    // Infinity and NaN have no integer value, and a NaN would slip through the range comparisons
    // below.
    if (!std::isfinite(x)) return DISP_E_OVERFLOW;
    // Halves go to the even neighbour, as the system's conversions do.
    long double r = std::nearbyintl(x);
    // The range is tested after rounding. For a byte, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (r < static_cast<long double>(std::numeric_limits<T>::min()) || r > static_cast<long double>(std::numeric_limits<T>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<T>(r);
    return S_OK;
}

HRESULT NumberToVariant(long double x, VARTYPE vt, VARIANT &out)
{
    // The type is set before the value is known to fit, so on failure out is not usable until
    // ConvertValue resets it to VT_EMPTY.
    out.vt = vt;
    switch (vt) {
    case VT_I1: return ToInteger(x, out.cVal);
    case VT_UI1: return ToInteger(x, out.bVal);
    case VT_I2: return ToInteger(x, out.iVal);
    case VT_UI2: return ToInteger(x, out.uiVal);
    case VT_I4: return ToInteger(x, out.lVal);
    case VT_UI4: return ToInteger(x, out.ulVal);
    case VT_INT: return ToInteger(x, out.intVal);
    case VT_UINT: return ToInteger(x, out.uintVal);
    case VT_I8: return ToInteger(x, out.llVal);
    case VT_UI8: return ToInteger(x, out.ullVal);
    case VT_R4:
        // Finite values that are too large are errors, but infinities and NaN pass through, since
        // a float can hold them.
        if (std::isfinite(x) && std::fabs(x) > FLT_MAX) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(x);
        return S_OK;
    case VT_R8:
        if (std::isfinite(x) && std::fabs(x) > DBL_MAX) return DISP_E_OVERFLOW;
        out.dblVal = static_cast<double>(x);
        return S_OK;
    case VT_DATE:
        out.date = static_cast<double>(x);
        return S_OK;
    case VT_BOOL:
        // No rounding takes place first, so 0.1 is true.
        out.boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_CY: {
        LONGLONG v = 0;
        // Scaled before rounding, so four decimals survive: 1.5 is stored as 15000. A value too
        // large for the scaled 64-bit integer is an overflow.
        HRESULT hr = ToInteger(x * 10000, v);
        out.cyVal.int64 = v;
        return hr;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::wstring Widen(const char *p, size_t n) { return std::wstring(p, p + n); }

std::wstring FormatReal(double d, int precision)
{
    char buf[64];
    // The general format drops trailing zeros and changes to an exponent for very large or small
    // values. The loop below capitalises the exponent mark, giving 1E+20.
    auto r = std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::general, precision);
    std::string s(buf, r.ptr);
    for (char &c : s)
        if (c == 'e') c = 'E';
    return Widen(s.data(), s.size());
}

template <typename T> std::wstring FormatInteger(T v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    return Widen(buf, static_cast<size_t>(r.ptr - buf));
}

HRESULT TextOf(const VARIANT &v, USHORT wFlags, std::wstring &text)
{
    switch (v.vt) {
    case VT_EMPTY: text.clear(); return S_OK;
    case VT_I1: text = FormatInteger(static_cast<int>(v.cVal)); return S_OK;
    case VT_UI1: text = FormatInteger(static_cast<unsigned>(v.bVal)); return S_OK;
    case VT_I2: text = FormatInteger(v.iVal); return S_OK;
    case VT_UI2: text = FormatInteger(v.uiVal); return S_OK;
    case VT_I4: text = FormatInteger(v.lVal); return S_OK;
    case VT_UI4: text = FormatInteger(v.ulVal); return S_OK;
    case VT_INT: text = FormatInteger(v.intVal); return S_OK;
    case VT_UINT: text = FormatInteger(v.uintVal); return S_OK;
    case VT_I8: text = FormatInteger(v.llVal); return S_OK;
    case VT_UI8: text = FormatInteger(v.ullVal); return S_OK;
    // Seven digits suit a float's precision: 0.1f prints as 0.1, where 15 digits would expose its
    // binary error as 0.100000001490116.
    case VT_R4: text = FormatReal(v.fltVal, 7); return S_OK;
    case VT_R8: text = FormatReal(v.dblVal, 15); return S_OK;
    case VT_CY: {
        LONGLONG c = v.cyVal.int64;
        // Integer division loses the sign for amounts between -1 and 0, so it is put back by hand.
        // For -5000 the quotient is 0, the text becomes "-0" and the fraction makes it "-0.5". For
        // -12345 the quotient -1 carries the sign itself.
        std::wstring s = FormatInteger(c / 10000 == 0 && c < 0 ? 0 : c / 10000);
        if (c / 10000 == 0 && c < 0) s = L"-" + s;
        LONGLONG frac = c % 10000;
        if (frac < 0) frac = -frac;
        if (frac != 0) {
            wchar_t f[8];
            // Padding to four digits keeps leading zeros: a remainder of 50 gives ".0050", trimmed
            // to ".005". The trimming stops at a digit, because the remainder is not zero.
            swprintf(f, 8, L".%04lld", static_cast<long long>(frac));
            std::wstring fs(f);
            while (fs.back() == L'0') fs.pop_back();
            s += fs;
        }
        text = s;
        return S_OK;
    }
    case VT_BOOL:
        // Either flag gives the same English words; without them the text is the numeric value, -1
        // or 0.
        if (wFlags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) text = v.boolVal ? L"True" : L"False";
        else text = v.boolVal ? L"-1" : L"0";
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

bool EqualsNoCase(const wchar_t *a, size_t n, const wchar_t *b)
{
    // The first text is measured by n and may contain zeros; the second must be terminated.
    size_t m = wcslen(b);
    if (n != m) return false;
    for (size_t i = 0; i < n; ++i)
        if (towlower(a[i]) != towlower(b[i])) return false;
    return true;
}

// The value of a value variant converted to vt, into out (empty before).
HRESULT ConvertValue(const VARIANT &src, USHORT wFlags, VARTYPE vt, VARIANT &out)
{
    // A bitwise copy suffices for a plain value of the same type. Strings, interfaces and arrays
    // are left out because both variants would then own the same resource and release it twice.
    if (vt == src.vt && vt != VT_BSTR && vt != VT_UNKNOWN && vt != VT_DISPATCH && !(vt & VT_ARRAY)) {
        out = src;
        return S_OK;
    }
    switch (vt) {
    case VT_EMPTY:
        out.vt = VT_EMPTY;
        return S_OK;
    case VT_NULL:
        // Null converts to nothing but itself: TextOf and NumberOf reject it as well.
        if (src.vt != VT_NULL) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    case VT_ERROR:
        if (src.vt != VT_ERROR) return DISP_E_TYPEMISMATCH;
        out = src;
        return S_OK;
    case VT_BSTR: {
        if (src.vt == VT_BSTR) {
            HRESULT hr;
            out.bstrVal = CopyBstr(src.bstrVal, hr);
            // The type is set after the copy succeeded, so a failure leaves out empty and its
            // owner has nothing to free.
            if (SUCCEEDED(hr)) out.vt = VT_BSTR;
            return hr;
        }
        std::wstring text;
        HRESULT hr = TextOf(src, wFlags, text);
        if (FAILED(hr)) return hr;
        out.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        if (out.bstrVal == nullptr) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        return S_OK;
    }
    case VT_UNKNOWN: case VT_DISPATCH: {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        out.vt = vt;
        out.punkVal = nullptr;
        // A null interface converts to a null interface of the requested type.
        if (src.punkVal == nullptr) return S_OK;
        // QueryInterface adds the reference that out then owns. Writing through punkVal serves
        // VT_DISPATCH too, since the two pointers share storage in the union.
        HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, reinterpret_cast<void **>(&out.punkVal));
        if (FAILED(hr)) out.vt = VT_EMPTY;
        return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
    }
    default:
        break;
    }
    long double x;
    if (src.vt == VT_BSTR) {
        // A null BSTR counts as empty text, and SysStringLen gives 0 for it.
        const wchar_t *psz = src.bstrVal ? src.bstrVal : L"";
        size_t n = SysStringLen(src.bstrVal);
        // The words are accepted for a boolean target alone, in either case but without
        // surrounding blanks. Other text goes through the number path, so "5" becomes true.
        if (vt == VT_BOOL && (EqualsNoCase(psz, n, L"true") || EqualsNoCase(psz, n, L"false"))) {
            out.vt = VT_BOOL;
            out.boolVal = (psz[0] == L't' || psz[0] == L'T') ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        HRESULT hr = ParseNumber(psz, n, x);
        if (FAILED(hr)) return hr;
    } else if (!NumberOf(src, x)) {
        return DISP_E_TYPEMISMATCH;
    }
    HRESULT hr = NumberToVariant(x, vt, out);
    // Makes out empty again, so a caller never sees a type paired with a value that was not
    // stored.
    if (FAILED(hr)) out.vt = VT_EMPTY;
    return hr;
}

} // namespace

// Overwrites the type without releasing anything, so it is meant for fresh memory. On a variant
// that owns a string or object it would leak; VariantClear is for those.
void STDAPICALLTYPE VariantInit(VARIANTARG *pvarg)
{
    if (pvarg == nullptr) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

STDAPI VariantClear(VARIANTARG *pvarg)
{
    if (pvarg == nullptr) return E_INVALIDARG;
    VARTYPE vt = pvarg->vt;
    if (!IsValidType(vt)) return DISP_E_BADVARTYPE;
    // A by-reference variant does not own its target, so just the type is reset.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // A locked array cannot be destroyed. The variant then keeps its type and array, so it
            // can be cleared again later.
            if (FAILED(hr)) return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            if (pvarg->punkVal) pvarg->punkVal->Release();
        }
    }
    pvarg->vt = VT_EMPTY;
    return S_OK;
}

STDAPI VariantCopy(VARIANTARG *pvargDest, const VARIANTARG *pvargSrc)
{
    if (pvargDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
    // Without this, copying a variant onto itself would duplicate its contents and free them again
    // for no gain.
    if (pvargDest == pvargSrc) return S_OK;
    if (!IsValidType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
    // Starts as a bitwise copy, in which owned strings, arrays and interfaces are then replaced or
    // given a reference of their own. By-reference variants keep the same pointer, so both refer
    // to one target.
    VARIANT copy = *pvargSrc;
    VARTYPE vt = pvargSrc->vt;
    HRESULT hr = S_OK;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
        else if (vt == VT_BSTR) copy.bstrVal = CopyBstr(pvargSrc->bstrVal, hr);
        else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && copy.punkVal) copy.punkVal->AddRef();
    }
    if (FAILED(hr)) return hr;
    // The destination is cleared after the copy is complete, because the source may live inside
    // something the destination owns, such as an element of its array.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        // The destination could not be cleared, for instance because its array is locked, so the
        // finished copy is released instead of leaking.
        VariantClear(&copy);
        return hr;
    }
    *pvargDest = copy;
    return S_OK;
}

STDAPI VariantCopyInd(VARIANT *pvarDest, const VARIANTARG *pvargSrc)
{
    if (pvarDest == nullptr || pvargSrc == nullptr) return E_INVALIDARG;
    if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
    if (!IsValidType(pvargSrc->vt) || pvargSrc->byref == nullptr) return DISP_E_BADVARTYPE;
    VARTYPE vt = pvargSrc->vt & ~VT_BYREF;
    VARIANT value;
    VariantInit(&value);
    if (vt == VT_VARIANT) {
        // The inner variant may itself be a reference, so the call recurses until it reaches a
        // value.
        HRESULT hr = VariantCopyInd(&value, pvargSrc->pvarVal);
        if (FAILED(hr)) return hr;
    } else {
        // Borrows the referenced value without owning it. VariantCopy below makes the owned copy,
        // so this one must not be cleared.
        VARIANT shallow;
        VariantInit(&shallow);
        if (vt & VT_ARRAY) shallow.parray = *pvargSrc->pparray;
        else if (vt == VT_DECIMAL) shallow.decVal = *pvargSrc->pdecVal;
        else memcpy(&shallow.llVal, pvargSrc->byref, ByrefSize(vt));
        // Set after the value, because a DECIMAL covers the whole VARIANT, including the type
        // field, and its assignment would overwrite the type.
        shallow.vt = vt;
        HRESULT hr = VariantCopy(&value, &shallow);
        if (FAILED(hr)) return hr;
    }
    // The value is already detached here, so pvarDest may be the variant that pvargSrc refers to.
    HRESULT hr = VariantClear(pvarDest);
    if (FAILED(hr)) {
        VariantClear(&value);
        return hr;
    }
    *pvarDest = value;
    return S_OK;
}

STDAPI VariantChangeType(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, USHORT wFlags, VARTYPE vt)
{
    if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
    // The result is always a value, so a by-reference target type is refused.
    if (!IsValidType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    // Work on a value copy: the source may be by reference or be the destination.
    VARIANT src;
    VariantInit(&src);
    HRESULT hr = VariantCopyInd(&src, pvarSrc);
    if (FAILED(hr)) return hr;
    // Asking for an interface keeps the object itself, and VARIANT_NOVALUEPROP turns the property
    // lookup off; ConvertValue then refuses a dispatch object for other targets.
    if (src.vt == VT_DISPATCH && vt != VT_DISPATCH && vt != VT_UNKNOWN && !(wFlags & VARIANT_NOVALUEPROP)) {
        // An object converts through its value property.
        if (src.pdispVal == nullptr) {
            VariantClear(&src);
            return DISP_E_TYPEMISMATCH;
        }
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none = { nullptr, nullptr, 0, 0 };
        hr = src.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        // The object is released after the call that needs it and before src is reused. Below, src
        // takes over the contents of value, which is therefore not cleared separately.
        VariantClear(&src);
        if (FAILED(hr)) return hr;
        src = value;
    }
    if ((src.vt & VT_ARRAY) || (vt & VT_ARRAY)) {
        // Arrays are never converted element by element: an array of VT_I4 can be copied to the
        // same type but not changed to an array of VT_R8.
        hr = src.vt == vt ? S_OK : DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr)) hr = VariantCopy(pvargDest, &src);
        VariantClear(&src);
        return hr;
    }
    VARIANT out;
    VariantInit(&out);
    hr = ConvertValue(src, wFlags, vt, out);
    // ConvertValue gave out its own copies or references, so the source can go whether or not the
    // conversion worked.
    VariantClear(&src);
    if (FAILED(hr)) return hr;
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    *pvargDest = out;
    return S_OK;
}

STDAPI VariantChangeTypeEx(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt)
{
    // The locale has no effect: numbers use a decimal point and booleans the English words,
    // whatever lcid is given.
    return VariantChangeType(pvargDest, pvarSrc, wFlags, vt);
}
