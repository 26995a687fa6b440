// Paste Special and Insert Object: only what the source offers and what
// this process can create is listed, and the choice comes back as the
// program reads it. Answered headless, and run for real through controls.
#include "OleTestUtil.h"
#include "../dialog/DialogScript.h"
#include <afxole.h>
#include <vncommdlg.h>
#include <TestSupport/SandboxTest.h>
#include <algorithm>
#include <cstring>

namespace {

// The block is movable, as data transfer passes memory handles, so it has to be locked for the
// copy. Whoever gets the handle owns it; the tests hand it to CacheGlobalData, which takes it
// over.
HGLOBAL MakeGlobal(const void *p, size_t cb)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, cb);
    memcpy(GlobalLock(h), p, cb);
    GlobalUnlock(h);
    return h;
}

HGLOBAL MakeDescriptor(const std::wstring &typeName)
{
    // The layout is the header, then the type name with its terminator, then a lone zero as an
    // empty source text. Offsets count bytes from the start of the header: "Quarn Chart" takes 12
    // characters with its terminator, so the source text starts 12 * sizeof(wchar_t) after the
    // name does.
    const size_t cbName = (typeName.size() + 1) * sizeof(wchar_t);
    std::vector<BYTE> bytes(sizeof(OBJECTDESCRIPTOR) + cbName + sizeof(wchar_t));
    OBJECTDESCRIPTOR od {};
    od.cbSize = static_cast<ULONG>(bytes.size());
    // In hundredths of a millimetre: one inch by half an inch. A test looks for the 2540 in the
    // dialog's data.
    od.sizel = { 2540, 1270 };
    od.dwFullUserTypeName = sizeof(OBJECTDESCRIPTOR);
    od.dwSrcOfCopy = static_cast<DWORD>(sizeof(OBJECTDESCRIPTOR) + cbName);
    memcpy(bytes.data(), &od, sizeof(od));
    memcpy(bytes.data() + od.dwFullUserTypeName, typeName.c_str(), cbName);
    return MakeGlobal(bytes.data(), bytes.size());
}

// A 2 by 2 bitmap, 32 bits a pixel.
HGLOBAL MakeDib()
{
    // Four pixels of four bytes make 16, all 0x80; the header's part is written over below. At 32
    // bits with BI_RGB there is no colour table, so the pixels follow the header directly.
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + 16, 0x80);
    BITMAPINFOHEADER bih {};
    bih.biSize = sizeof(bih);
    bih.biWidth = 2;
    bih.biHeight = 2;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    memcpy(bytes.data(), &bih, sizeof(bih));
    return MakeGlobal(bytes.data(), bytes.size());
}

// A name registers to the same number each time, so the tests can call this wherever they need the
// format.
CLIPFORMAT Cf(LPCWSTR name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name)); }

// A source with the given formats (global memory each), owned by the test.
class Source {
public:
    explicit Source(const std::vector<CLIPFORMAT> &formats, const std::wstring &typeName = {})
    {
        m_pSource = new COleDataSource;
        for (CLIPFORMAT cf : formats) {
            // An object's own data comes as a storage.
            if (cf == Cf(L"Embed Source")) {
                // No memory is passed in, so a block is allocated, and TRUE frees it with the last
                // release.
                ILockBytes *pBytes = nullptr;
                EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes), S_OK);
                STGMEDIUM medium {};
                medium.tymed = TYMED_ISTORAGE;
                EXPECT_EQ(StgCreateDocfileOnILockBytes(pBytes, kCreate, 0, &medium.pstg), S_OK);
                // The storage holds its own reference to the bytes, so this one can go.
                pBytes->Release();
                FORMATETC fmt = { cf, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE };
                // The source takes over the medium and with it the storage, so nothing here
                // releases it.
                m_pSource->CacheData(cf, &medium, &fmt);
                continue;
            }
            if (cf == CF_DIB) {
                m_pSource->CacheGlobalData(cf, MakeDib());
                continue;
            }
            const char bytes[] = "data";
            m_pSource->CacheGlobalData(cf, MakeGlobal(bytes, sizeof(bytes)));
        }
        // Without a type name there is no descriptor, and the dialog then calls the source
        // "Unknown Source".
        if (!typeName.empty()) m_pSource->CacheGlobalData(Cf(L"Object Descriptor"), MakeDescriptor(typeName));
        // GetInterface adds no reference, and FALSE tells m_data not to release one. The single
        // reference that came with new is dropped in the destructor, after m_data has let go.
        m_data.Attach(static_cast<LPDATAOBJECT>(m_pSource->GetInterface(&IID_IDataObject)), FALSE);
    }
    ~Source()
    {
        m_data.Release();
        m_pSource->InternalRelease();
    }
    COleDataObject *Data() { return &m_data; }

private:
    COleDataSource *m_pSource;
    COleDataObject m_data;
};

// The program's own entries first, then the text engine's, then the
// standard ones.
constexpr int kOwnEntries = 5;
// The order fixes the indexes the tests use: 0 the selection, 1 to 3 the metafiles and the
// transparent bitmap, 4 the plain bitmap, 5 and 6 the text, 7 and up the standard ones. In each
// string the name comes before the line break and the result text after it. The two FALSE at the
// end mean no icon display and no link.
void AddProgramEntries(COlePasteSpecialDialog &dlg)
{
    dlg.AddFormat(Cf(L"Quarn Vectrine 8.0 Selection"), TYMED_HGLOBAL | TYMED_ISTREAM, L"Vectrine Selection\nVectrine objects", FALSE, FALSE);
    dlg.AddFormat(CF_ENHMETAFILE, TYMED_ENHMF, L"Picture (Enhanced Metafile)\nVectrine objects", FALSE, FALSE);
    dlg.AddFormat(CF_METAFILEPICT, TYMED_MFPICT, L"Picture (Metafile)\nVectrine objects", FALSE, FALSE);
    dlg.AddFormat(Cf(L"Quarn Transparent DIB"), TYMED_HGLOBAL, L"Quarn Transparent Bitmap\nVectrine Objects", FALSE, FALSE);
    dlg.AddFormat(CF_DIB, TYMED_HGLOBAL, L"Device Independent Bitmap\nVectrine Objects", FALSE, FALSE);
    dlg.AddFormat(Cf(L"Rich Text Format"), TYMED_HGLOBAL, L"Formatted Text (RTF)\nFormatted text", FALSE, FALSE);
    dlg.AddFormat(CF_UNICODETEXT, TYMED_HGLOBAL, L"Unformatted Text\nText without formatting", FALSE, FALSE);
    dlg.AddStandardFormats();
}

// What the answer saw, and what it chooses.
struct PasteRun {
    std::wstring source;
    std::vector<int> pasteList, linkList;
    // Starts at -2, which is neither an index nor the -1 that stands for no choice, so a callback
    // that never ran shows. preLink starts at -1 likewise, since EXPECT_FALSE fails on it.
    int preselected = -2;
    BOOL preLink = -1;
    // An index into all the entries added to the dialog, not a row of the list it shows.
    int choose = -1;
    BOOL chooseLink = FALSE;
    BOOL ok = TRUE;
};
// The answer callback gets no context of its own, so it finds its run here. A test points this at
// a local before DoModal, and TearDown clears it.
PasteRun *g_pasteRun = nullptr;

BOOL RecordPaste(const OLEUIPASTESPECIALW *, VNPASTESPECIALANSWER *a)
{
    PasteRun &r = *g_pasteRun;
    r.source = a->lpszSource;
    r.pasteList.assign(a->lpPasteList, a->lpPasteList + a->cPasteList);
    r.linkList.assign(a->lpLinkList, a->lpLinkList + a->cLinkList);
    // The answer goes both ways: the index and the link flag come in as the dialog's preselection
    // and leave as the choice, so they are recorded before they are overwritten. Returning FALSE
    // cancels.
    r.preselected = a->nSelectedIndex;
    r.preLink = a->fLink;
    a->nSelectedIndex = r.choose;
    a->fLink = r.chooseLink;
    return r.ok;
}

class OleDialogs : public TestSupport::SandboxTest {
protected:
    void TearDown() override
    {
        // The answers and the run outlast a test unless cleared here; g_pasteRun would then point
        // to a local that is gone.
        VnSetPasteSpecialAnswer(nullptr);
        VnSetInsertObjectAnswer(nullptr);
        g_pasteRun = nullptr;
        SandboxTest::TearDown();
    }
    ComScope m_com;
};

TEST_F(OleDialogs, PasteSpecialListsOnlyOfferedFormatsInOrderAddedWithPastePreselected)
{
    Source source({ Cf(L"Quarn Vectrine 8.0 Selection"), CF_DIB, CF_UNICODETEXT }, L"Vectrine Drawing");
    COlePasteSpecialDialog dlg(PSF_SELECTPASTE, source.Data());
    AddProgramEntries(dlg);
    PasteRun run;
    run.choose = 6;  // the text engine's second entry
    g_pasteRun = &run;
    VnSetPasteSpecialAnswer(&RecordPaste);

    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(run.source, L"Vectrine Drawing");
    // The standard metafile and bitmap entries repeat the program's own:
    // the first of a format stands for it.
    EXPECT_EQ(run.pasteList, (std::vector<int> { 0, 4, 6 }));
    EXPECT_TRUE(run.linkList.empty());
    EXPECT_EQ(run.preselected, 0);
    EXPECT_FALSE(run.preLink);
    // The program counts the text engine's entries from its own count.
    EXPECT_EQ(dlg.GetPasteIndex() - kOwnEntries, 1);
    EXPECT_EQ(dlg.m_ps.arrPasteEntries[dlg.GetPasteIndex()].fmtetc.cfFormat, CF_UNICODETEXT);
    EXPECT_FALSE(dlg.m_ps.fLink);
    // Text is neither an embedded object nor a picture, hence pasteOther.
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COlePasteSpecialDialog::pasteOther));
    EXPECT_EQ(dlg.GetDrawAspect(), DVASPECT_CONTENT);
    EXPECT_EQ(std::wstring(dlg.m_ps.arrPasteEntries[4].lpstrFormatName), L"Device Independent Bitmap");
    EXPECT_EQ(std::wstring(dlg.m_ps.arrPasteEntries[4].lpstrResultText), L"Vectrine Objects");
    EXPECT_EQ(dlg.m_ps.sizel.cx, 2540);
}

TEST_F(OleDialogs, PasteSpecialChoicesThatAreNotOfferedCancel)
{
    // Each of these must end as a cancel with no index left. Index 1 is the enhanced metafile,
    // which the program added but the source does not offer, and 99 lies past all entries. In the
    // last case entry 0 is offered, but for pasting only, so the link flag alone makes the choice
    // invalid.
    struct Case {
        const char *what;
        int choose;
        BOOL link;
        BOOL ok;
    } cases[] = {
        { "cancelled", 0, FALSE, FALSE },
        { "an entry not offered", 1, FALSE, TRUE },
        { "past the entries", 99, FALSE, TRUE },
        { "a link with no link offered", 0, TRUE, TRUE },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Source and dialog are built anew for each case, so the -1 below can't be left from an
        // earlier one.
        Source source({ Cf(L"Quarn Vectrine 8.0 Selection") });
        COlePasteSpecialDialog dlg(PSF_SELECTPASTE, source.Data());
        AddProgramEntries(dlg);
        PasteRun run;
        run.choose = c.choose;
        run.chooseLink = c.link;
        run.ok = c.ok;
        g_pasteRun = &run;
        VnSetPasteSpecialAnswer(&RecordPaste);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.GetPasteIndex(), -1);
    }
}

TEST_F(OleDialogs, LinkEntriesEnablePasteLinkOnlyWhenTheLinkIsOffered)
{
    {
        // An object that can be linked to: its storage, its link and its picture.
        Source source({ Cf(L"Embed Source"), Cf(L"Link Source"), CF_DIB }, L"Quarn Chart");
        COlePasteSpecialDialog dlg(PSF_SELECTPASTELINK, source.Data());
        // TRUE adds the link entry at index 1 and moves what follows by one: the bitmap is 4 here
        // and 3 in the tests that pass FALSE.
        dlg.AddStandardFormats(TRUE);
        PasteRun run;
        run.choose = 1;
        run.chooseLink = TRUE;
        g_pasteRun = &run;
        VnSetPasteSpecialAnswer(&RecordPaste);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // Embedded Object stands for the source's "Embed Source".
        EXPECT_EQ(run.pasteList, (std::vector<int> { 0, 4 }));
        EXPECT_EQ(run.linkList, (std::vector<int> { 1 }));
        EXPECT_TRUE(run.preLink);
        // PSF_SELECTPASTELINK starts the dialog on the link entry, as long as the source offers
        // it.
        EXPECT_EQ(run.preselected, 1);
        EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COlePasteSpecialDialog::pasteLink));
        EXPECT_TRUE(dlg.m_ps.dwFlags & PSF_SELECTPASTELINK);
        // Links need their source's server, which does not run here.
        COleDocument doc;
        // Declared after its document, so it is destroyed while the document is still there.
        COleClientItem item(&doc);
        EXPECT_FALSE(dlg.CreateItem(&item));
    }
    {
        // The same entries over a source without a link: Paste only.
        Source source({ Cf(L"Embed Source"), CF_DIB }, L"Quarn Chart");
        // The flag asks for the link side again, but with no link offered the dialog must start on
        // Paste.
        COlePasteSpecialDialog dlg(PSF_SELECTPASTELINK, source.Data());
        dlg.AddStandardFormats(TRUE);
        PasteRun run;
        run.choose = 0;
        g_pasteRun = &run;
        VnSetPasteSpecialAnswer(&RecordPaste);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(run.linkList.empty());
        EXPECT_FALSE(run.preLink);
        EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COlePasteSpecialDialog::pasteNormal));
        COleDocument doc;
        COleClientItem item(&doc);
        ASSERT_TRUE(dlg.CreateItem(&item));
        EXPECT_EQ(item.GetType(), OT_EMBEDDED);
    }
}

TEST_F(OleDialogs, PictureEntriesMakeStaticItems)
{
    Source source({ CF_DIB });
    COlePasteSpecialDialog dlg(PSF_SELECTPASTE, source.Data());
    dlg.AddStandardFormats(FALSE);
    PasteRun run;
    run.choose = 3;  // the bitmap
    g_pasteRun = &run;
    VnSetPasteSpecialAnswer(&RecordPaste);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(run.pasteList, (std::vector<int> { 3 }));
    EXPECT_EQ(run.source, L"Unknown Source");
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COlePasteSpecialDialog::pasteStatic));
    COleDocument doc;
    COleClientItem item(&doc);
    ASSERT_TRUE(dlg.CreateItem(&item));
    // A picture alone carries no object to edit, so the item made from it is static.
    EXPECT_EQ(item.GetType(), OT_STATIC);
}

// A source's description of itself is outside input: read within its bounds.
TEST_F(OleDialogs, DamagedObjectDescriptorsGiveNoName)
{
    // cb is the size of the whole block, nameOffset where the descriptor says the name starts. An
    // offset of 4 falls inside the header and 0x7FFFFFF0 far past the block, so both names are
    // given up. In the last case the block ends right after A and B with no terminator, so the
    // name stops where the block does.
    struct Case {
        const char *what;
        size_t cb;
        DWORD nameOffset;
        const wchar_t *expected;
    } cases[] = {
        { "shorter than the descriptor", sizeof(OBJECTDESCRIPTOR) - 4, sizeof(OBJECTDESCRIPTOR), L"Unknown Source" },
        { "name past the end", sizeof(OBJECTDESCRIPTOR) + 8, 0x7FFFFFF0, L"Unknown Source" },
        { "name inside the header", sizeof(OBJECTDESCRIPTOR) + 8, 4, L"Unknown Source" },
        { "name without its end", sizeof(OBJECTDESCRIPTOR) + 2 * sizeof(wchar_t), sizeof(OBJECTDESCRIPTOR), L"AB" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // At least a whole header, so the copy of od fits even in the short case; MakeGlobal then
        // passes on only cb bytes.
        std::vector<BYTE> bytes(std::max(c.cb, sizeof(OBJECTDESCRIPTOR)), 0);
        OBJECTDESCRIPTOR od {};
        od.cbSize = static_cast<ULONG>(c.cb);
        od.dwFullUserTypeName = c.nameOffset;
        memcpy(bytes.data(), &od, sizeof(od));
        if (c.cb > sizeof(OBJECTDESCRIPTOR)) {
            const wchar_t name[] = { L'A', L'B' };
            memcpy(bytes.data() + sizeof(OBJECTDESCRIPTOR), name, std::min(sizeof(name), c.cb - sizeof(OBJECTDESCRIPTOR)));
        }
        auto *pSource = new COleDataSource;
        pSource->CacheGlobalData(Cf(L"Object Descriptor"), MakeGlobal(bytes.data(), c.cb));
        // The bitmap gives the dialog an entry to choose, so it can end with IDOK: a damaged
        // descriptor costs the name only.
        pSource->CacheGlobalData(CF_DIB, MakeDib());
        COleDataObject data;
        data.Attach(static_cast<LPDATAOBJECT>(pSource->GetInterface(&IID_IDataObject)), FALSE);
        COlePasteSpecialDialog dlg(PSF_SELECTPASTE, &data);
        dlg.AddStandardFormats(FALSE);
        PasteRun run;
        run.choose = 3;
        g_pasteRun = &run;
        VnSetPasteSpecialAnswer(&RecordPaste);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(run.source, c.expected);
        data.Release();
        pSource->InternalRelease();
    }
}

TEST_F(OleDialogs, AStringThatIsNotThereIsAResourceFailure)
{
    Source source({ CF_DIB });
    COlePasteSpecialDialog dlg(PSF_SELECTPASTE, source.Data());
    bool thrown = false;
    try {
        // A number in place of the text names a string resource to load; this one does not exist,
        // so the call throws and must leave no entry behind.
        dlg.AddFormat(CF_DIB, TYMED_HGLOBAL, 0xBEEFu, FALSE, FALSE);
    } catch (CResourceException *e) {
        thrown = true;
        // MFC throws its exceptions by pointer, and a handler that does not pass one on has to
        // delete it.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(dlg.m_ps.cPasteEntries, 0);
}

// --- real runs, driven through the controls ---------------------------------------

DialogScript *g_script = nullptr;
HWND g_shownDialog = nullptr;

UINT CALLBACK ScriptHook(HWND hDlg, UINT message, WPARAM, LPARAM)
{
    // The hook has no context either and reaches the script through g_script, which a test sets
    // before DoModal. Zero leaves a message to the dialog; 1 says that the script has used it.
    if (message == WM_INITDIALOG) {
        g_shownDialog = hDlg;
        g_script->Start(hDlg);
        return 0;
    }
    return g_script->Handle(hDlg, message) ? 1 : 0;
}

std::wstring ItemText(HWND hDlg, int id)
{
    wchar_t sz[512] {};
    GetDlgItemTextW(hDlg, id, sz, 512);
    return sz;
}

std::filesystem::path ShotFolder()
{
    return VN_TEST_OUTPUT;
}

TEST_F(OleDialogs, PasteSpecialRunsThroughItsControls)
{
    Source source({ Cf(L"Quarn Vectrine 8.0 Selection"), CF_DIB, CF_UNICODETEXT }, L"Vectrine Drawing");
    COlePasteSpecialDialog dlg(PSF_SELECTPASTE, source.Data());
    AddProgramEntries(dlg);
    DialogScript script;
    g_script = &script;
    dlg.m_ps.lpfnHook = &ScriptHook;
    // Each value starts as the opposite of what is expected, so a step that never ran fails the
    // test.
    int listed = -1;
    BOOL pasteChecked = FALSE, linkEnabled = TRUE, okEnabled = FALSE;
    std::wstring sourceText, firstResult, secondResult;
    script.Add([&](HWND h) {
        listed = static_cast<int>(SendDlgItemMessageW(h, IDC_PS_PASTELIST, LB_GETCOUNT, 0, 0));
        pasteChecked = IsDlgButtonChecked(h, IDC_PS_PASTE) == BST_CHECKED;
        linkEnabled = IsWindowEnabled(GetDlgItem(h, IDC_PS_PASTELINK));
        okEnabled = IsWindowEnabled(GetDlgItem(h, IDOK));
        sourceText = ItemText(h, IDC_PS_SOURCETEXT);
        firstResult = ItemText(h, IDC_PS_RESULTTEXT);
        // The arrow key of the next step goes to the window that has the focus.
        SetFocus(GetDlgItem(h, IDC_PS_PASTELIST));
    });
    // Down once: from the selection to the bitmap.
    script.Add([](HWND) { PressKey(VK_DOWN); });
    // A step of its own, so that the key press has been handled before the result text is read.
    script.Add([&](HWND h) {
        secondResult = ItemText(h, IDC_PS_RESULTTEXT);
        ShowWindow(h, SW_SHOW);
        VnSaveWindowImage(h, (ShotFolder() / "ole-paste-special.png").wstring().c_str());
    });
    script.Add([](HWND h) { SendDlgItemMessageW(h, IDOK, BM_CLICK, 0, 0); });

    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(listed, 3);
    EXPECT_TRUE(pasteChecked);
    EXPECT_FALSE(linkEnabled);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(sourceText, L"Vectrine Drawing");
    EXPECT_EQ(firstResult, L"Vectrine objects");
    // The capital O tells the bitmap's text from the selection's.
    EXPECT_EQ(secondResult, L"Vectrine Objects");
    // The second row of the list is entry 4: the dialog has to map rows back to entries.
    EXPECT_EQ(dlg.GetPasteIndex(), 4);
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COlePasteSpecialDialog::pasteStatic));
    EXPECT_TRUE(std::filesystem::exists(ShotFolder() / "ole-paste-special.png"));
}

TEST_F(OleDialogs, PasteLinkRadioSwitchesTheListToLinkEntries)
{
    Source source({ Cf(L"Embed Source"), Cf(L"Link Source"), CF_DIB }, L"Quarn Chart");
    COlePasteSpecialDialog dlg(PSF_SELECTPASTE, source.Data());
    dlg.AddStandardFormats(TRUE);
    DialogScript script;
    g_script = &script;
    dlg.m_ps.lpfnHook = &ScriptHook;
    int pasteCount = -1, linkCount = -1;
    BOOL linkEnabled = FALSE;
    std::wstring linkEntry;
    script.Add([&](HWND h) {
        pasteCount = static_cast<int>(SendDlgItemMessageW(h, IDC_PS_PASTELIST, LB_GETCOUNT, 0, 0));
        linkEnabled = IsWindowEnabled(GetDlgItem(h, IDC_PS_PASTELINK));
        // With a link offered the button is enabled; the click swaps the list, which the next step
        // reads.
        SendDlgItemMessageW(h, IDC_PS_PASTELINK, BM_CLICK, 0, 0);
    });
    script.Add([&](HWND h) {
        linkCount = static_cast<int>(SendDlgItemMessageW(h, IDC_PS_PASTELIST, LB_GETCOUNT, 0, 0));
        wchar_t sz[128] {};
        SendDlgItemMessageW(h, IDC_PS_PASTELIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(sz));
        linkEntry = sz;
        SendDlgItemMessageW(h, IDOK, BM_CLICK, 0, 0);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(pasteCount, 2);
    EXPECT_TRUE(linkEnabled);
    EXPECT_EQ(linkCount, 1);
    // "%s" is the source's type name.
    EXPECT_EQ(linkEntry, L"Quarn Chart");
    EXPECT_TRUE(dlg.m_ps.fLink);
    // The link list's only row stands for entry 1, not entry 0.
    EXPECT_EQ(dlg.GetPasteIndex(), 1);
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COlePasteSpecialDialog::pasteLink));
}

// --- Insert Object ----------------------------------------------------------------

// {6C1A8E20-0D57-4E0B-9B1C-3F2A5D7E9A01} and neighbours.
const CLSID kDrawing = { 0x6c1a8e20, 0x0d57, 0x4e0b, { 0x9b, 0x1c, 0x3f, 0x2a, 0x5d, 0x7e, 0x9a, 0x01 } };
// The identifiers differ only in their last byte. Nothing in this process provides kAbsent;
// kHidden is provided but not insertable.
const CLSID kAbsent = { 0x6c1a8e20, 0x0d57, 0x4e0b, { 0x9b, 0x1c, 0x3f, 0x2a, 0x5d, 0x7e, 0x9a, 0x02 } };
const CLSID kHidden = { 0x6c1a8e20, 0x0d57, 0x4e0b, { 0x9b, 0x1c, 0x3f, 0x2a, 0x5d, 0x7e, 0x9a, 0x03 } };
const CLSID kAlpha = { 0x6c1a8e20, 0x0d57, 0x4e0b, { 0x9b, 0x1c, 0x3f, 0x2a, 0x5d, 0x7e, 0x9a, 0x04 } };

// A class object that lives as long as the test program.
class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory *>(this);
            // No AddRef goes with the pointer given out: the object is static and its counts are
            // fixed, so no release can delete it.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown *, REFIID, void **ppv) override
    {
        *ppv = nullptr;
        // Always refuses: the dialog only has to find the class, and no test here makes an object
        // of it.
        return E_NOINTERFACE;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

// One factory serves all the entries, so the class asked for is ignored.
HRESULT STDAPICALLTYPE GetFactory(REFCLSID, REFIID riid, LPVOID *ppv) { return g_factory.QueryInterface(riid, ppv); }

// The registration of a class as insertable, or not, with its name.
void RegisterTestClass(REFCLSID clsid, LPCWSTR name, bool insertable)
{
    const std::wstring key = L"CLSID\\" + GuidString(clsid);
    HKEY hKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr), ERROR_SUCCESS);
    // The key's default value is the name shown in the list. Its size is in bytes and includes the
    // terminator: 13 * sizeof(wchar_t) for "Alpha Sketch".
    RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(name), static_cast<DWORD>((wcslen(name) + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
    // The presence of the subkey is what counts; it needs no value.
    if (insertable) {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (key + L"\\Insertable").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                                  nullptr), ERROR_SUCCESS);
        RegCloseKey(hKey);
    }
}

// Classes of this process: the drawing and a second one (both insertable,
// listed by name), one that is not insertable; and one insertable class
// that nothing here provides.
class InsertObject : public OleDialogs {
protected:
    void SetUp() override
    {
        OleDialogs::SetUp();
        // These entries are the process's half of the check; RegisterAll writes the registry's
        // half. A class is listed only when it has both, so kAbsent fails for lack of an entry
        // here and kHidden for lack of the Insertable key.
        for (VN_CLASS_ENTRY *e : { &m_drawing, &m_alpha, &m_hidden }) VnRegisterClassEntry(e);
    }
    void TearDown() override
    {
        // The entries are members of the fixture, so they are revoked before it is destroyed.
        for (VN_CLASS_ENTRY *e : { &m_drawing, &m_alpha, &m_hidden }) VnRevokeClassEntry(e);
        OleDialogs::TearDown();
    }
    // Not part of SetUp, because some tests need fewer classes or none.
    void RegisterAll()
    {
        RegisterTestClass(kDrawing, L"Quarn Test Drawing", true);
        RegisterTestClass(kAlpha, L"Alpha Sketch", true);
        RegisterTestClass(kAbsent, L"Absent Chart", true);
        RegisterTestClass(kHidden, L"Hidden Helper", false);
    }
    VN_CLASS_ENTRY m_drawing { &kDrawing, L"Quarn.TestDrawing.1", nullptr, &GetFactory };
    VN_CLASS_ENTRY m_alpha { &kAlpha, nullptr, nullptr, &GetFactory };
    VN_CLASS_ENTRY m_hidden { &kHidden, nullptr, nullptr, &GetFactory };
};

struct InsertRun {
    std::vector<CLSID> classes;
    std::vector<std::wstring> names;
    CLSID preselected {};
    CLSID choose {};
    BOOL fromFile = FALSE;
    std::wstring file;
};
InsertRun *g_insertRun = nullptr;

BOOL RecordInsert(const OLEUIINSERTOBJECTW *, VNINSERTOBJECTANSWER *a)
{
    InsertRun &r = *g_insertRun;
    r.classes.assign(a->lpClasses, a->lpClasses + a->cClasses);
    // Names are appended, so a run used for a second dialog has to be reset first, as the tests
    // do.
    for (int i = 0; i < a->cClasses; ++i) r.names.push_back(a->lpszNames[i]);
    r.preselected = a->clsid;
    a->clsid = r.choose;
    a->fFromFile = r.fromFile;
    // Writes no more than MAX_PATH - 1 characters and fills a shorter path up with zeros.
    wcsncpy(a->szFile, r.file.c_str(), MAX_PATH - 1);
    // Always accepts, so an IDCANCEL after this answer comes from the dialog's own check of the
    // choice.
    return TRUE;
}

TEST_F(InsertObject, ListsRegisteredInsertableClassesOnlyAndReturnsTheChosenClass)
{
    RegisterAll();
    COleInsertDialog dlg(0x0502);
    InsertRun run;
    run.choose = kDrawing;
    g_insertRun = &run;
    VnSetInsertObjectAnswer(&RecordInsert);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Sorted by name, although the drawing was registered first; the first of them is then
    // preselected.
    EXPECT_EQ(run.names, (std::vector<std::wstring> { L"Alpha Sketch", L"Quarn Test Drawing" }));
    EXPECT_TRUE(run.preselected == kAlpha);
    EXPECT_TRUE(dlg.GetClassID() == kDrawing);
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COleInsertDialog::createNewItem));
    EXPECT_EQ(dlg.GetDrawAspect(), DVASPECT_CONTENT);

    // A class that is not listed cannot be chosen.
    COleInsertDialog other(0x0502);
    // g_insertRun still points to run, so a fresh value is enough for the next dialog.
    run = InsertRun {};
    run.choose = kAbsent;
    EXPECT_EQ(other.DoModal(), IDCANCEL);
}

TEST_F(InsertObject, FromFileGivesThePathAndTheItemIsRefused)
{
    RegisterAll();
    TempFolder folder;
    WriteFileBytes(folder.Native("chart.dat"), "chart");
    COleInsertDialog dlg(IOF_SELECTCREATENEW);
    InsertRun run;
    // The class stays null, which the dialog accepts when a file is chosen.
    run.fromFile = TRUE;
    run.file = folder.Wide("chart.dat");
    g_insertRun = &run;
    VnSetInsertObjectAnswer(&RecordInsert);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COleInsertDialog::insertFromFile));
    EXPECT_EQ(dlg.GetPathName(), CString(run.file.c_str()));
    // Objects of files need their own servers: the framework's failure path.
    COleDocument doc;
    COleClientItem item(&doc);
    EXPECT_FALSE(dlg.CreateItem(&item));

    // A file that is not there is not accepted.
    COleInsertDialog missing(IOF_SELECTCREATENEW);
    run = InsertRun {};
    run.fromFile = TRUE;
    run.file = folder.Wide("nothing.dat");
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
}

TEST_F(InsertObject, RunsThroughItsControls)
{
    RegisterAll();
    COleInsertDialog dlg(0x0502);
    DialogScript script;
    g_script = &script;
    dlg.m_io.lpfnHook = &ScriptHook;
    int listed = -1;
    BOOL createNew = FALSE;
    script.Add([&](HWND h) {
        listed = static_cast<int>(SendDlgItemMessageW(h, IDC_IO_OBJECTTYPELIST, LB_GETCOUNT, 0, 0));
        createNew = IsDlgButtonChecked(h, IDC_IO_CREATENEW) == BST_CHECKED;
        SetFocus(GetDlgItem(h, IDC_IO_OBJECTTYPELIST));
    });
    // From Alpha Sketch, which is preselected, to the drawing.
    script.Add([](HWND) { PressKey(VK_DOWN); });
    script.Add([](HWND h) { SendDlgItemMessageW(h, IDOK, BM_CLICK, 0, 0); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(createNew);
    EXPECT_TRUE(dlg.GetClassID() == kDrawing);
}

std::wstring g_browseTo;
void AnswerBrowse(HWND hwnd, const OPENFILENAMEW *, BOOL)
{
    const LPCWSTR names[] = { g_browseTo.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    VnFileDialogOK(hwnd);
}

TEST_F(InsertObject, CreateFromFileTakesTheFileChosenByBrowse)
{
    TempFolder folder;
    WriteFileBytes(folder.Native("chart.dat"), "chart");
    g_browseTo = folder.Wide("chart.dat");
    VnSetFileDialogAnswer(&AnswerBrowse);
    COleInsertDialog dlg(0x0502);
    DialogScript script;
    g_script = &script;
    dlg.m_io.lpfnHook = &ScriptHook;
    BOOL okBeforeFile = TRUE, linkShown = TRUE;
    script.Add([](HWND h) { SendDlgItemMessageW(h, IDC_IO_CREATEFROMFILE, BM_CLICK, 0, 0); });
    script.Add([&](HWND h) {
        // No path has been entered yet, so OK must be disabled.
        okBeforeFile = IsWindowEnabled(GetDlgItem(h, IDOK));
        linkShown = IsWindowVisible(GetDlgItem(h, IDC_IO_LINKFILE));
        SendDlgItemMessageW(h, IDC_IO_BROWSE, BM_CLICK, 0, 0);
    });
    script.Add([](HWND h) { SendDlgItemMessageW(h, IDOK, BM_CLICK, 0, 0); });
    const INT_PTR result = dlg.DoModal();
    // TearDown does not clear this answer, so it is cleared here, before an assertion can leave
    // the test.
    VnSetFileDialogAnswer(nullptr);
    ASSERT_EQ(result, IDOK);
    EXPECT_FALSE(okBeforeFile);
    // Linking is disabled by the caller's flags.
    EXPECT_FALSE(linkShown);
    EXPECT_EQ(dlg.GetSelectionType(), static_cast<UINT>(COleInsertDialog::insertFromFile));
    // Only the last nine characters, the file's name, are compared; the line below checks that the
    // whole path leads to a file.
    EXPECT_EQ(dlg.GetPathName().Right(9), CString(L"chart.dat"));
    EXPECT_NE(GetFileAttributesW(dlg.GetPathName()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(InsertObject, NoCreatableClassesLeaveOKDisabled)
{
    // Registered as insertable, but nothing in this process makes it.
    RegisterTestClass(kAbsent, L"Absent Chart", true);
    COleInsertDialog dlg(0x0502);
    DialogScript script;
    g_script = &script;
    dlg.m_io.lpfnHook = &ScriptHook;
    int listed = -1;
    BOOL okEnabled = TRUE;
    script.Add([&](HWND h) {
        listed = static_cast<int>(SendDlgItemMessageW(h, IDC_IO_OBJECTTYPELIST, LB_GETCOUNT, 0, 0));
        okEnabled = IsWindowEnabled(GetDlgItem(h, IDOK));
    });
    // OK does nothing; only Cancel ends it.
    script.Add([](HWND h) { SendDlgItemMessageW(h, IDOK, BM_CLICK, 0, 0); });
    // Had the click on OK closed the dialog, DoModal would return IDOK and the test would fail.
    script.Add([](HWND h) { SendDlgItemMessageW(h, IDCANCEL, BM_CLICK, 0, 0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(listed, 0);
    EXPECT_FALSE(okEnabled);
}

} // namespace
