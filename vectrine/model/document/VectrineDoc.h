// The document of the program: one drawing or animation with its command
// stack, through which every undoable change passes, and the single point
// through which changes are announced (BroadcastHint).
#pragma once

#include <afxwin.h>
#include <afxole.h>

#include <Kernel/Ptr.h>

#include <memory>
#include <vector>

#include "model/colour/ColourManagement.h"
#include "model/file/LoadReport.h"

class CAnimationInfo;
class CColourScheme;
class CColourTableVn;
class CConnectorGraph;
class CConnectorMan;
class CDatabase;
class CObjectDefaults;
class CDIBitmap;
class CDrawingScale;
class CKStorage;
class CPageTransfer;
class CSelection;
class CSpread;
class CStoryFactory;
class CSummaryInfo;
class CVnDocModel;
class CVnDocPrintInfo;
class IDocumentView;
class QCCmd;
class QCCmdStack;
class StrokeBrushManager_Doc;
struct PreferenceChange;
namespace QuarnGDI {
class CLtBitmap;
}
namespace QuarnUiGdi {
class CDocModel;
}
namespace Story {
class CRoot;
}

class CVectrineDoc : public COleServerDoc, public CColourManagement
{
    DECLARE_DYNCREATE(CVectrineDoc)
public:
    // Where the document came from.
    enum Origin { OriginNative = 0, OriginImported = 1, OriginConstructed = 2 };
    // The file format version a new document has.
    enum { kCurrentFileVersion = 25 };
    // The document file's "DocInfo" header.
    static constexpr DWORD kDocInfoMagic = 0xC302855D;
    // SerializeDocument's modes; bit 0 is set for loading.
    enum { SerializeStore = 2, SerializeLoad = 3 };
    // ProbeFile's answers.
    enum { ProbeDocument = 0, ProbePdf = 1, ProbeOther = 2 };

    CVectrineDoc();
    ~CVectrineDoc() override;

    // The framework's operations.
    void Serialize(CArchive& ar) override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    BOOL DoFileSave() override;
    void ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) override;
    void OnCloseDocument() override;
    BOOL SaveModified() override;
    HMENU GetDefaultMenu() override;
    void UpdateModifiedFlag() override;
    void OnSetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect) override;
    // A new temporary compound file as the root storage; raises the OLE
    // exception with the storage's error when none can be made.
    void CreateScratchStorage();

    // The document file: the root storage read or written whole, or a
    // transferred selection written into "Selection".
    void LoadFromStorage() override;
    void SaveToStorage(CObject* pObject = nullptr) override;
    void SerializeDocument(CKStorage& storage, int mode);
    void SerializeDocInfo(CArchive& ar, const CString& fileName);
    void SaveSelectionToStorage(CKStorage& storage, int mode, CObject* pObject);
    void SerializeSelection(CArchive& ar, CSelection* pSelection);
    // Builds the document from the selected objects (clones of them when
    // asked), moved to the first spread's top-left corner.
    void CreateFromSelection(CSelection& selection, bool clone);
    // The faces the document's text uses that are neither installed nor
    // substituted by its font map; message 33036 names them after an open
    // (the path's file title, or the document's when none is given).
    std::vector<CString> GetMissingFonts();
    void CheckMissingFonts(LPCTSTR lpszPathName);
    // Folds a foreign file into the document (kind 1: a PDF file).
    virtual BOOL OpenImported(LPCTSTR lpszPathName, int kind);
    // What a file is: ProbeDocument, ProbePdf or ProbeOther.
    static int ProbeFile(LPCTSTR lpszPathName);
    // Message 400 (a version problem) or 401, or 175 when another program
    // with a version in its name wrote the file.
    static void ReportLoadError(bool versionProblem, const CSummaryInfo* pSummary, LPCTSTR lpszPathName);
    // The file name proposed for Save As.
    CString GetSaveAsName() const;
    // Writes the document to another file and keeps its own file, title and
    // changed state; false when the copy could not be written.
    bool SaveCopy(LPCTSTR lpszPathName);

    // Summary information of the file: made on first need.
    CSummaryInfo* GetSummaryInfo();
    void RefreshSummaryInfo(bool forSaving);
    void ResetSummaryInfo();
    // The name the program writes into summary information.
    static CString GetFullProductName();
    // The first spread drawn small for the summary information; null when
    // nothing could be drawn.
    CDIBitmap* MakeSummaryThumbnail();
    // The stored preview: the drawing at most 400 pixels long, kept as JPEG.
    // A new reference for the caller, or null.
    QuarnGDI::CLtBitmap* MakePreviewBitmap();
    void WritePreview(CKStorage& storage);
    // The preview's pixel size for a drawing of that size in document units.
    static CSize GetPreviewSize(const CSize& drawing);

    // Empties the document and sets it up anew with the model.
    void ResetDocument(const QuarnUiGdi::CDocModel& model);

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

    CSelection& GetSelection() { return *m_pSelection; }
    CVnDocPrintInfo& GetPrintInfo() { return *m_pPrintInfo; }
    // Readies the print settings for a job that renders the pages (a
    // publication, an export plug-in): titled with the summary title, else
    // the document's; the program's name; every text laid out afresh.
    void InitPrintInfo();
    CDatabase& GetDatabase() { return *m_pDatabase; }
    CAnimationInfo& GetAnimationInfo() { return *m_pAnimationInfo; }
    CDrawingScale& GetDrawingScale() { return *m_pDrawingScale; }
    CConnectorMan& GetConnectorMan() { return *m_pConnectorMan; }
    CConnectorGraph& GetConnectorGraph() { return *m_pConnectorGraph; }
    CObjectDefaults& GetObjectDefaults() { return *m_pObjectDefaults; }
    // What the last load left out or replaced.
    const CLoadReport& GetLoadReport() const { return m_loadReport; }
    Story::CRoot& GetStoryRoot() { return *m_pStoryRoot; }
    // The recovery copy kept while the document is open; null when the
    // program makes none.
    CObject* GetRecoveryCopy() const { return m_pRecoveryCopy.get(); }
    CColourScheme& GetColourScheme() { return *m_pColourScheme; }
    CColourTableVn& GetColourTable() { return *m_pColourTable; }
    void InitStoryRoot();

    bool IsAnimation() const;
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
    // Whether the user edits text in the drawing view they work in.
    bool IsUserEditingText();

protected:
    COleServerItem* OnGetEmbeddedItem() override;

private:
    // The drawing view the user works in on this document, if any.
    const IDocumentView* UserView();
    bool RelayoutPages(int spreadIndex, CPageTransfer* pInserted);
    bool AllowsManyPages() const;

    // One element of the root storage each.
    void SerializeStory(CKStorage& storage, int mode);
    void SerializeDatabase(CKStorage& storage, int mode);
    void SerializeAnimation(CKStorage& storage, int mode);
    void SerializeConnections(CKStorage& storage, int mode);
    void SerializeDrawingScale(CKStorage& storage, int mode);
    void SerializeTables(CKStorage& storage, int mode);
    void SerializeColours(CKStorage& storage, int mode);
    void SerializeBitmaps(CKStorage& storage, int mode);
    void SerializeDefaults(CKStorage& storage, int mode);
    void SerializeStrokeBrushes(CKStorage& storage, int mode);
    void SerializeSpreads(CKStorage& storage, int mode, int count);
    void SerializeSpread(CArchive& ar, int index);
    void SerializeSummaryInfo(CKStorage& storage, int mode);
    // Another open document of the program with that file.
    bool IsOpenElsewhere(LPCTSTR lpszPathName) const;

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
    std::unique_ptr<CVnDocPrintInfo> m_pPrintInfo;
    std::unique_ptr<CSelection> m_pSelection;
    std::unique_ptr<CSummaryInfo> m_pSummaryInfo;
    std::unique_ptr<CDatabase> m_pDatabase;
    std::unique_ptr<CAnimationInfo> m_pAnimationInfo;
    std::unique_ptr<CDrawingScale> m_pDrawingScale;
    std::unique_ptr<CConnectorMan> m_pConnectorMan;
    std::unique_ptr<CConnectorGraph> m_pConnectorGraph;
    std::unique_ptr<CObjectDefaults> m_pObjectDefaults;
    CLoadReport m_loadReport;
    std::unique_ptr<CObject> m_pRecoveryCopy;
    std::unique_ptr<CStoryFactory> m_pStoryFactory;
    std::unique_ptr<Story::CRoot> m_pStoryRoot;
    Kernel::CPtr<CColourScheme> m_pColourScheme;
    Kernel::CPtr<CColourTableVn> m_pColourTable;

    DECLARE_MESSAGE_MAP()
};

// The document of the main window's active child frame, or none.
CVectrineDoc* GetActiveDoc();
