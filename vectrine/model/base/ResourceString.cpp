/*
 * Delays reading a resource until its text is asked for, then keeps the result in the object.
 * Setting a raw id only drops the kept text and marks it unloaded, so the next Get does the
 * reading.
 */
#include "model/base/ResourceString.h"

#include <windows.h>

#include <vector>

namespace {

// A "RAW" resource of the program's own module: ANSI bytes without a
// terminator, lines ending in "\r\n".
CString LoadRawText(UINT id)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), L"RAW");
    if (!info)
        return CString();
    HGLOBAL data = LoadResource(module, info);
    const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    const int size = static_cast<int>(SizeofResource(module, info));
    if (!bytes || size <= 0)
        return CString();
    // The first call only measures. As the byte count is passed, no terminator is counted, and the
    // text is later built from exactly this length.
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes, size, nullptr, 0);
    if (length <= 0)
        return CString();
    std::vector<wchar_t> wide(static_cast<size_t>(length) + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, size, wide.data(), length);
    CString text(wide.data(), length);
    text.Replace(L"\r\n", L"\n");
    return text;
}

} // namespace

void CResourceString::SetRaw(UINT id)
{
    m_nID = id;
    m_bRaw = true;
    m_bLoaded = false;
    m_strText.Empty();
}

const CString& CResourceString::Get() const
{
    if (!m_bLoaded) {
        // Set before the attempt, so a missing resource is looked up once.
        m_bLoaded = true;
        if (m_bRaw)
            m_strText = LoadRawText(m_nID);
        else if (!m_strText.LoadString(m_nID))
            m_strText.Empty();
    }
    return m_strText;
}
