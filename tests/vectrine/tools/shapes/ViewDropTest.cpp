// The view's drop target: text dragged in from another program reaches the
// edited text; the view's own selection dragged out and back is moved, or
// copied with Ctrl, to where it is dropped; data from elsewhere comes in
// through the import manager, and files it cannot read place nothing; a
// drag off the view that goes nowhere changes nothing.
#include "ShapeToolsFixture.h"

#include "Vectrine/ShapeToolsRes.h"
#include "app/VectrineSrvrItem.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "tools/text/TextMt.h"
#include "model/units/Measure.h"
#include "model/selection/SelectionBox.h"
#include "view/VnOleDropTarget.h"

#include <Common/CmdStack.h>
#include <TestSupport/ArchiveBytes.h>
#include <Story/Story.h>
#include <afxext.h>
#include <afxole.h>
#include <user/Window.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QImage>
#include <QUrl>

#include <climits>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace ShapeToolsTest;

namespace {

// What a drag brings to the view's widget, one event at a time.
struct DragEvents {
    QWidget* widget;
    const QMimeData* data;
    Qt::DropAction last = Qt::IgnoreAction;

    bool Enter(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(widget, &e);
        last = e.dropAction();
        return e.isAccepted();
    }
    bool Move(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QDragMoveEvent e(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(widget, &e);
        last = e.dropAction();
        return e.isAccepted();
    }
    bool Drop(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QDropEvent e(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(widget, &e);
        last = e.dropAction();
        return e.isAccepted();
    }
};

QPoint Q(const CPoint& p) { return QPoint(p.x, p.y); }

class ViewDropTest : public ShapeToolsFixture
{
protected:
    void TearDown() override
    {
        OleSetClipboard(nullptr);
        ShapeToolsFixture::TearDown();
    }
    CVnOleDropTarget* Target() const { return view->GetOleDropTarget(); }
    QWidget* Widget() const { return vn::user::WidgetOf(view->GetSafeHwnd()); }
    std::string ArchiveForm() const
    {
        return TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { doc->GetSpread(0)->Serialize(ar); }));
    }
};

} // namespace

TEST_F(ViewDropTest, TextFromAnotherProgramGoesIntoTheEditedText)
{
    Command(ID_TOOL_TEXT);
    ASSERT_NE(dynamic_cast<CTextMt*>(Tool()), nullptr);
    Click(CPoint(144000, 216000));
    auto* pText = Selection().GetCount() == 1 ? dynamic_cast<CArtTextDo*>(Selection().GetItem(0)) : nullptr;
    ASSERT_NE(pText, nullptr);
    for (const wchar_t c : { L'<', L'>' })
        view->PostMessage(WM_CHAR, c, 1);
    Pump();

    QMimeData text;
    text.setText(QStringLiteral("dropped"));
    DragEvents drag { Widget(), &text };
    // Over the text's end (just right of the click) the story takes the drag.
    const CPoint at = Window(CPoint(144000 + 30000, 216000 - 5000));
    ASSERT_TRUE(drag.Enter(Q(at)));
    EXPECT_TRUE(Target()->StoryOwnsDrag());
    EXPECT_TRUE(drag.Drop(Q(at)));
    const CString after = pText->GetTextAtt()->GetStory()->GetText();
    EXPECT_NE(after.Find(L"dropped"), -1) << CStringA(after).GetString();
    EXPECT_EQ(after.GetLength(), 9);
    EXPECT_FALSE(Target()->StoryOwnsDrag());
}

TEST_F(ViewDropTest, TheOwnSelectionDraggedBackIsMovedOrCopiedAndOtherDataIsCopiedIn)
{
    auto square = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    Selection().SetSingle(square.Get(), 0);
    // The drag's data as the server item offers it.
    CVectrineSrvrItem item(&Selection(), 1);
    COleDataSource* pSource = item.OnGetClipboardData(FALSE, nullptr, nullptr);
    pSource->SetClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    DragEvents drag { Widget(), data };

    struct Case {
        const char* what;
        Qt::KeyboardModifiers mods;
        int objects;  // after the drop
        CRect moved;  // the selection's bounds after the drop
    };
    const Case cases[] = {
        { "move", Qt::NoModifier, 1, CRect(144000, 108000, 216000, 180000) },
        { "copy with Ctrl", Qt::ControlModifier, 2, CRect(216000, 144000, 288000, 216000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selection().RecalcBounds();
        const CPoint anchor = Selection().GetOutlineBounds().CenterPoint();
        CPoint layout = anchor;
        view->GetSpreadToLayoutTransform(0).ApplyTo(layout);
        Target()->SetOwnDrag(CVnOleDropTarget::DragOutline, layout);
        const CPoint from = Window(anchor), to = Window(anchor + CSize(72000, 36000));
        ASSERT_TRUE(drag.Enter(Q(from), c.mods));
        EXPECT_EQ(drag.last, c.mods == Qt::NoModifier ? Qt::MoveAction : Qt::CopyAction);
        ASSERT_TRUE(drag.Move(Q(to), c.mods));
        EXPECT_TRUE(Target()->IsInside());
        EXPECT_TRUE(drag.Drop(Q(to), c.mods));
        EXPECT_FALSE(Target()->IsInside());
        // Dropped here: the drag's starter removes nothing.
        EXPECT_EQ(Target()->GetOwnDragMode(), CVnOleDropTarget::DragNone);
        EXPECT_EQ(doc->GetSpread(0)->GetObjectCount(), c.objects);
        Selection().RecalcBounds();
        // Within the pixel the window point stands for.
        const CRect bounds = Selection().GetOutlineBounds();
        EXPECT_NEAR(bounds.left, c.moved.left, 1500);
        EXPECT_NEAR(bounds.top, c.moved.top, 1500);
    }

    // Without a drag of its own the same data comes in as from another
    // program: copied where it is dropped, through the import manager.
    const int before = doc->GetSpread(0)->GetObjectCount();
    const int steps = UndoCount();
    ASSERT_TRUE(drag.Enter(Q(Window(CPoint(300000, 300000)))));
    EXPECT_TRUE(drag.Move(Q(Window(CPoint(310000, 300000)))));
    EXPECT_EQ(drag.last, Qt::CopyAction);
    EXPECT_TRUE(drag.Drop(Q(Window(CPoint(310000, 300000)))));
    EXPECT_EQ(doc->GetSpread(0)->GetObjectCount(), before + 1);
    EXPECT_EQ(UndoCount(), steps + 1);
}

TEST_F(ViewDropTest, DataOtherProgramsDropThatCannotBeReadPlacesNothing)
{
    // A folder, a file that is no picture, a picture cut short, and a
    // DIB whose header promises more than it holds.
    const std::filesystem::path home = GetSandbox().DataHome();
    std::filesystem::create_directories(home / "dropped-folder");
    const std::string folder = (home / "dropped-folder").string();
    const std::string text = (home / "not-a-picture.png").string();
    const std::string cut = (home / "cut.png").string();
    std::ofstream(text, std::ios::binary) << "hello";
    {
        const unsigned char head[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R' };
        std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    }
    const VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
    for (const std::string& path : { folder, text, cut }) {
        SCOPED_TRACE(path);
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(path)) });
        DragEvents drag { Widget(), &data };
        const int steps = UndoCount();
        drag.Enter(Q(Window(CPoint(300000, 300000))));
        drag.Move(Q(Window(CPoint(310000, 300000))));
        drag.Drop(Q(Window(CPoint(310000, 300000))));
        EXPECT_EQ(doc->GetSpread(0)->GetObjectCount(), 0);
        EXPECT_EQ(UndoCount(), steps);
    }
    VnSetMessageBoxHook(previous);

    // A real picture file is placed.
    const std::string good = (home / "good.png").string();
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(good), "PNG"));
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(good)) });
    DragEvents drag { Widget(), &data };
    ASSERT_TRUE(drag.Enter(Q(Window(CPoint(300000, 300000)))));
    EXPECT_TRUE(drag.Drop(Q(Window(CPoint(310000, 300000)))));
    EXPECT_EQ(doc->GetSpread(0)->GetObjectCount(), 1);
}

TEST_F(ViewDropTest, DraggingTheSelectionOffTheViewThatGoesNowhereChangesNothing)
{
    auto square = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    Selection().SetSingle(square.Get(), 0);
    const int steps = doc->GetCmdStack().UndoSize();
    // The offscreen desktop ends every outside drag at once, as a cancel.
    DragWindow(Window(CPoint(108000, 108000)), CPoint(kWidth + 200, 300));
    EXPECT_EQ(doc->GetSpread(0)->GetObjectCount(), 1);
    EXPECT_EQ(Selection().GetCount(), 1);
    Selection().RecalcBounds();
    EXPECT_EQ(Selection().GetOutlineBounds(), CRect(72000, 72000, 144000, 144000));
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);
    EXPECT_EQ(Target()->GetOwnDragMode(), CVnOleDropTarget::DragNone);
    EXPECT_FALSE(Tool()->IsDragging());
}

// The status line during a drag inside the view is the drag's own ("Moving",
// "Copying" and the frame where the selection would land, in ruler
// coordinates); before and after it, the tool's. Without a tool and without
// a drag nothing replaces the line.
TEST_F(ViewDropTest, TheStatusTextComesFromTheDragInsideBeforeTheTool)
{
    // The view sends its status texts to the application's main window.
    std::unique_ptr<CWinApp> pApp;
    if (AfxGetThread() == nullptr)
        pApp = std::make_unique<CWinApp>(L"ViewDropTest");
    CWinThread* pThread = AfxGetThread();
    ASSERT_NE(pThread, nullptr);
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT indicators[] = { ID_SEPARATOR };
    bar.SetIndicators(indicators, 1);
    CWnd* pMainBefore = pThread->m_pMainWnd;
    pThread->m_pMainWnd = frame;
    SetUnitsPerInch(72000);
    SetHorizontalUnit(kUnitInches);
    SetVerticalUnit(kUnitInches);
    const auto line = [&]() { return bar.GetPaneText(0); };

    auto square = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    Selection().SetSingle(square.Get(), 0);
    const CString description = Selection().GetDescription();
    CString pointerHint;
    pointerHint.LoadString(IDS_TOOL_POINTER_HINT);
    ASSERT_FALSE(pointerHint.IsEmpty());
    view->UpdateMouseFeedback(0x12);
    const CString toolText = line();
    EXPECT_FALSE(toolText.IsEmpty());

    // Own drag of the selection, moved an inch right and half an inch down.
    CVectrineSrvrItem item(&Selection(), 1);
    COleDataSource* pSource = item.OnGetClipboardData(FALSE, nullptr, nullptr);
    pSource->SetClipboard();
    DragEvents drag { Widget(), QGuiApplication::clipboard()->mimeData() };
    Selection().RecalcBounds();
    const CPoint anchor = Selection().GetOutlineBounds().CenterPoint();
    CPoint layout = anchor;
    view->GetSpreadToLayoutTransform(0).ApplyTo(layout);
    Target()->SetOwnDrag(CVnOleDropTarget::DragOutline, layout);
    ASSERT_TRUE(drag.Enter(Q(Window(anchor))));
    ASSERT_TRUE(drag.Move(Q(Window(anchor + CSize(72000, 36000)))));
    ASSERT_TRUE(Target()->IsInside());
    const CString moving = line();
    EXPECT_EQ(moving.Find(L"Moving " + description + L": ("), 0) << CStringA(moving).GetString();
    EXPECT_NE(moving.Find(L"1.00in x 1.00in"), -1) << "the frame's size: " << CStringA(moving).GetString();
    CSelectionBox& box = view->GetSelectionBox();
    EXPECT_NEAR(box.GetTransformedRect().left, 144000, 1500) << "the box where the selection would land";
    ASSERT_TRUE(drag.Move(Q(Window(anchor + CSize(72000, 36000))), Qt::ControlModifier));
    EXPECT_EQ(line().Find(L"Copying " + description), 0) << CStringA(line()).GetString();

    // The tool describes again once the drag has left.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Widget(), &leave);
    EXPECT_FALSE(Target()->IsInside());
    view->UpdateMouseFeedback(0x12);
    EXPECT_EQ(line(), toolText);
    EXPECT_EQ(Target()->GetOwnDragMode(), CVnOleDropTarget::DragOutline);
    Target()->ClearOwnDrag();

    // No tool, no drag: the line stays as it was.
    bar.SetWindowText(L"unchanged");
    CBaseMt* pTool = Tool();
    view->SetTool(nullptr);
    view->UpdateMouseFeedback(0x12);
    EXPECT_EQ(line(), CString(L"unchanged"));
    view->SetTool(pTool);
    pThread->m_pMainWnd = pMainBefore;
    ResetUnitsModule();
}

namespace {

using Bytes = std::vector<BYTE>;

// One format's bytes as another program offers them on a drag.
QString MimeOf(UINT format) { return QStringLiteral("application/x-vn-format;id=%1").arg(format); }

void PutLong(Bytes& bytes, size_t at, LONG value) { std::memcpy(bytes.data() + at, &value, sizeof value); }

// A packed 24-bit DIB of 4 x 3 pixels; the header's height as given.
Bytes PackedDib(LONG height)
{
    Bytes bytes(sizeof(BITMAPINFOHEADER) + 3 * 12, 0x7f);
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = 4;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

Bytes EnhMetafileBits()
{
    const RECT frame { 0, 0, 2540, 1270 };
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ::Rectangle(dc, 0, 0, 96, 48);
    HENHMETAFILE handle = ::CloseEnhMetaFile(dc);
    Bytes bits(::GetEnhMetaFileBits(handle, 0, nullptr));
    ::GetEnhMetaFileBits(handle, static_cast<UINT>(bits.size()), bits.data());
    ::DeleteEnhMetaFile(handle);
    return bits;
}

// A metafile picture as it travels: mapping mode and extents, then the bits.
Bytes MetafilePictBits()
{
    HDC dc = ::CreateMetaFileW(nullptr);
    ::Rectangle(dc, 0, 0, 96, 48);
    HMETAFILE handle = ::CloseMetaFile(dc);
    Bytes bits(12 + ::GetMetaFileBitsEx(handle, 0, nullptr));
    ::GetMetaFileBitsEx(handle, static_cast<UINT>(bits.size() - 12), bits.data() + 12);
    ::DeleteMetaFile(handle);
    PutLong(bits, 0, MM_ANISOTROPIC);
    PutLong(bits, 4, 2540);
    PutLong(bits, 8, 1270);
    return bits;
}

// An enhanced metafile whose frame's top lies further from its bottom than
// an int reaches.
Bytes FrameBeyondInt()
{
    Bytes bits = EnhMetafileBits();
    PutLong(bits, offsetof(ENHMETAHEADER, rclFrame) + offsetof(RECTL, top), INT_MIN);
    return bits;
}

Bytes CutShort(Bytes bytes)
{
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// A file list naming a real picture, its names' offset as given.
Bytes FileList(const std::wstring& name, DWORD namesAt)
{
    Bytes bytes(sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t), 0);
    DROPFILES drop {};
    drop.pFiles = namesAt;
    drop.fWide = TRUE;
    std::memcpy(bytes.data(), &drop, sizeof drop);
    std::memcpy(bytes.data() + sizeof drop, name.data(), name.size() * sizeof(wchar_t));
    return bytes;
}

} // namespace

// Pictures other programs drop come in as objects where they are dropped, in
// one undo step; data whose sizes or counts run past what it holds places
// nothing and leaves the document as it was.
TEST_F(ViewDropTest, PicturesFromOtherProgramsArePlacedWhereDroppedAndDamagedOnesPlaceNothing)
{
    const std::filesystem::path home = GetSandbox().DataHome();
    const std::string good = (home / "listed.png").string();
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(good), "PNG"));
    const std::wstring listed = CString(good.c_str()).GetString();

    struct Case {
        const char* what;
        UINT format;
        Bytes bytes;
        bool placed;
    };
    const Case cases[] = {
        { "a DIB", CF_DIB, PackedDib(3), true },
        { "an enhanced metafile", CF_ENHMETAFILE, EnhMetafileBits(), true },
        { "a metafile picture", CF_METAFILEPICT, MetafilePictBits(), true },
        { "a file list", CF_HDROP, FileList(listed, sizeof(DROPFILES)), true },
        { "a DIB whose header promises more rows than it holds", CF_DIB, PackedDib(3000), false },
        { "a DIB whose header height is negative past its rows", CF_DIB, PackedDib(-3000), false },
        { "an enhanced metafile cut short", CF_ENHMETAFILE, CutShort(EnhMetafileBits()), false },
        { "an enhanced metafile whose frame no int spans", CF_ENHMETAFILE, FrameBeyondInt(), false },
        { "a metafile picture cut short", CF_METAFILEPICT, CutShort(MetafilePictBits()), false },
        { "a file list whose names start past its end", CF_HDROP, FileList(listed, 4000), false },
        { "a file list cut inside its header", CF_HDROP, CutShort(Bytes(sizeof(DROPFILES), 0)), false },
    };
    const VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
    const CPoint at(216000, 288000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(MimeOf(c.format), QByteArray(reinterpret_cast<const char*>(c.bytes.data()), static_cast<qsizetype>(c.bytes.size())));
        DragEvents drag { Widget(), &data };
        const int steps = UndoCount();
        const std::string before = ArchiveForm();
        drag.Enter(Q(Window(at)));
        drag.Move(Q(Window(at)));
        drag.Drop(Q(Window(at)));
        if (!c.placed) {
            EXPECT_EQ(doc->GetSpread(0)->GetObjectCount(), 0);
            EXPECT_EQ(UndoCount(), steps);
            EXPECT_EQ(ArchiveForm(), before);
            continue;
        }
        ASSERT_EQ(doc->GetSpread(0)->GetObjectCount(), 1);
        EXPECT_EQ(UndoCount(), steps + 1);
        Selection().RecalcBounds();
        const CRect bounds = Selection().GetOutlineBounds();
        // Its top-left corner where it was dropped, within the pixel the window point stands for.
        EXPECT_NEAR(bounds.left, at.x, 1500);
        EXPECT_NEAR(bounds.top, at.y, 1500);
        doc->GetCmdStack().Undo();
        EXPECT_EQ(ArchiveForm(), before);
    }
    VnSetMessageBoxHook(previous);
}

// Data from elsewhere shows a box of its own size held at the pointer; the
// view's own selection keeps to one axis while Shift is held and lands where
// its outline showed it; near the view's edge the view scrolls, and back
// inside the drag shows its feedback again.
TEST_F(ViewDropTest, TheFeedbackFollowsTheDataKeepsToAnAxisAndTheEdgeScrolls)
{
    // A DIB of 4 x 3 pixels: 3000 x 2250 units at 96 pixels an inch.
    const Bytes dib = PackedDib(3);
    QMimeData picture;
    picture.setData(MimeOf(CF_DIB), QByteArray(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size())));
    DragEvents outside { Widget(), &picture };
    const CPoint at(216000, 288000);
    ASSERT_TRUE(outside.Enter(Q(Window(at))));
    ASSERT_TRUE(outside.Move(Q(Window(at))));
    EXPECT_EQ(Target()->GetDataSize(), CSize(3000, 2250));
    CPoint layout = at;
    view->GetSpreadToLayoutTransform(0).ApplyTo(layout);
    EXPECT_NEAR(Target()->GetFeedbackRect().left, layout.x, 1500);
    EXPECT_NEAR(Target()->GetFeedbackRect().top, layout.y, 1500);
    EXPECT_NEAR(Target()->GetFeedbackRect().Width(), 3000, 1500);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Widget(), &leave);
    EXPECT_FALSE(Target()->IsInside());

    // The own selection with Shift: the larger move stands alone.
    auto square = ViewTest::Place(*doc, 0, CRect(72000, 72000, 144000, 144000));
    Selection().SetSingle(square.Get(), 0);
    CVectrineSrvrItem item(&Selection(), 1);
    COleDataSource* pSource = item.OnGetClipboardData(FALSE, nullptr, nullptr);
    pSource->SetClipboard();
    DragEvents own { Widget(), QGuiApplication::clipboard()->mimeData() };
    const CPoint anchor(108000, 108000);
    CPoint anchorLayout = anchor;
    view->GetSpreadToLayoutTransform(0).ApplyTo(anchorLayout);
    Target()->SetOwnDrag(CVnOleDropTarget::DragOutline, anchorLayout);
    const CPoint to = Window(anchor + CSize(72000, 20000));
    ASSERT_TRUE(own.Enter(Q(Window(anchor)), Qt::ShiftModifier));
    ASSERT_TRUE(own.Move(Q(to), Qt::ShiftModifier));
    EXPECT_TRUE(own.Drop(Q(to), Qt::ShiftModifier));
    Selection().RecalcBounds();
    EXPECT_NEAR(Selection().GetOutlineBounds().left, 144000, 1500);
    EXPECT_EQ(Selection().GetOutlineBounds().top, 72000) << "the smaller move is dropped";

    // At the right edge the view scrolls; back inside the feedback returns.
    view->SetZoom(4.0);
    Pump();
    const UINT delay = COleDropTarget::nScrollDelay, interval = COleDropTarget::nScrollInterval;
    COleDropTarget::nScrollDelay = COleDropTarget::nScrollInterval = 0;
    const CRect area = view->GetViewArea();
    const CRect shown = view->m_rcVisible;
    ASSERT_TRUE(outside.Enter(Q(area.CenterPoint())));
    outside.Move(QPoint(area.right - 3, area.CenterPoint().y));
    outside.Move(QPoint(area.right - 3, area.CenterPoint().y));
    Pump();
    EXPECT_NE(Target()->GetScrollCode(), 0xFFFF);
    EXPECT_GT(view->m_rcVisible.left, shown.left) << "scrolled towards the right";
    EXPECT_FALSE(Target()->IsInside()) << "no feedback while scrolling";
    outside.Move(Q(area.CenterPoint()));
    EXPECT_EQ(Target()->GetScrollCode(), 0xFFFF);
    EXPECT_TRUE(Target()->IsInside());
    QCoreApplication::sendEvent(Widget(), &leave);
    COleDropTarget::nScrollDelay = delay;
    COleDropTarget::nScrollInterval = interval;
}
