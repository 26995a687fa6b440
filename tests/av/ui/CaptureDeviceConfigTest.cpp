// The capture device configuration dialog over the synthetic camera and
// microphone: what it offers in automatic and manual mode, OK only after a
// change, a manual choice stored and read back on reopening, and the
// question before a manual choice is removed.
#include "AVUI/CaptureDeviceConfigDlg.h"
#include "AVUI/Module.h"
#include "AVPreview/NotifyWindows.h"
#include "export/capture/CaptureManager.h"

#include <Common/AppRegistry.h>
#include <TestSupport/PrintCString.h>
#include <TestSupport/Sandbox.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace CaptureDeviceConfigTests {

// The tests find controls by these ids and send the dialog the same WM_COMMAND messages a user's
// action would. The helpers below use the result of GetDlgItem unchecked, so the ids must match
// the dialog's template.
constexpr UINT kDialog = 3230, kVideo = 4118, kAudio = 4119, kDevice = 4120, kAutomatic = 4121, kMedia = 4122,
               kCapture = 4123, kPreview = 4124;

// Globals, because the message box hook is a plain function and carries no state. SetUp clears the
// questions but not this answer, so a test sets it before the click that asks.
int g_answer = IDNO;
std::vector<CString> g_questions;

int Answer(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_questions.emplace_back(text);
    return g_answer;
}

// A modeless run of the dialog, so that the test can act in it.
struct Dialog : CCaptureDeviceConfigDlg
{
    using CCaptureDeviceConfigDlg::CCaptureDeviceConfigDlg;
    // The resource scope covers just the creation call and ends when Open returns.
    bool Open()
    {
        CResourceScope scope;
        return Create(kDialog, nullptr) != FALSE;
    }
    std::vector<CString> Items(UINT id)
    {
        std::vector<CString> items;
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            items.push_back(text);
        }
        return items;
    }
    // Gives an empty string when nothing is selected, since GetCurSel is then -1.
    CString Selected(UINT id)
    {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        CString text;
        if (combo->GetCurSel() >= 0)
            combo->GetLBText(combo->GetCurSel(), text);
        return text;
    }
    void Choose(UINT id, const wchar_t* text)
    {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        // SetCurSel does not notify the parent, so the CBN_SELENDOK that a user's choice would
        // cause is sent by hand. A text that is not in the list gives -1, which clears the
        // selection instead of choosing.
        combo->SetCurSel(combo->FindStringExact(-1, text));
        SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    void Click(UINT id)
    {
        CWnd* button = GetDlgItem(id);
        // The message goes straight to the dialog, so the button itself sees no click. The check
        // box is therefore flipped here first, while radio buttons have to be set by the caller.
        if (id == kAutomatic)
            static_cast<CButton*>(button)->SetCheck(!static_cast<CButton*>(button)->GetCheck());
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->m_hWnd));
    }
    bool Enabled(UINT id) { return GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool Ticked(UINT id) { return static_cast<CButton*>(GetDlgItem(id))->GetCheck() == BST_CHECKED; }
};

class DeviceConfig : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("VN_MEDIA_CAPTURE_DEVICES", "synthetic", 1);
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        InstallNotifyWindows();
    }
    void SetUp() override
    {
        ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common",
                                                           L"Vectrine", L"8.0"));
        m_oldHook = VnSetMessageBoxHook(&Answer);
        g_questions.clear();
        // One manager serves all the dialogs of a test. Each reopened dialog is a new object, so a
        // choice it reads back cannot come from the members of the one before.
        m_manager = new CCaptureManager;
    }
    void TearDown() override { VnSetMessageBoxHook(m_oldHook); }
    std::unique_ptr<Dialog> Reopen()
    {
        auto dialog = std::make_unique<Dialog>(m_manager.Get(), nullptr);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(dialog->Open());
        return dialog;
    }

    // Declared first, so it is destroyed last, after the manager has been released.
    TestSupport::Sandbox m_sandbox;
    VN_MESSAGEBOX_HOOK m_oldHook { nullptr };
    Kernel::CPtr<CCaptureManager> m_manager;
};

TEST_F(DeviceConfig, AutomaticUntilAManualChoiceIsStoredAndReadBack)
{
    auto dialog = Reopen();
    EXPECT_TRUE(dialog->Ticked(kVideo));
    EXPECT_EQ(dialog->Selected(kDevice), CString(L"Synthetic Camera"));
    EXPECT_EQ(dialog->Items(kMedia), std::vector<CString>({ L"Video" }));
    EXPECT_EQ(dialog->GetCurrentMediaType(), CCaptureDeviceConfigDlg::VideoMedia);
    // Automatic: the choices show, but nothing can be chosen, nor stored.
    EXPECT_TRUE(dialog->Ticked(kAutomatic));
    EXPECT_FALSE(dialog->Enabled(kMedia));
    EXPECT_FALSE(dialog->Enabled(kCapture));
    EXPECT_FALSE(dialog->Enabled(IDOK));
    EXPECT_EQ(dialog->Items(kCapture), std::vector<CString>({ L"(none)", L"Capture (Capture)" }));
    EXPECT_EQ(dialog->Selected(kCapture), CString(L"Capture (Capture)"));
    EXPECT_TRUE(dialog->Items(kPreview).empty()) << "the camera's one pin is a capture pin";

    // With no manual choice stored this click asks nothing: the count of one question further down
    // would otherwise be two.
    dialog->Click(kAutomatic);
    EXPECT_FALSE(dialog->Ticked(kAutomatic));
    EXPECT_TRUE(dialog->Enabled(kMedia));
    EXPECT_TRUE(dialog->Enabled(kCapture));
    EXPECT_FALSE(dialog->Enabled(IDOK)) << "nothing changed yet";
    dialog->Choose(kCapture, L"(none)");
    EXPECT_TRUE(dialog->IsModified());
    EXPECT_TRUE(dialog->Enabled(IDOK));
    // The camera's one pin, chosen by hand this time.
    dialog->Choose(kCapture, L"Capture (Capture)");
    // SendMessage returns after the handler has run, so the modified flag can be checked at once.
    dialog->SendMessage(WM_COMMAND, IDOK);
    EXPECT_FALSE(dialog->IsModified());
    // Destroyed before Reopen here. The later reassignments open the new dialog first and destroy
    // the old one afterwards.
    dialog.reset();

    // Read back: manual, with the pin chosen.
    dialog = Reopen();
    EXPECT_FALSE(dialog->Ticked(kAutomatic));
    EXPECT_TRUE(dialog->Enabled(kCapture));
    EXPECT_EQ(dialog->Selected(kCapture), CString(L"Capture (Capture)"));
    EXPECT_FALSE(dialog->Enabled(IDOK));

    // Back to automatic: asked first; No keeps the manual choice.
    g_answer = IDNO;
    dialog->Click(kAutomatic);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(g_questions.size(), 1u);
    EXPECT_EQ(g_questions[0], CString(L"Remove custom configuration.\nAre you sure?"));
    EXPECT_FALSE(dialog->Ticked(kAutomatic));
    EXPECT_TRUE(dialog->GetConfig().IsManualConfig());
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    dialog = Reopen();
    EXPECT_FALSE(dialog->Ticked(kAutomatic));

    // Yes removes it at once, whatever follows.
    g_answer = IDYES;
    dialog->Click(kAutomatic);
    EXPECT_TRUE(dialog->Ticked(kAutomatic));
    // Cancelling after Yes shows that the removal did not wait for OK.
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    dialog = Reopen();
    EXPECT_TRUE(dialog->Ticked(kAutomatic));
    EXPECT_EQ(dialog->Selected(kCapture), CString(L"Capture (Capture)"));
}

TEST_F(DeviceConfig, TheAudioDevicesOfferTheirOwnMedia)
{
    auto dialog = Reopen();
    // Click sends only the notification for this id, so the two radio buttons are switched by hand
    // first, as a click on the group would leave them.
    static_cast<CButton*>(dialog->GetDlgItem(kVideo))->SetCheck(BST_UNCHECKED);
    static_cast<CButton*>(dialog->GetDlgItem(kAudio))->SetCheck(BST_CHECKED);
    dialog->Click(kAudio);
    EXPECT_EQ(dialog->Selected(kDevice), CString(L"Synthetic Microphone"));
    EXPECT_EQ(dialog->Items(kMedia), std::vector<CString>({ L"Audio" }));
    // The pin and the preview list must follow the chosen kind as well, or an audio choice would
    // be kept under the video entries.
    EXPECT_EQ(dialog->GetCapturePin(), DX::CCaptureDeviceConfig::AudioCapture);
    EXPECT_EQ(dialog->GetPreviewList(), DX::CCaptureDeviceConfig::AudioPreviewList);
}

} // namespace CaptureDeviceConfigTests
