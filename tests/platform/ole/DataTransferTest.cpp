// Data transfer within the process: clipboard formats, media, data
// sources with cached and delayed data, data objects and the clipboard of
// data objects.
#include "OleTestUtil.h"
#include <afxole.h>
#include <memory>
#include <thread>

namespace {

// Global memory holding bytes (made and read through a stream on it, as
// the kernel layer's calls are not at hand here).
HGLOBAL MakeGlobal(const std::string &bytes)
{
    CComPtr<IStream> sp;
    // FALSE keeps the block alive when the stream goes at the end of this function, so the
    // returned handle is the caller's to free or pass on. With TRUE it would already be freed on
    // return.
    CreateStreamOnHGlobal(nullptr, FALSE, &sp);
    // The size leaves out a terminating zero: "cached" becomes six bytes, which is why the tests
    // compare whole byte strings.
    sp->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    HGLOBAL h = nullptr;
    GetHGlobalFromStream(sp, &h);
    return h;
}

// Reads from the start of the block in pieces of up to 256 bytes until a read brings none. The
// handle stays with the caller, as the stream is told not to free it, and a stream that cannot be
// made gives an empty string.
std::string GlobalBytes(HGLOBAL h)
{
    CComPtr<IStream> sp;
    if (FAILED(CreateStreamOnHGlobal(h, FALSE, &sp))) return std::string();
    std::string out;
    char buf[256];
    ULONG cb = 0;
    while (SUCCEEDED(sp->Read(buf, sizeof(buf), &cb)) && cb > 0) out.append(buf, cb);
    return out;
}

// The zeroed medium has no pUnkForRelease, so ReleaseStgMedium frees the handle itself instead of
// calling an owner.
void FreeGlobal(HGLOBAL h)
{
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = h;
    ReleaseStgMedium(&medium);
}

// A source that renders on demand and counts it.
class CountingSource : public COleDataSource {
public:
    // The counters and the flag belong to the test and are only pointed to. They must outlive the
    // source, whose destructor still writes the flag, and they let a test look at the results
    // after the source is gone.
    CountingSource(int *pGlobalRenders, int *pFileRenders, bool *pDeleted)
        : m_pGlobalRenders(pGlobalRenders), m_pFileRenders(pFileRenders), m_pDeleted(pDeleted)
    {
    }
    ~CountingSource() override { *m_pDeleted = true; }
    // The running count goes into the data, so the bytes tell which rendering they came from: the
    // second call yields "rendered 2". The new block passes to the caller.
    BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL *phGlobal) override
    {
        if (lpFormatEtc->cfFormat != s_cfPrivate) return COleDataSource::OnRenderGlobalData(lpFormatEtc, phGlobal);
        ++*m_pGlobalRenders;
        *phGlobal = MakeGlobal("rendered " + std::to_string(*m_pGlobalRenders));
        return TRUE;
    }
    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile *pFile) override
    {
        if (lpFormatEtc->cfFormat != s_cfFile) return FALSE;
        ++*m_pFileRenders;
        // The archive is a local, so its destructor writes the buffered string into pFile before
        // the caller sees TRUE. The file itself stays the caller's.
        CArchive ar(pFile, CArchive::store);
        ar << CString(L"file data");
        return TRUE;
    }
    // Format numbers are known only after registration at run time, so both start at zero. A test
    // that uses delayed data sets them before it announces the formats.
    static CLIPFORMAT s_cfPrivate;
    static CLIPFORMAT s_cfFile;

private:
    int *m_pGlobalRenders;
    int *m_pFileRenders;
    bool *m_pDeleted;
};
CLIPFORMAT CountingSource::s_cfPrivate = 0;
CLIPFORMAT CountingSource::s_cfFile = 0;

} // namespace

TEST(ClipboardFormats, OneFormatPerNameWhateverItsCase)
{
    UINT a = RegisterClipboardFormat(L"Vectrine Shapes");
    UINT b = RegisterClipboardFormat(L"VECTRINE SHAPES");
    UINT c = RegisterClipboardFormat(L"Vectrine Styles");
    // Registered formats are numbered from 0xC000 up, which keeps them apart from the predefined
    // ones such as CF_TEXT.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(RegisterClipboardFormat(L""), 0u);
    wchar_t name[64];
    // The result is the length without the terminator, 8 + 1 + 6 = 15, and the name keeps the case
    // it was first registered with.
    EXPECT_EQ(GetClipboardFormatName(a, name, 64), 15);
    EXPECT_STREQ(name, L"Vectrine Shapes");
    // A buffer of five holds four characters and the terminator, so the name is cut to "Vect" and
    // the result is 4.
    EXPECT_EQ(GetClipboardFormatName(a, name, 5), 4);
    EXPECT_STREQ(name, L"Vect");
    // Predefined formats have no registered name to return.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, 64), 0);
}

TEST(DataSource, CachedDataIsCopiedForEachReader)
{
    CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"Vectrine Test Cache"));
    int renders = 0, fileRenders = 0;
    bool deleted = false;
    auto *pSource = new CountingSource(&renders, &fileRenders, &deleted);
    // The cache takes over the block, so the test does not free it.
    pSource->CacheGlobalData(cf, MakeGlobal("cached"));
    // GetInterface adds no reference, so pData is not released here and is valid just as long as
    // pSource.
    auto *pData = static_cast<IDataObject *>(pSource->GetInterface(&IID_IDataObject));
    ASSERT_NE(pData, nullptr);

    FORMATETC fmt = { cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    EXPECT_EQ(pData->QueryGetData(&fmt), S_OK);
    STGMEDIUM m1 {}, m2 {};
    ASSERT_EQ(pData->GetData(&fmt, &m1), S_OK);
    ASSERT_EQ(pData->GetData(&fmt, &m2), S_OK);
    EXPECT_EQ(m1.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    // Different handles show that each reader got a block of its own. Both media can then be
    // released without harming the cached data.
    EXPECT_NE(m1.hGlobal, m2.hGlobal);
    EXPECT_EQ(GlobalBytes(m1.hGlobal), "cached");
    ReleaseStgMedium(&m1);
    ReleaseStgMedium(&m2);

    // The medium must match as well as the format number: the data is cached as global memory, so
    // asking for a storage fails.
    FORMATETC wrongMedium = { cf, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    STGMEDIUM none {};
    EXPECT_EQ(pData->GetData(&wrongMedium, &none), DV_E_FORMATETC);
    FORMATETC wrongAspect = { cf, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL };
    EXPECT_EQ(pData->QueryGetData(&wrongAspect), DV_E_FORMATETC);

    CComPtr<IEnumFORMATETC> spEnum;
    ASSERT_EQ(pData->EnumFormatEtc(DATADIR_GET, &spEnum), S_OK);
    FORMATETC listed[4];
    ULONG n = 0;
    // Four entries are asked for and one exists, so Next reports S_FALSE and puts the true number
    // in n.
    EXPECT_EQ(spEnum->Next(4, listed, &n), S_FALSE);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(listed[0].cfFormat, cf);
    EXPECT_EQ(renders, 0);

    // The last reference deletes the source.
    pSource->InternalRelease();
    // The enumerator is still in scope here, so this would fail if it held a reference that kept
    // the source alive.
    EXPECT_TRUE(deleted);
}

TEST(DataSource, DelayedDataIsRenderedOnlyWhenPasted)
{
    CountingSource::s_cfPrivate = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"Vectrine Test Private"));
    CountingSource::s_cfFile = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"Vectrine Test File"));
    int renders = 0, fileRenders = 0;
    bool deleted = false;
    auto *pSource = new CountingSource(&renders, &fileRenders, &deleted);
    // From here to the first paste only the promise of the format exists. The text below is cached
    // instead and needs no rendering.
    pSource->DelayRenderData(CountingSource::s_cfPrivate);
    pSource->DelayRenderFileData(CountingSource::s_cfFile);
    pSource->CacheGlobalData(CF_UNICODETEXT, MakeGlobal("text"));
    // SetClipboard hands the test's own reference to the clipboard, so this test has no
    // InternalRelease and must not use pSource once the clipboard has let go.
    pSource->SetClipboard();
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), pSource);
    EXPECT_EQ(renders, 0);

    {
        // The inner scope ends this data object before the flush, so that nothing it refers to can
        // delay the deletion checked there.
        COleDataObject data;
        ASSERT_TRUE(data.AttachClipboard());
        EXPECT_TRUE(data.IsDataAvailable(CountingSource::s_cfPrivate));
        EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
        EXPECT_EQ(renders, 0);
        int formats = 0;
        FORMATETC fmt;
        data.BeginEnumFormats();
        while (data.GetNextFormat(&fmt)) ++formats;
        // The private, file and text formats make three. Listing them must not render, as the next
        // check shows.
        EXPECT_EQ(formats, 3);
        EXPECT_EQ(renders, 0);

        HGLOBAL h = data.GetGlobalData(CountingSource::s_cfPrivate);
        EXPECT_EQ(renders, 1);
        EXPECT_EQ(GlobalBytes(h), "rendered 1");
        FreeGlobal(h);
        // A second paste through a data object renders again: the result of the first is not kept,
        // so the count goes from 1 to 2.
        h = data.GetGlobalData(CountingSource::s_cfPrivate);
        EXPECT_EQ(renders, 2);
        FreeGlobal(h);

        // File data, through a stream and through global memory.
        for (DWORD tymed : { DWORD(TYMED_ISTREAM), DWORD(TYMED_HGLOBAL) }) {
            FORMATETC ask = { CountingSource::s_cfFile, nullptr, DVASPECT_CONTENT, -1, tymed };
            std::unique_ptr<CFile> pFile(data.GetFileData(CountingSource::s_cfFile, &ask));
            ASSERT_NE(pFile, nullptr);
            // Declared after pFile, the archive is destroyed first, while the file it reads from
            // still exists.
            CArchive ar(pFile.get(), CArchive::load);
            CString s;
            ar >> s;
            EXPECT_EQ(s, CString(L"file data"));
        }
        EXPECT_EQ(fileRenders, 2);
    }

    // Flushing renders each format once and lets the source go.
    COleDataSource::FlushClipboard();
    // Two pastes and the flush make three renderings of the private format.
    EXPECT_EQ(renders, 3);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);
    COleDataObject after;
    ASSERT_TRUE(after.AttachClipboard());
    HGLOBAL h = after.GetGlobalData(CountingSource::s_cfPrivate);
    // The text "rendered 3" shows that the bytes come from the flush, and the unchanged count
    // below shows that no source was asked again.
    EXPECT_EQ(GlobalBytes(h), "rendered 3");
    FreeGlobal(h);
    h = after.GetGlobalData(CF_UNICODETEXT);
    EXPECT_EQ(GlobalBytes(h), "text");
    FreeGlobal(h);
    EXPECT_EQ(renders, 3);

    OleSetClipboard(nullptr);
    COleDataObject empty;
    // Attaching succeeds on an empty clipboard too; the emptiness shows only when a format is
    // asked for.
    ASSERT_TRUE(empty.AttachClipboard());
    EXPECT_FALSE(empty.IsDataAvailable(CF_UNICODETEXT));
}

TEST(DataSource, ReplacingTheClipboardReleasesTheOldSource)
{
    int renders = 0, fileRenders = 0;
    bool firstDeleted = false, secondDeleted = false;
    auto *pFirst = new CountingSource(&renders, &fileRenders, &firstDeleted);
    pFirst->CacheGlobalData(CF_TEXT, MakeGlobal("one"));
    pFirst->SetClipboard();
    // This pointer carries no reference. It is good until the second source takes the clipboard,
    // which deletes the first.
    LPDATAOBJECT lpFirst = static_cast<LPDATAOBJECT>(pFirst->GetInterface(&IID_IDataObject));
    EXPECT_EQ(OleIsCurrentClipboard(lpFirst), S_OK);
    auto *pSecond = new CountingSource(&renders, &fileRenders, &secondDeleted);
    pSecond->CacheGlobalData(CF_TEXT, MakeGlobal("two"));
    pSecond->SetClipboard();
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    OleSetClipboard(nullptr);
    EXPECT_TRUE(secondDeleted);
}

TEST(StgMedium, ReleaseGoesThroughTheOwnerWhenThereIsOne)
{
    CComPtr<IStream> spStream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &spStream), S_OK);
    // This reference is the one the medium gives up. The count goes 1, 2 and back to 1, so the
    // AddRef used as a probe below returns 2.
    spStream.p->AddRef();
    STGMEDIUM medium {};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = spStream;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_NULL));
    EXPECT_EQ(spStream.p->AddRef(), 2u);
    spStream.p->Release();

    // With an owner, the owner is released and the data left alone.
    CComPtr<IStream> spOwner;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &spOwner), S_OK);
    spOwner.p->AddRef();
    HGLOBAL h = MakeGlobal("kept");
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = h;
    medium.pUnkForRelease = spOwner;
    ReleaseStgMedium(&medium);
    // The block can still be read because only the owner's reference was dropped. The test
    // therefore has to free it itself.
    EXPECT_EQ(GlobalBytes(h), "kept");
    EXPECT_EQ(spOwner.p->AddRef(), 2u);
    spOwner.p->Release();
    FreeGlobal(h);

    HGLOBAL original = MakeGlobal("dup");
    HANDLE copy = OleDuplicateData(original, CF_TEXT, 0);
    EXPECT_NE(copy, original);
    EXPECT_EQ(GlobalBytes(copy), "dup");
    FreeGlobal(copy);
    FreeGlobal(original);
}

namespace {

// Makes handles such as 0x1003 that belong to no window. They serve as identities for the
// clipboard to report back, and must not be used where a real window is needed.
HWND FakeWindow(int n) { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x1000 + n)); }

// Emptying needs the clipboard open, and closing lets other threads open it again. A failed ASSERT
// leaves only this helper, not the test that called it.
void ClearClipboard()
{
    ASSERT_TRUE(OpenClipboard(FakeWindow(0)));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(CloseClipboard());
}

} // namespace

TEST(Clipboard, OneThreadAtATimeOpensIt)
{
    ASSERT_TRUE(OpenClipboard(FakeWindow(1)));
    EXPECT_EQ(GetOpenClipboardWindow(), FakeWindow(1));
    // A second thread is needed because the clipboard is held by a thread, not by the window
    // handle alone.
    std::thread([] {
        EXPECT_FALSE(OpenClipboard(FakeWindow(2)));
        EXPECT_FALSE(EmptyClipboard());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
        // A refused handle stays the caller's.
        HGLOBAL h = MakeGlobal("no");
        EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
        FreeGlobal(h);
        EXPECT_FALSE(CloseClipboard());
        // The data object side waits for the clipboard to be closed too.
        EXPECT_EQ(OleSetClipboard(nullptr), CLIPBRD_E_CANT_OPEN);
    }).join();
    // The refused calls on the other thread have not closed it, so the holder's close succeeds
    // once and fails the second time.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
}

TEST(Clipboard, HandlesPutThereAreReadBackAndSeenAsDataObjects)
{
    ClearClipboard();
    CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"Vectrine Test Win32"));
    ASSERT_TRUE(OpenClipboard(FakeWindow(3)));
    // Emptying makes the window that opened the clipboard its owner, which is why FakeWindow(3) is
    // reported after the close.
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL hText = MakeGlobal("text");
    // On success the same handle comes back and the block now belongs to the clipboard, so the
    // test does not free it.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, hText), hText);
    EXPECT_NE(SetClipboardData(cf, MakeGlobal("private")), nullptr);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), hText);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    // Zero starts the listing, each result is passed in to get the next, and zero ends it. The
    // order is that in which the formats were put.
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_UNICODETEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), static_cast<UINT>(cf));
    EXPECT_EQ(EnumClipboardFormats(cf), 0u);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), FakeWindow(3));
    EXPECT_TRUE(IsClipboardFormatAvailable(cf));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    // Unlike GetClipboardData, this gives the caller a block to free.
    HGLOBAL h = data.GetGlobalData(cf);
    EXPECT_EQ(GlobalBytes(h), "private");
    FreeGlobal(h);
    EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
    ClearClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(cf));
}

TEST(Clipboard, DataObjectFormatsAreRenderedOnceForTheWindowsCalls)
{
    int renders = 0, fileRenders = 0;
    bool deleted = false;
    CountingSource::s_cfPrivate = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"Vectrine Test Private"));
    auto *pSource = new CountingSource(&renders, &fileRenders, &deleted);
    pSource->DelayRenderData(CountingSource::s_cfPrivate);
    pSource->SetClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CountingSource::s_cfPrivate));
    EXPECT_EQ(renders, 0);
    ASSERT_TRUE(OpenClipboard(FakeWindow(4)));
    HANDLE h1 = GetClipboardData(CountingSource::s_cfPrivate);
    // The first call keeps what it rendered, so the second returns the same handle without asking
    // the source. The handle is the clipboard's and ends with EmptyClipboard below.
    HANDLE h2 = GetClipboardData(CountingSource::s_cfPrivate);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(GlobalBytes(h1), "rendered 1");
    // Emptying lets the source go.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_TRUE(deleted);
    ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, DelayedFormatsAreRenderedByTheOwnerWhenAskedFor)
{
    CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat(L"Vectrine Test Delayed"));
    ASSERT_TRUE(OpenClipboard(FakeWindow(5)));
    ASSERT_TRUE(EmptyClipboard());
    // A null handle promises the format without data, and the result is null as well. The format
    // still counts as available.
    EXPECT_EQ(SetClipboardData(cf, nullptr), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(cf));

    // No one to render it yet.
    ASSERT_TRUE(OpenClipboard(FakeWindow(6)));
    EXPECT_EQ(GetClipboardData(cf), nullptr);

    // The owner renders on its own thread, as WM_RENDERFORMAT would have it.
    static HWND s_askedOwner;
    // The hook's lambda captures nothing, so what it learns goes into statics, which are reset in
    // case the test runs more than once.
    static int s_asked;
    s_askedOwner = nullptr;
    s_asked = 0;
    VnSetClipboardRenderHook([](HWND hwndOwner, UINT format) {
        s_askedOwner = hwndOwner;
        ++s_asked;
        // The join makes sure the data is in place before the hook returns to the waiting
        // GetClipboardData. While a format is being rendered, this thread may set it without
        // opening the clipboard.
        std::thread([format] { SetClipboardData(format, MakeGlobal("late")); }).join();
    });
    HANDLE h = GetClipboardData(cf);
    EXPECT_EQ(GlobalBytes(h), "late");
    EXPECT_EQ(GetClipboardData(cf), h);
    EXPECT_EQ(s_asked, 1);
    // The owner asked is window 5, which emptied the clipboard and made the promise, not window 6,
    // which has it open for reading.
    EXPECT_EQ(s_askedOwner, FakeWindow(5));
    ASSERT_TRUE(CloseClipboard());
    // The hook is shared by the whole process and would otherwise stay in force for later tests.
    VnSetClipboardRenderHook(nullptr);

    // Read through the data object side, the rendering is asked for too.
    ASSERT_TRUE(OpenClipboard(FakeWindow(5)));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(cf, nullptr);
    ASSERT_TRUE(CloseClipboard());
    VnSetClipboardRenderHook([](HWND, UINT format) { SetClipboardData(format, MakeGlobal("via data object")); });
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    HGLOBAL copy = data.GetGlobalData(cf);
    EXPECT_EQ(GlobalBytes(copy), "via data object");
    FreeGlobal(copy);
    VnSetClipboardRenderHook(nullptr);
    ClearClipboard();
}
