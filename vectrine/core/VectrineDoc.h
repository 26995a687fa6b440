// The document of the program: one drawing or animation with its command
// stack, through which every undoable change passes, and the single point
// through which changes are announced (BroadcastHint).
#pragma once

#include <afxwin.h>
#include <afxole.h>

#include <Kernel/Ptr.h>

#include <memory>
#include <vector>

#include "tables/ColourManagement.h"

class CPageTransfer;
class CSpread;
class CVnDocModel;
class QCCmd;
class QCCmdStack;
class StrokeBrushManager_Doc;
struct PreferenceChange;
namespace QuarnUiGdi {
class CDocModel;
}

class CVectrineDoc : public COleServerDoc, public CColourManagement
{
    DECLARE_DYNCREATE(CVectrineDoc)
public:
    // Where the document came from.
    enum Origin { OriginNative = 0, OriginImported = 1, OriginConstructed = 2 };
    // The file format version a new document has.
    enum { kCurrentFileVersion = 25 };

    CVectrineDoc();
    ~CVectrineDoc() override;

    // The framework's operations.
    void Serialize(CArchive& ar) override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL SaveModified() override;
    HMENU GetDefaultMenu() override;
    void UpdateModifiedFlag() override;
    void OnSetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect) override;
    // A new temporary compound file as the root storage; raises the OLE
    // exception with the storage's error when none can be made.
    void CreateScratchStorage();

    // Titles.
    void SetTitleText(LPCTSTR title);
    // No file any more: the next untitled title of the template.
    void MakeUntitled();
    CString GetDisplayTitle() const;

    // Update hints.
    void BroadcastHint(unsigned flags, CObject* hint = nullptr);

    // The command stack.
    QCCmdStack& GetCmdStack() { return *m_pCmdStack; }
    void OpenCmdGroup();
    void CloseCmdGroup();
    void ClearCmdStack();
    void DoCmd(const Kernel::CPtr<QCCmd>& cmd);
    void AddCmd(const Kernel::CPtr<QCCmd>& cmd);
    // The command stack's state counts as saved from now on.
    void MarkSaved();

    // Takes the undo depth of a change of preferences and passes the change
    // on to the views.
    void ApplyPreferences(const PreferenceChange& change);

    // The document's settings become the application's defaults, group by
    // group as the preferences' save categories allow; the second only when
    // "Save On Exit" is on.
    void SaveSettingsAsDefaults();
    void SaveSettingsAsDefaultsIfEnabled();

    // Idle time for the text engine; true when it wants more.
    bool OnIdleText();

    static CVectrineDoc* GetActiveDoc();

    int GetOrigin() const { return m_nOrigin; }
    void SetOrigin(int origin) { m_nOrigin = origin; }
    unsigned GetFileVersion() const { return m_nFileVersion; }
    bool IsLoading() const { return m_bLoading; }
    int GetPageCount() const { return m_nPageCount; }

    // Spreads, first to last.
    int GetSpreadCount() const { return static_cast<int>(m_spreads.size()); }
    CSpread* GetSpread(int index) const;
    // -1 when the spread is not the document's.
    int GetSpreadIndex(const CSpread* pSpread) const;
    void InsertSpread(int index, CSpread* pSpread);
    void RemoveSpreads(int first, int count);
    // The page setup.
    CVnDocModel& GetDocModel() { return *m_pDocModel; }
    // Copies the model in and lays the pages out again from the first spread.
    void SetDocModel(const QuarnUiGdi::CDocModel& model);
    // A new, empty document on the model: its contents and commands go, the
    // model's minimum of pages is laid out, and the origin becomes native.
    void ResetDocument(const QuarnUiGdi::CDocModel& model);

    // Page layout. Page ids that name no page of the document, and spread
    // indices past the document's spreads, are refused (false, nothing
    // changed).
    // Takes the pages from the spread's first page id on off their spreads
    // and places them again as the model lays them out.
    bool RelayoutPages(int spreadIndex);
    // Count blank pages before the page id (one past the last page adds to
    // the last spread).
    bool InsertPages(int pageId, int count);
    // Puts back the pages a removal record holds, at its first page id.
    bool AddPages(CPageTransfer& record);
    // Moves count pages from the page id, with their contents, into the
    // record; at least the model's minimum of pages stays.
    bool RemovePages(CPageTransfer& record, int pageId, int count);
    const CVnDocModel& GetDocModel() const { return *m_pDocModel; }
    void SetMenu(HMENU hMenu);
    StrokeBrushManager_Doc& GetStrokeBrushes() { return *m_pStrokeBrushes; }

protected:
    COleServerItem* OnGetEmbeddedItem() override;

private:
    bool RelayoutPages(int spreadIndex, CPageTransfer* pInserted);
    bool AllowsManyPages() const;

protected:
    HMENU m_hMenu { nullptr };
    int m_nOrigin { OriginConstructed };
    int m_nPageCount { 0 };
    bool m_bLoading { false };
    long m_nSavedChangeCount { 0 };
    unsigned m_nFileVersion { kCurrentFileVersion };
    QCCmdStack* m_pCmdStack { nullptr };
    StrokeBrushManager_Doc* m_pStrokeBrushes { nullptr };
    std::vector<Kernel::CPtr<CSpread>> m_spreads;
    std::unique_ptr<CVnDocModel> m_pDocModel;

    DECLARE_MESSAGE_MAP()
};

// The document of the main window's active child frame, or none.
CVectrineDoc* GetActiveDoc();
