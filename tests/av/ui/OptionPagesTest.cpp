// The AVI option pages over an export configuration: what they show, the
// delayed writes of typed values, the frame size held to its range, nothing
// editable while a capture records; and the Advanced tab, which shows a
// template's pages and copies, renames and deletes templates.
#include "AVUI/ExportAdvanced.h"
#include "AVUI/ExportOptionPages.h"
#include "AVUI/GraphExport.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplates.h"
#include "export/templates/MediaTemplateFormatVisitors.h"
#include "export/options/GraphOption.h"

#include <TestSupport/PrintCString.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <objbase.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using namespace QuarnAV;
using namespace QuarnAV::UI;
namespace fs = std::filesystem;

namespace OptionPagesTests {

// Dispatches this thread's messages for the whole time instead of sleeping through it, so work
// that arrives as a message, such as a timer's, can run before the caller looks at the result.
void PumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The deadline is looked at between drains of the queue, so a busy queue can make the call
    // last longer than asked. The steady clock keeps a change of the system time from stretching
    // or cutting the wait.
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // The short sleep keeps the loop from taking a whole processor while the queue is empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Gives each test its own copy of the AVI pages: SetUp loads the template file, takes its first
// preset, builds the pages from it and attaches them to a pages control inside a bare host window.
// The templates come from the shipped file, so the numbers expected in the tests are those of its
// first preset.
class AviPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_type = std::make_unique<CGraphExportFileType>(
            CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/AVI.xml").c_str()));
        // A fatal failure in SetUp ends it here and gtest skips the test body, so no test runs
        // over pages that were not built. TearDown still runs.
        ASSERT_TRUE(m_type->Init(nullptr));
        m_preset = m_type->SelectExporter(0);
        ASSERT_NE(m_preset, nullptr);
        // The order matters from here on: the options are set, the pages are created from the
        // preset and built, and they are handed to the control once its window and the host exist.
        m_preset->SetExportOptions();
        m_pages = m_preset->CreateOptionPages();
        ASSERT_TRUE(m_pages);
        ASSERT_TRUE(m_pages->BuildPages());
        m_host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr);
        m_ui.Create(0, 0, &m_host);
        m_ui.SetGraphOptionPages(m_pages.Get());
    }
    void TearDown() override
    {
        // The control lets go of the pages while they and the host window still exist; the host is
        // destroyed afterwards.
        m_ui.SetGraphOptionPages(nullptr);
        m_host.DestroyWindow();
    }
    CGraphOptions* Options() const { return m_pages->GetOptions(); }
    // Takes the page's id (2, 6 or 8 here), which is not its position. GetPage() takes the
    // position, 0 to 2 for three pages.
    CGraphOptionPage* Page(UINT id) const { return m_pages->GetPageFromPageID(id); }

    // Members are destroyed in reverse order, so the control and the pages go before the file type
    // whose preset made them. Keep m_type declared first.
    std::unique_ptr<CGraphExportFileType> m_type;
    CExportTemplate* m_preset { nullptr };
    Kernel::CPtr<CGraphOptionPages> m_pages;
    CWnd m_host;
    CGraphOptionPagesUI m_ui;
};

TEST_F(AviPages, ShowTheTemplatesValuesAndTheDefaultPage)
{
    EXPECT_EQ(m_pages->GetPageCount(), 3);
    // Positions just outside both ends, -1 and the count itself, give null instead of a page.
    EXPECT_EQ(m_pages->GetPage(-1), nullptr);
    EXPECT_EQ(m_pages->GetPage(3), nullptr);
    // No page has been selected yet, so this is the page the control chooses by itself when the
    // pages are attached.
    EXPECT_EQ(m_ui.GetCurrentPageID(), 2u);
    CGraphOptionPage* video = Page(2);
    ASSERT_TRUE(video->GetSafeHwnd());
    CString text;
    video->GetDlgItemText(4093, text);
    EXPECT_EQ(text, CString(L"720"));
    video->GetDlgItemText(4094, text);
    EXPECT_EQ(text, CString(L"576"));
    video->GetDlgItemText(4097, text);
    // Left(0) keeps nothing of the first text, so the expected text is simply the second one, with
    // three decimals and the standard's name.
    EXPECT_EQ(text, CString(L"25.00 (PAL)").Left(0) + CString(L"25.000 (PAL)"));
    // The pixel aspect ratio of a 4:3 picture in 720 by 576 pixels: (4/3) / (720/576) = 1.3333 /
    // 1.25 = 1.0667, shown with four decimals.
    video->GetDlgItemText(4098, text);
    EXPECT_EQ(text, CString(L"1.0667"));
    // Choosing another page hides this one; an unknown id leaves none.
    m_ui.SelectPage(6);
    EXPECT_EQ(m_ui.GetCurrentPageID(), 6u);
    EXPECT_FALSE(video->IsWindowVisible());
    // No page has the id 77. The control then reports -1 as an unsigned number, which is its value
    // for no current page.
    m_ui.SelectPage(77);
    EXPECT_EQ(m_ui.GetCurrentPageID(), static_cast<UINT>(-1));
}

TEST_F(AviPages, TypedSizesAreWrittenAfterTheDelayWithinTheirRange)
{
    CGraphOptionPage* video = Page(2);
    // The two texts as typed, then the size that must be stored for them.
    struct Case { const wchar_t* width; const wchar_t* height; LONG cx; LONG cy; };
    // The stored range is 1 to 3000 for each side: 0 is raised to 1, 99999 is cut to 3000, and
    // abc, which holds no number, ends at 1 too. The cases share one set of options, so each
    // starts from the size the case before it left.
    for (const Case& c : { Case { L"0", L"99999", 1, 3000 }, Case { L"640", L"abc", 640, 1 }, Case { L"320", L"240", 320, 240 } }) {
        video->SetDlgItemText(4093, c.width);
        video->SetDlgItemText(4094, c.height);
        // Typing waits a second before it is written.
        EXPECT_TRUE(video->IsUpdatePending());
        SIZE size {};
        Options()->Get(GO_VideoSize, size);
        // Before the delay has passed the old width must still be stored. It is 720, then 1, then
        // 640, while the cases expect 1, 640 and 320, so an early write would show here.
        EXPECT_NE(size.cx, c.cx == 720 ? 0 : c.cx);
        // Leaves 200 ms over the one-second delay, with messages dispatched so that the delayed
        // write can happen.
        PumpFor(1200);
        EXPECT_FALSE(video->IsUpdatePending());
        Options()->Get(GO_VideoSize, size);
        EXPECT_EQ(size.cx, c.cx) << c.width;
        EXPECT_EQ(size.cy, c.cy) << c.height;
    }
    // Finalising writes what is pending at once.
    video->SetDlgItemText(4093, L"352");
    // No messages are pumped between the typing and this call, so the write cannot have come from
    // the delay running out.
    m_pages->FinalisePages();
    SIZE size {};
    Options()->Get(GO_VideoSize, size);
    EXPECT_EQ(size.cx, 352);
}

TEST_F(AviPages, AMovedSliderWritesAtOnce)
{
    m_ui.SelectPage(8);
    CGraphOptionPage* advanced = Page(8);
    long minimum = 0, maximum = 0, step = 0, fallback = 0;
    // Options report success as a value of zero or more, so a negative result means the option has
    // no usable range and the comparisons below would mean nothing.
    ASSERT_GE(Options()->GetRange(GO_InterleaveRate, minimum, maximum, step, fallback), 0);
    CWnd* slider = advanced->GetDlgItem(4090);
    ASSERT_NE(slider, nullptr);
    // TBM_SETPOS moves the thumb without telling the parent window. The scroll message a user's
    // drag would cause is therefore sent by hand, with the slider's handle so the page knows which
    // control moved.
    slider->SendMessage(TBM_SETPOS, TRUE, 0);
    advanced->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider->m_hWnd));
    // Unlike typed text, a slider move leaves nothing pending: the option is read back below
    // without pumping any messages.
    EXPECT_FALSE(advanced->IsUpdatePending());
    long rate = -1;
    Options()->Get(GO_InterleaveRate, rate);
    // Position 0 of the slider stands for the lower end of the option's range, and the text beside
    // it shows that same number without a unit.
    EXPECT_EQ(rate, minimum);
    CString shown;
    advanced->GetDlgItemText(4091, shown);
    EXPECT_EQ(shown, CString(std::to_wstring(minimum).c_str()));
}

// An AVI option set that also carries the flag a recording capture sets.
struct RecordingAviOptions : CAviExportOptions
{
    // The flag is part of the set from its construction, so it is there when the pages are built
    // and can be switched later with a plain Set().
    RecordingAviOptions() { Add(GO_Recording, new CGraphOptionBool); }
};

// Pages that read their options from the test's own set instead of a template's: the base class
// gets no template, and GetOptions() is overridden to return the set given here.
struct RecordingPages : CAviExportOptionPages
{
    explicit RecordingPages(CGraphOptions* options) : CAviExportOptionPages(nullptr), m_options(options) {}
    CGraphOptions* GetOptions() const override { return m_options; }
    // A plain pointer that keeps nothing alive, so the option set must outlive the pages. The test
    // declares the set first, and it is therefore destroyed last.
    CGraphOptions* m_options;
};

TEST_F(AviPages, NothingIsEditableWhileACaptureRecords)
{
    Kernel::CPtr<RecordingAviOptions> options(new RecordingAviOptions);
    m_preset->GetExportConfig();
    CMediaTemplateVisitorAvi(static_cast<CGraphOptions*>(options.Get()), true)
        .VisitChildren(static_cast<const CMediaTemplateObject*>(&m_preset->GetMediaTemplate()));
    Kernel::CPtr<RecordingPages> pages(new RecordingPages(options.Get()));
    pages->BuildPages();
    // These pages take the place of the fixture's own in the control; the fixture still holds its
    // pages until the test is over.
    m_ui.SetGraphOptionPages(pages.Get());
    // Each of the three pages is selected once before its controls are looked up, because
    // enabled() below needs both the page's window and the control to exist.
    m_ui.SelectPage(6);
    m_ui.SelectPage(8);
    m_ui.SelectPage(2);
    auto enabled = [&](UINT page, UINT control) {
        return pages->GetPageFromPageID(page)->GetDlgItem(control)->IsWindowEnabled() != FALSE;
    };
    // Pairs of page id and control id, with at least one control from each of the three pages.
    const std::pair<UINT, UINT> controls[] = { { 2, 4093 }, { 2, 4097 }, { 2, 4096 }, { 6, 4108 }, { 6, 3067 }, { 8, 4088 } };
    // The first pass, with the flag still unset, shows that these controls are normally enabled.
    // Without it, a control disabled for some other reason would pass the second check.
    pages->UpdateControls();
    for (const auto& [page, control] : controls)
        EXPECT_TRUE(enabled(page, control)) << page << " " << control;
    ASSERT_GE(options->Set(GO_Recording, true), 0);
    // The state of the controls is worked out again by UpdateControls(), so it is called by hand
    // after the flag has changed.
    pages->UpdateControls();
    for (const auto& [page, control] : controls)
        EXPECT_FALSE(enabled(page, control)) << page << " " << control;
    // The pages are local to this test and are gone before TearDown runs, so the control has to
    // let go of them here.
    m_ui.SetGraphOptionPages(nullptr);
}

// The Advanced tab over a writable copy of the AVI templates.
class OneFileFactory : public CExportFileTypeFactory
{
public:
    explicit OneFileFactory(CString path) : CExportFileTypeFactory(m_video, m_audio), m_path(std::move(path)) {}
    bool Init() override { return true; }
    int GetFileTypeCount() const override { return 1; }
    // Index 0 is the one file type; any other index gives null. Each call makes a new object and
    // keeps no pointer to it, so the caller has to own the result.
    CExportFileType* CreateFileType(int index) const override
    {
        if (index != 0)
            return nullptr;
        auto* type = new CGraphExportFileType(m_path);
        type->Init(nullptr);
        return type;
    }

private:
    CVideoStreamInfo m_video;
    CAudioStreamInfo m_audio;
    CString m_path;
};

// Answers message boxes in place of a user. The state is static because the hook is a plain
// function and has no object to keep it in, so a test must set and clear it for each step.
struct Answers
{
    // Replies are used up from the front, and once none are left a box is answered with IDOK. With
    // { IDNO } the first box gets No and a second one gets OK.
    static inline std::vector<int> boxes;
    // The text of each box shown, in order, until the test clears it.
    static inline std::vector<CString> said;
    static int Box(HWND, LPCWSTR text, LPCWSTR, UINT)
    {
        said.push_back(text);
        const int answer = boxes.empty() ? IDOK : boxes.front();
        if (!boxes.empty())
            boxes.erase(boxes.begin());
        return answer;
    }
};

// Lets a test act inside a modal dialog: DoModal() blocks the test, but its message loop still
// delivers the timer, and each timer message calls the test's function with a number counting up
// from 0.
class DrivenSheet : public CExportDlg
{
public:
    explicit DrivenSheet(std::function<void(DrivenSheet&, int)> tick)
        : CExportDlg(L"Export", 0, nullptr, 1), m_tick(std::move(tick))
    {
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CExportDlg::OnInitDialog();
        // Started after the base class has set up the dialog, so the first tick finds the window
        // and its controls in place.
        SetTimer(77, 50, nullptr);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == 77) {
            // The count goes up before the function runs, so a message loop started inside one
            // step would go on with the next number instead of repeating the same step.
            m_tick(*this, m_ticks++);
            return 0;
        }
        // Other messages, including timers with other ids, go on to the dialog as usual.
        return CExportDlg::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(DrivenSheet&, int)> m_tick;
    int m_ticks { 0 };
};

// Copies the entries in list order, so results taken at different times can be compared as whole
// lists.
std::vector<CString> Names(CListBox& list)
{
    std::vector<CString> names;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString name;
        list.GetText(i, name);
        names.push_back(name);
    }
    return names;
}

TEST(NameDialogs, RefuseNamesUnusableAsFileNames)
{
    struct Case { const wchar_t* name; bool valid; };
    // Refused are the empty name, the separators slash and colon, and a control character such as
    // a tab. Spaces inside a name are allowed, which the proposed names of the form Copy of ...
    // need.
    for (const Case& c : std::initializer_list<Case> { { L"Mine", true }, { L"", false }, { L"a/b", false },
                                                       { L"a:b", false }, { L"tab\there", false }, { L"Copy of DV PAL", true } })
        EXPECT_EQ(CEntryNameDlg::IsValidName(c.name), c.valid) << c.name;
}

// The steps run as timer ticks while DoModal() blocks, and mostly just record what they see. The
// recorded lists and texts are compared after the sheet has closed.
TEST(ExportAdvancedTab, ShowsTheTemplatesPagesAndCopiesRenamesAndDeletesTemplates)
{
    // As on the program's user-interface thread: the codec lists come from COM.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TestSupport::TempFolder folder;
    const fs::path file = folder.Root() / "AVI.xml";
    // Copying, renaming and deleting change the template file, so the test works on its own copy
    // in a temporary folder.
    fs::copy_file(VN_SHIPPED_TEMPLATES "/AVI.xml", file);
    OneFileFactory factory(CString(VnFromNativePath(file.string()).c_str()));
    factory.SelectFileType(0);
    factory.GetCurrentFileType()->SelectExporter(0);
    factory.SetPathName(CString(VnFromNativePath((folder.Root() / "clip").string()).c_str()));
    CExportDialogData data(factory, nullptr);
    data.SetExportRange(CTRange(CTPos(), CTPos(10.0)));
    // The hook applies beyond this test, so the previous one is kept and put back at the end.
    const VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook(&Answers::Box);
    std::vector<CString> names;
    std::vector<CString> pageNames;
    std::vector<CString> afterCopy, afterRename, afterDelete;
    // Both start as the opposite of what is expected, so a step that never ran fails the test
    // instead of passing it.
    bool renameAllowedForBuiltIn = true, renameAllowedForCopy = false;
    std::vector<CString> askedFor, renameSaid, copySaid, promptSaid;
    // Stands in for showing the name dialog. It refers to local variables of this test, which is
    // why it is reset before they go out of scope.
    CEntryNameDlg::s_answer = [&](CEntryNameDlg& dialog) {
        // Recorded before the name is replaced, so this is the name the dialog itself proposed.
        askedFor.push_back(dialog.GetCaption() + L": " + dialog.GetName());
        // The first answer names the copy. The second and third go to one rename, which asks again
        // because Mine is taken. Any later question gets an empty name.
        static const wchar_t* const given[] = { L"Mine", L"Mine", L"Mine renamed", L"" };
        dialog.SetName(given[std::min<size_t>(askedFor.size() - 1, 3)]);
        return static_cast<INT_PTR>(IDOK);
    };
    {
        CExportBasicTabDlg basic(data);
        CExportAdvancedTabDlg advanced(data);
        DrivenSheet sheet([&](DrivenSheet& shown, int tick) {
            auto& selector = advanced.GetSelector();
            if (tick == 0) {
                shown.ShowWindow(SW_SHOW);
                // The list before any change, against which the later lists are compared.
                names = Names(selector.GetTemplateList());
                pageNames = Names(advanced.GetPagesUI().GetList());
                renameAllowedForBuiltIn = selector.CanRenameTemplate();
                CGraphOptionPage* video = advanced.GetPagesUI().GetGraphOptionPages()->GetPageFromPageID(2);
                CString codec;
                video->GetDlgItemText(3083, codec);
                EXPECT_EQ(codec, CString(L"MJPEG Compressor"));
                fs::create_directories(VN_TEST_OUTPUT);
                // Paints whatever is still waiting to be painted, so the picture saved next is
                // complete.
                shown.UpdateWindow();
                EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/export-advanced-avi.png")));
            } else if (tick == 1) {
                // Showing the pages wrote nothing and left nothing to write.
                EXPECT_FALSE(advanced.GetPagesUI().GetGraphOptionPages()->GetPage(0)->IsUpdatePending());
                selector.CopyTemplate();
                afterCopy = Names(selector.GetTemplateList());
                renameAllowedForCopy = selector.CanRenameTemplate();
            } else if (tick == 2) {
                // The first name asked is in use: the question comes again.
                Answers::said.clear();
                selector.RenameTemplate();
                afterRename = Names(selector.GetTemplateList());
            } else if (tick == 3) {
                // Read one tick after the rename, before the texts are cleared for the next step.
                renameSaid = Answers::said;
                // The renamed template is not saved: the copy asks first
                // (No: leave it so); then a copy without a name fails and says so.
                Answers::said.clear();
                Answers::boxes = { IDNO };
                selector.CopyTemplate();
                copySaid = Answers::said;
                Answers::said.clear();
                Answers::boxes = { IDYES };
                selector.DeleteTemplate();
                afterDelete = Names(selector.GetTemplateList());
                // A changed option, then another template: the question, answered No.
                CGraphOptions* options = selector.GetCurrentTemplate()->GetExportConfig()->GetExportOptions();
                // The change goes to the template selected after the deletion, and it is what
                // makes leaving that template ask about saving.
                options->Set(GO_FrameRate, 12.5);
                Answers::said.clear();
                Answers::boxes = { IDNO };
                // SetCurSel() does not notify the parent, so the selection handler is called
                // directly afterwards.
                selector.GetTemplateList().SetCurSel(1);
                selector.OnSelectTemplate();
                promptSaid = Answers::said;
                // Ends the modal loop, so DoModal() below returns. Later ticks would match none of
                // the steps.
                shown.PressButton(PSBTN_CANCEL);
            }
        });
        sheet.AddPage(&basic);
        sheet.AddPage(&advanced);
        sheet.DoModal();
    }
    CEntryNameDlg::s_answer = nullptr;
    VnSetMessageBoxHook(previous);

    // Fatal, because names[0] and names.back() are read below. More than two templates also means
    // that entry 1, selected in the last step, is not the last entry, so the selection really
    // changes.
    ASSERT_GT(names.size(), 2u);
    EXPECT_EQ(pageNames, (std::vector<CString> { L"Video Details", L"Audio Details", L"Advanced Settings" }));
    EXPECT_FALSE(renameAllowedForBuiltIn);
    ASSERT_EQ(afterCopy.size(), names.size() + 1);
    EXPECT_EQ(afterCopy.back(), CString(L"Mine"));
    EXPECT_TRUE(renameAllowedForCopy);
    ASSERT_GE(askedFor.size(), 3u);
    EXPECT_EQ(askedFor[0], L"Copy Template: Copy of " + names[0]);
    EXPECT_EQ(askedFor[1], CString(L"Rename Template: Mine"));
    EXPECT_EQ(afterRename.back(), CString(L"Mine renamed"));
    ASSERT_EQ(renameSaid.size(), 1u);
    EXPECT_EQ(renameSaid[0], CString(L"A template called 'Mine' already exists.\nPlease choose a different name."));
    // First the question about saving, answered No from the list of replies; then the failure
    // message, answered OK because no reply was left.
    ASSERT_EQ(copySaid.size(), 2u);
    EXPECT_EQ(copySaid[0], CString(L"Template 'Mine renamed' has been modified.\nSave changes?"));
    EXPECT_EQ(copySaid[1], CString(L"Copy failed. An error occurred copying the template."));
    EXPECT_EQ(afterDelete, names);
    ASSERT_EQ(promptSaid.size(), 1u);
    // Deleting the last template selected the one before it.
    EXPECT_EQ(promptSaid[0], L"Template '" + names.back() + L"' has been modified.\nSave changes?");

    // The copy was saved, then deleted: the file holds the shipped templates.
    std::unique_ptr<CMediaTemplates> saved(CMediaTemplates::Load(CString(VnFromNativePath(file.string()).c_str())));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->FindTemplate(L"Mine"), nullptr);
    EXPECT_NE(saved->FindTemplate(names[0]), nullptr);
}

} // namespace OptionPagesTests

namespace OptionPagesTests {

// The MPEG video page: a standard type takes the frame format of its standard.
TEST(MpegPages, AStandardTypeTakesItsStandardsFrameFormat)
{
    CGraphExportFileType type(CString(VnFromNativePath(VN_SHIPPED_TEMPLATES "/MPG.xml").c_str()));
    ASSERT_TRUE(type.Init(nullptr));
    CExportTemplate* preset = type.SelectExporter(0);
    ASSERT_NE(preset, nullptr);
    preset->SetExportOptions();
    Kernel::CPtr<CGraphOptionPages> pages(preset->CreateOptionPages());
    // Checks the pointer before it is used, then that the pages could be built.
    ASSERT_TRUE(pages && pages->BuildPages());
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr);
    CGraphOptionPagesUI ui;
    ui.Create(0, 0, &host);
    ui.SetGraphOptionPages(pages.Get());
    // ApplyStandard() belongs to the MPEG video page, so page 2 must really be of that class; the
    // cast gives null for any other.
    auto* video = dynamic_cast<CExportMpgVideoFormatPage*>(pages->GetPageFromPageID(2));
    ASSERT_NE(video, nullptr);
    CGraphOptions* options = pages->GetOptions();

    // The first four values are set before the standard is applied; the rest are what the options
    // must hold afterwards.
    struct Case { long mpegType; long standard; bool wide; double rateBefore; LONG cx, cy; double rate, aspect; long sampling; long standardAfter; };
    // With no standard given (-1), the frame rate chooses one: 29.97 gives standard 2 and 480
    // lines, while 24.0 gives standard 0 and is itself changed to 25.0. Type 2 takes 352 by 288
    // and 44100 where type 4 takes 720 by 576 and 48000. The wide aspect is the normal one times
    // 4/3: 59/54 * 4/3 = 118/81.
    for (const Case& c : std::initializer_list<Case> {
             { 4, 0, true, 25.0, 720, 576, 25.0, 118.0 / 81.0, 48000, 0 },
             { 4, -1, false, 29.97, 720, 480, 29.97, 10.0 / 11.0, 48000, 2 },
             { 4, -1, false, 24.0, 720, 576, 25.0, 59.0 / 54.0, 48000, 0 },
             { 2, 0, false, 25.0, 352, 288, 25.0, 59.0 / 54.0, 44100, 0 } }) {
        SCOPED_TRACE(c.mpegType * 10 + c.standard);
        ASSERT_GE(options->Set(GO_MpgVideoType, c.mpegType), 0);
        ASSERT_GE(options->Set(GO_VideoStandard, c.standard), 0);
        ASSERT_GE(options->Set(GO_FrameRate, c.rateBefore), 0);
        video->UpdateControls();
        // Wide has no option set here: this box alone carries it to ApplyStandard().
        video->CheckDlgButton(1066, c.wide ? BST_CHECKED : BST_UNCHECKED);
        video->ApplyStandard();
        SIZE size {};
        double rate = 0, aspect = 0;
        long sampling = 0, standard = 0;
        options->Get(GO_VideoSize, size);
        options->Get(GO_FrameRate, rate);
        options->Get(GO_PixelAspectRatio, aspect);
        options->Get(GO_AudioSamplingRate, sampling);
        options->Get(GO_VideoStandard, standard);
        EXPECT_EQ(size.cx, c.cx);
        EXPECT_EQ(size.cy, c.cy);
        EXPECT_NEAR(rate, c.rate, 1e-9);
        EXPECT_NEAR(aspect, c.aspect, 1e-9);
        EXPECT_EQ(sampling, c.sampling);
        EXPECT_EQ(standard, c.standardAfter);
        // The standard fixes the size; the standard itself is free.
        EXPECT_FALSE(video->GetDlgItem(4093)->IsWindowEnabled());
        EXPECT_TRUE(video->GetDlgItem(1067)->IsWindowEnabled());
    }
    // Back to MPEG1: no standard, the size and the aspect are free again.
    ASSERT_GE(options->Set(GO_MpgVideoType, 0L), 0);
    video->ApplyStandard();
    long standard = 0;
    options->Get(GO_VideoStandard, standard);
    // The last case left standard 0 behind, so the -1 comes from ApplyStandard().
    EXPECT_EQ(standard, -1);
    EXPECT_TRUE(video->GetDlgItem(4093)->IsWindowEnabled());
    EXPECT_TRUE(video->GetDlgItem(4098)->IsWindowEnabled());
    EXPECT_FALSE(video->GetDlgItem(1067)->IsWindowEnabled());
    // Same order as in the fixture above: the control lets go of the pages first, then the host
    // window goes.
    ui.SetGraphOptionPages(nullptr);
    host.DestroyWindow();
}

} // namespace OptionPagesTests
