/*
 * Holds one typed property value and converts it between the caller's form, memory and the
 * property stream. ClassOf sorts type codes into layouts, and the setter, getter, reader and
 * writer branch on that class. In m_value a fixed value is its bare bytes, while text and counted
 * values start with a 4-byte count; an empty m_value means no value. Vectors come in only through
 * ReadFromStream and go out as they were read. Set and ReadFromStream build a local value and
 * store it last, so a failure leaves the old one.
 */
#include "model/file/Property.h"

#include "model/file/ByteOrder.h"
#include "model/file/PropertyStream.h"

#include <vntext.h>

#include <cstring>
#include <cwchar>
#include <string>

IMPLEMENT_DYNAMIC(CProperty, CObject)

using namespace PropertyStream;

namespace {

constexpr DWORD kVector = 0x1000;
// Wide text read from ANSI is cut to this many characters.
constexpr size_t kMaxAnsiText = 1024;

enum class ValueClass { Empty, Fixed, WideText, CountedBytes, Invalid };

// Callers that accept vectors strip kVector first; with the flag left on, a type falls through to
// Invalid, which is how Set refuses vectors.
ValueClass ClassOf(DWORD dwType, DWORD& rFixedSize)
{
    rFixedSize = 0;
    switch (dwType) {
    case VT_EMPTY: return ValueClass::Empty;
    case VT_I2: case VT_BOOL: rFixedSize = 2; return ValueClass::Fixed;
    case VT_I4: case VT_R4: rFixedSize = 4; return ValueClass::Fixed;
    case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_FILETIME: rFixedSize = 8; return ValueClass::Fixed;
    case VT_CLSID: rFixedSize = 16; return ValueClass::Fixed;
    case VT_BSTR: case VT_LPWSTR: case 66: case 67: case 68: case 69: case 73: case 74: return ValueClass::WideText;
    case VT_LPSTR: case 65: case 70: case VT_CF: case 75: return ValueClass::CountedBytes;
    default: return ValueClass::Invalid;
    }
}

// Wide types other than VT_LPWSTR travel as ANSI text in the stream.
bool IsAnsiInStream(DWORD dwType)
{
    return dwType != VT_LPWSTR;
}

void PutDword(std::vector<BYTE>& rBytes, size_t nAt, DWORD nValue)
{
    ByteOrder::PutDword(rBytes.data() + nAt, nValue);
}

// Lays out a count that includes the terminator, then the text; the zero fill supplies the
// terminator. With 2-byte wchar_t, "ab" takes 10 bytes and has count 3.
std::vector<BYTE> WideValue(std::wstring_view text)
{
    std::vector<BYTE> value(4 + (text.size() + 1) * sizeof(wchar_t), 0);
    PutDword(value, 0, static_cast<DWORD>(text.size() + 1));
    memcpy(value.data() + 4, text.data(), text.size() * sizeof(wchar_t));
    return value;
}

// The view leaves out the terminator and points into value, so it lasts only as long as those
// bytes. value must hold at least the 4-byte count.
std::wstring_view WideText(const std::vector<BYTE>& value)
{
    const DWORD nCount = ByteOrder::GetDword(value.data());
    const auto* pText = reinterpret_cast<const wchar_t*>(value.data() + 4);
    return std::wstring_view(pText, nCount > 0 ? nCount - 1 : 0);
}

// Reads nBytes that the stream must still hold, without trusting nBytes first.
bool ReadCounted(IStream* pStream, ULONGLONG nBytes, std::vector<BYTE>& rOut)
{
    ULONGLONG nRemaining = 0;
    // Checked before the resize, so a damaged count such as 0xFFFFFFFF in a short stream fails
    // without a huge allocation.
    if (!Remaining(pStream, nRemaining) || nBytes > nRemaining)
        return false;
    const size_t nAt = rOut.size();
    rOut.resize(nAt + static_cast<size_t>(nBytes));
    return ReadBytes(pStream, rOut.data() + nAt, static_cast<ULONG>(nBytes));
}

} // namespace

CProperty::CProperty(DWORD dwID, const void* pValue, DWORD dwType) : m_dwID(dwID)
{
    Set(pValue, dwType);
}

BOOL CProperty::Set(const void* pValue, DWORD dwType)
{
    DWORD nFixed = 0;
    const ValueClass valueClass = ClassOf(dwType, nFixed);
    if (valueClass == ValueClass::Invalid)
        return FALSE;
    std::vector<BYTE> value;
    // A null pValue stores the type with no value.
    if (pValue != nullptr) {
        switch (valueClass) {
        case ValueClass::Fixed:
            value.assign(static_cast<const BYTE*>(pValue), static_cast<const BYTE*>(pValue) + nFixed);
            break;
        case ValueClass::WideText:
            value = WideValue(static_cast<const wchar_t*>(pValue));
            break;
        case ValueClass::CountedBytes:
            if (dwType == VT_LPSTR) {
                const auto* pText = static_cast<const char*>(pValue);
                const size_t nLength = strlen(pText) + 1;
                value.resize(4 + nLength);
                PutDword(value, 0, static_cast<DWORD>(nLength));
                memcpy(value.data() + 4, pText, nLength);
            } else {
                // These types arrive with their own 4-byte count in front, and that many bytes
                // must follow it.
                const DWORD nCount = ByteOrder::GetDword(static_cast<const BYTE*>(pValue));
                value.assign(static_cast<const BYTE*>(pValue), static_cast<const BYTE*>(pValue) + 4 + nCount);
            }
            break;
        default:
            break;
        }
    }
    m_dwType = dwType;
    m_value = std::move(value);
    return TRUE;
}

// The pointer leads into m_value and holds until the next Set or ReadFromStream that succeeds.
// Without a value, and for vectors, it is null and the size is 0.
const void* CProperty::Get(DWORD* pcbValue) const
{
    DWORD nFixed = 0;
    const ValueClass valueClass = (m_dwType & kVector) != 0 ? ValueClass::Invalid : ClassOf(m_dwType, nFixed);
    DWORD nSize = 0;
    const void* pValue = nullptr;
    if (!m_value.empty()) {
        // A VT_I2 value has only 2 bytes, too few to read a count from.
        const DWORD nCount = m_value.size() >= 4 ? ByteOrder::GetDword(m_value.data()) : 0;
        switch (valueClass) {
        case ValueClass::Fixed:
            pValue = m_value.data();
            nSize = nFixed;
            break;
        case ValueClass::WideText:
            pValue = m_value.data() + 4;
            // In bytes, terminator included: 6 for "ab" with 2-byte wchar_t.
            nSize = nCount * static_cast<DWORD>(sizeof(wchar_t));
            break;
        case ValueClass::CountedBytes:
            pValue = m_dwType == VT_LPSTR || m_dwType == VT_CF ? m_value.data() + 4 : m_value.data();
            nSize = nCount;
            break;
        default:
            break;
        }
    }
    if (pcbValue != nullptr)
        *pcbValue = nSize;
    return pValue;
}

// Consumes the type, then the value. A failure leaves the stream where reading stopped.
BOOL CProperty::ReadFromStream(IStream* pStream)
{
    DWORD dwType = 0;
    if (!ReadDword(pStream, dwType))
        return FALSE;
    DWORD nFixed = 0;
    const ValueClass valueClass = ClassOf(dwType & ~kVector, nFixed);
    if (valueClass == ValueClass::Invalid)
        return FALSE;
    std::vector<BYTE> value;

    if ((dwType & kVector) != 0) {
        // Kept as the stream holds it: an element count, then each element.
        DWORD nElements = 0;
        if (!ReadDword(pStream, nElements))
            return FALSE;
        value.resize(4);
        PutDword(value, 0, nElements);
        // Empty elements hold no bytes: their count alone is the value.
        for (DWORD i = 0; valueClass != ValueClass::Empty && i < nElements; ++i) {
            // Each element is checked against what the stream still holds, so an oversized
            // nElements ends in failure once the data runs out.
            if (valueClass == ValueClass::Fixed) {
                if (!ReadCounted(pStream, nFixed, value))
                    return FALSE;
            } else if (valueClass != ValueClass::Empty) {
                DWORD nCount = 0;
                if (!ReadDword(pStream, nCount))
                    return FALSE;
                value.resize(value.size() + 4);
                PutDword(value, value.size() - 4, nCount);
                // VT_LPWSTR counts 2-byte units, the other types bytes; 64-bit arithmetic keeps
                // the doubling from overflowing.
                const ULONGLONG nBytes = (dwType & ~kVector) == VT_LPWSTR ? 2ULL * nCount : nCount;
                if (!ReadCounted(pStream, nBytes, value))
                    return FALSE;
            }
        }
    } else if (valueClass == ValueClass::Fixed) {
        if (!ReadCounted(pStream, nFixed, value))
            return FALSE;
    } else if (valueClass == ValueClass::WideText) {
        DWORD nCount = 0;
        if (!ReadDword(pStream, nCount))
            return FALSE;
        std::vector<BYTE> bytes;
        std::wstring text;
        if (!IsAnsiInStream(dwType)) {
            if (!ReadCounted(pStream, 2ULL * nCount, bytes))
                return FALSE;
            text = VnUtf16LeToWide(bytes.data(), nCount);
        } else {
            if (!ReadCounted(pStream, nCount, bytes))
                return FALSE;
            text = VnAnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (text.size() > kMaxAnsiText)
                text.resize(kMaxAnsiText);
        }
        // The stored terminating zero, and anything after it, is not text.
        text.resize(wcsnlen(text.c_str(), text.size()));
        // Rebuilt so that the count fits the cut text: the ANSI bytes "ab", zero, "xyz" arrive
        // with count 6 and are kept as "ab" with count 3. A count of 0 becomes empty text with
        // count 1.
        value = WideValue(text);
    } else if (valueClass == ValueClass::CountedBytes) {
        DWORD nCount = 0;
        if (!ReadDword(pStream, nCount))
            return FALSE;
        value.resize(4);
        PutDword(value, 0, nCount);
        if (!ReadCounted(pStream, nCount, value))
            return FALSE;
    }
    m_dwType = dwType;
    m_value = std::move(value);
    return TRUE;
}

BOOL CProperty::WriteToStream(IStream* pStream) const
{
    if (!WriteDword(pStream, m_dwType))
        return FALSE;
    DWORD nFixed = 0;
    const ValueClass valueClass = ClassOf(m_dwType & ~kVector, nFixed);
    std::string bytes;
    // Only single text values need converting; the other values are already in stream form.
    if ((m_dwType & kVector) == 0 && valueClass == ValueClass::WideText && !m_value.empty()) {
        const std::wstring_view text = WideText(m_value);
        std::string body;
        DWORD nCount = 0;
        if (IsAnsiInStream(m_dwType)) {
            body = VnWideToAnsi(text);
            body.push_back('\0');
            // Counted after conversion, since one character can take several ANSI bytes.
            nCount = static_cast<DWORD>(body.size());
        } else {
            std::u16string units = VnWideToUtf16(text);
            units.push_back(u'\0');
            body = VnUtf16ToLeBytes(units);
            nCount = static_cast<DWORD>(units.size());
        }
        bytes.resize(4);
        // Low byte first: 258 becomes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(nCount >> (8 * i));
        bytes += body;
    } else {
        bytes.assign(m_value.begin(), m_value.end());
    }
    // Zeros fill up to a multiple of 4 and are not part of the count: 10 bytes get 2, and for 8
    // bytes the outer % 4 turns 4 into 0.
    return WriteBytes(pStream, bytes.data(), static_cast<ULONG>(bytes.size()))
        && WriteZeros(pStream, (4 - bytes.size() % 4) % 4);
}
