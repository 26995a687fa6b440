// OLE documents: server items draw their picture into metafiles and bitmaps
// and write their data into storages; container items hold a storage, an
// extent and a picture that draws, and come back whole from a saved file.
#include "OleTestUtil.h"
#include <afxole.h>
#include <cstring>

namespace vn::win32 {
// Declared by hand for the registry test, which calls it once its environment variables are set
// and again before it unsets them.
void ResetRegistryForTests();
}

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);

// OLE on this thread for the test's length.
struct OleScope {
    // SUCCEEDED also accepts S_FALSE, the answer when OLE is already initialized on the thread.
    // That call counts too, so the destructor balances it either way.
    OleScope() { EXPECT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    ~OleScope() { OleUninitialize(); }
};


class TestServerItem;

// A server document whose whole content is one string. Tests change the string to tell which state
// of the document reached a storage.
class TestServerDoc : public COleServerDoc {
public:
    CString m_payload { L"the whole drawing" };
    // Kept on the document rather than the item, so the count can still be read after the item is
    // deleted.
    int m_draws = 0;
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring()) ar << m_payload;
        else ar >> m_payload;
    }

protected:
    // Defined below TestServerItem, because creating the item needs its complete type.
    COleServerItem *OnGetEmbeddedItem() override;
};

// Draws a red rectangle over its extent (1 by 0.5 inch) and stores a
// text of its own as its part of the document.
class TestServerItem : public COleServerItem {
public:
    // The extent is in HIMETRIC units, 2540 to the inch, so 2540 by 1270 is 1 by 0.5 inch and
    // becomes 96 by 48 pixels at 96 dots per inch.
    explicit TestServerItem(TestServerDoc *pDoc) : COleServerItem(pDoc, TRUE) { m_sizeExtent = CSize(2540, 1270); }
    // Fills from the origin to the full rSize, so a test can sample the picture near its centre or
    // far corner and expect red at both.
    BOOL OnDraw(CDC *pDC, CSize &rSize) override
    {
        // The cast holds because the constructor takes nothing but a TestServerDoc.
        ++static_cast<TestServerDoc *>(GetDocument())->m_draws;
        pDC->FillSolidRect(0, 0, rSize.cx, rSize.cy, kRed);
        return TRUE;
    }
    void Serialize(CArchive &ar) override
    {
        // Differs from the document's text on purpose: the stored string shows whether the item's
        // Serialize or the document's ran. Nothing is read back on loading.
        CString part(L"a selection");
        if (ar.IsStoring()) ar << part;
    }
};

// Makes a new item on every call; the first test checks that GetEmbeddedItem asks once and then
// returns the same item.
COleServerItem *TestServerDoc::OnGetEmbeddedItem() { return new TestServerItem(this); }

// A container keeping its items in its own stream.
class TestContainerDoc : public COleDocument {
public:
    // With compound files on, saving puts each item's storage beside the document's stream. The
    // static item test turns this off again to send items through the archive.
    TestContainerDoc() { EnableCompoundFile(); }
    // The format is a DWORD count followed by that many item records. Both branches must keep the
    // same order, or the loader would take item bytes for the count.
    void Serialize(CArchive &ar) override
    {
        if (ar.IsStoring()) {
            DWORD n = 0;
            POSITION pos = GetStartPosition();
            while (GetNextClientItem(pos)) ++n;
            ar << n;
            // The counting walk has used up the position, so the second walk has to start again
            // from the beginning.
            pos = GetStartPosition();
            while (COleClientItem *pItem = GetNextClientItem(pos)) pItem->Serialize(ar);
        } else {
            DWORD n = 0;
            ar >> n;
            // Made as the archive makes objects: the item joins the archive's document.
            for (DWORD i = 0; i < n; ++i) (new COleClientItem)->Serialize(ar);
        }
    }
    // Returns null for a document without client items, so callers assert on the result before
    // using it.
    COleClientItem *First()
    {
        POSITION pos = GetStartPosition();
        return GetNextClientItem(pos);
    }
};

// A 32-bit bitmap to draw into and read back.
struct Canvas {
    HDC hdc = nullptr;
    HBITMAP hbm = nullptr;
    HGDIOBJ old = nullptr;
    // The negative height makes the bitmap top-down, so row 0 is the top one. The white fill
    // matters: a pixel that no drawing touched reads as white and cannot pass for red or blue.
    Canvas(int cx, int cy)
    {
        BITMAPINFO bmi {};
        bmi.bmiHeader = { sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        void *bits = nullptr;
        // The pixel pointer is not kept, since the tests read the canvas through GetPixel on the
        // device context.
        hbm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        hdc = CreateCompatibleDC(nullptr);
        old = SelectObject(hdc, hbm);
        RECT rc = { 0, 0, cx, cy };
        FillRect(hdc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The old bitmap goes back in first, because GDI does not delete a bitmap that is still
    // selected into a device context.
    ~Canvas()
    {
        SelectObject(hdc, old);
        DeleteDC(hdc);
        DeleteObject(hbm);
    }
};

// GetInterface adds no reference, so the pointer is borrowed. That is why callers attach it with
// FALSE, which stops COleDataObject from releasing it, and later drop their own reference with
// InternalRelease.
IDataObject *DataObjectOf(COleDataSource *pSource) { return static_cast<IDataObject *>(pSource->GetInterface(&IID_IDataObject)); }

// Reads one archived CString from a named stream. A stream that will not open gives "(missing)",
// which then shows in the failed comparison. Characters are cut to one byte, so this suits ASCII
// text only.
std::string StreamText(IStorage *pStorage, const wchar_t *name)
{
    COleStreamFile file;
    // Compound files demand exclusive sharing for streams. The stream is closed again when file
    // goes out of scope, so the same one can be read repeatedly.
    if (!file.OpenStream(pStorage, name, CFile::modeRead | CFile::shareExclusive)) return "(missing)";
    CArchive ar(&file, CArchive::load);
    CString text;
    ar >> text;
    ar.Close();
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
    return out;
}

} // namespace

// Asks one data source for each format in turn and checks the pixels or bytes that come back. The
// same medium is reused, so each result is released before the next request.
TEST(ServerItems, RenderTheirPictureAsMetafilesAndADib)
{
    auto *pDoc = new TestServerDoc;
    COleServerItem *pItem = pDoc->GetEmbeddedItem();
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pDoc->GetEmbeddedItem(), pItem);
    // The item from OnGetEmbeddedItem stands for the whole document, while one created directly,
    // as in the next test, counts as linked.
    EXPECT_FALSE(pItem->IsLinkedItem());
    // Reference counted, so it lives on the heap and goes away through InternalRelease at the end,
    // not through delete.
    auto *pSource = new COleDataSource;
    pItem->GetClipboardData(pSource);
    COleDataObject data;
    data.Attach(DataObjectOf(pSource), FALSE);

    STGMEDIUM medium {};
    FORMATETC fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
    ASSERT_TRUE(data.GetData(CF_ENHMETAFILE, &medium, &fmt));
    {
        Canvas canvas(100, 50);
        // 100 by 50 keeps the picture's two to one shape.
        RECT rc = { 0, 0, 100, 50 };
        ASSERT_TRUE(PlayEnhMetaFile(canvas.hdc, medium.hEnhMetaFile, &rc));
        EXPECT_EQ(GetPixel(canvas.hdc, 50, 25), kRed);
        // A sample just inside the far corner shows that the picture is scaled to the whole
        // rectangle; the centre alone would be red even if it came out somewhat small.
        EXPECT_EQ(GetPixel(canvas.hdc, 98, 48), kRed);
    }
    ReleaseStgMedium(&medium);

    fmt = { CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT };
    ASSERT_TRUE(data.GetData(CF_METAFILEPICT, &medium, &fmt));
    {
        auto *pict = static_cast<METAFILEPICT *>(GlobalLock(medium.hMetaFilePict));
        EXPECT_EQ(pict->mm, MM_ANISOTROPIC);
        EXPECT_EQ(pict->xExt, 2540);
        EXPECT_EQ(pict->yExt, 1270);
        Canvas canvas(100, 50);
        // The mode must be set before the viewport extent, because MM_TEXT ignores extent changes.
        // The 100 by 50 viewport then scales the metafile to the canvas.
        SetMapMode(canvas.hdc, MM_ANISOTROPIC);
        SetViewportExtEx(canvas.hdc, 100, 50, nullptr);
        ASSERT_TRUE(PlayMetaFile(canvas.hdc, pict->hMF));
        // GetPixel takes logical coordinates, so the mapping goes back to MM_TEXT, where one unit
        // is one pixel.
        SetMapMode(canvas.hdc, MM_TEXT);
        EXPECT_EQ(GetPixel(canvas.hdc, 50, 25), kRed);
        EXPECT_EQ(GetPixel(canvas.hdc, 98, 48), kRed);
        GlobalUnlock(medium.hMetaFilePict);
    }
    ReleaseStgMedium(&medium);

    HGLOBAL hDib = data.GetGlobalData(CF_DIB);
    ASSERT_NE(hDib, nullptr);
    auto *bih = static_cast<const BITMAPINFOHEADER *>(GlobalLock(hDib));
    EXPECT_EQ(bih->biWidth, 96);  // an inch at 96 dots per inch
    EXPECT_EQ(bih->biHeight, 48);
    ASSERT_EQ(bih->biBitCount, 32);
    // A 32-bit BI_RGB image has no colour table, so pixels follow the header directly. Row 24,
    // column 48 of a 96 pixel wide image lies (24 * 96 + 48) * 4 = 9408 bytes in, near the centre
    // whichever way the rows run.
    const BYTE *px = reinterpret_cast<const BYTE *>(bih + 1) + (24 * 96 + 48) * 4;
    // Bytes are stored blue, green, red, so index 2 is the red part of kRed.
    EXPECT_EQ(px[2], 200);
    EXPECT_EQ(px[1], 0);
    GlobalUnlock(hDib);
    // GetGlobalData hands the memory over to the caller, who has to free it.
    GlobalFree(hDib);

    // The object's data: the document written into a storage.
    fmt = { AfxOleEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    ASSERT_TRUE(data.GetData(fmt.cfFormat, &medium, &fmt));
    // The document's text, not "a selection", shows that the embedded item wrote the document
    // through its Serialize.
    EXPECT_EQ(StreamText(medium.pstg, L"Contents"), "the whole drawing");
    ReleaseStgMedium(&medium);
    HGLOBAL hDesc = data.GetGlobalData(AfxOleObjectDescriptorFormat());
    ASSERT_NE(hDesc, nullptr);
    auto *od = static_cast<const OBJECTDESCRIPTOR *>(GlobalLock(hDesc));
    EXPECT_EQ(od->sizel.cx, 2540);
    EXPECT_EQ(od->sizel.cy, 1270);
    GlobalUnlock(hDesc);
    GlobalFree(hDesc);

    // The data object only borrows the source's interface, so it lets go before the source's last
    // reference is dropped.
    data.Release();
    pSource->InternalRelease();
    delete pDoc;
}

// Follows the draw counter through offering, asking and deleting: it stays at 0 after the offer,
// goes to 1 with the bitmap and stays at 1 once the item is deleted.
TEST(ServerItems, OfferedDataIsDrawnOnlyWhenAskedForAndNotOnceTheItemIsGone)
{
    auto *pDoc = new TestServerDoc;
    auto *pItem = new TestServerItem(pDoc);
    EXPECT_TRUE(pItem->IsLinkedItem());
    COleDataSource *pSource = pItem->OnGetClipboardData(FALSE, nullptr, nullptr);
    COleDataObject data;
    data.Attach(DataObjectOf(pSource), FALSE);
    // Asking whether a format is available must not render it, which the zero count on the next
    // line confirms.
    EXPECT_TRUE(data.IsDataAvailable(CF_DIB));
    EXPECT_EQ(pDoc->m_draws, 0);
    HGLOBAL hDib = data.GetGlobalData(CF_DIB);
    EXPECT_NE(hDib, nullptr);
    GlobalFree(hDib);
    EXPECT_EQ(pDoc->m_draws, 1);
    // A selection's item writes itself, not the document.
    STGMEDIUM medium {};
    FORMATETC fmt = { AfxOleEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
    ASSERT_TRUE(data.GetData(fmt.cfFormat, &medium, &fmt));
    EXPECT_EQ(StreamText(medium.pstg, L"Contents"), "a selection");
    ReleaseStgMedium(&medium);

    delete pItem;
    // The data source outlives its item here. The request has to come back empty instead of
    // drawing through the deleted item.
    EXPECT_EQ(data.GetGlobalData(CF_DIB), nullptr);
    EXPECT_EQ(pDoc->m_draws, 1);
    data.Release();
    pSource->InternalRelease();
    delete pDoc;
}

// Takes an item from a data source to a file and back twice, changing its extent before each save
// so that a stale value would show.
TEST(ClientItems, SaveAndLoadWithTheirStorageExtentAndPicture)
{
    TempFolder folder;
    const std::wstring path = folder.Wide("container.vec");

    auto *pServer = new TestServerDoc;
    pServer->m_payload = L"embedded object's data";
    auto *pSource = new COleDataSource;
    pServer->GetEmbeddedItem()->GetClipboardData(pSource);
    COleDataObject data;
    data.Attach(DataObjectOf(pSource), FALSE);
    EXPECT_TRUE(COleClientItem::CanCreateFromData(&data));

    {
        // The inner block ends this document before the file is opened below, so it no longer
        // holds the file.
        TestContainerDoc doc;
        // Created on the heap because the document owns its items and deletes them with itself.
        auto *pItem = new COleClientItem(&doc);
        ASSERT_TRUE(pItem->CreateFromData(&data));
        EXPECT_EQ(pItem->GetType(), OT_EMBEDDED);
        CSize extent;
        ASSERT_TRUE(pItem->GetExtent(&extent));
        EXPECT_EQ(extent, CSize(2540, 1270));
        // Twice the size the server offered, so finding 5080 by 2540 after loading proves that the
        // value came from the saved record and not from the source's data.
        pItem->SetExtent(CSize(5080, 2540));
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        EXPECT_FALSE(pItem->IsModified());
    }
    // Source and server go away before anything is loaded, so whatever the reloaded item shows can
    // come only from the file.
    data.Release();
    pSource->InternalRelease();
    delete pServer;

    // The file: the document's stream and the item's storage beside it.
    ASSERT_EQ(StgIsStorageFile(path.c_str()), S_OK);
    {
        CComPtr<IStorage> root, item;
        ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root), S_OK);
        // A child storage must be opened for exclusive use even when its root is shared. The block
        // releases both before the document opens the same file.
        ASSERT_EQ(root->OpenStorage(L"Embedding 1", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &item), S_OK);
        EXPECT_EQ(StreamText(item, L"Contents"), "embedded object's data");
    }

    TestContainerDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    COleClientItem *pItem = loaded.First();
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetType(), OT_EMBEDDED);
    // Loading brings the item back without running its object.
    EXPECT_EQ(pItem->GetItemState(), COleClientItem::loadedState);
    CSize extent;
    ASSERT_TRUE(pItem->GetExtent(&extent));
    EXPECT_EQ(extent, CSize(5080, 2540));
    ASSERT_NE(pItem->GetStorage(), nullptr);
    EXPECT_EQ(StreamText(pItem->GetStorage(), L"Contents"), "embedded object's data");
    Canvas canvas(60, 30);
    CDC dc;
    dc.Attach(canvas.hdc);
    // The rectangle runs from x 10 to 50 and y 5 to 25, so (30, 15) is its centre and (5, 15) lies
    // left of it and has to stay white.
    RECT bounds = { 10, 5, 50, 25 };
    EXPECT_TRUE(pItem->Draw(&dc, &bounds));
    // The canvas owns the device context. Without Detach, the CDC would delete it as well when it
    // goes out of scope.
    dc.Detach();
    EXPECT_EQ(GetPixel(canvas.hdc, 30, 15), kRed);
    EXPECT_EQ(GetPixel(canvas.hdc, 5, 15), RGB(255, 255, 255));
    // Verbs would need the object's program.
    EXPECT_FALSE(pItem->DoVerb(0, nullptr));

    // Saved over the file it came from, and read back.
    pItem->SetExtent(CSize(1000, 500));
    // The item's storage comes from the very file being replaced, so its contents must be carried
    // over; the last check in this test reads them back.
    ASSERT_TRUE(loaded.OnSaveDocument(path.c_str()));
    TestContainerDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path.c_str()));
    ASSERT_NE(again.First(), nullptr);
    ASSERT_TRUE(again.First()->GetExtent(&extent));
    EXPECT_EQ(extent, CSize(1000, 500));
    EXPECT_EQ(StreamText(again.First()->GetStorage(), L"Contents"), "embedded object's data");
}

TEST(ClientItems, StaticItemsKeepAPictureInTheDocumentsOwnArchive)
{
    // A bitmap alone makes a static item; without a root storage the item
    // goes into the archive itself.
    BITMAPINFOHEADER bih = { sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 16, 0, 0, 0, 0 };
    HGLOBAL hDib = GlobalAlloc(GMEM_MOVEABLE, sizeof(bih) + 16);
    auto *p = static_cast<BYTE *>(GlobalLock(hDib));
    memcpy(p, &bih, sizeof(bih));
    for (int i = 0; i < 4; ++i) {
        BYTE px[4] = { 255, 0, 0, 255 };  // blue
        memcpy(p + sizeof(bih) + i * 4, px, 4);
    }
    GlobalUnlock(hDib);
    auto *pSource = new COleDataSource;
    // The source owns hDib from here on, so the test does not free it.
    pSource->CacheGlobalData(CF_DIB, hDib);
    COleDataObject data;
    data.Attach(DataObjectOf(pSource), FALSE);

    TestContainerDoc doc;
    doc.EnableCompoundFile(FALSE);
    auto *pItem = new COleClientItem(&doc);
    ASSERT_TRUE(pItem->CreateStaticFromData(&data));
    EXPECT_EQ(pItem->GetType(), OT_STATIC);
    data.Release();
    pSource->InternalRelease();

    CMemFile file;
    {
        // The archive buffers its output. It is closed before the file is rewound so that
        // everything has been written by then.
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    TestContainerDoc loaded;
    loaded.EnableCompoundFile(FALSE);
    {
        CArchive ar(&file, CArchive::load);
        // This archive is made by hand instead of by opening a document, so its document has to be
        // set here. The items are created without one and join whatever m_pDocument names.
        ar.m_pDocument = &loaded;
        loaded.Serialize(ar);
        ar.Close();
    }
    COleClientItem *pLoaded = loaded.First();
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(pLoaded->GetType(), OT_STATIC);
    Canvas canvas(8, 8);
    CDC dc;
    dc.Attach(canvas.hdc);
    RECT bounds = { 0, 0, 8, 8 };
    EXPECT_TRUE(pLoaded->Draw(&dc, &bounds));
    dc.Detach();
    // Every source pixel is blue, so the stretched picture is blue at any point and the check does
    // not depend on how scaling blends pixels.
    EXPECT_EQ(GetPixel(canvas.hdc, 4, 4), RGB(0, 0, 255));
}

// Writes a record by hand for each case, reads it into a fresh item and expects a COleException
// with no storage left on the item.
TEST(ClientItems, ADamagedItemRecordFailsAsAnOleError)
{
    // Each record is an item's header followed by where its storage is.
    struct Case {
        const char *name;
        BYTE where;
        // Raw bytes that follow the place byte; empty when the record ends there.
        std::string after;
    };
    // The explicit length of 4 keeps the zero bytes, since a plain literal would stop at the first
    // one. The third case thus announces 16 bytes, lowest byte first, and supplies 16 letters that
    // form no compound file.
    const Case cases[] = {
        { "unknown place", 7, "" },
        { "storage in the root without a root", 1, "" },
        { "archived storage that is no compound file", 2, std::string("\x10\0\0\0", 4) + std::string(16, 'z') },
        { "archived storage longer than allowed", 2, std::string("\xff\xff\xff\xff", 4) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // The header is the same for every case, so only the place byte and what follows can
            // cause the failure. Field order and widths must match what the item's Serialize
            // reads.
            ar << DWORD(1) << DWORD(1) << LONG(OT_EMBEDDED) << LONG(100) << LONG(100) << DWORD(0) << WORD(0) << WORD(0);
            BYTE data4[8] = {};
            ar.Write(data4, 8);
            ar << c.where;
            if (!c.after.empty()) ar.Write(c.after.data(), static_cast<UINT>(c.after.size()));
            ar.Close();
        }
        file.SeekToBegin();
        // Neither opened nor saved, so it has no root storage, which the second case relies on.
        TestContainerDoc doc;
        // Declared after the document, so it is destroyed first and can still leave the document
        // it belongs to.
        COleClientItem item(&doc);
        CArchive ar(&file, CArchive::load);
        // COleException derives from CException, so its handler must come first. Any other MFC
        // exception is caught too but leaves the flag false, which fails this case and lets the
        // remaining ones run.
        bool oleError = false;
        try {
            item.Serialize(ar);
        } catch (COleException *e) {
            oleError = true;
            e->Delete();
        } catch (CException *e) {
            e->Delete();
        }
        EXPECT_TRUE(oleError);
        EXPECT_EQ(item.GetStorage(), nullptr);
        // After a failed read the archive is given up with Abort, which closes it without
        // throwing.
        ar.Abort();
    }
}

// Reads a key's default value. "#missing" means that the key could not be opened, "#empty" that it
// opened but gave no default value, so the table below can expect bare keys.
std::wstring ClassesValue(const std::wstring &key)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return L"#missing";
    wchar_t value[1024] = {};
    // One character less than the buffer holds, so the zeroed last one always ends the string,
    // even if the stored value has no terminator.
    DWORD size = sizeof value - sizeof(wchar_t);
    const LONG error = RegQueryValueExW(hKey, nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(value), &size);
    RegCloseKey(hKey);
    return error == ERROR_SUCCESS ? std::wstring(value) : L"#empty";
}

TEST(TemplateServer, UpdateRegistryWritesTheClassEntries)
{
    TempFolder registry;
    // Both paths lie in the temporary folder, and both are set before the reset and before the
    // first registry call.
    setenv("VN_REGISTRY_DIR", registry.Native("user").c_str(), 1);
    setenv("VN_INSTALL_REGISTRY", registry.Native("HKLM.reg").c_str(), 1);
    vn::win32::ResetRegistryForTests();

    CMultiDocTemplate docTemplate(0, nullptr, nullptr, nullptr);
    // Seven strings separated by line breaks, the first one empty. In the entries checked below,
    // the third appears as the short user type, the sixth as the ProgID and the seventh as the
    // class name.
    docTemplate.m_strDocStrings = L"\nDrawing\nQuarn Drawing\nDrawings (*.qd)\n.qd\nQuarn.TestDrawing\nQuarn Test Drawing";
    COleTemplateServer server;
    const CLSID clsid = { 0x12345678, 0x1234, 0x5678, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    // The text form splits the last eight bytes after the second: 1, 2 and then 3 to 8 become
    // 0102-030405060708.
    const std::wstring guid = L"{12345678-1234-5678-0102-030405060708}", classKey = L"CLSID\\" + guid;
    server.ConnectTemplate(clsid, &docTemplate, FALSE);
    EXPECT_EQ(server.GetClassID(), clsid);
    EXPECT_EQ(AfxOleTemplateClassID(&docTemplate), clsid);

    // As the program does: its own class key first, then the server's entries.
    HKEY hKey = nullptr;
    // Windows stores values written through HKEY_CLASSES_ROOT under the user's classes when the
    // key already exists there, so this key has to be made before UpdateRegistry.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\Quarn.TestDrawing", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(hKey);
    server.UpdateRegistry(OAT_INPLACE_SERVER);
    const struct {
        std::wstring key, value;
    } entries[] = {
        { L"Quarn.TestDrawing", L"Quarn Test Drawing" },
        { L"Quarn.TestDrawing\\CLSID", guid },
        { L"Quarn.TestDrawing\\Insertable", L"#empty" },
        { classKey, L"Quarn Test Drawing" },
        { classKey + L"\\ProgID", L"Quarn.TestDrawing" },
        { classKey + L"\\AuxUserType\\2", L"Quarn Drawing" },
        { classKey + L"\\Insertable", L"#empty" },
        { classKey + L"\\verb\\0", L"&Edit,0,2" },
    };
    for (const auto &e : entries) EXPECT_EQ(ClassesValue(e.key), e.value) << testing::PrintToString(e.key);
    // The program's path is absolute, so it starts with a slash; a missing key would give '#'
    // instead.
    EXPECT_EQ(ClassesValue(classKey + L"\\LocalServer32").front(), L'/');
    // The user's class key holds the entries: nothing is left empty.
    HKEY hUser = nullptr;
    // HKEY_CLASSES_ROOT merges the machine's and the user's classes, so only opening the user's
    // key directly shows where the value was written.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\Quarn.TestDrawing", 0, KEY_READ, &hUser), ERROR_SUCCESS);
    DWORD values = 0;
    RegQueryInfoKeyW(hUser, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(values, 1u);
    RegCloseKey(hUser);
    CLSID found {};
    EXPECT_EQ(CLSIDFromProgID(L"Quarn.TestDrawing", &found), S_OK);
    EXPECT_EQ(found, clsid);

    // The class object is this process's; a template that makes no
    // documents gives containers nothing.
    OleScope ole;
    // Registering a class object needs OLE initialized on the thread, hence the scope just above.
    EXPECT_TRUE(server.Register());
    EXPECT_TRUE(COleTemplateServer::RegisterAll());
    {
        TestContainerDoc doc;
        auto *pItem = new COleClientItem(&doc);
        // The template was built without runtime classes and so has nothing to make a document
        // from. The class is found but the item stays blank.
        EXPECT_FALSE(pItem->CreateNewItem(clsid));
        EXPECT_TRUE(pItem->IsBlank());
    }
    // Revoked by hand while OLE is still up: ole is declared after server, so it is destroyed
    // before it.
    server.Revoke();
    EXPECT_FALSE(server.IsRegistered());

    // Unregistering takes the entries away again.
    EXPECT_TRUE(COleTemplateServer::UpdateRegistryAll(FALSE));
    EXPECT_EQ(ClassesValue(L"Quarn.TestDrawing"), L"#missing");
    EXPECT_EQ(ClassesValue(classKey), L"#missing");
    // Writing the entries works although the class object is already revoked; the two are
    // independent of each other.
    EXPECT_TRUE(COleTemplateServer::UpdateRegistryAll(TRUE));
    EXPECT_EQ(ClassesValue(classKey + L"\\ProgID"), L"Quarn.TestDrawing");

    vn::win32::ResetRegistryForTests();
    unsetenv("VN_REGISTRY_DIR");
    unsetenv("VN_INSTALL_REGISTRY");
}

// Runs no server and registers no class, so the item's object can answer only from what was copied
// out of the data source.
TEST(ClientItems, TheirObjectDrawsAndAnswersButDoesNotRun)
{
    auto *pServer = new TestServerDoc;
    auto *pSource = new COleDataSource;
    pServer->GetEmbeddedItem()->GetClipboardData(pSource);
    COleDataObject data;
    data.Attach(DataObjectOf(pSource), FALSE);
    TestContainerDoc doc;
    auto *pItem = new COleClientItem(&doc);
    EXPECT_EQ(pItem->m_lpObject, nullptr);
    ASSERT_TRUE(pItem->CreateFromData(&data));
    data.Release();
    pSource->InternalRelease();
    delete pServer;
    ASSERT_NE(pItem->m_lpObject, nullptr);

    // Holds a reference of its own, as does objectData below, which lets both be called after the
    // item has been deleted.
    CComQIPtr<IViewObject2> view(pItem->m_lpObject);
    ASSERT_TRUE(view);
    SIZEL extent {};
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    EXPECT_EQ(extent.cx, 2540);
    {
        Canvas canvas(20, 20);
        // A square target for a two to one picture: the object stretches to the given bounds.
        RECTL bounds = { 0, 0, 20, 20 };
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.hdc, &bounds, nullptr, nullptr, 0), S_OK);
        EXPECT_EQ(GetPixel(canvas.hdc, 10, 10), kRed);
    }
    // Bringing the picture up to date or telling the object anything needs its program.
    CComQIPtr<IOleCache2> cache(pItem->m_lpObject);
    ASSERT_TRUE(cache);
    EXPECT_FALSE(OleIsRunning(pItem->m_lpObject));
    EXPECT_EQ(OleRun(pItem->m_lpObject), CO_E_APPNOTFOUND);
    EXPECT_EQ(cache->UpdateCache(nullptr, UPDFCACHE_ALL, nullptr), OLE_E_NOTRUNNING);
    CComQIPtr<IDataObject> objectData(pItem->m_lpObject);
    FORMATETC fmt = { CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    EXPECT_EQ(objectData->SetData(&fmt, &medium, FALSE), OLE_E_NOTRUNNING);
    EXPECT_EQ(pItem->m_lpObject->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), CO_E_APPNOTFOUND);

    // Kept past the item's end, the object holds nothing and says so.
    pItem->Delete();
    // pItem is gone by now and must not be touched; only the interface pointers keep the object
    // alive.
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), OLE_E_BLANK);
    fmt = { CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF };
    EXPECT_EQ(objectData->GetData(&fmt, &medium), OLE_E_BLANK);
}

namespace {

// Makes TestServerDoc documents for containers, as a program's template does.
class TestServerTemplate : public CMultiDocTemplate {
public:
    // Passes no runtime classes, so documents come only from the CreateNewDocument override.
    TestServerTemplate() : CMultiDocTemplate(0, nullptr, nullptr, nullptr) {}
    CDocument *CreateNewDocument() override
    {
        auto *pDoc = new TestServerDoc;
        // Puts the document on the template's list, where Open finds it. A closed document leaves
        // the list, while m_made keeps counting it.
        AddDocument(pDoc);
        ++m_made;
        return pDoc;
    }
    // Returns the first open document, or null when none is open, which is how tests see that the
    // server's document was closed.
    TestServerDoc *Open()
    {
        POSITION pos = GetFirstDocPosition();
        return pos ? static_cast<TestServerDoc *>(GetNextDoc(pos)) : nullptr;
    }
    int m_made = 0;
};

// Records what its object tells the item.
class RecordingItem : public COleClientItem {
public:
    using COleClientItem::COleClientItem;
    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override
    {
        // Recorded first and then passed on, so the item still handles the notification in its
        // usual way.
        m_told.push_back({ nCode, dwParam });
        COleClientItem::OnChange(nCode, dwParam);
    }
    std::vector<std::pair<OLE_NOTIFICATION, DWORD>> m_told;
    bool Told(OLE_NOTIFICATION nCode) const
    {
        for (const auto &t : m_told)
            if (t.first == nCode) return true;
        return false;
    }
};

const CLSID kServedClass = { 0x5e2f8a31, 0x7c44, 0x4b19, { 0x9a, 0x0d, 0x61, 0x3b, 0x2e, 0x77, 0x58, 0xc4 } };

} // namespace

// One item goes through two runs of its object. The payload is changed in each, so the stored text
// shows which run's save it came from.
TEST(RunningObjects, AnItemMadeByClassRunsSavesClosesAndRunsAgainFromItsStorage)
{
    OleScope ole;
    TempFolder folder;
    const std::string path = folder.Native("container.qd");
    TestServerTemplate docTemplate;
    COleTemplateServer server;
    server.ConnectTemplate(kServedClass, &docTemplate, FALSE);
    // No registry entries are written here; the registered class object alone lets containers find
    // the class.
    ASSERT_TRUE(server.Register());
    {
        TestContainerDoc doc;
        auto *pItem = new RecordingItem(&doc);
        ASSERT_TRUE(pItem->CreateNewItem(kServedClass));
        EXPECT_TRUE(pItem->IsRunning());
        EXPECT_TRUE(OleIsRunning(pItem->m_lpObject));
        EXPECT_EQ(pItem->GetType(), OT_EMBEDDED);
        EXPECT_EQ(pItem->GetItemState(), COleClientItem::loadedState);
        CLSID clsid {};
        pItem->GetClassID(&clsid);
        EXPECT_EQ(clsid, kServedClass);
        // Extent and picture from the object.
        CSize extent;
        ASSERT_TRUE(pItem->GetExtent(&extent));
        EXPECT_EQ(extent, CSize(2540, 1270));
        EXPECT_NE(pItem->GetPresentation(), nullptr);

        // Opened, edited in the server, closed: the item is told each step
        // and keeps what the server saved.
        ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
        EXPECT_EQ(pItem->GetItemState(), COleClientItem::openState);
        EXPECT_TRUE(pItem->Told(OLE_CHANGED_STATE));
        TestServerDoc *pServerDoc = docTemplate.Open();
        ASSERT_NE(pServerDoc, nullptr);
        EXPECT_TRUE(pServerDoc->IsEmbedded());
        // The test plays the user by changing the server's document directly. The modified flag
        // marks the change for saving, and UpdateAllItems makes the object report it.
        pServerDoc->m_payload = L"edited in the server";
        pServerDoc->SetModifiedFlag(TRUE);
        pServerDoc->UpdateAllItems(nullptr);
        EXPECT_TRUE(pItem->Told(OLE_CHANGED));
        // A new extent reaches the running object through the item's object.
        SIZEL size = { 5080, 2540 };
        EXPECT_EQ(pItem->m_lpObject->SetExtent(DVASPECT_CONTENT, &size), S_OK);
        // Closing saves the modified document into the item's storage and ends it, so pServerDoc
        // must not be used afterwards.
        pItem->Close();
        EXPECT_FALSE(pItem->IsRunning());
        EXPECT_TRUE(pItem->Told(OLE_SAVED));
        EXPECT_TRUE(pItem->Told(OLE_CLOSED));
        EXPECT_EQ(pItem->GetItemState(), COleClientItem::loadedState);
        EXPECT_EQ(docTemplate.Open(), nullptr);
        ASSERT_NE(pItem->GetStorage(), nullptr);
        EXPECT_EQ(StreamText(pItem->GetStorage(), L"Contents"), "edited in the server");
        ASSERT_TRUE(doc.OnSaveDocument(CString(path.c_str())));
    }
    // Reopened, the item draws its picture and runs again from its storage
    // with what the server saved.
    TestContainerDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(CString(path.c_str())));
    COleClientItem *pItem = loaded.First();
    ASSERT_NE(pItem, nullptr);
    EXPECT_FALSE(pItem->IsRunning());
    {
        Canvas canvas(40, 20);
        CDC dc;
        dc.Attach(canvas.hdc);
        RECT bounds = { 0, 0, 40, 20 };
        // Drawn before the object runs again, so the picture is the one kept in the file.
        EXPECT_TRUE(pItem->Draw(&dc, &bounds));
        dc.Detach();
        EXPECT_EQ(GetPixel(canvas.hdc, 20, 10), kRed);
    }
    // Running makes a second server document and loads it from the item's storage, as the payload
    // check shows.
    EXPECT_EQ(OleRun(pItem->m_lpObject), S_OK);
    ASSERT_TRUE(pItem->IsRunning());
    ASSERT_NE(docTemplate.Open(), nullptr);
    EXPECT_EQ(docTemplate.Open()->m_payload, CString(L"edited in the server"));
    // Closing the server's document by itself saves its changes into the
    // item and lets the item go back to loaded.
    docTemplate.Open()->m_payload = L"changed before closing";
    docTemplate.Open()->SetModifiedFlag(TRUE);
    docTemplate.Open()->OnCloseDocument();
    EXPECT_FALSE(pItem->IsRunning());
    EXPECT_EQ(StreamText(pItem->GetStorage(), L"Contents"), "changed before closing");
    // One document for CreateNewItem and one for OleRun: opening the file and drawing the item
    // made none.
    EXPECT_EQ(docTemplate.m_made, 2);

    // Without the class object, the item holds what it has and does not run.
    server.Revoke();
    // With the class object revoked nothing can start the object, yet the item keeps its picture.
    EXPECT_FALSE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
    EXPECT_EQ(OleRun(pItem->m_lpObject), CO_E_APPNOTFOUND);
    EXPECT_NE(pItem->GetPresentation(), nullptr);
}

// The counterpart to closing: an item being deleted has to discard changes that Close would have
// saved.
TEST(RunningObjects, AnItemDeletedWhileItsObjectRunsClosesTheObjectWithoutSavingIt)
{
    OleScope ole;
    TestServerTemplate docTemplate;
    COleTemplateServer server;
    server.ConnectTemplate(kServedClass, &docTemplate, FALSE);
    ASSERT_TRUE(server.Register());
    TestContainerDoc doc;
    auto *pItem = new RecordingItem(&doc);
    ASSERT_TRUE(pItem->CreateNewItem(kServedClass));
    ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
    TestServerDoc *pServerDoc = docTemplate.Open();
    ASSERT_NE(pServerDoc, nullptr);
    // Takes a reference of its own, because the storage is read again after the item that held it
    // is gone.
    CComPtr<IStorage> storage(pItem->GetStorage());
    ASSERT_TRUE(storage);
    // Compared with itself later, so the test needs no assumption about what creating the item
    // stored.
    const std::string saved = StreamText(storage, L"Contents");
    pServerDoc->m_payload = L"edited and never saved";
    // Marks the document as having changes to save, so leaving the storage alone has to be a
    // decision and not just a lack of anything to write.
    pServerDoc->SetModifiedFlag(TRUE);
    pItem->Delete();
    // The object's document is closed and its edit is not written back.
    EXPECT_EQ(docTemplate.Open(), nullptr);
    EXPECT_EQ(StreamText(storage, L"Contents"), saved);
}
