// A private world for a test of the program: its own home, data, runtime and
// registry folders, and an installation registry made by the test. The
// program's application object runs in the test process.
#pragma once

#include <afxwin.h>

#include "dialogs/AnsweredDialog.h"
#include "model/settings/Preferences.h"

#include <Common/AppRegistry.h>
#include <Common/Registry.h>

#include <Vectrine/StartupWizardRes.h>

#include <TestSupport/Files.h>
#include <TestSupport/PrintCString.h>
#include <TestSupport/Sandbox.h>

#include <vnpath.h>
#include <vnregistry.h>
#include <vntext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The sandbox of a test program, made once for its suite.
struct PrivateWorld {
    std::filesystem::path root;

    // machineRegistry is the installation's registry text.
    void Create(const std::string& machineRegistry)
    {
        m_sandbox = std::make_unique<TestSupport::Sandbox>();
        m_sandbox->WriteMachineRegistry(machineRegistry);
        root = m_sandbox->Root();
    }

    void Remove() { m_sandbox.reset(); }

    static std::string Read(const std::filesystem::path& path) { return TestSupport::ReadFileBytes(path); }

private:
    std::unique_ptr<TestSupport::Sandbox> m_sandbox;
};

// The machine registry of the tests: an installation folder, a request to
// reset the user's settings to defaults that show up in the program, and a
// web site of the Help menu (listed by the user's settings, described by the
// machine's; "Ghost" has no description).
inline std::string TestMachineRegistry()
{
    return "QuarnRegistry 1\n"
           "[Software\\Quarn\\Vectrine\\8.0\\Install]\n"
           "\"Target\"=sz:\"C:\\\\opt\\\\Quarn Test\\\\Vectrine\"\n"
           "\"Reset User Registry\"=dword:00000003\n"
           "[Software\\Quarn\\Vectrine\\8.0\\User Defaults\\Preferences]\n"
           "\"Recent Files On Menu\"=dword:00000000\n"
           "[Software\\Quarn\\Vectrine\\8.0\\User Defaults\\WebSites]\n"
           "\"Home\"=sz:\"\"\n"
           "\"Ghost\"=sz:\"\"\n"
           "[Software\\Quarn\\Vectrine\\8.0\\WebSites\\Home]\n"
           "\"Hint\"=sz:\"The maker's pages\"\n"
           "\"RadioHint\"=sz:\"Visit the maker\"\n"
           "\"URL\"=sz:\"https://example.com/vectrine\"\n";
}

// Everything waiting is handled, as the application's loop would.
inline void PumpMessages(CWinThread& thread)
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT)
            return;
        thread.PumpMessage();
    }
}

inline bool PumpUntil(CWinThread& thread, const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages(thread);
    }
    return true;
}

// Starts the application object with these arguments (after the program's
// name), as the framework's start does.
inline BOOL StartApplication(CWinApp& app, std::initializer_list<const wchar_t*> arguments)
{
    static std::vector<std::wstring> texts;
    static std::vector<wchar_t*> argv;
    texts.assign({ L"Vectrine" });
    for (const wchar_t* argument : arguments)
        texts.emplace_back(argument);
    argv.clear();
    for (std::wstring& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    __argc = static_cast<int>(texts.size());
    __wargv = argv.data();
    static wchar_t commandLine[] = L"";
    AfxWinInit(nullptr, nullptr, commandLine, SW_SHOW);
    // The tests' user closes the start-up wizard as the program starts, which
    // leaves a drawing, and switches it off: New makes a drawing straight away.
    CAnsweredDialog::SetAnswer(IDD_STARTUP_WIZARD, [](CDialog&) { return IDCANCEL; });
    const BOOL started = app.InitInstance();
    CAnsweredDialog::SetAnswer(IDD_STARTUP_WIZARD, nullptr);
    CPreferences::Wizards().SetStartupWizard(FALSE);
    const_cast<QCRegistry&>(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User))
        .Set(L"Preferences", L"Startup Wizard", DWORD(0));
    return started;
}
