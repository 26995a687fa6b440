// Archive bytes in memory, and the failure report's answer for the tests.
#pragma once

#include <afx.h>
#include <afxarchive.h>
#include <afxfile.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vntext.h>

// Texts in failure messages.
inline void PrintTo(const CString& text, std::ostream* os)
{
    *os << '"' << VnWideToUtf8(text.GetString()) << '"';
}

inline std::vector<BYTE> StoreToBytes(CObject& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        // Closing flushes the archive's buffer into the file. Without it the length read below
        // could miss the last bytes.
        ar.Close();
    }
    const ULONGLONG length = file.GetLength();
    // Detach hands the buffer to the caller and leaves the file empty, so the length is read first
    // and the buffer is freed here after the copy.
    BYTE* data = file.Detach();
    std::vector<BYTE> bytes(data, data + length);
    free(data);
    return bytes;
}

inline void LoadFromBytes(CObject& object, const std::vector<BYTE>& bytes)
{
    // The file is attached to the caller's bytes and does not own them. Loading just reads, which
    // is why the const can be cast away.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

// Answers every failure report with one button and keeps the texts shown.
class ReportAnswer
{
public:
    explicit ReportAnswer(int button)
    {
        // The hook is a plain function without a context, so button and texts are static and
        // shared by all instances. Use one at a time: the destructor puts back the hook, not these
        // values.
        s_button = button;
        s_texts.clear();
        m_previous = VnSetMessageBoxHook(&Answer);
    }
    ~ReportAnswer() { VnSetMessageBoxHook(m_previous); }
    ReportAnswer(const ReportAnswer&) = delete;
    ReportAnswer& operator=(const ReportAnswer&) = delete;

    static const std::vector<std::wstring>& Texts() { return s_texts; }
    static UINT LastType() { return s_type; }

private:
    static int Answer(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_texts.push_back(text ? text : L"");
        s_type = type;
        return s_button;
    }

    static inline int s_button = IDIGNORE;
    static inline UINT s_type = 0;
    static inline std::vector<std::wstring> s_texts;
    VN_MESSAGEBOX_HOOK m_previous;
};
