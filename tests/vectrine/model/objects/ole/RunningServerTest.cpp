// OLE objects whose servers run in this process: the program's own drawing
// made by class, edited, saved with its container, reopened and run again;
// scaling a running object tells its server; a picture edited in the photo
// editor (a stand-in registered under the editor's class) comes back.
#include "../../CoreTestSupport.h"
#include "../ObjectsTestSupport.h"
#include "../pictures/PicturesTestSupport.h"

#include "app/VectrineSrvrItem.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/ole/LumaryCntrItem.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/VectrineCntrItem.h"

#include <Common/CmdStack.h>
#include <Q2DLtScale.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <TestSupport/TempFolder.h>
#include <atlcom.h>
#include <vnpath.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The fixture registers its template server under this class, and CreateNewItem asks for the same
// one, so the request is answered inside this process.
const CLSID kDrawingClass = { 0x3a9d6e10, 0x52c1, 0x4f7b, { 0x8e, 0x24, 0x90, 0x1c, 0x6b, 0x3d, 0x7a, 0x58 } };

// Makes drawings for containers, as the program's template does.
class DrawingTemplate : public CMultiDocTemplate
{
public:
    // No resource and no runtime classes are given, so the template could not build a document by
    // itself. CreateNewDocument below has to supply it.
    DrawingTemplate() : CMultiDocTemplate(0, nullptr, nullptr, nullptr) {}
    // AddDocument puts the document into the template's list, where Open finds it. A CDocument
    // takes itself out of that list when it is destroyed.
    CDocument* CreateNewDocument() override
    {
        auto* pDoc = new CVectrineDoc;
        AddDocument(pDoc);
        return pDoc;
    }
    // Gives the first document in the template's list, or null when there is none, which the tests
    // use to see that a server's document has gone. The static_cast holds because
    // CreateNewDocument adds nothing but CVectrineDoc. The caller does not own the result.
    CVectrineDoc* Open()
    {
        POSITION pos = GetFirstDocPosition();
        return pos ? static_cast<CVectrineDoc*>(GetNextDoc(pos)) : nullptr;
    }
};

// Replaces the document's model with a drawing of the given size in units of 72000 to the inch,
// without margins. It serves both the containers and the documents of running servers.
void SetSheet(CVectrineDoc& doc, const CSize& size)
{
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(size);
    model.SetMargins(CRect(0, 0, 0, 0));
    doc.SetDocModel(model);
}

// A 160 x 80 pixel sheet of 160000 x 80000 units.
struct RunSheet {
    RunSheet()
    {
        const CRect layout(0, 0, 160000, 80000);
        target.Create(160, 80, &layout);
        target.Clear(RGB(255, 255, 255));
    }
    // Takes the channels from the ARGB value, at 1000 units to a pixel. The limits accept a range
    // around red and reject the white ground.
    bool Reddish(int x, int y) const
    {
        const DWORD argb = target.GetPixel(x, y);
        return ((argb >> 16) & 0xFF) > 150 && ((argb >> 8) & 0xFF) < 100 && (argb & 0xFF) < 100;
    }
    QuarnGDI::CBitmapRC target;
};

class RunningServerTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // SUCCEEDED also accepts S_FALSE, which OleInitialize gives when the thread is initialised
        // already. Either result needs the OleUninitialize in TearDown.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // FALSE means that one running program serves any number of objects, so this process
        // answers each request itself. The template must be connected before Register makes the
        // class known.
        m_server.ConnectTemplate(kDrawingClass, &m_template, FALSE);
        ASSERT_TRUE(m_server.Register());
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the class factory is withdrawn while OLE is still
        // initialised.
        m_server.Revoke();
        OleUninitialize();
        CoreTest::TearDown();
    }

    // Declared before m_server, which is given its address, and therefore destroyed after it.
    DrawingTemplate m_template;
    COleTemplateServer m_server;
    TestSupport::TempFolder m_folder;
};

// Searches the spreads, their layers and the objects in order, and returns the first OLE object or
// null. The document keeps ownership, so the pointer is good only while the document holds the
// object.
COleDo* FirstOleObject(CVectrineDoc& doc)
{
    CLayer* pLayer = doc.GetSpread(0)->GetLayer(doc.GetSpread(0)->GetLayerCount() - 1);
    for (int s = 0; s < doc.GetSpreadCount(); ++s)
        for (int l = 0; l < doc.GetSpread(s)->GetLayerCount(); ++l) {
            pLayer = doc.GetSpread(s)->GetLayer(l);
            for (int i = 0; i < pLayer->GetCount(); ++i)
                if (auto* pOle = dynamic_cast<COleDo*>(pLayer->GetItem(i)))
                    return pOle;
        }
    return nullptr;
}

}  // namespace

TEST_F(RunningServerTest, AnEmbeddedDrawingIsEditedSavedReopenedAndRunsAgain)
{
    const CString path(m_folder.Native("container.vnd").c_str());
    {
        CVectrineDoc container;
        SetSheet(container, CSize(160000, 80000));
        // The item is made for the container document and then handed to the object. Closing it
        // further down ends the server, while the item and its data stay with the object for the
        // save.
        auto* pItem = new CVectrineCntrItem(&container);
        ASSERT_TRUE(pItem->CreateNewItem(kDrawingClass));
        Kernel::CPtr<COleDo> object = new COleDo;
        object->SetItem(pItem);
        object->SetBounds(CRect(0, 0, 160000, 80000));
        container.GetSpread(0)->AddObject(object.Get());
        EXPECT_EQ(object->GetMark(), COleDo::MarkNone);
        ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
        EXPECT_EQ(pItem->GetItemState(), COleClientItem::openState);
        EXPECT_EQ(object->GetMark(), COleDo::MarkOpen);

        // The user draws in the server: a 2 x 1 inch drawing with a red
        // square at its left; the container's picture follows.
        CVectrineDoc* pServer = m_template.Open();
        // The server runs in this process, so the document being edited can be reached through the
        // template's list and changed directly, in place of a user's drawing.
        ASSERT_NE(pServer, nullptr);
        SetSheet(*pServer, CSize(2 * 72000, 72000));
        CSpread* pSpread = pServer->GetSpread(0);
        const CRect page = pSpread->GetPageRect(0);
        pSpread->AddObject(ObjectsTest::MakeRect(CRect(page.left, page.top, page.left + 72000, page.top + 72000)).Get());
        // The changes were made by direct calls, so the document is marked as changed by hand
        // before it is closed. The hint then announces the new object.
        pServer->SetModifiedFlag(TRUE);
        pServer->BroadcastHint(DocHint::ObjectsAdded);
        CSize extent;
        ASSERT_TRUE(pItem->GetExtent(&extent));
        // Two inches by one at 2540 himetric units to the inch. It is read while the server is
        // still open, so it does not depend on the saving done by Close.
        EXPECT_EQ(extent, CSize(5080, 2540));
        RunSheet sheet;
        QuarnGDI::CRenderContextStack stack(&sheet.target);
        object->Render(&stack);
        EXPECT_TRUE(sheet.Reddish(40, 40));

        // Closing saves the drawing into the item.
        pItem->Close();
        EXPECT_FALSE(pItem->IsRunning());
        // An empty list shows that the server's document was destroyed with the closing and not
        // merely hidden.
        EXPECT_EQ(m_template.Open(), nullptr);
        EXPECT_EQ(object->GetMark(), COleDo::MarkNone);
        ASSERT_TRUE(container.OnSaveDocument(path));
    }

    CVectrineDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    COleDo* pObject = FirstOleObject(reopened);
    ASSERT_NE(pObject, nullptr);
    ASSERT_NE(pObject->GetItem(), nullptr);
    RunSheet sheet;
    QuarnGDI::CRenderContextStack stack(&sheet.target);
    pObject->Render(&stack);
    EXPECT_TRUE(sheet.Reddish(40, 40));
    // The square covers the left half of the 2:1 drawing, so pixel 120 lies in its blank half. A
    // picture stretched wrongly would fail here.
    EXPECT_FALSE(sheet.Reddish(120, 40));
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    sheet.target.GetBitmap()->Save(CString((std::filesystem::path(VN_TEST_OUTPUT) / "embedded-drawing-reopened.png").c_str()));

    // Run again from its storage: the server has the square back.
    COleDoCntrItem* pItem = pObject->GetItem();
    ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
    CVectrineDoc* pServer = m_template.Open();
    ASSERT_NE(pServer, nullptr);
    // The one object is the square drawn in the first session. It can only have come through the
    // item's storage in the saved file, since both the first container and its server are gone.
    EXPECT_EQ(pServer->GetSpread(0)->GetObjectCount(), 1);

    // Scaling the object while its server runs: the drawing's page follows.
    pObject->Transform(Q2DLtScale(2.0, 1.0));
    CSize extent;
    ASSERT_TRUE(pItem->GetExtent(&extent));
    // The object was 160000 wide and is now 320000. The drawing's page was 144000 wide, so the
    // expected width follows the object's rectangle and is not the old page doubled.
    EXPECT_EQ(extent.cx, CVectrineSrvrItem::ToHimetric(320000));
    // The size travels in whole himetric units, each about 28 drawing units, so it does not come
    // back exactly. A height of 80000 becomes 2822 himetric and returns as about 79994, well
    // within the 100 allowed.
    EXPECT_NEAR(pServer->GetDocModel().GetDocSheetSize().cx, 320000, 100);
    EXPECT_NEAR(pServer->GetDocModel().GetDocSheetSize().cy, 80000, 100);
    pItem->Close();
    EXPECT_FALSE(pItem->IsRunning());
}

namespace {

// The photo editor, as far as the program sees it: told a file's name, it
// reads the picture, changes it and writes it back as a 16-bit picture,
// then tells its container.
class ATL_NO_VTABLE TestEditor : public CComObjectRootEx<CComSingleThreadModel>,
                                 public IOleObject,
                                 public IDataObject,
                                 public IPersistStorage
{
public:
    // QueryInterface answers for these three interfaces and for IUnknown, which ATL serves through
    // the first entry.
    BEGIN_COM_MAP(TestEditor)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IDataObject)
        COM_INTERFACE_ENTRY(IPersistStorage)
    END_COM_MAP()

    static TestEditor* s_last;
    // The file's name as received by SetData, in the container's form. Native turns it into a path
    // that can be opened here.
    std::string m_file;
    // The bit depth EditAndTell found in the file, or 0 before it has read one.
    int m_fileBits = 0;
    CComPtr<IOleClientSite> m_site;
    // One connection is enough here: Advise stores it, Unadvise drops it, and EditAndTell and Quit
    // report through it.
    CComPtr<IAdviseSink> m_sink;

    // The container creates the editor through COM and the test never receives it, so the newest
    // instance notes itself here. The pointer holds no reference.
    HRESULT FinalConstruct()
    {
        s_last = this;
        return S_OK;
    }
    // Clears the note only if it still names this object, so an older editor going away does not
    // wipe out a newer one.
    void FinalRelease()
    {
        if (s_last == this)
            s_last = nullptr;
    }

    // Inverts the picture it was given and doubles its width.
    bool EditAndTell()
    {
        // Reads the whole file before anything is written, because the result goes back under the
        // same name.
        std::ifstream in(Native(), std::ios::binary);
        std::vector<unsigned char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 54 bytes are the 14-byte file header and the 40-byte info header. Checking the length
        // first makes the header reads below stay inside the buffer.
        if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
            return false;
        // Puts a number together from n bytes, lowest first, as BMP files store it. It checks no
        // bounds, so the offset must lie within the data.
        auto le = [&](size_t at, int n) {
            unsigned v = 0;
            for (int i = 0; i < n; ++i)
                v |= unsigned(bmp[at + i]) << (8 * i);
            return v;
        };
        const int width = int(le(18, 4)), height = int(le(22, 4));
        m_fileBits = int(le(28, 2));
        if (m_fileBits != 24)
            return false;
        // BMP rows are padded to whole 4-byte words. For the test's picture, 8 pixels of 24 bits
        // fill 24 bytes, and 16 pixels of 16 bits fill 32.
        const size_t inRow = ((size_t(width) * 24 + 31) / 32) * 4, offset = le(10, 4);
        const int outWidth = width * 2;
        const size_t outRow = ((size_t(outWidth) * 16 + 31) / 32) * 4;
        // Header fields not written below stay zero. A compression field of zero with 16 bits a
        // pixel means five bits for each colour, which the packing below relies on.
        std::vector<unsigned char> out(54 + outRow * height, 0);
        auto put = [&](size_t at, unsigned v, int n) {
            for (int i = 0; i < n; ++i)
                out[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        out[0] = 'B';
        out[1] = 'M';
        put(2, unsigned(out.size()), 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, unsigned(outWidth), 4);
        put(22, unsigned(height), 4);
        put(26, 1, 2);
        put(28, 16, 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < outWidth; ++x) {
                // x / 2 reads each source pixel twice, which doubles the width. Rows are copied in
                // their stored order, so the direction they run in does not matter.
                const unsigned char* p = &bmp[offset + inRow * y + size_t(x / 2) * 3];
                // The bytes lie in the order blue, green, red. Each is inverted and cut to its top
                // five bits: red 0x20 gives (255 - 32) >> 3 = 27, green 0x40 gives 23 and blue
                // 0x80 gives 15.
                const unsigned b = (255 - p[0]) >> 3, g = (255 - p[1]) >> 3, r = (255 - p[2]) >> 3;
                put(54 + outRow * y + size_t(x) * 2, (r << 10) | (g << 5) | b, 2);
            }
        // The stream is a temporary, closed at the end of this statement. The file is therefore
        // complete before the sink is told and the container reads it.
        std::ofstream(Native(), std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (m_sink)
            m_sink->OnViewChange(DVASPECT_CONTENT, -1);
        return true;
    }
    // The program's name of the file as this process opens it.
    std::string Native() const
    {
        const CString name(m_file.c_str());
        return VnToNativePath(static_cast<LPCWSTR>(name));
    }
    // The user quits the editor.
    void Quit()
    {
        // The container may drop its references while it handles OnClose. This one keeps the
        // editor alive until Quit has finished.
        CComPtr<IOleObject> self(this);
        if (m_site)
            m_site->OnShowWindow(FALSE);
        // Works on a copy of the sink, because the container may call Unadvise during OnClose, and
        // that empties m_sink in the middle of the call.
        if (CComPtr<IAdviseSink> sink = m_sink)
            sink->OnClose();
    }

    // IOleObject.
    STDMETHODIMP SetClientSite(IOleClientSite* p) override
    {
        m_site = p;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** pp) override { return m_site.CopyTo(pp); }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Does nothing, not even a notice to the sink. The closing that a user would cause is played
    // by Quit.
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Whatever the verb, the editor only reports that its window is showing. No window is made and
    // no message loop runs.
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        if (m_site)
            m_site->OnShowWindow(TRUE);
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* p) override { return GetClassID(p); }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    // Reports that there is no size to give, so the container cannot take one from the editor.
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return OLE_E_BLANK; }
    // Keeps a single sink, and a second call replaces the first. The token is therefore a
    // constant, and Unadvise need not look at it.
    STDMETHODIMP Advise(IAdviseSink* p, DWORD* pdw) override
    {
        m_sink = p;
        *pdw = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override
    {
        m_sink.Release();
        return S_OK;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(tagLOGPALETTE*) override { return S_OK; }

    // IDataObject: takes "File=<name>" as text.
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    // The one way data gets in: GetData and QueryGetData refuse every format. Another format or
    // medium is turned down before the medium is touched, so it stays with the caller.
    STDMETHODIMP SetData(FORMATETC* f, STGMEDIUM* m, BOOL fRelease) override
    {
        if (f->cfFormat != CF_TEXT || m->tymed != TYMED_HGLOBAL)
            return DV_E_FORMATETC;
        const char* text = static_cast<const char*>(GlobalLock(m->hGlobal));
        // The length is bounded by the size of the block, so text without a closing zero is not
        // read past its end. The string is copied before the memory is unlocked.
        const std::string s(text, strnlen(text, GlobalSize(m->hGlobal)));
        GlobalUnlock(m->hGlobal);
        if (fRelease)
            ReleaseStgMedium(m);
        // rfind with position 0 tests the start of the text alone. "File=a.bmp" passes, and
        // cutting off the five characters of the prefix leaves "a.bmp".
        if (s.rfind("File=", 0) != 0)
            return E_INVALIDARG;
        m_file = s.substr(5);
        return S_OK;
    }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // IPersistStorage: keeps nothing.
    STDMETHODIMP GetClassID(CLSID* p) override
    {
        *p = CLumaryCntrItem::GetEditorClassId();
        return S_OK;
    }
    // S_FALSE means unchanged: the picture travels through the file, so there is nothing for the
    // item's storage.
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    STDMETHODIMP Save(IStorage*, BOOL) override { return S_OK; }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }
};

TestEditor* TestEditor::s_last = nullptr;

class ATL_NO_VTABLE TestEditorFactory : public CComObjectRootEx<CComSingleThreadModel>, public IClassFactory
{
public:
    BEGIN_COM_MAP(TestEditorFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        // The editor cannot be made part of another object, so an outer unknown is refused before
        // anything is created.
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        CComObject<TestEditor>* p = nullptr;
        HRESULT hr = CComObject<TestEditor>::CreateInstance(&p);
        if (FAILED(hr))
            return hr;
        // ATL creates the object with a count of zero. The reference taken here keeps it through
        // QueryInterface, and the Release afterwards leaves it to the caller or, if the interface
        // was not found, destroys it.
        p->AddRef();
        hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

}  // namespace

TEST_F(RunningServerTest, APictureEditedInThePhotoEditorComesBackFromItsFile)
{
    CVectrineDoc doc;
    SetSheet(doc, CSize(160000, 80000));
    // Red 0x20, green 0x40 and blue 0x80 differ, so swapped channels would show up in the colour
    // checks further down.
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = PicturesTest::MakeBitmap(8, 4, 0xFF204080);
    auto* pShared = new CSharedBitmap(L"photo", picture.Get());
    pShared->AddRef();
    Kernel::CPtr<CSharedBitmap> shared(pShared);
    pShared->Release();
    Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(10000, 10000, 90000, 50000));
    CFillSharedBitmap fill(shared.Get());
    // The points are the centre, the middle of the right edge and the middle of the top edge of
    // the rectangle, so one tile covers it exactly.
    fill.SetControlsForTiling(Q2DDblPoint(50000, 30000), Q2DDblPoint(90000, 30000), Q2DDblPoint(50000, 10000));
    object->SetFill(fill, false, false);
    doc.GetSpread(0)->AddObject(object.Get());

    // Nobody serves the editor's class: nothing is left behind.
    EXPECT_EQ(CLumaryCntrItem::EditPicture(&doc, 0, object.Get()), nullptr);
    POSITION pos = doc.GetStartPosition();
    EXPECT_EQ(doc.GetNextClientItem(pos), nullptr);

    CComObject<TestEditorFactory>* pFactory = nullptr;
    // The test holds its own reference to the factory from here until the Release at its end,
    // after the class has been revoked.
    ASSERT_EQ(CComObject<TestEditorFactory>::CreateInstance(&pFactory), S_OK);
    pFactory->AddRef();
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLumaryCntrItem::GetEditorClassId(), pFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

    // The same call as before, which now finds a class factory. Creating the editor also sets
    // TestEditor::s_last, which the test reads next.
    CLumaryCntrItem* pItem = CLumaryCntrItem::EditPicture(&doc, 0, object.Get());
    ASSERT_NE(pItem, nullptr);
    EXPECT_TRUE(pItem->IsPhotoEditorItem());
    TestEditor* pEditor = TestEditor::s_last;
    ASSERT_NE(pEditor, nullptr);
    // The editor was told the file, which holds the picture at 24 bits.
    EXPECT_EQ(CString(pEditor->m_file.c_str()), pItem->GetFileName());
    const int undoBefore = doc.GetCmdStack().UndoSize();
    // The sink is called directly within EditAndTell, so the new fill can be examined as soon as
    // it returns.
    ASSERT_TRUE(pEditor->EditAndTell());
    EXPECT_EQ(pEditor->m_fileBits, 24);

    // Back from the 16-bit file: a new shared bitmap, stored at 24 bits,
    // twice as wide, inverted within the 16-bit precision; the tile grows
    // with it; one undoable step.
    const auto* pFill = dynamic_cast<const CFillSharedBitmap*>(&object->GetFill(false, false));
    ASSERT_NE(pFill, nullptr);
    // The edited picture must be another shared bitmap, since the old one is needed unchanged for
    // the undo.
    ASSERT_NE(pFill->GetSharedBitmap(), shared.Get());
    const QuarnGDI::CLtBitmap* pBack = pFill->GetSharedBitmap()->GetBitmap();
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->Width(), 16);
    EXPECT_EQ(pBack->Height(), 4);
    EXPECT_EQ(pBack->GetBitsPerPixel(), 24);
    const DWORD argb = pBack->GetPixel(3, 2);
    // Cutting a channel to five bits loses at most 7, hence the tolerance of 8. Red 223 is stored
    // as 27, and 27 * 8 = 216.
    EXPECT_NEAR(int((argb >> 16) & 0xFF), 255 - 0x20, 8);
    EXPECT_NEAR(int((argb >> 8) & 0xFF), 255 - 0x40, 8);
    EXPECT_NEAR(int(argb & 0xFF), 255 - 0x80, 8);
    // The tile's left edge stays at 10000 while its width grows from 80000 to 160000, so the
    // control on the right edge moves to about 170000.
    EXPECT_NEAR(pFill->GetControl(1).x - 10000, 2 * (90000 - 10000), 1);
    EXPECT_EQ(doc.GetCmdStack().UndoSize(), undoBefore + 1);
    ASSERT_TRUE(doc.GetCmdStack().Undo());
    const auto* pUndone = dynamic_cast<const CFillSharedBitmap*>(&object->GetFill(false, false));
    ASSERT_NE(pUndone, nullptr);
    // Undo must bring back the very same shared bitmap, not a copy with equal pixels.
    EXPECT_EQ(pUndone->GetSharedBitmap(), shared.Get());

    // The editor quits: the item lets go and is gone with its file.
    const std::string file = pEditor->Native();
    pEditor->Quit();
    pos = doc.GetStartPosition();
    EXPECT_EQ(doc.GetNextClientItem(pos), nullptr);
    // A stream that cannot be opened shows that the temporary file was deleted together with the
    // item.
    EXPECT_FALSE(std::ifstream(file).good());

    CoRevokeClassObject(cookie);
    pFactory->Release();
}

TEST_F(RunningServerTest, AnObjectWithoutASizeTakesTheItemsExtentWhenOpened)
{
    CVectrineDoc container;
    SetSheet(container, CSize(160000, 80000));
    auto* pItem = new CVectrineCntrItem(&container);
    ASSERT_TRUE(pItem->CreateNewItem(kDrawingClass));
    Kernel::CPtr<COleDo> object = new COleDo;
    object->SetItem(pItem);
    // SetBounds is left out on purpose here: the object goes onto the spread without a size, which
    // is the state that opening has to resolve.
    container.GetSpread(0)->AddObject(object.Get());
    EXPECT_EQ(pItem->GetSpreadIndex(), 0);
    EXPECT_TRUE(object->IsDegenerate());

    // CreateNewItem has already made the server's document, so its page can be set before the item
    // is opened. One inch by half an inch gives the extent of 2540 x 1270 checked below.
    SetSheet(*m_template.Open(), CSize(72000, 36000));
    ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
    EXPECT_EQ(pItem->GetItemExtent(), CSize(2540, 1270));
    EXPECT_EQ(pItem->GetItemSize(), CSize(72000, 36000));
    EXPECT_EQ(object->GetBoundsRect(0).Size(), CSize(72000, 36000));
    // Reopened with a size of its own, the object keeps it.
    pItem->Close();
    object->SetBounds(CRect(0, 0, 10000, 10000));
    ASSERT_TRUE(pItem->DoVerb(OLEIVERB_OPEN, nullptr));
    // The item's extent still describes a page of 72000 x 36000, but it is used only for an object
    // that has no size.
    EXPECT_EQ(object->GetBoundsRect(0), CRect(0, 0, 10000, 10000));
    pItem->Close();
}
