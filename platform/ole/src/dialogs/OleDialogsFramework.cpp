// The framework's OLE dialogs: COleDialog, COleInsertDialog and
// COlePasteSpecialDialog over OleUIInsertObject and OleUIPasteSpecial.
#include <afxole.h>

// Runs the Insert Object and Paste Special dialogs and turns the user's choice into an OLE client
// item. Each of the two dialog classes keeps one OLEUI structure as its state: the constructor
// fills it, DoModal hands it to the dialog function, and GetSelectionType and CreateItem read the
// result back from it. Paste entries have to be added before DoModal, and CreateItem is meant to
// follow a DoModal that returned IDOK. What the structures point at belongs to the dialog object
// and lives until its destructor.
IMPLEMENT_DYNAMIC(COleDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(COleInsertDialog, COleDialog)
IMPLEMENT_DYNAMIC(COlePasteSpecialDialog, COleDialog)

namespace oledlgfw {

CLIPFORMAT Format(LPCWSTR name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name)); }

// The picture formats a static item is made of.
bool IsPictureFormat(CLIPFORMAT cf) { return cf == CF_METAFILEPICT || cf == CF_ENHMETAFILE || cf == CF_DIB || cf == CF_BITMAP; }

} // namespace oledlgfw

COleDialog::COleDialog(CWnd *pParentWnd) : CCommonDialog(pParentWnd) {}

// Both DoModal methods return through here. Codes other than OK and cancel pass unchanged, so a
// caller that tests only for IDCANCEL would take OLEUI_ERR_CBSTRUCTINCORRECT, say, for a success.
int COleDialog::MapResult(UINT nResult)
{
    m_nLastError = nResult;
    if (nResult == OLEUI_OK) return IDOK;
    if (nResult == OLEUI_CANCEL) return IDCANCEL;
    return static_cast<int>(nResult);
}

// --- Insert Object ----------------------------------------------------------

COleInsertDialog::COleInsertDialog(DWORD dwFlags, CWnd *pParentWnd) : COleDialog(pParentWnd)
{
    memset(&m_io, 0, sizeof(m_io));
    m_io.cbStruct = sizeof(m_io);
    m_io.dwFlags = dwFlags;
    // The chosen path is written straight into m_szFileName, where CreateItem reads it. MAX_PATH
    // is also the largest cchFile that OleUIInsertObjectW accepts.
    m_io.lpszFile = m_szFileName;
    m_io.cchFile = MAX_PATH;
}

COleInsertDialog::~COleInsertDialog()
{
    if (m_io.hMetaPict) GlobalFree(m_io.hMetaPict);
}

INT_PTR COleInsertDialog::DoModal()
{
    m_io.hWndOwner = OwnerHwnd();
    // A successful run sets hMetaPict to null without freeing it, so a picture still held here has
    // to be freed first or its handle would be lost.
    if (m_io.hMetaPict) {
        GlobalFree(m_io.hMetaPict);
        m_io.hMetaPict = nullptr;
    }
    return MapResult(::OleUIInsertObjectW(&m_io));
}

UINT COleInsertDialog::GetSelectionType() const
{
    if (m_io.dwFlags & IOF_SELECTCREATEFROMFILE) return (m_io.dwFlags & IOF_CHECKLINK) ? linkToFile : insertFromFile;
    return createNewItem;
}

// A null item throws from ENSURE, outside the TRY block, while exceptions during creation become
// FALSE. The in-process fallback runs only after CreateNewItem has returned FALSE; an exception
// from it skips the fallback.
BOOL COleInsertDialog::CreateItem(COleClientItem *pItem)
{
    ENSURE(pItem != nullptr);
    BOOL bResult = FALSE;
    TRY {
        switch (GetSelectionType()) {
        case linkToFile: bResult = pItem->CreateLinkFromFile(m_szFileName); break;
        case insertFromFile: bResult = pItem->CreateFromFile(m_szFileName); break;
        default:
            bResult = pItem->CreateNewItem(m_io.clsid);
            // The class lives in this process: the new object hands its
            // storage and picture over as its data.
            if (!bResult) {
                LPDATAOBJECT lpData = nullptr;
                if (SUCCEEDED(CoCreateInstance(m_io.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDataObject,
                                               reinterpret_cast<void **>(&lpData))) && lpData) {
                    COleDataObject data;
                    // TRUE hands the reference from CoCreateInstance to data, which releases it at
                    // the end of this block.
                    data.Attach(lpData, TRUE);
                    bResult = pItem->CreateFromData(&data);
                }
            }
            break;
        }
    }
    CATCH_ALL(e) {
        bResult = FALSE;
    }
    END_CATCH_ALL
    if (bResult) pItem->SetDrawAspect(GetDrawAspect());
    return bResult;
}

// --- Paste Special ----------------------------------------------------------

COlePasteSpecialDialog::COlePasteSpecialDialog(DWORD dwFlags, COleDataObject *pDataObject, CWnd *pParentWnd)
    : COleDialog(pParentWnd)
{
    memset(&m_ps, 0, sizeof(m_ps));
    m_ps.cbStruct = sizeof(m_ps);
    m_ps.dwFlags = dwFlags;
    m_ps.arrLinkTypes = m_arrLinkTypes;
    // Until a run has stored an index, CreateItem finds no entry and returns FALSE.
    m_ps.nSelectedIndex = -1;
    // Either way the structure gets a reference of its own for the destructor to release: TRUE
    // asks for an AddRef, and OleGetClipboard returns a counted pointer. If null remains,
    // OleUIPasteSpecialW tries the clipboard again.
    if (pDataObject) m_ps.lpSrcDataObj = pDataObject->GetIDataObject(TRUE);
    else if (FAILED(OleGetClipboard(&m_ps.lpSrcDataObj))) m_ps.lpSrcDataObj = nullptr;
}

COlePasteSpecialDialog::~COlePasteSpecialDialog()
{
    if (m_ps.lpSrcDataObj) m_ps.lpSrcDataObj->Release();
    if (m_ps.hMetaPict) GlobalFree(m_ps.hMetaPict);
    delete[] m_ps.arrPasteEntries;
}

// The paste entries hold bare pointers, so each text is copied into m_texts and has to stay there
// unchanged for as long as an entry uses it.
LPCTSTR COlePasteSpecialDialog::Keep(const CString &text)
{
    POSITION pos = m_texts.AddTail(text);
    return m_texts.GetAt(pos);
}

// With lpszResult null, "Bitmap\nInserts a bitmap." gives the entry "Bitmap" and the result
// "Inserts a bitmap."; a text without a line break serves as both. A given lpszResult wins over
// the part after the break, which is dropped.
void COlePasteSpecialDialog::AddFormat(const FORMATETC &formatEtc, LPCTSTR lpszFormat, LPCTSTR lpszResult, DWORD dwFlags)
{
    CString entry(lpszFormat ? lpszFormat : L"");
    CString result(lpszResult ? lpszResult : L"");
    // "entry\nresult" in one text, as the string resources hold them.
    const int nl = entry.Find(L'\n');
    if (nl >= 0) {
        if (lpszResult == nullptr) result = entry.Mid(nl + 1);
        entry = entry.Left(nl);
    } else if (lpszResult == nullptr) {
        result = entry;
    }
    // The entries live in one array that grows by one.
    auto *arr = new OLEUIPASTEENTRYW[static_cast<size_t>(m_ps.cPasteEntries) + 1];
    // Copying the structures is enough, as their text pointers lead into m_texts and not into the
    // old array.
    for (int i = 0; i < m_ps.cPasteEntries; ++i) arr[i] = m_ps.arrPasteEntries[i];
    OLEUIPASTEENTRYW &e = arr[m_ps.cPasteEntries];
    e = OLEUIPASTEENTRYW {};
    e.fmtetc = formatEtc;
    e.lpstrFormatName = Keep(entry);
    e.lpstrResultText = Keep(result);
    e.dwFlags = dwFlags;
    delete[] m_ps.arrPasteEntries;
    m_ps.arrPasteEntries = arr;
    ++m_ps.cPasteEntries;
}

// OLEUIPASTE_PASTEONLY is zero. With bLink the entry carries OLEUIPASTE_PASTE beside its link bit,
// which lets the dialog list it for pasting and for linking.
void COlePasteSpecialDialog::AddFormat(UINT cf, DWORD tymed, LPCTSTR lpszFormat, BOOL bEnableIcon, BOOL bLink)
{
    FORMATETC fmt = { static_cast<CLIPFORMAT>(cf), nullptr, DVASPECT_CONTENT, -1, tymed };
    DWORD dwFlags = OLEUIPASTE_PASTEONLY;
    if (bEnableIcon) dwFlags |= OLEUIPASTE_ENABLEICON;
    // A link entry of its own format that can be pasted as well.
    if (bLink) dwFlags |= OLEUIPASTE_PASTE | AddLinkEntry(cf);
    AddFormat(fmt, lpszFormat, nullptr, dwFlags);
}

void COlePasteSpecialDialog::AddFormat(UINT cf, DWORD tymed, UINT nFormatID, BOOL bEnableIcon, BOOL bLink)
{
    CString text;
    if (!text.LoadString(nFormatID)) AfxThrowResourceException();
    AddFormat(cf, tymed, static_cast<LPCTSTR>(text), bEnableIcon, bLink);
}

// Finds or adds cf in m_arrLinkTypes and returns the flag bit of its place: the third type, n = 2,
// gives 1 << 2 = 4. A type added twice shares one place. With the table full, the value returned
// carries no link bit.
OLEUIPASTEFLAG COlePasteSpecialDialog::AddLinkEntry(UINT cf)
{
    int n = 0;
    while (n < m_ps.cLinkTypes && m_arrLinkTypes[n] != cf) ++n;
    if (n == m_ps.cLinkTypes) {
        if (n == PS_MAXLINKTYPES) return OLEUIPASTE_PASTEONLY;
        m_arrLinkTypes[n] = cf;
        ++m_ps.cLinkTypes;
    }
    return static_cast<OLEUIPASTEFLAG>(OLEUIPASTE_LINKTYPE1 << n);
}

// The order counts: the first entry the source offers is the one preselected, so the object itself
// comes ahead of its pictures.
void COlePasteSpecialDialog::AddStandardFormats(BOOL bEnableLink)
{
    // The source's own object; a source that offers its storage as
    // "Embed Source" is listed under it too.
    AddFormat(oledlgfw::Format(L"Embedded Object"), TYMED_ISTORAGE,
              L"%s\nInserts the contents of the Clipboard into your document as a %s object.", TRUE, FALSE);
    if (bEnableLink) {
        const CLIPFORMAT cfLink = oledlgfw::Format(L"Link Source");
        FORMATETC fmt = { cfLink, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM };
        AddFormat(fmt, L"%s", L"Inserts a picture of the Clipboard contents into your document, linked to its source.",
                  static_cast<DWORD>(AddLinkEntry(cfLink)) | OLEUIPASTE_ENABLEICON);
    }
    AddFormat(CF_ENHMETAFILE, TYMED_ENHMF, L"Picture (Enhanced Metafile)\nInserts the contents of the Clipboard into your document as an enhanced metafile picture.", FALSE, FALSE);
    AddFormat(CF_METAFILEPICT, TYMED_MFPICT, L"Picture (Metafile)\nInserts the contents of the Clipboard into your document as a metafile picture.", FALSE, FALSE);
    AddFormat(CF_DIB, TYMED_HGLOBAL, L"Device Independent Bitmap\nInserts the contents of the Clipboard into your document as a device independent bitmap.", FALSE, FALSE);
    AddFormat(CF_BITMAP, TYMED_GDI, L"Bitmap\nInserts the contents of the Clipboard into your document as a bitmap.", FALSE, FALSE);
}

INT_PTR COlePasteSpecialDialog::DoModal()
{
    m_ps.hWndOwner = OwnerHwnd();
    if (m_ps.hMetaPict) {
        GlobalFree(m_ps.hMetaPict);
        m_ps.hMetaPict = nullptr;
    }
    return MapResult(::OleUIPasteSpecialW(&m_ps));
}

UINT COlePasteSpecialDialog::GetSelectionType() const
{
    if (m_ps.fLink) return pasteLink;
    // An index out of range is answered here, before the array is read with it.
    if (m_ps.nSelectedIndex < 0 || m_ps.nSelectedIndex >= m_ps.cPasteEntries) return pasteOther;
    const CLIPFORMAT cf = m_ps.arrPasteEntries[m_ps.nSelectedIndex].fmtetc.cfFormat;
    if (cf == oledlgfw::Format(L"Embedded Object") || cf == oledlgfw::Format(L"Embed Source") || cf == oledlgfw::Format(L"FileName")) return pasteNormal;
    if (oledlgfw::IsPictureFormat(cf)) return pasteStatic;
    return pasteOther;
}

BOOL COlePasteSpecialDialog::CreateItem(COleClientItem *pNewItem)
{
    ENSURE(pNewItem != nullptr);
    if (m_ps.lpSrcDataObj == nullptr || m_ps.nSelectedIndex < 0 || m_ps.nSelectedIndex >= m_ps.cPasteEntries) return FALSE;
    COleDataObject data;
    // FALSE leaves the reference with m_ps, whose destructor releases it, so CreateItem can be
    // called again.
    data.Attach(m_ps.lpSrcDataObj, FALSE);
    FORMATETC fmt = m_ps.arrPasteEntries[m_ps.nSelectedIndex].fmtetc;
    BOOL bResult = FALSE;
    TRY {
        switch (GetSelectionType()) {
        // Links need the source's server running: not possible here.
        case pasteLink: bResult = FALSE; break;
        // No format is passed here. An "Embedded Object" entry is also listed for a source that
        // has only "Embed Source", so the entry's own format may be absent from the data.
        case pasteNormal: bResult = pNewItem->CreateFromData(&data); break;
        case pasteStatic: bResult = pNewItem->CreateStaticFromData(&data, OLERENDER_FORMAT, fmt.cfFormat, &fmt); break;
        default: bResult = pNewItem->CreateFromData(&data, OLERENDER_FORMAT, fmt.cfFormat, &fmt); break;
        }
    }
    CATCH_ALL(e) {
        bResult = FALSE;
    }
    END_CATCH_ALL
    if (bResult) pNewItem->SetDrawAspect(GetDrawAspect());
    return bResult;
}
