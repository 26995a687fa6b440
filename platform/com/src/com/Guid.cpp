// Class identifiers: new ones from the system's entropy, and their text forms.
#include <com/ComInternal.h>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace oleimpl {

// Converts class and interface identifiers between binary and the braced hex text form, and makes
// new random ones. GuidText produces the text that the two StringFrom functions hand out, one into
// the caller's buffer and one as a new string. In the other direction, ParseGuidText checks length
// and punctuation, then reads the digit groups through ReadHex and HexValue. CLSIDFromString falls
// back to a ProgID lookup when the text does not start with a brace, while IIDFromString accepts
// just the braced form.
std::wstring GuidText(REFGUID g)
{
    wchar_t sz[40];
    swprintf(sz, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1), g.Data2, g.Data3,
        g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return sz;
}

static int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// nDigits hex digits at p into value.
static bool ReadHex(const wchar_t *p, int nDigits, uint32_t &value)
{
    // Each digit shifts the value left by four bits, so "1F" gives 1 and then 16 + 15 = 31.
    // Callers ask for at most 8 digits, which exactly fills the 32 bits.
    value = 0;
    for (int i = 0; i < nDigits; ++i) {
        int v = HexValue(p[i]);
        if (v < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

bool ParseGuidText(const wchar_t *psz, GUID &g)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (psz == nullptr || wcslen(psz) != 38) return false;
    // The length test above has to come first, since it puts these fixed positions and the digit
    // groups below inside the text. A bad digit further on returns false with g partly written, so
    // callers parse into a local and copy it out on success.
    if (psz[0] != L'{' || psz[37] != L'}' || psz[9] != L'-' || psz[14] != L'-' || psz[19] != L'-' || psz[24] != L'-') return false;
    uint32_t v;
    if (!ReadHex(psz + 1, 8, v)) return false;
    g.Data1 = v;
    if (!ReadHex(psz + 10, 4, v)) return false;
    g.Data2 = static_cast<WORD>(v);
    if (!ReadHex(psz + 15, 4, v)) return false;
    g.Data3 = static_cast<WORD>(v);
    // Start of each byte's two digits. The step from 22 to 25 jumps over the dash at 24.
    static const int offsets[8] = { 20, 22, 25, 27, 29, 31, 33, 35 };
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(psz + offsets[i], 2, v)) return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    return true;
}

bool EqualNoCaseAscii(const wchar_t *a, const wchar_t *b)
{
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; };
    for (;; ++a, ++b) {
        if (fold(*a) != fold(*b)) return false;
        // Reached when both characters are equal, so a zero here means both strings ended
        // together. A shorter string fails the comparison above, because its terminator differs
        // from the other's next character. Neither pointer may be null.
        if (*a == 0) return true;
    }
}

} // namespace oleimpl

using namespace oleimpl;

STDAPI CoCreateGuid(GUID *pguid)
{
    if (pguid == nullptr) return E_INVALIDARG;
    BYTE bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues from the bytes already received. Another error leaves got short, which selects the
    // fallback below.
    while (got < sizeof(bytes)) {
        ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got < sizeof(bytes)) {
        // No entropy call (old kernel): fall back to the library's device.
        std::random_device rd;
        for (BYTE &b : bytes) b = static_cast<BYTE>(rd());
    }
    // Version 4 (random) in the high nibble of Data3, the variant bits 10xx.
    pguid->Data1 = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
        static_cast<DWORD>(bytes[3]) << 24;
    pguid->Data2 = static_cast<WORD>(bytes[4] | bytes[5] << 8);
    // For example, 0xABCD in these two bytes becomes 0x4BCD. In the same way a first Data4 byte of
    // 0xFF becomes 0xBF below.
    pguid->Data3 = static_cast<WORD>(((bytes[6] | bytes[7] << 8) & 0x0FFF) | 0x4000);
    memcpy(pguid->Data4, bytes + 8, 8);
    pguid->Data4[0] = static_cast<BYTE>((pguid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

int STDAPICALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    std::wstring text = GuidText(rguid);
    int need = static_cast<int>(text.size()) + 1;
    // The count includes the terminator: 38 characters need room for 39. A smaller buffer gets 0
    // back and is left untouched, not filled with cut-off text.
    if (lpsz == nullptr || cchMax < need) return 0;
    wmemcpy(lpsz, text.c_str(), static_cast<size_t>(need));
    return need;
}

STDAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR *lplpsz)
{
    if (lplpsz == nullptr) return E_INVALIDARG;
    *lplpsz = TaskStringDup(GuidText(rclsid));
    return *lplpsz ? S_OK : E_OUTOFMEMORY;
}

STDAPI StringFromIID(REFIID rclsid, LPOLESTR *lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

STDAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (pclsid == nullptr) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    // The result is cleared before this test, so absent or empty text succeeds with CLSID_NULL,
    // and the failure return at the end leaves that value too.
    if (lpsz == nullptr || *lpsz == 0) return S_OK;
    GUID g;
    if (ParseGuidText(lpsz, g)) {
        *pclsid = g;
        return S_OK;
    }
    // Text that opens with a brace but does not parse is rejected without a ProgID lookup.
    if (lpsz[0] != L'{' && SUCCEEDED(CLSIDFromProgID(lpsz, &g))) {
        *pclsid = g;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

STDAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (lpiid == nullptr) return E_INVALIDARG;
    *lpiid = IID_NULL;
    if (lpsz == nullptr) return S_OK;
    GUID g;
    // Empty text fails here, whereas CLSIDFromString accepts it. A null pointer succeeds with
    // IID_NULL.
    if (!ParseGuidText(lpsz, g)) return CO_E_IIDSTRING;
    *lpiid = g;
    return S_OK;
}
