// Drag and drop over windows: drop targets get Qt's drag events as their
// calls, with the data; files dropped on windows that accept them arrive as
// WM_DROPFILES. Qt's offscreen platform cannot run a real drag, so the
// tests send the drag events a drag would bring to the window's widget.
#include "OleTestUtil.h"
#include <afxole.h>
#include <shellapi.h>
#include <user/Window.h>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <vector>

namespace {

// The class is registered by the initialiser of the static, so this happens on the first call, and
// later calls just return the name.
const wchar_t *DropClass()
{
    static const wchar_t *s_name = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"VnDropTestWindow";
        RegisterClassExW(&wc);
        return L"VnDropTestWindow";
    }();
    return s_name;
}

// A borderless top-level window at (100, 50): client and window coincide.
HWND MakeWindow(DWORD exStyle = 0)
{
    return CreateWindowExW(exStyle, DropClass(), L"drop", WS_POPUP | WS_VISIBLE, 100, 50, 200, 150, nullptr, nullptr, nullptr, nullptr);
}

// The marker "(none)" keeps a missing object or a failed read apart from text that is really
// empty. The text is read up to its terminator, and the medium is released before returning.
std::wstring TextOf(IDataObject *pData)
{
    FORMATETC fmt = { CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (pData == nullptr || FAILED(pData->GetData(&fmt, &medium))) return L"(none)";
    std::wstring text(static_cast<const wchar_t *>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return text;
}

// Records what a drag brings and answers with a set effect.
class RecordingTarget : public IDropTarget {
public:
    struct Call {
        std::string what;
        DWORD keys;
        POINTL pt;
        // The effects the drag allowed, noted before the target writes its answer to the same
        // variable.
        DWORD allowed;
        std::wstring text;
    };
    std::vector<Call> calls;
    // A test changes this between events to play a target that copies, moves or refuses.
    DWORD answer = DROPEFFECT_COPY;
    // Starts at one for the test, which keeps the target on the stack. Release only counts down
    // and deletes nothing, so the count can still be checked after revoking.
    LONG refs = 1;

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP DragEnter(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override
    {
        // The data is read during the call and kept as text, so the record does not depend on the
        // data object afterwards.
        calls.push_back({ "enter", grfKeyState, pt, *pdwEffect, TextOf(pDataObj) });
        *pdwEffect = answer;
        return S_OK;
    }
    STDMETHODIMP DragOver(DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override
    {
        // DragOver is not given the data object, so its text is left empty.
        calls.push_back({ "over", grfKeyState, pt, *pdwEffect, L"" });
        *pdwEffect = answer;
        return S_OK;
    }
    STDMETHODIMP DragLeave() override
    {
        calls.push_back({ "leave", 0, {}, 0, L"" });
        return S_OK;
    }
    STDMETHODIMP Drop(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override
    {
        calls.push_back({ "drop", grfKeyState, pt, *pdwEffect, TextOf(pDataObj) });
        *pdwEffect = answer;
        return S_OK;
    }
};

// What a drag brings to a widget, one event at a time.
struct DragDriver {
    // The widget and the data are borrowed and must outlive the driver. Each method sends its
    // event synchronously, so the target's answer is in the event as soon as sendEvent returns.
    QWidget *widget;
    const QMimeData *data;
    // The actions the source permits. They reach a drop target as its allowed effects, and a test
    // can narrow them between events.
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;

    bool Enter(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The position is in the widget's own coordinates, and the left button counts as held for
        // the whole drag.
        QDragEnterEvent e(pos, actions, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(widget, &e);
        // Keeps the action that the receiving side chose, which is how the tests see a target's
        // effect after translation to Qt. Whether the event was accepted is returned separately.
        lastAction = e.dropAction();
        return e.isAccepted();
    }
    bool Move(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QDragMoveEvent e(pos, actions, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(widget, &e);
        lastAction = e.dropAction();
        return e.isAccepted();
    }
    // A leave event brings no answer, so lastAction keeps the value of the event before it.
    void Leave()
    {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(widget, &e);
    }
    bool Drop(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QDropEvent e(QPointF(pos), actions, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(widget, &e);
        lastAction = e.dropAction();
        return e.isAccepted();
    }
    Qt::DropAction lastAction = Qt::IgnoreAction;
};

} // namespace

TEST(DragDrop, ATargetHearsEnterOverLeaveAndDropWithTheData)
{
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    QWidget *widget = vn::user::WidgetOf(hwnd);
    ASSERT_NE(widget, nullptr);
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(hwnd, &target), S_OK);
    EXPECT_TRUE(widget->acceptDrops());
    // A window takes one target at a time. The refused second call must keep no reference, or the
    // final count of one would be wrong.
    EXPECT_EQ(RegisterDragDrop(hwnd, &target), DRAGDROP_E_ALREADYREGISTERED);

    QMimeData data;
    data.setText(QStringLiteral("dropped text"));
    DragDriver drag { widget, &data };
    EXPECT_TRUE(drag.Enter(QPoint(10, 20)));
    EXPECT_EQ(drag.lastAction, Qt::CopyAction);
    EXPECT_TRUE(drag.Move(QPoint(30, 40), Qt::ControlModifier));
    drag.Leave();
    // Back again, and dropped.
    target.answer = DROPEFFECT_MOVE;
    EXPECT_TRUE(drag.Enter(QPoint(5, 5)));
    EXPECT_TRUE(drag.Drop(QPoint(50, 60)));
    EXPECT_EQ(drag.lastAction, Qt::MoveAction);

    std::vector<std::string> order;
    for (const auto &call : target.calls) order.push_back(call.what);
    // A drop ends the drag by itself, so no "leave" follows it. The second "enter" is needed
    // because the drag had left the window.
    EXPECT_EQ(order, (std::vector<std::string> { "enter", "over", "leave", "enter", "drop" }));
    // Points in screen coordinates, keys and allowed effects as a drag gives them.
    EXPECT_EQ(target.calls[0].pt.x, 110);
    // The window stands at (100, 50), so the widget's point (10, 20) becomes (110, 70) on the
    // screen.
    EXPECT_EQ(target.calls[0].pt.y, 70);
    EXPECT_EQ(target.calls[0].keys, static_cast<DWORD>(MK_LBUTTON));
    EXPECT_EQ(target.calls[0].allowed, static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE));
    EXPECT_EQ(target.calls[0].text, L"dropped text");
    // The Ctrl modifier of the move event arrives as MK_CONTROL next to the held left button.
    EXPECT_EQ(target.calls[1].keys, static_cast<DWORD>(MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(target.calls[4].pt.x, 150);
    EXPECT_EQ(target.calls[4].text, L"dropped text");

    // Refused: the drop is not accepted.
    target.answer = DROPEFFECT_NONE;
    drag.Enter(QPoint(5, 5));
    EXPECT_FALSE(drag.Move(QPoint(6, 6)));
    EXPECT_FALSE(drag.Drop(QPoint(6, 6)));

    EXPECT_EQ(RevokeDragDrop(hwnd), S_OK);
    EXPECT_EQ(RevokeDragDrop(hwnd), DRAGDROP_E_NOTREGISTERED);
    // Registration took a reference and revoking gave it back, so the test's own is the one left.
    EXPECT_EQ(target.refs, 1);
    size_t before = target.calls.size();
    drag.Enter(QPoint(5, 5));
    // The drag still enters the widget, but no call is recorded once the target is revoked.
    EXPECT_EQ(target.calls.size(), before);
    DestroyWindow(hwnd);
    EXPECT_EQ(RegisterDragDrop(hwnd, &target), DRAGDROP_E_INVALIDHWND);
}

namespace {

// The framework's drop target, as the program's panes derive from it.
class TestDropTarget : public COleDropTarget {
public:
    // Has to be set before a drag starts, since the format is looked up in every callback.
    CLIPFORMAT cf = 0;
    std::string entered, dropped;
    CPoint dropPoint;
    DROPEFFECT OnDragEnter(CWnd *, COleDataObject *pDataObject, DWORD, CPoint) override
    {
        // Data that is missing or empty gives an empty string, which makes the target refuse the
        // drag.
        entered = Bytes(pDataObject);
        return entered.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
    }
    // Moves by default and copies with Ctrl, so the tests can see the key state pass through.
    DROPEFFECT OnDragOver(CWnd *, COleDataObject *pDataObject, DWORD dwKeyState, CPoint) override
    {
        if (!pDataObject->IsDataAvailable(cf)) return DROPEFFECT_NONE;
        return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    BOOL OnDrop(CWnd *, COleDataObject *pDataObject, DROPEFFECT, CPoint point) override
    {
        dropped = Bytes(pDataObject);
        // Kept as the framework hands it over, to check which coordinates it uses.
        dropPoint = point;
        return !dropped.empty();
    }
    // Takes the whole block by its size, so the data needs no terminator. The block from
    // GetGlobalData is the caller's and is freed here after the copy.
    std::string Bytes(COleDataObject *pDataObject)
    {
        HGLOBAL h = pDataObject->GetGlobalData(cf);
        if (h == nullptr) return std::string();
        std::string s(static_cast<const char *>(GlobalLock(h)), GlobalSize(h));
        GlobalUnlock(h);
        GlobalFree(h);
        return s;
    }
};

} // namespace

TEST(DragDrop, AFrameworkTargetGetsTheSourcesOwnDataInClientCoordinates)
{
    HWND hwnd = MakeWindow();
    CWnd wnd;
    // The window was made without the framework, so the CWnd only borrows its handle. Detach gives
    // it back before DestroyWindow, and wnd has nothing to destroy when it goes out of scope.
    wnd.Attach(hwnd);
    TestDropTarget target;
    target.cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Vn Drag Selection"));
    ASSERT_TRUE(target.Register(&wnd));

    // The data of a drag that started in this process is the source's own:
    // offered through the clipboard here to get the MIME data a drag carries.
    auto *pSource = new COleDataSource;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 5);
    memcpy(GlobalLock(h), "shape", 5);
    GlobalUnlock(h);
    pSource->CacheGlobalData(target.cf, h);
    pSource->SetClipboard();
    // The clipboard owns this object, so the clipboard is cleared only after the last drag event
    // has used it.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);

    DragDriver drag { vn::user::WidgetOf(hwnd), data };
    EXPECT_TRUE(drag.Enter(QPoint(10, 10)));
    EXPECT_EQ(target.entered, "shape");
    EXPECT_TRUE(drag.Move(QPoint(12, 12)));
    EXPECT_EQ(drag.lastAction, Qt::MoveAction);
    EXPECT_TRUE(drag.Move(QPoint(12, 12), Qt::ControlModifier));
    EXPECT_EQ(drag.lastAction, Qt::CopyAction);
    EXPECT_TRUE(drag.Drop(QPoint(40, 30)));
    EXPECT_EQ(target.dropped, "shape");
    // The point is the widget's (40, 30) and not the screen's (140, 80): the framework has turned
    // it back into client coordinates.
    EXPECT_EQ(target.dropPoint, CPoint(40, 30));

    // Only copies allowed: a move becomes a copy.
    drag.actions = Qt::CopyAction;
    EXPECT_TRUE(drag.Enter(QPoint(10, 10)));
    EXPECT_TRUE(drag.Drop(QPoint(10, 10)));
    // Without Ctrl this target prefers a move, as seen above, so the copy comes from what the
    // source allows.
    EXPECT_EQ(drag.lastAction, Qt::CopyAction);

    target.Revoke();
    wnd.Detach();
    DestroyWindow(hwnd);
    OleSetClipboard(nullptr);
}

TEST(DragDrop, FilesDroppedOnAWindowThatAcceptsThemArriveAsWmDropFiles)
{
    HWND hwnd = MakeWindow();
    QWidget *widget = vn::user::WidgetOf(hwnd);
    EXPECT_FALSE(widget->acceptDrops());
    DragAcceptFiles(hwnd, TRUE);
    EXPECT_TRUE(widget->acceptDrops());

    QMimeData data;
    // The web address stands between the two files, so the checks below also show that skipping it
    // leaves no gap: index 1 is the second file.
    data.setUrls({ QUrl::fromLocalFile(QStringLiteral("/home/u/one.vec")), QUrl(QStringLiteral("https://example.org/x")),
        QUrl::fromLocalFile(QStringLiteral("/home/u/two.png")) });
    DragDriver drag { widget, &data };
    EXPECT_TRUE(drag.Enter(QPoint(3, 4)));
    EXPECT_TRUE(drag.Drop(QPoint(25, 35)));

    MSG msg {};
    // The message waits in the window's queue. The equal filter bounds take just this message, and
    // PM_REMOVE leaves none behind for the check at the end.
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    auto hDrop = reinterpret_cast<HDROP>(msg.wParam);
    // Only local files travel.
    ASSERT_EQ(DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0), 2u);
    // Without a buffer the call returns the length needed, leaving out the terminator: "/home/u/"
    // is 8 and "two.png" 7, which makes 15.
    EXPECT_EQ(DragQueryFileW(hDrop, 1, nullptr, 0), 15u);
    wchar_t name[MAX_PATH];
    DragQueryFileW(hDrop, 0, name, MAX_PATH);
    EXPECT_EQ(std::wstring(name), L"/home/u/one.vec");
    // The files have the indexes 0 and 1, so 2 is past the end and yields nothing.
    EXPECT_EQ(DragQueryFileW(hDrop, 2, name, MAX_PATH), 0u);
    POINT pt {};
    EXPECT_TRUE(DragQueryPoint(hDrop, &pt));
    // The point is in client coordinates, the same as the widget's position in the drop event.
    EXPECT_EQ(pt.x, 25);
    EXPECT_EQ(pt.y, 35);
    // The same memory is the clipboard's CF_HDROP form.
    auto *drop = static_cast<const DROPFILES *>(GlobalLock(hDrop));
    // The list of names starts directly behind the header, in wide characters.
    EXPECT_EQ(drop->pFiles, sizeof(DROPFILES));
    EXPECT_TRUE(drop->fWide);
    GlobalUnlock(hDrop);
    // Whoever receives the message frees the memory, once, after the last query.
    DragFinish(hDrop);

    // No longer accepting: nothing arrives.
    DragAcceptFiles(hwnd, FALSE);
    drag.Drop(QPoint(1, 1));
    EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST(DragDrop, DamagedDropMemoryReadsAsNoFiles)
{
    // Names without their end, an offset past the block, a block too small.
    auto make = [](DWORD pFiles, const std::wstring &names, size_t extraBytes) {
        // The block holds the header, the names and the extra bytes. Those are zero, so extraBytes
        // decides whether the list has a terminator.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * sizeof(wchar_t) + extraBytes);
        auto *drop = static_cast<DROPFILES *>(GlobalLock(h));
        // The offset is stored as given, even if it points outside the block.
        drop->pFiles = pFiles;
        drop->fWide = TRUE;
        memcpy(drop + 1, names.data(), names.size() * sizeof(wchar_t));
        GlobalUnlock(h);
        return static_cast<HDROP>(h);
    };
    HDROP unterminated = make(sizeof(DROPFILES), L"/a/b", 0);
    EXPECT_EQ(DragQueryFileW(unterminated, 0xFFFFFFFF, nullptr, 0), 1u);
    // With no extra bytes the block ends right after the four characters, and the end of the block
    // has to stand in for the terminator.
    EXPECT_EQ(DragQueryFileW(unterminated, 0, nullptr, 0), 4u);
    DragFinish(unterminated);
    // The offset of 100000 lies far beyond this small block, so nothing may be read there: the
    // count is zero and the point is refused as well.
    HDROP farOffset = make(100000, L"/a", 4);
    EXPECT_EQ(DragQueryFileW(farOffset, 0xFFFFFFFF, nullptr, 0), 0u);
    POINT pt;
    EXPECT_FALSE(DragQueryPoint(farOffset, &pt));
    DragFinish(farOffset);
    // Names off a character boundary are read all the same.
    HDROP offBoundary = make(sizeof(DROPFILES) + 2, std::wstring(L"\0/x\0\0", 5), 4);
    UINT n = DragQueryFileW(offBoundary, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
        wchar_t name[8];
        // What the shifted bytes spell is left open. The check is that each name fits the buffer
        // of eight, which means at most seven characters and the terminator.
        EXPECT_LT(DragQueryFileW(offBoundary, i, name, 8), 8u);
    }
    DragFinish(offBoundary);
    // Three bytes cannot hold the DROPFILES header, so its fields must not be read at all.
    HGLOBAL tiny = GlobalAlloc(GMEM_MOVEABLE, 3);
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(tiny), 0xFFFFFFFF, nullptr, 0), 0u);
    DragFinish(static_cast<HDROP>(tiny));
    EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST(DragDrop, ADragThatThePlatformCannotRunIsCancelled)
{
    vn::user::EnsureGuiApplication();
    auto *pSource = new COleDataSource;
    pSource->CacheGlobalData(CF_TEXT, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4));
    COleDropSource dropSource;
    // An arbitrary value that is no expected result, so the check for DROPEFFECT_NONE proves that
    // the call wrote the effect.
    DWORD effect = 123;
    // Qt's offscreen platform ends every drag at once, as a cancel.
    EXPECT_EQ(DoDragDrop(pSource->GetInterface(&IID_IDataObject) ? static_cast<IDataObject *>(pSource->GetInterface(&IID_IDataObject)) : nullptr,
                  dropSource.GetDropSource(), DROPEFFECT_COPY, &effect),
        DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    // Without a mouse button held, the framework does not start a drag.
    EXPECT_EQ(pSource->DoDragDrop(DROPEFFECT_COPY), static_cast<DROPEFFECT>(DROPEFFECT_NONE));
    // TRUE says that Escape was pressed, which cancels the drag even though the left button is
    // still down.
    EXPECT_EQ(dropSource.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    // This source was not given to the clipboard, so the test still holds the reference that
    // deletes it.
    pSource->InternalRelease();
}

namespace {

class ScrollingView : public CScrollView {
public:
    // CView leaves OnDraw pure virtual, so a class that can be created has to define it, even with
    // nothing to draw.
    void OnDraw(CDC *) override {}
};

} // namespace

TEST(DragDrop, ADragRestingNearAViewsEdgeScrollsItAfterTheDelay)
{
    HWND frame = MakeWindow();
    CWnd parent;
    parent.Attach(frame);
    // A view deletes itself when its window is destroyed, so it is made with new and there is no
    // delete at the end.
    auto *pView = new ScrollingView;
    ASSERT_TRUE(pView->Create(nullptr, L"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &parent, 1));
    // The contents are larger than the 200 by 150 window in both directions, so there is room to
    // scroll.
    pView->SetScrollSizes(MM_TEXT, CSize(1000, 1000));
    TestDropTarget target;
    // The delay is static and shared by all drop targets. It is shortened to keep the test quick
    // and put back afterwards.
    const UINT delay = COleDropTarget::nScrollDelay;
    COleDropTarget::nScrollDelay = 20;

    CRect client;
    pView->GetClientRect(&client);
    // Three pixels above the bottom and halfway across, so that only the bottom edge is near and
    // the horizontal position stays at zero.
    const CPoint nearBottom(client.CenterPoint().x, client.bottom - 3);
    // Inside the inset of the bottom edge: scrolling, but only once the delay passed.
    EXPECT_EQ(target.OnDragScroll(pView, 0, nearBottom), static_cast<DROPEFFECT>(DROPEFFECT_SCROLL | DROPEFFECT_MOVE));
    // The first call just starts the wait. It already reports the scroll effect, but the view has
    // not moved.
    EXPECT_EQ(pView->GetScrollPosition().y, 0);
    Sleep(40);
    // After 40 ms the delay of 20 is over, so the same point now scrolls. Ctrl turns the move
    // reported with it into a copy.
    EXPECT_EQ(target.OnDragScroll(pView, MK_CONTROL, nearBottom), static_cast<DROPEFFECT>(DROPEFFECT_SCROLL | DROPEFFECT_COPY));
    EXPECT_GT(pView->GetScrollPosition().y, 0);
    EXPECT_EQ(pView->GetScrollPosition().x, 0);
    // Away from the edges: no scrolling.
    EXPECT_EQ(target.OnDragScroll(pView, 0, client.CenterPoint()), static_cast<DROPEFFECT>(DROPEFFECT_NONE));

    COleDropTarget::nScrollDelay = delay;
    // The child view goes first, then the wrapper lets go of the frame, and the frame is destroyed
    // last.
    pView->DestroyWindow();
    parent.Detach();
    DestroyWindow(frame);
}
