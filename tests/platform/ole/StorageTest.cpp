// Compound files: creating, reading back, names, elements, streams,
// transactions, copying, byte arrays and sharing.
#include "OleTestUtil.h"
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// {1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101}
DEFINE_GUID(CLSID_TestDoc, 0x1E2D3C4B, 0x5A69, 0x4788, 0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1, 0x01);
// {1E2D3C4B-5A69-4788-97A6-B5C4D3E2F102}
DEFINE_GUID(CLSID_TestItem, 0x1E2D3C4B, 0x5A69, 0x4788, 0x97, 0xA6, 0xB5, 0xC4, 0xD3, 0xE2, 0xF1, 0x02);


// Streams of the sizes where the layout changes: empty, mini sectors, the
// mini stream cut-off, whole sectors.
const size_t kSizes[] = { 0, 1, 63, 64, 65, 4095, 4096, 4097, 513, 100000 };

// Fills pRoot with streams, classes and nested storages and returns the map that DumpTree should
// then give. It does not commit, so a caller with a transacted root must. It checks with EXPECT
// because ASSERT needs a function that returns void.
TreeMap WriteSample(IStorage *pRoot)
{
    TreeMap expect;
    EXPECT_EQ(pRoot->SetClass(CLSID_TestDoc), S_OK);
    expect[L"/"] = "{1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101}";
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        std::wstring name = L"Stream" + std::to_wstring(kSizes[i]);
        // The index serves as the pattern's seed, which later tests rely on: Stream64 is entry 3,
        // so its bytes are Pattern(64, 3), and Stream100000 is entry 9.
        std::string bytes = Pattern(kSizes[i], static_cast<unsigned>(i));
        EXPECT_EQ(WriteStream(pRoot, name.c_str(), bytes), S_OK);
        expect[L"/" + name] = bytes;
    }
    CComPtr<IStorage> spItem;
    EXPECT_EQ(pRoot->CreateStorage(L"Item 1", kCreate, 0, 0, &spItem), S_OK);
    EXPECT_EQ(WriteClassStg(spItem, CLSID_TestItem), S_OK);
    expect[L"/Item 1/"] = "{1E2D3C4B-5A69-4788-97A6-B5C4D3E2F102}";
    // The literal is split because C is a hex digit: written in one piece, the escape would read
    // as \x01C and swallow the first letter.
    EXPECT_EQ(WriteStream(spItem, L"\x01" L"CompObj", "compobj"), S_OK);
    expect[L"/Item 1/\x01" L"CompObj"] = "compobj";
    CComPtr<IStorage> spDeep;
    EXPECT_EQ(spItem->CreateStorage(L"Nested", kCreate, 0, 0, &spDeep), S_OK);
    // No class is set on this storage, so the null class is expected.
    expect[L"/Item 1/Nested/"] = "{00000000-0000-0000-0000-000000000000}";
    EXPECT_EQ(WriteStream(spDeep, L"Contents", Pattern(5000, 77)), S_OK);
    expect[L"/Item 1/Nested/Contents"] = Pattern(5000, 77);
    return expect;
}

} // namespace

// Writes the sample once with each sector size, then checks the raw file and the tree read back
// from it.
TEST(StorageFile, WhatIsWrittenReadsBackInBothSectorSizes)
{
    TempFolder dir;
    for (ULONG sectorSize : { 512u, 4096u }) {
        SCOPED_TRACE(sectorSize);
        std::wstring path = dir.Wide("doc" + std::to_string(sectorSize) + ".vn");
        TreeMap expect;
        {
            // The inner scope releases the root before the file is examined, so what follows reads
            // only what reached the disk.
            CComPtr<IStorage> spRoot;
            STGOPTIONS options = { STGOPTIONS_VERSION, 0, sectorSize, nullptr };
            ASSERT_EQ(StgCreateStorageEx(path.c_str(), kCreate, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                          reinterpret_cast<void **>(&spRoot)),
                S_OK);
            expect = WriteSample(spRoot);
            EXPECT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
        }
        EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
        // Narrowing the path one character at a time works only while it is plain ASCII.
        std::string bytes = ReadFileBytes(std::string(path.begin(), path.end()));
        // The file must consist of whole sectors, the space for the header included.
        EXPECT_EQ(bytes.size() % sectorSize, 0u);
        // The header's major version goes with the sector size: 3 for 512 bytes, 4 for 4096.
        EXPECT_EQ(static_cast<BYTE>(bytes[0x1A]), sectorSize == 512 ? 3 : 4);
        HRESULT hr;
        EXPECT_EQ(DumpFile(path, &hr), expect);
        EXPECT_EQ(hr, S_OK);
    }
}

TEST(StorageFile, LargeFilesListTheirAllocationTableBeyondTheHeader)
{
    // Over 109 table sectors: more than 7 MB of 512-byte sectors.
    TempFolder dir;
    std::wstring path = dir.Wide("big.vn");
    // Needs 18433 sectors of 512 bytes. A table sector lists 128 of them, so at least 145 table
    // sectors are needed, more than the 109 the header has room for.
    std::string big = Pattern(9 * 1024 * 1024 + 17, 5);
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
        ASSERT_EQ(WriteStream(spRoot, L"Big", big), S_OK);
        ASSERT_EQ(WriteStream(spRoot, L"Small", "small"), S_OK);
    }
    std::string bytes = ReadFileBytes(std::string(path.begin(), path.end()));
    // The header's count of extra table-list sectors, stored low byte first. Two of its four bytes
    // are enough to tell it from zero here; the casts keep a high byte value from turning
    // negative.
    uint32_t numDifat = static_cast<BYTE>(bytes[0x48]) | static_cast<BYTE>(bytes[0x49]) << 8;
    EXPECT_GT(numDifat, 0u);
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &spRoot), S_OK);
    // Compared inside EXPECT_TRUE so that a mismatch does not print nine megabytes.
    EXPECT_TRUE(ReadStream(spRoot, L"Big") == big);
    EXPECT_EQ(ReadStream(spRoot, L"Small"), "small");
}

// Checks that lookup ignores case beyond ASCII too, then runs a table of names through both
// CreateStream and CreateStorage, which must agree on each.
TEST(StorageNames, CompareWithoutCaseAndKeepTheFormatsLimits)
{
    TempFolder dir;
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("names.vn").c_str(), kCreate, 0, &spRoot), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"Layer\u00e9", "x"), S_OK);
    HRESULT hr;
    EXPECT_EQ(ReadStream(spRoot, L"LAYER\u00c9", &hr), "x");
    EXPECT_EQ(hr, S_OK);
    CComPtr<IStream> sp;
    // Without STGM_CREATE a name that differs only in case counts as taken.
    EXPECT_EQ(spRoot->CreateStream(L"layer\u00c9", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sp), STG_E_FILEALREADYEXISTS);

    // The limit is 31 UTF-16 units. 15 letters and the emoji make 15 + 2 = 17 and pass; 30 letters
    // and the emoji make 32 and fail, though they are only 31 characters.
    struct Case {
        const char *what;
        std::wstring name;
        HRESULT hr;
    } cases[] = {
        { "31 characters", std::wstring(31, L'a'), S_OK },
        { "32 characters", std::wstring(32, L'b'), STG_E_INVALIDNAME },
        { "a character past the BMP counts twice", std::wstring(15, L'c') + L"\U0001F600", S_OK },
        { "and can push the name over", std::wstring(30, L'd') + L"\U0001F600", STG_E_INVALIDNAME },
        { "slash", L"a/b", STG_E_INVALIDNAME },
        { "backslash", L"a\\b", STG_E_INVALIDNAME },
        { "colon", L"a:b", STG_E_INVALIDNAME },
        { "exclamation mark", L"a!b", STG_E_INVALIDNAME },
        { "empty", L"", STG_E_INVALIDNAME },
        { "control character prefix", L"\x05SummaryInformation", S_OK },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IStream> spStream;
        EXPECT_EQ(spRoot->CreateStream(c.name.c_str(), kCreate, 0, 0, &spStream), c.hr);
        // The stream is let go before the same name is used for a storage, which then replaces it.
        spStream.Release();
        CComPtr<IStorage> spStorage;
        EXPECT_EQ(spRoot->CreateStorage(c.name.c_str(), kCreate, 0, 0, &spStorage), c.hr);
    }
}

TEST(StorageNames, EnumerationFollowsTheDirectoryOrder)
{
    TempFolder dir;
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("order.vn").c_str(), kCreate, 0, &spRoot), S_OK);
    // Created in a mixed order, so the sorted result below cannot come from the order of creation.
    for (const wchar_t *name : { L"bb", L"a", L"B", L"ccc", L"Ab", L"aa" }) ASSERT_EQ(WriteStream(spRoot, name, name[0] == L'a' ? "1" : ""), S_OK);
    CComPtr<IEnumSTATSTG> spEnum;
    ASSERT_EQ(spRoot->EnumElements(0, nullptr, 0, &spEnum), S_OK);
    std::vector<std::wstring> names;
    STATSTG st[4];
    ULONG n = 0;
    // A short batch comes back as S_FALSE, which SUCCEEDED accepts, so the count has to end the
    // loop: six names arrive as 4, 2 and then 0.
    while (SUCCEEDED(spEnum->Next(4, st, &n)) && n > 0) {
        for (ULONG i = 0; i < n; ++i) {
            names.push_back(st[i].pwcsName);
            EXPECT_EQ(st[i].type, static_cast<DWORD>(STGTY_STREAM));
            // The name in each STATSTG belongs to the caller; it is copied into the vector first
            // and then freed.
            CoTaskMemFree(st[i].pwcsName);
        }
    }
    // Shorter names first, then without regard to case.
    EXPECT_EQ(names, (std::vector<std::wstring> { L"a", L"B", L"aa", L"Ab", L"bb", L"ccc" }));
    CComPtr<IEnumSTATSTG> spClone;
    spEnum->Reset();
    // Skipping five of the six leaves one. The clone takes over that position, so asking it for
    // two yields only "ccc" and S_FALSE.
    EXPECT_EQ(spEnum->Skip(5), S_OK);
    ASSERT_EQ(spEnum->Clone(&spClone), S_OK);
    ULONG fetched = 0;
    EXPECT_EQ(spClone->Next(2, st, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_STREQ(st[0].pwcsName, L"ccc");
    CoTaskMemFree(st[0].pwcsName);
}

// Walks through the element calls on one root, each check building on the names the earlier ones
// left behind.
TEST(StorageElements, CreateOpenDestroyAndRenameFollowTheRules)
{
    TempFolder dir;
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("elements.vn").c_str(), kCreate, 0, &spRoot), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"One", "1111"), S_OK);

    CComPtr<IStream> sp;
    EXPECT_EQ(spRoot->OpenStream(L"Missing", nullptr, kChild, 0, &sp), STG_E_FILENOTFOUND);
    // An element has to be opened for exclusive use; another sharing mode is a bad flag, while
    // asking for a transacted stream, next, is an unsupported function.
    EXPECT_EQ(spRoot->OpenStream(L"One", nullptr, STGM_READWRITE | STGM_SHARE_DENY_WRITE, 0, &sp), STG_E_INVALIDFLAG);
    EXPECT_EQ(spRoot->OpenStream(L"One", nullptr, kChild | STGM_TRANSACTED, 0, &sp), STG_E_INVALIDFUNCTION);
    CComPtr<IStorage> spNot;
    // The name exists but is a stream, and opening it as a storage reports it as not found.
    EXPECT_EQ(spRoot->OpenStorage(L"One", nullptr, kChild, nullptr, 0, &spNot), STG_E_FILENOTFOUND);

    // sp stays open through the next checks, because they depend on the element being in use.
    ASSERT_EQ(spRoot->OpenStream(L"One", nullptr, kChild, 0, &sp), S_OK);
    CComPtr<IStream> spTwice;
    // Even a read-only second open is refused, and the different spelling does not get round that.
    EXPECT_EQ(spRoot->OpenStream(L"ONE", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &spTwice), STG_E_ACCESSDENIED);
    EXPECT_EQ(spRoot->RenameElement(L"One", L"Uno"), STG_E_ACCESSDENIED);
    // Replacing or destroying an open element leaves the object reverted.
    EXPECT_EQ(spRoot->DestroyElement(L"One"), S_OK);
    char buf[4];
    ULONG cb;
    EXPECT_EQ(sp->Read(buf, 4, &cb), STG_E_REVERTED);
    sp.Release();

    ASSERT_EQ(WriteStream(spRoot, L"Two", "22"), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"Three", "333"), S_OK);
    // The clash is found without regard to case: "three" meets the existing "Three".
    EXPECT_EQ(spRoot->RenameElement(L"Two", L"three"), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(spRoot->RenameElement(L"Nope", L"Four"), STG_E_FILENOTFOUND);
    EXPECT_EQ(spRoot->RenameElement(L"Two", L"Deux"), S_OK);
    // The same element under a new spelling is no clash, so this rename goes through.
    EXPECT_EQ(spRoot->RenameElement(L"three", L"THREE"), S_OK);
    EXPECT_EQ(spRoot->DestroyElement(L"Two"), STG_E_FILENOTFOUND);

    // STGM_CREATE replaces an element of either kind.
    CComPtr<IStorage> spSub;
    // Deux is the stream renamed above; the storage takes its place.
    ASSERT_EQ(spRoot->CreateStorage(L"Deux", kCreate, 0, 0, &spSub), S_OK);
    spSub.Release();
    // Without STGM_CREATE the existing element stays and the call fails.
    EXPECT_EQ(spRoot->CreateStorage(L"Deux", kChild, 0, 0, &spSub), STG_E_FILEALREADYEXISTS);

    TreeMap tree = DumpTree(spRoot);
    EXPECT_EQ(tree.count(L"/Deux/"), 1u);
    // Counted before the lookup below, since operator[] would add a missing path to the map.
    EXPECT_EQ(tree.count(L"/THREE"), 1u);
    EXPECT_EQ(tree[L"/THREE"], "333");
    // The root, Deux and THREE: nothing is left of One or of the old names.
    EXPECT_EQ(tree.size(), 3u);
}

// Prepares a file with one stream, reopens it read-only and expects each changing call to be
// refused, on the root as well as on a stream opened from it.
TEST(StorageElements, ReadOnlyStoragesRefuseChanges)
{
    TempFolder dir;
    std::wstring path = dir.Wide("ro.vn");
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
        ASSERT_EQ(WriteStream(spRoot, L"Data", "abc"), S_OK);
    }
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &spRoot), S_OK);
    CComPtr<IStream> sp;
    EXPECT_EQ(spRoot->CreateStream(L"New", kCreate, 0, 0, &sp), STG_E_ACCESSDENIED);
    // kChild asks for write access, which a read-only parent cannot grant; the same stream opens
    // below with STGM_READ.
    EXPECT_EQ(spRoot->OpenStream(L"Data", nullptr, kChild, 0, &sp), STG_E_ACCESSDENIED);
    EXPECT_EQ(spRoot->DestroyElement(L"Data"), STG_E_ACCESSDENIED);
    EXPECT_EQ(spRoot->SetClass(CLSID_TestDoc), STG_E_ACCESSDENIED);
    ASSERT_EQ(spRoot->OpenStream(L"Data", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &sp), S_OK);
    EXPECT_EQ(sp->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    ULARGE_INTEGER size = {};
    EXPECT_EQ(sp->SetSize(size), STG_E_ACCESSDENIED);
}

TEST(StorageStreams, SeekReadWriteResizeAndClone)
{
    TempFolder dir;
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("stream.vn").c_str(), kCreate, 0, &spRoot), S_OK);
    CComPtr<IStream> sp;
    ASSERT_EQ(spRoot->CreateStream(L"S", kCreate, 0, 0, &sp), S_OK);
    ASSERT_EQ(sp->Write("hello world", 11, nullptr), S_OK);
    LARGE_INTEGER move;
    ULARGE_INTEGER pos;
    // Five back from the end of 11 bytes lands on 6, the start of "world".
    move.QuadPart = -5;
    ASSERT_EQ(sp->Seek(move, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    // From 6 this would lead to -1. The seek must fail and leave the position alone, which the
    // read of "world" below confirms.
    move.QuadPart = -7;
    EXPECT_EQ(sp->Seek(move, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);
    // 7 is not one of the three seek origins.
    EXPECT_EQ(sp->Seek(move, 7, &pos), STG_E_INVALIDFUNCTION);
    char buf[32] = {};
    ULONG cb = 0;
    ASSERT_EQ(sp->Read(buf, sizeof(buf), &cb), S_OK);
    EXPECT_EQ(std::string(buf, cb), "world");
    // Reading at the end is no error: the call succeeds with a count of zero.
    ASSERT_EQ(sp->Read(buf, sizeof(buf), &cb), S_OK);
    EXPECT_EQ(cb, 0u);

    // Writing past the end leaves zeros between; shrinking and growing too.
    move.QuadPart = 20;
    sp->Seek(move, STREAM_SEEK_SET, nullptr);
    // One byte at position 20 makes the 11-byte stream 21 bytes long.
    ASSERT_EQ(sp->Write("!", 1, nullptr), S_OK);
    ULARGE_INTEGER size;
    size.QuadPart = 3;
    ASSERT_EQ(sp->SetSize(size), S_OK);
    // Growing from 3 to 9000 also crosses the 4096-byte cut-off, so the content has to move from
    // mini sectors to whole ones.
    size.QuadPart = 9000;
    ASSERT_EQ(sp->SetSize(size), S_OK);
    // 3 + 8997 = 9000 bytes. The "lo world" and "!" cut off by the shrink must not show up again.
    std::string expect = std::string("hel") + std::string(8997, '\0');
    // The stream must be closed before ReadStream opens it, as an element can be open only once.
    sp.Release();
    EXPECT_TRUE(ReadStream(spRoot, L"S") == expect);

    ASSERT_EQ(spRoot->OpenStream(L"S", nullptr, kChild, 0, &sp), S_OK);
    move.QuadPart = 1;
    sp->Seek(move, STREAM_SEEK_SET, nullptr);
    CComPtr<IStream> spClone;
    // The clone starts at the position of the original, 1, and then moves by itself: it reads
    // "el", and the original still reads 'e' next.
    ASSERT_EQ(sp->Clone(&spClone), S_OK);
    ASSERT_EQ(spClone->Read(buf, 2, &cb), S_OK);
    EXPECT_EQ(std::string(buf, 2), "el");
    ASSERT_EQ(sp->Read(buf, 1, &cb), S_OK);
    EXPECT_EQ(buf[0], 'e');
    STATSTG st;
    ASSERT_EQ(spClone->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_STREQ(st.pwcsName, L"S");
    EXPECT_EQ(st.cbSize.QuadPart, 9000u);
    EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STREAM));
    CoTaskMemFree(st.pwcsName);

    // Stream to stream, into a stream of the same file.
    CComPtr<IStream> spCopy;
    ASSERT_EQ(spRoot->CreateStream(L"Copy", kCreate, 0, 0, &spCopy), S_OK);
    move.QuadPart = 0;
    sp->Seek(move, STREAM_SEEK_SET, nullptr);
    ULARGE_INTEGER all, read, written;
    all.QuadPart = 5;
    ASSERT_EQ(sp->CopyTo(spCopy, all, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 5u);
    EXPECT_EQ(written.QuadPart, 5u);
    spCopy.Release();
    // The length is passed because the expected text contains zeros, at which a plain literal
    // would end.
    EXPECT_EQ(ReadStream(spRoot, L"Copy"), std::string("hel\0\0", 5));
}

// Follows one stream through a transacted root: pending, reverted, committed, and pending again
// when the root is released.
TEST(StorageTransactions, NothingReachesTheFileBeforeCommitAndRevertGoesBack)
{
    TempFolder dir;
    std::wstring path = dir.Wide("tx.vn");
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
        ASSERT_EQ(WriteStream(spRoot, L"Keep", "original"), S_OK);
    }
    std::string before = ReadFileBytes(std::string(path.begin(), path.end()));

    CComPtr<IStorage> spRoot;
    // Denies others nothing, because DumpFile opens the same path below while this root still
    // holds it.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_NONE, nullptr, 0, &spRoot), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"Keep", "changed"), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"Added", "new"), S_OK);
    // Compares the complete file, so even a stray header or table write before the commit would
    // show.
    EXPECT_EQ(ReadFileBytes(std::string(path.begin(), path.end())), before);

    ASSERT_EQ(spRoot->Revert(), S_OK);
    EXPECT_EQ(ReadStream(spRoot, L"Keep"), "original");
    HRESULT hr;
    // Only the result code matters here: the stream added before the revert must be gone.
    ReadStream(spRoot, L"Added", &hr);
    EXPECT_EQ(hr, STG_E_FILENOTFOUND);

    ASSERT_EQ(WriteStream(spRoot, L"Keep", "committed"), S_OK);
    ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
    // Read while the root is still open, so it is the commit and not the release that put this on
    // disk.
    EXPECT_EQ(DumpFile(path)[L"/Keep"], "committed");
    // After a commit, Revert goes back to what was committed.
    ASSERT_EQ(WriteStream(spRoot, L"Keep", "later"), S_OK);
    ASSERT_EQ(spRoot->Revert(), S_OK);
    EXPECT_EQ(ReadStream(spRoot, L"Keep"), "committed");
    spRoot.Release();
    // Still the committed text: the release must not save anything beyond it.
    EXPECT_EQ(DumpFile(path)[L"/Keep"], "committed");
}

// Uses a direct root with a transacted child. The child's changes reach the parent when the child
// commits, and the file when the root is released.
TEST(StorageTransactions, TransactedChildrenCommitIntoTheirParentAndRevertTheirOpenElements)
{
    TempFolder dir;
    std::wstring path = dir.Wide("child.vn");
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
    CComPtr<IStorage> spItem;
    // Only the child is transacted, so its own Commit is what passes Data on to spRoot.
    ASSERT_EQ(spRoot->CreateStorage(L"Item", kCreate | STGM_TRANSACTED, 0, 0, &spItem), S_OK);
    ASSERT_EQ(WriteStream(spItem, L"Data", "first"), S_OK);
    EXPECT_EQ(DumpTree(spRoot).count(L"/Item/Data"), 0u);
    ASSERT_EQ(spItem->Commit(STGC_DEFAULT), S_OK);
    spItem.Release();
    EXPECT_EQ(DumpTree(spRoot)[L"/Item/Data"], "first");

    ASSERT_EQ(spRoot->OpenStorage(L"Item", nullptr, kChild | STGM_TRANSACTED, nullptr, 0, &spItem), S_OK);
    ASSERT_EQ(WriteStream(spItem, L"Discarded", "never committed"), S_OK);
    CComPtr<IStream> spOpen;
    ASSERT_EQ(spItem->OpenStream(L"Data", nullptr, kChild, 0, &spOpen), S_OK);
    ASSERT_EQ(spOpen->Write("X", 1, nullptr), S_OK);
    // Drops Discarded and the "X" written through spOpen. A stream opened before the revert is cut
    // off for good, so the next write on it fails and Data has to be opened anew.
    ASSERT_EQ(spItem->Revert(), S_OK);
    EXPECT_EQ(spOpen->Write("Y", 1, nullptr), STG_E_REVERTED);
    spOpen.Release();
    EXPECT_EQ(ReadStream(spItem, L"Data"), "first");
    spItem.Release();
    // The direct root saves on its last release, so the child is let go first and the file is read
    // only after this.
    spRoot.Release();
    TreeMap onDisk = DumpFile(path);
    EXPECT_EQ(onDisk[L"/Item/Data"], "first");
    EXPECT_EQ(onDisk.count(L"/Item/Discarded"), 0u);
}

TEST(StorageTransactions, DirectModeSavesWhenTheRootIsReleased)
{
    TempFolder dir;
    std::wstring path = dir.Wide("direct.vn");
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
    ASSERT_EQ(WriteStream(spRoot, L"A", "alpha"), S_OK);
    // There was no Commit; the last release alone has to write the file.
    spRoot.Release();
    EXPECT_EQ(DumpFile(path)[L"/A"], "alpha");

    // Opening and closing without a change leaves the file alone.
    struct stat before, after;
    stat(std::string(path.begin(), path.end()).c_str(), &before);
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spRoot), S_OK);
    EXPECT_EQ(ReadStream(spRoot, L"A"), "alpha");
    spRoot.Release();
    stat(std::string(path.begin(), path.end()).c_str(), &after);
    // A save that puts a new file in place of the old one would change the inode number, so an
    // equal number shows that none took place.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST(StorageCopy, CopyToMergesExcludesAndRefusesItsOwnSubtree)
{
    TempFolder dir;
    CComPtr<IStorage> spSrc;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("src.vn").c_str(), kCreate, 0, &spSrc), S_OK);
    TreeMap sample = WriteSample(spSrc);

    CComPtr<IStorage> spDst;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("dst.vn").c_str(), kCreate, 0, &spDst), S_OK);
    // Already present in the target under a name that the sample also uses, so the copy has to
    // overwrite it, while Extra has no counterpart and must survive.
    ASSERT_EQ(WriteStream(spDst, L"Stream1", "replaced"), S_OK);
    ASSERT_EQ(WriteStream(spDst, L"Extra", "kept"), S_OK);
    ASSERT_EQ(spSrc->CopyTo(0, nullptr, nullptr, spDst), S_OK);
    // Includes the class on "/": CopyTo carries over the source root's class as well as its
    // elements.
    TreeMap expect = sample;
    expect[L"/Extra"] = "kept";
    EXPECT_EQ(DumpTree(spDst), expect);

    CComPtr<IStorage> spOnlyStorages;
    ASSERT_EQ(StgCreateDocfile(dir.Wide("dst2.vn").c_str(), kCreate, 0, &spOnlyStorages), S_OK);
    // The excluded interface rules out the streams and the name list rules out "Item 1", the only
    // storage. What remains is the target's root, hence a size of 1.
    IID noStreams = IID_IStream;
    OLECHAR nested[] = L"Item 1";
    // A name list ends with a null pointer, and its entries are not const, which is why the name
    // sits in an array.
    OLECHAR *snb[] = { nested, nullptr };
    ASSERT_EQ(spSrc->CopyTo(1, &noStreams, snb, spOnlyStorages), S_OK);
    EXPECT_EQ(DumpTree(spOnlyStorages).size(), 1u);

    CComPtr<IStorage> spItem;
    ASSERT_EQ(spSrc->OpenStorage(L"Item 1", nullptr, kChild, nullptr, 0, &spItem), S_OK);
    // The target lies inside the source, so the copy would be feeding on its own output; copying a
    // storage onto itself is refused in the same way.
    EXPECT_EQ(spSrc->CopyTo(0, nullptr, nullptr, spItem), STG_E_ACCESSDENIED);
    EXPECT_EQ(spSrc->CopyTo(0, nullptr, nullptr, spSrc), STG_E_ACCESSDENIED);
    // An element that is still open could not be moved away, so it is closed first.
    spItem.Release();

    ASSERT_EQ(spSrc->MoveElementTo(L"Item 1", spDst, L"Moved", STGMOVE_MOVE), S_OK);
    // The move takes the subtree and the class along under the new name, and the source must no
    // longer list the element.
    TreeMap moved = DumpTree(spDst);
    EXPECT_EQ(moved[L"/Moved/Nested/Contents"], Pattern(5000, 77));
    EXPECT_EQ(moved[L"/Moved/"], "{1E2D3C4B-5A69-4788-97A6-B5C4D3E2F102}");
    EXPECT_EQ(DumpTree(spSrc).count(L"/Item 1/"), 0u);
    ASSERT_EQ(spSrc->MoveElementTo(L"Stream64", spDst, L"Copied", STGMOVE_COPY), S_OK);
    // Pattern(64, 3) is what WriteSample put into Stream64, the entry with index 3. STGMOVE_COPY
    // leaves the source in place.
    EXPECT_EQ(DumpTree(spDst)[L"/Copied"], Pattern(64, 3));
    EXPECT_EQ(DumpTree(spSrc).count(L"/Stream64"), 1u);
}

TEST(StorageMemory, DocfilesOnByteArraysWriteThroughToGlobalMemory)
{
    CComPtr<ILockBytes> spBytes;
    // TRUE makes this object free the memory when it goes, so it has to outlive spSame, which only
    // borrows the handle.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &spBytes), S_OK);
    TreeMap expect;
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfileOnILockBytes(spBytes, kCreate | STGM_TRANSACTED, 0, &spRoot), S_OK);
        expect = WriteSample(spRoot);
        STATSTG st;
        spBytes->Stat(&st, STATFLAG_NONAME);
        // With a transacted root even the first empty layout waits for the commit, so the byte
        // array is still empty.
        EXPECT_EQ(st.cbSize.QuadPart, 0u);
        ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
        // Still usable after the commit rewrote the bytes under it.
        EXPECT_EQ(ReadStream(spRoot, L"Stream100000"), Pattern(100000, 9));
        ASSERT_EQ(WriteStream(spRoot, L"After", "commit"), S_OK);
        ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
        expect[L"/After"] = "commit";
    }
    EXPECT_EQ(StgIsStorageILockBytes(spBytes), S_OK);
    HGLOBAL hGlobal = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(spBytes, &hGlobal), S_OK);
    EXPECT_NE(hGlobal, nullptr);

    // The same bytes, as a new byte array over the same memory.
    CComPtr<ILockBytes> spSame;
    // FALSE leaves the memory to spBytes; otherwise it would be freed twice.
    ASSERT_EQ(CreateILockBytesOnHGlobal(hGlobal, FALSE, &spSame), S_OK);
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgOpenStorageOnILockBytes(spSame, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spRoot), S_OK);
    EXPECT_EQ(DumpTree(spRoot), expect);
    CComPtr<ILockBytes> spFull;
    CComPtr<IStorage> spRefused;
    // Without STGM_CREATE, bytes that already hold a docfile are not overwritten.
    EXPECT_EQ(StgCreateDocfileOnILockBytes(spSame, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &spRefused), STG_E_FILEALREADYEXISTS);
}

TEST(StorageMemory, StreamsOnGlobalMemoryShareBytesBetweenClones)
{
    CComPtr<IStream> sp;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &sp), S_OK);
    ASSERT_EQ(sp->Write("abcdef", 6, nullptr), S_OK);
    CComPtr<IStream> spClone;
    ASSERT_EQ(sp->Clone(&spClone), S_OK);
    LARGE_INTEGER zero = {};
    // The clone begins where the original stood, at 6, and has to go back to read the text.
    spClone->Seek(zero, STREAM_SEEK_SET, nullptr);
    char buf[8] = {};
    ULONG cb = 0;
    ASSERT_EQ(spClone->Read(buf, 8, &cb), S_OK);
    EXPECT_EQ(std::string(buf, cb), "abcdef");
    // The original's position is still 6 despite the clone's read, so this appends, and the clone
    // must report 7 bytes.
    ASSERT_EQ(sp->Write("g", 1, nullptr), S_OK);
    STATSTG st;
    spClone->Stat(&st, STATFLAG_NONAME);
    EXPECT_EQ(st.cbSize.QuadPart, 7u);
    HGLOBAL h1 = nullptr, h2 = nullptr;
    GetHGlobalFromStream(sp, &h1);
    GetHGlobalFromStream(spClone, &h2);
    EXPECT_EQ(h1, h2);

    // Class identifiers in a stream: 16 bytes, little-endian fields.
    CComPtr<IStream> spClass;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &spClass), S_OK);
    ASSERT_EQ(WriteClassStm(spClass, CLSID_TestDoc), S_OK);
    spClass->Seek(zero, STREAM_SEEK_SET, nullptr);
    BYTE raw[16];
    spClass->Read(raw, 16, &cb);
    // The first field, 0x1E2D3C4B, is stored low byte first as 4B 3C 2D 1E.
    EXPECT_EQ(raw[0], 0x4B);
    EXPECT_EQ(raw[3], 0x1E);
    spClass->Seek(zero, STREAM_SEEK_SET, nullptr);
    CLSID back;
    ASSERT_EQ(ReadClassStm(spClass, &back), S_OK);
    EXPECT_EQ(back, CLSID_TestDoc);
    // The first read used up all 16 bytes, so a second finds nothing and must fail.
    EXPECT_EQ(ReadClassStm(spClass, &back), STG_E_READFAULT);
}

// Works with plain pointers instead of CComPtr, so that each value returned by AddRef and Release
// can be checked exactly.
TEST(StorageMemory, ObjectsCountTheirReferencesButKeepNoModuleLoaded)
{
    LONG locks = _pAtlModule->GetLockCount();
    IStream *pStream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &pStream), S_OK);
    ILockBytes *pBytes = nullptr;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes), S_OK);
    IStorage *pStorage = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(pBytes, kCreate, 0, &pStorage), S_OK);
    IEnumSTATSTG *pEnum = nullptr;
    ASSERT_EQ(pStorage->EnumElements(0, nullptr, 0, &pEnum), S_OK);
    // Four live objects must leave the module's lock count as it was.
    EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
    for (IUnknown *p : std::initializer_list<IUnknown *>{ pStream, pStorage, pEnum }) {
        // Each object starts with one reference. AddRef makes 2, the query 3, the release after it
        // 2; the failed queries add none, and the last release in the loop returns to 1.
        EXPECT_EQ(p->AddRef(), 2u);
        // Every interface answers for the one object.
        IUnknown *pUnk = nullptr;
        ASSERT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&pUnk)), S_OK);
        // COM identity: asking for IUnknown has to give the same pointer each time.
        EXPECT_EQ(pUnk, p);
        EXPECT_EQ(pUnk->Release(), 2u);
        // Starts out non-null, so the check below proves that a failed query clears the output.
        void *pv = reinterpret_cast<void *>(1);
        EXPECT_EQ(p->QueryInterface(IID_IDataObject, &pv), E_NOINTERFACE);
        EXPECT_EQ(pv, nullptr);
        EXPECT_EQ(p->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
        EXPECT_EQ(p->Release(), 1u);
    }
    ISequentialStream *pSeq = nullptr;
    ASSERT_EQ(pStream->QueryInterface(IID_ISequentialStream, reinterpret_cast<void **>(&pSeq)), S_OK);
    EXPECT_EQ(static_cast<IUnknown *>(pSeq), static_cast<IUnknown *>(pStream));
    // Back to 1, so the query added its reference to the stream's own count and not to a separate
    // one.
    EXPECT_EQ(pSeq->Release(), 1u);
    EXPECT_EQ(pEnum->Release(), 0u);
    EXPECT_EQ(pStorage->Release(), 0u);
    EXPECT_EQ(pStream->Release(), 0u);
    pBytes->Release();
}

// Sets class, times and state bits, closes the file and reads them back through a read-only root,
// so the values must have survived on disk.
TEST(StorageFile, StatTellsNamesTimesClassAndMode)
{
    TempFolder dir;
    std::wstring path = dir.Wide("stat.vn");
    CComPtr<IStorage> spRoot;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
    ASSERT_EQ(spRoot->SetClass(CLSID_TestDoc), S_OK);
    CComPtr<IStorage> spItem;
    ASSERT_EQ(spRoot->CreateStorage(L"Item", kCreate, 0, 0, &spItem), S_OK);
    // FILETIME lists its low half first. The access time is passed as null, which asks for no
    // change to it.
    FILETIME ctime = { 0x11111111, 0x01D00000 }, mtime = { 0x22222222, 0x01D10000 };
    ASSERT_EQ(spRoot->SetElementTimes(L"Item", &ctime, nullptr, &mtime), S_OK);
    // The mask 0xF selects the four low bits: 0x5 sets bits 0 and 2 and clears 1 and 3.
    ASSERT_EQ(spItem->SetStateBits(0x5, 0xF), S_OK);
    spItem.Release();
    spRoot.Release();

    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &spRoot), S_OK);
    STATSTG st;
    ASSERT_EQ(spRoot->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(std::wstring(st.pwcsName), path);
    EXPECT_EQ(st.clsid, CLSID_TestDoc);
    // The mode comes back as passed to the open call, not as the file was created.
    EXPECT_EQ(st.grfMode, static_cast<DWORD>(STGM_READ | STGM_SHARE_DENY_WRITE));
    EXPECT_NE(st.mtime.dwHighDateTime, 0u);
    CoTaskMemFree(st.pwcsName);
    CLSID clsid;
    EXPECT_EQ(ReadClassStg(spRoot, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestDoc);

    ASSERT_EQ(spRoot->OpenStorage(L"Item", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &spItem), S_OK);
    ASSERT_EQ(spItem->Stat(&st, STATFLAG_NONAME), S_OK);
    // With STATFLAG_NONAME no name is allocated, so there is nothing to free.
    EXPECT_EQ(st.pwcsName, nullptr);
    EXPECT_EQ(st.ctime.dwLowDateTime, ctime.dwLowDateTime);
    EXPECT_EQ(st.ctime.dwHighDateTime, ctime.dwHighDateTime);
    EXPECT_EQ(st.mtime.dwLowDateTime, mtime.dwLowDateTime);
    EXPECT_EQ(st.grfStateBits, 0x5u);
    EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STORAGE));
}

TEST(StorageFile, OpeningAndCreatingReportTheFilesState)
{
    TempFolder dir;
    std::wstring path = dir.Wide("state.vn");
    WriteFileBytes(dir.Native("plain.txt"), std::string(2048, 'x'));
    CComPtr<IStorage> sp;
    EXPECT_EQ(StgOpenStorage(dir.Wide("none.vn").c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &sp), STG_E_FILENOTFOUND);
    EXPECT_EQ(StgOpenStorage(dir.Wide("nofolder/x.vn").c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &sp), STG_E_PATHNOTFOUND);
    // The file exists but is no docfile; opening it reports this code, while StgIsStorageFile
    // answers S_FALSE, which SUCCEEDED would take for a yes.
    EXPECT_EQ(StgOpenStorage(dir.Wide("plain.txt").c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &sp), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgIsStorageFile(dir.Wide("plain.txt").c_str()), S_FALSE);
    EXPECT_EQ(StgIsStorageFile(dir.Wide("none.vn").c_str()), STG_E_FILENOTFOUND);
    // Creating needs write access, so a read-only mode is a bad flag.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &sp), STG_E_INVALIDFLAG);

    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &sp), S_OK);
    // A new file is an empty compound file from the start.
    EXPECT_EQ(StgIsStorageFile(path.c_str()), S_OK);
    CComPtr<IStorage> spOther;
    // The reader denies nothing, but the creator's exclusive mode still keeps it out.
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &spOther), STG_E_SHAREVIOLATION);
    sp.Release();
    // Closed by now, so the refusal is about the file existing and STGM_CREATE being absent, not
    // about sharing.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &sp), STG_E_FILEALREADYEXISTS);

    // Two readers share; a writer that denies writing keeps them out.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &sp), S_OK);
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &spOther), S_OK);
    spOther.Release();
    // sp is still open and denies writing, so a writer is refused even though its changes would
    // wait for a commit.
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE, nullptr, 0, &spOther),
        STG_E_SHAREVIOLATION);

    // A temporary docfile goes with its last Release.
    CComPtr<IStorage> spTemp;
    ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &spTemp), S_OK);
    STATSTG st;
    ASSERT_EQ(spTemp->Stat(&st, STATFLAG_DEFAULT), S_OK);
    // The name is kept because it is the only way to look for the file once the storage is gone.
    std::wstring tempName = st.pwcsName;
    CoTaskMemFree(st.pwcsName);
    std::string native(tempName.begin(), tempName.end());
    EXPECT_EQ(access(native.c_str(), F_OK), 0);
    ASSERT_EQ(WriteStream(spTemp, L"Scratch", "x"), S_OK);
    spTemp.Release();
    EXPECT_NE(access(native.c_str(), F_OK), 0);
}

TEST(StorageFile, NamesAreWindowsPathsAsTheFileLayerMapsThem)
{
    TempFolder dir;
    // Turns a path such as /tmp/x/Doc.vn into C:\tmp\x\Doc.vn, which must lead to the same file.
    std::wstring windows = L"C:" + dir.Wide("Doc.vn");
    std::replace(windows.begin(), windows.end(), L'/', L'\\');
    CComPtr<IStorage> sp;
    ASSERT_EQ(StgCreateDocfile(windows.c_str(), kCreate, 0, &sp), S_OK);
    sp.Release();
    EXPECT_EQ(access(dir.Native("Doc.vn").c_str(), F_OK), 0);
    // Names compare without case, as on Windows.
    std::wstring otherCase = windows.substr(0, windows.size() - 6) + L"DOC.vn";
    // The last six characters, "Doc.vn", were exchanged for "DOC.vn", while the file on disk keeps
    // its first spelling.
    EXPECT_EQ(StgIsStorageFile(otherCase.c_str()), S_OK);
    EXPECT_EQ(StgOpenStorage(otherCase.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &sp), S_OK);
    sp.Release();
    // Names that cannot be a local file are refused.
    for (const wchar_t *bad : { L"\\\\server\\share\\doc.vn", L"\\\\.\\pipe\\doc", L"" }) {
        EXPECT_EQ(StgIsStorageFile(bad), STG_E_INVALIDNAME) << bad;
        EXPECT_EQ(StgCreateDocfile(bad, kCreate, 0, &sp), STG_E_INVALIDNAME) << bad;
    }
}

TEST(StorageFile, SavingKeepsPermissionsAndReplacesTheLinkedFile)
{
    TempFolder dir;
    std::string real = dir.Native("real.vn");
    std::wstring link = dir.Wide("link.vn");
    {
        CComPtr<IStorage> sp;
        ASSERT_EQ(StgCreateDocfile(std::wstring(real.begin(), real.end()).c_str(), kCreate, 0, &sp), S_OK);
    }
    // Set after the file was created, so the commit below has to carry the mode over to what it
    // saves.
    chmod(real.c_str(), 0640);
    // The target is relative and resolves against the link's own folder.
    ASSERT_EQ(symlink("real.vn", dir.Native("link.vn").c_str()), 0);
    {
        CComPtr<IStorage> sp;
        ASSERT_EQ(StgOpenStorage(link.c_str(), nullptr, STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sp), S_OK);
        ASSERT_EQ(WriteStream(sp, L"Through", "link"), S_OK);
        ASSERT_EQ(sp->Commit(STGC_DEFAULT), S_OK);
    }
    struct stat st;
    // lstat looks at the link itself, where stat would follow it; a save that replaced the link
    // with a regular file would show here.
    ASSERT_EQ(lstat(dir.Native("link.vn").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The mask drops the file type and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(DumpFile(std::wstring(real.begin(), real.end()))[L"/Through"], "link");
    // No scratch file is left beside it.
    int files = 0;
    // Links are not counted, so real.vn must be the only entry that is.
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_symlink() ? 0 : 1;
    EXPECT_EQ(files, 1);
}
