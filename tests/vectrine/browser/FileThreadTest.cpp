// The album's filling thread, driven by a test browser window that answers
// its messages as the browsers do: the listing and the second pass, cancels
// at each wait, an empty folder, a pass that throws, and a thread stuck in
// its work let go by a browser that cannot wait for it. Everything waits on
// messages and events, never on the clock, but for the bounded stop itself.
#include "../app/AppTestSupport.h"

#include "browser/FileThread.h"

#include <TestSupport/HandPdf.h>
#include <TestSupport/TempFolder.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string U8(const CString& text) { return VnWideToUtf8(text.GetString()); }

// A one-page PDF file.
std::string HandPdf() { return TestSupport::HandPdf(1, "1 0 0 rg 10 10 80 80 re f"); }

// A browser as far as the thread sees it: a window that answers the
// thread's messages and keeps the album's items.
class CTestBrowser : public CWnd, public IFileThreadHost
{
public:
    CTestBrowser()
    {
        CreateEx(0, AfxRegisterWndClass(0), L"Browser", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        m_hCancel = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_hContinue = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_hLock = ::CreateMutexW(nullptr, FALSE, nullptr);
    }
    ~CTestBrowser() override
    {
        CFileThread::Stop(m_pThread, m_hCancel, INFINITE);
        DestroyWindow();
        for (HANDLE handle : { m_hCancel, m_hContinue, m_hLock })
            ::CloseHandle(handle);
    }

    HWND GetThreadWindow() const override { return m_hWnd; }
    std::vector<Kernel::CPtr<CVectrineAlbumItem>> GetAlbumItems() const override { return album; }

    void Start(CBaseThreadObject* pWork)
    {
        ::ResetEvent(m_hCancel);
        ::ResetEvent(m_hContinue);
        messages.clear();
        m_pThread = new CFileThread(pWork);
        ASSERT_TRUE(m_pThread->CreateThread());
    }
    bool WaitFor(UINT message, int count = 1)
    {
        auto seen = [&] {
            int n = 0;
            for (UINT m : messages)
                n += m == message;
            return n >= count;
        };
        // Waits for messages, not for the clock; the limit only ends a
        // failing test.
        while (!seen()) {
            if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20000, QS_ALLINPUT) == WAIT_TIMEOUT)
                return false;
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageW(&msg);
        }
        return true;
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (UINT m : messages)
            n += m == message;
        return n;
    }

    HANDLE m_hCancel, m_hContinue, m_hLock;
    CFileThread* m_pThread { nullptr };
    std::vector<Kernel::CPtr<CVectrineAlbumItem>> album;
    std::vector<UINT> messages;
    bool answerPasses { true };
    bool emptyOnStart { true };

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message < WM_FILETHREAD_ITEM || message > WM_FILETHREAD_PASS)
            return CWnd::WindowProc(message, wParam, lParam);
        messages.push_back(message);
        const bool running = m_pThread != nullptr && m_pThread->IsRunning();
        switch (message) {
        case WM_FILETHREAD_START:
            if (emptyOnStart)
                album.clear();
            break;
        case WM_FILETHREAD_ITEM:
            if (running)
                album.push_back(new CVectrineAlbumItem(*reinterpret_cast<CVectrineAlbumItem*>(wParam)));
            break;
        case WM_FILETHREAD_PREVIEW:
            if (running) {
                auto* pLoaded = reinterpret_cast<CVectrineAlbumItem*>(wParam);
                auto* pAlbumItem = reinterpret_cast<CVectrineAlbumItem*>(lParam);
                std::unique_lock<std::timed_mutex> lock(pAlbumItem->GetLock(), std::chrono::milliseconds(5000));
                if (lock.owns_lock() && pLoaded->HasPreview()) {
                    pAlbumItem->SetPreview(pLoaded->GetPreview().Get());
                    pAlbumItem->SetHasPreview(true);
                }
            }
            break;
        case WM_FILETHREAD_PASS:
            if (answerPasses)
                ::SetEvent(m_hContinue);
            break;
        case WM_FILETHREAD_DONE: CFileThread::Stop(m_pThread, nullptr, INFINITE); break;
        }
        return 0;
    }
};

// Work that waits in its listing until the test lets it go, and tells when
// it is deleted.
class CStuckWork : public CBaseThreadObject
{
public:
    CStuckWork(IFileThreadHost* pHost, HANDLE hCancel, HANDLE hContinue, HANDLE hRelease, HANDLE hDeleted, bool throws)
        : CBaseThreadObject(pHost, hCancel, hContinue, nullptr, L"vnd"), m_hRelease(hRelease), m_hDeleted(hDeleted),
          m_throws(throws)
    {
    }
    ~CStuckWork() override { ::SetEvent(m_hDeleted); }
    void ListItems() override
    {
        if (m_throws)
            throw std::runtime_error("damaged");
        ::WaitForSingleObject(m_hRelease, INFINITE);
    }

private:
    HANDLE m_hRelease, m_hDeleted;
    bool m_throws;
};

class FileThread : public ::testing::Test
{
protected:
    std::wstring Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_folder.Native(name), std::ios::binary) << bytes;
        return VnFromNativePath(m_folder.Native(name));
    }
    CString Folder() const { return VnFromNativePath(m_folder.Native("")).c_str(); }

    TestSupport::TempFolder m_folder;
};

TEST_F(FileThread, AFolderIsListedThenItsPdfsWithoutPreviewsAreCompleted)
{
    Write("a.pdf", HandPdf());
    Write("b.pdf", HandPdf());
    Write("damaged.vnd", std::string(3000, 'x'));
    Write("notes.txt", "not listed");
    ASSERT_EQ(::mkfifo(m_folder.Native("pipe.vnd").c_str(), 0600), 0);
    CTestBrowser browser;
    browser.Start(new CPathThreadObject(&browser, browser.m_hCancel, browser.m_hContinue, browser.m_hLock, L"vnd,pdf",
                                        Folder()));
    ASSERT_TRUE(browser.WaitFor(WM_FILETHREAD_DONE));
    EXPECT_EQ(browser.messages.front(), UINT(WM_FILETHREAD_START));
    EXPECT_EQ(browser.Count(WM_FILETHREAD_ITEM), 4);
    EXPECT_EQ(browser.Count(WM_FILETHREAD_PASS), 2);
    // Every document is listed; the PDFs have their first pages, the damaged
    // file and the pipe none.
    std::map<std::string, bool> previews;
    for (const auto& item : browser.album)
        previews[U8(item->GetFileName())] = item->HasPreview();
    EXPECT_EQ(previews, (std::map<std::string, bool> { { "a.pdf", true }, { "b.pdf", true }, { "damaged.vnd", false },
                                                        { "pipe.vnd", false } }));
    EXPECT_EQ(browser.Count(WM_FILETHREAD_PREVIEW), 0);

    // A PDF the listing left without a preview gets one in the second pass.
    Kernel::CPtr<CVectrineAlbumItem> bare =
        new CVectrineAlbumItem(L"", L"", L"", Write("c.pdf", HandPdf()).c_str(), [] { return true; });
    ASSERT_FALSE(bare->HasPreview());
    CTestBrowser second;
    second.album = { bare };
    second.emptyOnStart = false;
    second.Start(new CHistoryThreadObject(&second, second.m_hCancel, second.m_hContinue, second.m_hLock, L"vnd", {}));
    ASSERT_TRUE(second.WaitFor(WM_FILETHREAD_DONE));
    EXPECT_EQ(second.Count(WM_FILETHREAD_PREVIEW), 1);
    EXPECT_TRUE(bare->HasPreview());
    ASSERT_NE(bare->GetPreview(), nullptr);
    EXPECT_GT(bare->GetPreview()->Width(), 0);
}

TEST_F(FileThread, EmptyFoldersCancelsAndThrowsAllEndWithDone)
{
    // Nothing to list: a pass, the second pass finds nothing, another pass.
    CTestBrowser empty;
    empty.Start(new CPathThreadObject(&empty, empty.m_hCancel, empty.m_hContinue, empty.m_hLock, L"vnd", Folder()));
    ASSERT_TRUE(empty.WaitFor(WM_FILETHREAD_DONE));
    EXPECT_EQ(empty.messages, (std::vector<UINT> { WM_FILETHREAD_START, WM_FILETHREAD_PASS, WM_FILETHREAD_PASS,
                                                   WM_FILETHREAD_DONE }));

    // A cancel while the thread waits after its listing ends the wait.
    Write("a.pdf", HandPdf());
    CTestBrowser waiting;
    waiting.answerPasses = false;
    waiting.Start(new CPathThreadObject(&waiting, waiting.m_hCancel, waiting.m_hContinue, waiting.m_hLock, L"pdf",
                                        Folder()));
    ASSERT_TRUE(waiting.WaitFor(WM_FILETHREAD_PASS));
    ::SetEvent(waiting.m_hCancel);
    ASSERT_TRUE(waiting.WaitFor(WM_FILETHREAD_DONE));
    EXPECT_EQ(waiting.Count(WM_FILETHREAD_PASS), 1);
    EXPECT_EQ(waiting.Count(WM_FILETHREAD_PREVIEW), 0);

    // A pass that throws still ends with done.
    CTestBrowser throwing;
    HANDLE release = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE deleted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    throwing.Start(new CStuckWork(&throwing, throwing.m_hCancel, throwing.m_hContinue, release, deleted, true));
    ASSERT_TRUE(throwing.WaitFor(WM_FILETHREAD_DONE));
    EXPECT_EQ(::WaitForSingleObject(deleted, 0), WAIT_OBJECT_0);
    ::CloseHandle(release);
    ::CloseHandle(deleted);
}

TEST_F(FileThread, AThreadStuckInItsWorkIsLetGoAndEndsByItself)
{
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE deleted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        CTestBrowser browser;
        browser.Start(new CStuckWork(&browser, browser.m_hCancel, browser.m_hContinue, release, deleted, false));
        ASSERT_TRUE(browser.WaitFor(WM_FILETHREAD_START));
        // The browser closes: it waits a little, then lets the thread go and
        // closes its events and its window.
        CFileThread::Stop(browser.m_pThread, browser.m_hCancel, 50);
        EXPECT_EQ(browser.m_pThread, nullptr);
        EXPECT_EQ(::WaitForSingleObject(deleted, 0), WAIT_TIMEOUT);
    }
    // The file that held it gives way: the thread ends, with its work, and
    // posts to a window that is gone.
    ::SetEvent(release);
    EXPECT_EQ(::WaitForSingleObject(deleted, 20000), WAIT_OBJECT_0);
    ::CloseHandle(release);
    ::CloseHandle(deleted);
}

TEST(ExtensionLists, MatchWithoutRegardToCaseUpToAnEmptyEntry)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* list;
        bool match;
    };
    const Case cases[] = {
        { L"C:\\a\\b.VND", L"vnd,vna,pdf", true }, { L"b.pdf", L"vnd,vna,pdf", true },
        { L"b.vnx", L"vnd,vna,pdf", false },       { L"b", L"vnd", false },
        { L"b.pdf", L"vnd,,pdf", false },          { L"b.pdf", L"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesExtensionList(c.path, c.list), c.match) << VnWideToUtf8(c.path) << " in " << VnWideToUtf8(c.list);
}

} // namespace
