// The clipboard through the desktop's: formats as MIME types, rendered on
// paste, converted to and from what other programs offer, and (under a
// virtual X server) exchanged between two processes of the program.
#include "OleTestUtil.h"
#include <TestSupport/Programs.h>
#include <afxole.h>
#include <shellapi.h>
#include <user/Window.h>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies exactly n bytes, so a caller who wants a terminator has to count it in n. If the block
// cannot be locked, nothing is copied and the handle is returned as it is.
HGLOBAL MakeBlock(const void *data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (void *p = GlobalLock(h)) {
        memcpy(p, data, n);
        GlobalUnlock(h);
    }
    return h;
}

std::string BlockString(HGLOBAL h)
{
    const char *p = h ? static_cast<const char *>(GlobalLock(h)) : nullptr;
    std::string s(p ? p : "", p ? GlobalSize(h) : 0);
    if (p) GlobalUnlock(h);
    return s;
}

QClipboard *Desktop()
{
    // The application object has to exist before Qt's clipboard can be asked for.
    vn::user::EnsureGuiApplication();
    return QGuiApplication::clipboard();
}

// Renders one private format on demand and counts it.
class PasteCountingSource : public COleDataSource {
public:
    // The format is fixed when the source is made. The counter must outlive the source, and so
    // must the flag, which may be null when a test does not care about deletion.
    PasteCountingSource(CLIPFORMAT cf, int *pRenders, bool *pDeleted) : m_cf(cf), m_pRenders(pRenders), m_pDeleted(pDeleted) {}
    ~PasteCountingSource() override
    {
        if (m_pDeleted) *m_pDeleted = true;
    }
    // Gives the 13 letters and spaces without a terminator, so the tests can compare the MIME data
    // with exactly those bytes. Other formats are refused and not counted.
    BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal) override
    {
        if (lpFormatEtc->cfFormat != m_cf) return FALSE;
        ++*m_pRenders;
        *phGlobal = MakeBlock("drawing bytes", 13);
        return TRUE;
    }

private:
    CLIPFORMAT m_cf;
    int *m_pRenders;
    bool *m_pDeleted;
};

} // namespace

TEST(DesktopClipboard, PrivateFormatIsOfferedByNameAndRenderedOnlyWhenPasted)
{
    // Called for its side effect: the application exists before the source is put on the
    // clipboard.
    Desktop();
    CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Vn Selection 8.0"));
    int renders = 0;
    bool deleted = false;
    auto *pSource = new PasteCountingSource(cf, &renders, &deleted);
    pSource->DelayRenderData(cf);
    pSource->SetClipboard();

    const QMimeData *mime = Desktop()->mimeData();
    ASSERT_NE(mime, nullptr);
    // The registered name is percent-encoded within the MIME type, so each space of "Vn Selection
    // 8.0" appears as %20.
    const QString type = QStringLiteral("application/x-vn-format;name=Vn%20Selection%208.0");
    EXPECT_TRUE(mime->formats().contains(type));
    EXPECT_EQ(renders, 0);
    // Asking for the bytes is the paste. Listing the types above left the count at zero, and this
    // call brings it to one.
    EXPECT_EQ(mime->data(type), QByteArray("drawing bytes"));
    EXPECT_EQ(renders, 1);

    // Another program takes the clipboard: the source goes and is no longer ours.
    Desktop()->setText(QStringLiteral("someone else"));
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
    EXPECT_TRUE(deleted);
    // The private format goes with its source, while the newcomer's plain text shows up as
    // CF_UNICODETEXT.
    EXPECT_FALSE(IsClipboardFormatAvailable(cf));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST(DesktopClipboard, TextCrossesBothWays)
{
    // The last character lies outside the 16-bit range, so QString holds it as two units. The
    // comparison below fails if the conversion splits or drops them.
    Desktop()->setText(QStringLiteral("caf\u00e9 \U0001F600"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The pointer is into the clipboard's own block, so it is not freed here and is not used after
    // EmptyClipboard. Building a string from it relies on the terminator.
    auto *wide = static_cast<const wchar_t *>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide), L"caf\u00e9 \U0001F600");
    EXPECT_NE(GetClipboardData(CF_TEXT), nullptr);

    // Text of ours, as other programs read it.
    ASSERT_TRUE(EmptyClipboard());
    const wchar_t ours[] = L"na\u00efve text";
    // sizeof counts the terminator, which CF_UNICODETEXT needs. The desktop's text compares equal
    // without it, so it is not passed on as a character.
    SetClipboardData(CF_UNICODETEXT, MakeBlock(ours, sizeof(ours)));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(Desktop()->text(), QStringLiteral("na\u00efve text"));
}

TEST(DesktopClipboard, ImagesCrossAsDibAndPng)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    // One pixel differs, and it sits in a corner, so a picture that is flipped, mirrored or has
    // its colours swapped fails the checks.
    image.setPixelColor(2, 0, QColor(200, 100, 50));
    Desktop()->setImage(image);

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    ASSERT_TRUE(data.IsDataAvailable(CF_DIB));
    HGLOBAL hDib = data.GetGlobalData(CF_DIB);
    ASSERT_NE(hDib, nullptr);
    auto *bih = static_cast<const BITMAPINFOHEADER *>(GlobalLock(hDib));
    ASSERT_NE(bih, nullptr);
    EXPECT_EQ(bih->biWidth, 3);
    EXPECT_EQ(bih->biHeight, 2);
    ASSERT_EQ(bih->biBitCount, 32);
    // Bottom-up rows of BGRA: the top right pixel is in the last row.
    const BYTE *px = reinterpret_cast<const BYTE *>(bih + 1) + 12 + 2 * 4;
    // A row of three pixels takes 12 bytes and the bottom row comes first, so the top row starts
    // at 12 and its third pixel at 12 + 8 = 20 past the header. Red is the third byte of a pixel.
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[0], 50);
    GlobalUnlock(hDib);
    data.Release();

    // Our DIB, as other programs read it: a PNG of the same pixels.
    auto *pSource = new COleDataSource;
    // The block from GetGlobalData is the test's own and outlived the data object. It now passes
    // to the new source, so it is not freed here.
    pSource->CacheGlobalData(CF_DIB, hDib);
    pSource->SetClipboard();
    const QMimeData *mime = Desktop()->mimeData();
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("image/png")));
    QImage back = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixelColor(2, 0), QColor(200, 100, 50));
    // A pixel of the lower row in the plain colour shows that the rows were turned back the right
    // way up.
    EXPECT_EQ(back.pixelColor(0, 1), QColor(10, 20, 30));
}

TEST(DesktopClipboard, FileListsCrossAsUriLists)
{
    auto *mime = new QMimeData;
    // The space and the accented letters are percent-encoded in a URL, so the names come out right
    // only if they are decoded to paths.
    mime->setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a b.vec")), QUrl::fromLocalFile(QStringLiteral("/tmp/\u00e9t\u00e9.png")) });
    Desktop()->setMimeData(mime);
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    HGLOBAL hDrop = data.GetGlobalData(CF_HDROP);
    ASSERT_NE(hDrop, nullptr);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0), 2u);
    wchar_t name[MAX_PATH];
    // The length leaves out the terminator: "/tmp/" is 5, the accented name 3 and ".png" 4, which
    // makes 12.
    EXPECT_EQ(DragQueryFileW(hDrop, 1, name, MAX_PATH), 12u);
    EXPECT_EQ(std::wstring(name), L"/tmp/\u00e9t\u00e9.png");
    // A buffer too small gets what fits, terminated.
    EXPECT_EQ(DragQueryFileW(hDrop, 0, name, 5), 4u);
    EXPECT_EQ(std::wstring(name), L"/tmp");
    data.Release();

    auto *pSource = new COleDataSource;
    // The cache takes the block over, and the same memory that was read from the desktop is
    // offered back to it.
    pSource->CacheGlobalData(CF_HDROP, hDrop);
    pSource->SetClipboard();
    QList<QUrl> urls = Desktop()->mimeData()->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), QStringLiteral("/tmp/a b.vec"));
}

TEST(DesktopClipboard, FlushRendersEverythingAndLetsTheSourceGo)
{
    CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Vn Flushed"));
    int renders = 0;
    bool deleted = false;
    auto *pSource = new PasteCountingSource(cf, &renders, &deleted);
    pSource->DelayRenderData(cf);
    pSource->SetClipboard();
    COleDataSource::FlushClipboard();
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(deleted);
    const QString type = QStringLiteral("application/x-vn-format;name=Vn%20Flushed");
    // The source is already deleted, so these bytes come from what the flush stored, and the count
    // stays at one.
    EXPECT_EQ(Desktop()->mimeData()->data(type), QByteArray("drawing bytes"));
    EXPECT_EQ(renders, 1);
}

TEST(DesktopClipboard, DamagedDataFromOutsideIsRefused)
{
    // A "DIB" too short for its header, and metafile bytes that are not one.
    auto *mime = new QMimeData;
    // The id in the type is the number of a predefined format, here CF_DIB. Six bytes are far
    // fewer than the 40 of a BITMAPINFOHEADER.
    mime->setData(QStringLiteral("application/x-vn-format;id=8"), QByteArray("\x28\0\0\0\xff\xff", 6));
    mime->setData(QStringLiteral("application/x-vn-format;id=14"), QByteArray("not a metafile"));
    // The type promises a storage, but 600 equal letters are not a compound file, so opening them
    // as one has to fail.
    mime->setData(QStringLiteral("application/x-vn-format;name=Embed%20Source;medium=storage"), QByteArray(600, 'x'));
    mime->setData(QStringLiteral("application/x-vn-format;id=2"), QByteArray("bitmaps do not travel as bytes"));
    Desktop()->setMimeData(mime);
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    STGMEDIUM medium {};
    EXPECT_FALSE(data.GetData(CF_ENHMETAFILE, &medium));
    FORMATETC fmt = { static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Embed Source")), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    EXPECT_FALSE(data.GetData(fmt.cfFormat, &medium, &fmt));
    // A CF_BITMAP is a handle and not a run of bytes, so this type is not even listed as
    // available.
    EXPECT_FALSE(data.IsDataAvailable(CF_BITMAP));
    // The DIB's bytes are handed over as they came; drawing them is checked where they are used.
    HGLOBAL h = data.GetGlobalData(CF_DIB);
    EXPECT_EQ(h ? GlobalSize(h) : 0u, 6u);
    if (h) GlobalFree(h);
}

// --- two processes ----------------------------------------------------------------

using TestSupport::Child;
using TestSupport::VirtualDisplay;

TEST(DesktopClipboard, TwoProcessesExchangeAPrivateFormatRenderedOnPaste)
{
    VirtualDisplay x;
    if (!x.Start()) GTEST_SKIP() << "no virtual X server (Xvfb) to share a clipboard on";
    // Both children get the same display, which is what lets them share a clipboard, and the xcb
    // platform, which talks to the X server.
    const std::vector<std::string> env = { "DISPLAY=" + x.display, "QT_QPA_PLATFORM=xcb" };
    const std::string peer = VN_OLE_CLIP_PEER;

    Child owner;
    ASSERT_TRUE(owner.Start({ peer, "put", "Vn Selection 8.0", "shapes-and-layers" }, env));
    // Waiting for this line keeps the reader from starting before the owner has put its data on
    // the clipboard.
    ASSERT_EQ(owner.ReadLine(), "ready");
    owner.Say("count");
    EXPECT_EQ(owner.ReadLine(), "renders=0");

    Child reader;
    ASSERT_TRUE(reader.Start({ peer, "get", "Vn Selection 8.0" }, env));
    // The lines are read in the order the peer prints them: first the private format, then the
    // text.
    EXPECT_EQ(reader.ReadLine(), "private=shapes-and-layers");
    EXPECT_EQ(reader.ReadLine(), "text=from the peer \xc3\xa9");
    EXPECT_EQ(reader.Wait(), 0);
    owner.Say("count");
    // The count goes from zero to one, so the data was rendered in the owner's process because of
    // the reader's paste.
    EXPECT_EQ(owner.ReadLine(), "renders=1");

    // A format the owner does not offer is not there for the reader.
    Child other;
    ASSERT_TRUE(other.Start({ peer, "get", "Vn Other Format" }, env));
    EXPECT_EQ(other.ReadLine(), "private-missing");
    EXPECT_EQ(other.Wait(), 0);

    // The owner has to live until the readers are done, because it renders the data when they ask
    // for it.
    owner.Say("quit");
    EXPECT_EQ(owner.Wait(), 0);
}

TEST(DesktopClipboard, StoragesAndMetafilesTravelWholeToAnotherInstance)
{
    // What one instance offers...
    const CLIPFORMAT cfEmbed = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Embed Source"));
    CComPtr<ILockBytes> bytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    IStorage *pStorage = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, kCreate, 0, &pStorage), S_OK);
    {
        // The braces release the stream before the storage is committed and handed over.
        CComPtr<IStream> stream;
        ASSERT_EQ(pStorage->CreateStream(L"Contents", kCreate, 0, 0, &stream), S_OK);
        stream->Write("object data", 11, nullptr);
    }
    pStorage->Commit(STGC_DEFAULT);
    HDC hdc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(hdc, 0, 0, 10, 10);
    HENHMETAFILE hEmf = CloseEnhMetaFile(hdc);
    // The size is taken now because the metafile handle is about to pass to the source. A null
    // buffer asks only for the number of bytes.
    UINT emfSize = GetEnhMetaFileBits(hEmf, 0, nullptr);

    auto *pSource = new COleDataSource;
    STGMEDIUM medium {};
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = pStorage;
    pSource->CacheData(cfEmbed, &medium);
    // The medium is cleared, not released: the storage in it now belongs to the source's cache.
    medium = STGMEDIUM {};
    medium.tymed = TYMED_ENHMF;
    medium.hEnhMetaFile = hEmf;
    pSource->CacheData(CF_ENHMETAFILE, &medium);
    pSource->SetClipboard();
    const QMimeData *offered = Desktop()->mimeData();
    const QString storageType = QStringLiteral("application/x-vn-format;name=Embed%20Source;medium=storage");
    const QString emfType = QStringLiteral("application/x-vn-format;id=14");
    ASSERT_TRUE(offered->hasFormat(storageType));
    ASSERT_TRUE(offered->hasFormat(emfType));

    // ...the other reads, from the bytes that crossed.
    auto *arrived = new QMimeData;
    // Only bytes are copied into the new object, so no handle or pointer of the first offer can
    // help the reader. The copies are made before setMimeData replaces that offer, after which
    // "offered" must not be used.
    arrived->setData(storageType, offered->data(storageType));
    arrived->setData(emfType, offered->data(emfType));
    Desktop()->setMimeData(arrived);
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    FORMATETC fmt = { cfEmbed, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    ASSERT_TRUE(data.GetData(cfEmbed, &medium, &fmt));
    ASSERT_EQ(medium.tymed, static_cast<DWORD>(TYMED_ISTORAGE));
    {
        CComPtr<IStream> stream;
        // Streams of a storage are opened for exclusive use. The braces close this one before the
        // storage is released with its medium.
        ASSERT_EQ(medium.pstg->OpenStream(L"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
        char buf[16] = {};
        ULONG got = 0;
        stream->Read(buf, sizeof(buf), &got);
        EXPECT_EQ(std::string(buf, got), "object data");
    }
    ReleaseStgMedium(&medium);
    fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
    ASSERT_TRUE(data.GetData(CF_ENHMETAFILE, &medium, &fmt));
    EXPECT_EQ(GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr), emfSize);
    ReleaseStgMedium(&medium);
}
