// The failure report's answer for the tests, and the shared archives in
// memory.
#pragma once

#include <afx.h>
#include <afxarchive.h>
#include <afxfile.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/PrintCString.h>

using TestSupport::StoreArchive;
using TestSupport::LoadArchive;

// Answers every failure report with one button and keeps the texts shown.
class ReportAnswer
{
public:
    explicit ReportAnswer(int button)
    {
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
