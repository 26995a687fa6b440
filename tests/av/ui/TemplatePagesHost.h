// The option pages of a shipped template file's first preset, built and
// shown in a host window as the export sheet shows them, for the tests of
// each format's pages; and the texts of their combo boxes.
#pragma once

#include "AVUI/GraphExport.h"
#include "AVUI/OptionPages.h"

#include <gtest/gtest.h>
#include <vnpath.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace AVUITestPages {

inline std::vector<CString> Texts(CComboBox& combo)
{
    std::vector<CString> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        texts.push_back(text);
    }
    return texts;
}

inline CString Selected(CComboBox& combo)
{
    CString text;
    if (combo.GetCurSel() >= 0)
        combo.GetLBText(combo.GetCurSel(), text);
    return text;
}

class TemplatePages : public ::testing::Test
{
protected:
    // file: a template file of the shipped templates' folder.
    explicit TemplatePages(const char* file) : m_file(file) {}

    void SetUp() override
    {
        const std::string path = std::string(VN_SHIPPED_TEMPLATES "/") + m_file;
        m_type = std::make_unique<QuarnAV::UI::CGraphExportFileType>(CString(VnFromNativePath(path).c_str()));
        ASSERT_TRUE(m_type->Init(nullptr));
        m_preset = m_type->SelectExporter(0);
        ASSERT_NE(m_preset, nullptr);
        m_preset->SetExportOptions();
        m_pages = m_preset->CreateOptionPages();
        ASSERT_TRUE(m_pages && m_pages->BuildPages());
        m_host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr);
        m_ui.Create(0, 0, &m_host);
        m_ui.SetGraphOptionPages(m_pages.Get());
    }
    void TearDown() override
    {
        m_ui.SetGraphOptionPages(nullptr);
        m_host.DestroyWindow();
    }
    QuarnAV::CGraphOptions* Options() const { return m_pages->GetOptions(); }
    // The page shown in the host, saved as a picture of that name.
    void Picture(QuarnAV::UI::CGraphOptionPage& page, const char* name)
    {
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        // The host has no page area of its own: the page fills it.
        CRect client;
        m_host.GetClientRect(&client);
        page.MoveWindow(&client);
        m_host.ShowWindow(SW_SHOWNA);
        m_host.UpdateWindow();
        EXPECT_TRUE(::VnSaveWindowImage(m_host.m_hWnd, CString(VN_TEST_OUTPUT "/") + CString(name)));
    }

    const char* m_file;
    std::unique_ptr<QuarnAV::UI::CGraphExportFileType> m_type;
    QuarnAV::UI::CExportTemplate* m_preset { nullptr };
    Kernel::CPtr<QuarnAV::UI::CGraphOptionPages> m_pages;
    CWnd m_host;
    QuarnAV::UI::CGraphOptionPagesUI m_ui;
};

} // namespace AVUITestPages
