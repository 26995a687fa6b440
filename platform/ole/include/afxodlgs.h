// The framework's OLE dialogs over the OleUI functions (oledlg.h): Insert
// Object and Paste Special. Part of afxole.h.
#pragma once
#include <afxdlgs.h>
#include "oledlg.h"

class COleClientItem;
class COleDataObject;

// What the OLE dialogs share: the OleUI result of the last run.
class COleDialog : public CCommonDialog {
    DECLARE_DYNAMIC(COleDialog)
public:
    // The OleUI code of the last DoModal (OLEUI_OK, OLEUI_CANCEL or an error).
    UINT GetLastError() const { return m_nLastError; }

protected:
    explicit COleDialog(CWnd *pParentWnd);
    // IDOK and IDCANCEL for OLEUI_OK and OLEUI_CANCEL; errors come back as they are.
    int MapResult(UINT nResult);

    UINT m_nLastError { 0 };
};

// Insert Object: a new object of a class this process can create, or one
// made from a file.
class COleInsertDialog : public COleDialog {
    DECLARE_DYNAMIC(COleInsertDialog)
public:
    enum Selection { createNewItem = 0, insertFromFile = 1, linkToFile = 2 };

    explicit COleInsertDialog(DWORD dwFlags = IOF_SELECTCREATENEW, CWnd *pParentWnd = nullptr);
    ~COleInsertDialog() override;

    INT_PTR DoModal() override;
    // The item of the choice: a new object of the class, or the file's.
    // FALSE when it cannot be made (the item stays empty).
    BOOL CreateItem(COleClientItem *pItem);

    UINT GetSelectionType() const;
    REFCLSID GetClassID() const { return m_io.clsid; }
    CString GetPathName() const { return m_szFileName; }
    DVASPECT GetDrawAspect() const { return (m_io.dwFlags & IOF_CHECKDISPLAYASICON) ? DVASPECT_ICON : DVASPECT_CONTENT; }
    HGLOBAL GetIconicMetafile() const { return m_io.hMetaPict; }

    OLEUIINSERTOBJECTW m_io;

protected:
    WCHAR m_szFileName[MAX_PATH] {};
};

// Paste Special: the ways the program can paste what a data object (the
// clipboard's by default) offers, and the one chosen.
class COlePasteSpecialDialog : public COleDialog {
    DECLARE_DYNAMIC(COlePasteSpecialDialog)
public:
    enum Selection { pasteLink = 1, pasteNormal = 2, pasteStatic = 3, pasteOther = 4 };

    // Without pDataObject the clipboard's data object is used.
    explicit COlePasteSpecialDialog(DWORD dwFlags = PSF_SELECTPASTE, COleDataObject *pDataObject = nullptr,
                                    CWnd *pParentWnd = nullptr);
    ~COlePasteSpecialDialog() override;

    // An entry: lpszFormat is the list's text, which may be "entry\nresult"
    // when lpszResult is null; dwFlags are OLEUIPASTE_ flags.
    void AddFormat(const FORMATETC &formatEtc, LPCTSTR lpszFormat, LPCTSTR lpszResult, DWORD dwFlags);
    // An entry in content aspect; nFormatID is a string "entry\nresult" of
    // the resources. bLink makes it a link entry of its own format too.
    void AddFormat(UINT cf, DWORD tymed, UINT nFormatID, BOOL bEnableIcon, BOOL bLink);
    // The same with the text given.
    void AddFormat(UINT cf, DWORD tymed, LPCTSTR lpszFormat, BOOL bEnableIcon, BOOL bLink);
    // Embedded objects, links (bEnableLink) and the pictures a static item holds.
    void AddStandardFormats(BOOL bEnableLink = TRUE);
    // A link format; the entry flag (OLEUIPASTE_LINKTYPEn) that names it, 0
    // when the eight are taken.
    OLEUIPASTEFLAG AddLinkEntry(UINT cf);

    INT_PTR DoModal() override;
    // The item of the choice: embedded, static or a link. FALSE when it
    // cannot be made.
    BOOL CreateItem(COleClientItem *pNewItem);

    UINT GetSelectionType() const;
    // The chosen entry's index in the order the entries were added.
    int GetPasteIndex() const { return m_ps.nSelectedIndex; }
    DVASPECT GetDrawAspect() const { return (m_ps.dwFlags & PSF_CHECKDISPLAYASICON) ? DVASPECT_ICON : DVASPECT_CONTENT; }
    HGLOBAL GetIconicMetafile() const { return m_ps.hMetaPict; }

    OLEUIPASTESPECIALW m_ps;

protected:
    // Texts outlive the entries that point at them.
    CStringList m_texts;
    UINT m_arrLinkTypes[PS_MAXLINKTYPES] {};

private:
    LPCTSTR Keep(const CString &text);
};
