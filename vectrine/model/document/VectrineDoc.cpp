/*
 * Keeps one drawing or animation alive as an OLE server document: it builds and tears down the
 * parts the drawing needs, holds the spreads, and passes commands, hints and settings between
 * them. Page changes all end in RelayoutPages, which lifts pages off the spreads and places them
 * again as the page model dictates, so m_nPageCount must be right before it runs. Whether the
 * document counts as modified depends on the framework's flag and on the command stack's change
 * count since MarkSaved. ResetDocument serves new documents by emptying the old content first and
 * laying out pages from the new model afterwards.
 */
#include "model/document/VectrineDoc.h"

#include "model/animation/AnimationInfo.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/Preferences.h"
#include "model/document/PageTransfer.h"
#include "model/document/Spread.h"
#include "model/document/DrawingScale.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/file/SummaryInfo.h"
#include "model/host/DocumentHost.h"
#include "model/host/DocumentParts.h"
#include "model/host/DocumentView.h"
#include "model/host/UntitledTemplate.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/StoryFactory.h"
#include "model/objects/text/TextAtt.h"
#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTableVn.h"
#include "model/tables/database/Database.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "model/selection/Selection.h"

#include <Common/Cmd.h>
#include <Common/AppRegistry.h>
#include <Common/CmdStack.h>
#include <Common/Registry.h>
#include <Story/Root.h>

#include <algorithm>
#include <memory>

IMPLEMENT_DYNCREATE(CVectrineDoc, COleServerDoc)

BEGIN_MESSAGE_MAP(CVectrineDoc, COleServerDoc)
END_MESSAGE_MAP()

namespace {

// The number of undo levels a new document starts with, until the
// preferences say otherwise.
constexpr int kCmdStackCapacity = 1000;
// The text engine measures in document units.
constexpr int kStoryUnitsPerInch = 72000;
// SaveSettingsAsDefaults writes the font map under this key and value and InitStoryRoot reads it
// back, so both must go on using the same pair.
const wchar_t kObjectDefaultsKey[] = L"Object Defaults";
const wchar_t kFontMapValue[] = L"Font Map";

// The application palette set's current scheme, as a new document takes it.
Kernel::CPtr<CColourScheme> NewDocumentScheme()
{
    // The smart pointer takes the object before Load runs, so an exception from loading cannot
    // leak it.
    Kernel::CPtr<CColourScheme> scheme(new CColourScheme);
    scheme->Load();
    return scheme;
}

Kernel::CPtr<CColourTableVn> NewDocumentColourTable()
{
    Kernel::CPtr<CColourTableVn> table(new CColourTableVn);
    table->Load();
    return table;
}

} // namespace

CVectrineDoc::CVectrineDoc()
{
    // Each member is held until all are made, so a failure part-way frees
    // what was built before the exception leaves.
    m_pColourScheme = NewDocumentScheme();
    m_pColourTable = NewDocumentColourTable();
    auto selection = std::make_unique<CSelection>(this);
    auto cmdStack = std::make_unique<QCCmdStack>(kCmdStackCapacity);
    // The capacity above serves only for construction; the user's undo preference replaces it at
    // once, and ApplyPreferences does the same for later changes.
    cmdStack->SetStackSize(CPreferences::Tools().GetUndoOrderingLevel());
    m_pDocModel = std::make_unique<CVnDocModel>(QuarnUiGdi::DocModel::TypeDrawing);
    m_pPrintInfo = std::make_unique<CVnDocPrintInfo>();
    m_pDatabase = std::make_unique<CDatabase>();
    m_pAnimationInfo = std::make_unique<CAnimationInfo>();
    m_pDrawingScale = std::make_unique<CDrawingScale>();
    m_pConnectorMan = std::make_unique<CConnectorMan>(this);
    m_pConnectorMan->Load();
    // The graph gets a bare pointer to the manager, so the manager has to be made first and
    // destroyed last. The destructor resets them in that order, and the member order in the class
    // gives the same when construction fails.
    m_pConnectorGraph = std::make_unique<CConnectorGraph>(this, m_pConnectorMan.get());
    m_pStoryFactory = std::make_unique<CStoryFactory>();
    // The root likewise borrows the factory, which must outlive it.
    m_pStoryRoot = std::make_unique<Story::CRoot>(m_pStoryFactory.get(), Story::CUnit(kStoryUnitsPerInch));
    // A story changed by a text command lays its object out again; the root
    // and its listener live as long as the document.
    m_pStoryRoot->GetEventRouter().AddStoryListener([](const Story::CStoryChange& change) {
        // A story for which no text attribute is found has no owner to notify and is passed over.
        if (CTextAtt* pFrame = CTextAtt::GetTextAttOfPosition(true, change.story))
            pFrame->NotifyOwner();
    });
    InitStoryRoot();
    auto strokeBrushes = std::make_unique<StrokeBrushManager_Doc>();
    m_pSelection = std::move(selection);
    // The defaults follow the selection from the start.
    m_pObjectDefaults = std::make_unique<CObjectDefaults>(this);
    m_pRecoveryCopy = DocumentParts::MakeRecoveryCopy(this);
    // These two members are raw pointers, and a constructor that throws runs no destructor to
    // delete them. They therefore take ownership only here, after the steps that build the other
    // parts.
    m_pCmdStack = cmdStack.release();
    m_pStrokeBrushes = strokeBrushes.release();
    // Stays so until ResetDocument marks the document as native or SetOrigin says otherwise.
    m_nOrigin = OriginConstructed;
    // Makes the framework work on a root storage, through LoadFromStorage and SaveToStorage, which
    // is why Serialize can stay empty.
    EnableCompoundFile();
}

CVectrineDoc::~CVectrineDoc()
{
    if (m_hMenu)
        ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    // No copy is due while the document goes; its copy goes with it.
    m_pRecoveryCopy.reset();
    // Has to come before the resets below, because it still works through the selection, the
    // command stack, the stroke brushes and the story root.
    DeleteContents();
    m_pSelection.reset();
    delete m_pCmdStack;
    m_pCmdStack = nullptr;
    m_pDocModel.reset();
    m_pPrintInfo.reset();
    m_pSummaryInfo.reset();
    m_pDatabase.reset();
    m_pAnimationInfo.reset();
    m_pDrawingScale.reset();
    m_pObjectDefaults.reset();
    m_pConnectorGraph.reset();
    m_pConnectorMan.reset();
    m_pStoryRoot.reset();
    m_pStoryFactory.reset();
    delete m_pStrokeBrushes;
    m_pStrokeBrushes = nullptr;
    // With no document left active, the panes have nothing to show.
    if (!GetActiveDoc() || GetActiveDoc() == this)
        GetDocumentHost().ShowStudioPanes(false);
    m_pColourTable.Reset();
    m_pColourScheme.Reset();
}

void CVectrineDoc::Serialize(CArchive&)
{
    // The document is kept in compound storage, never in a plain archive.
}

// Either source is enough: the flag covers changes made outside the command stack, the count
// covers commands. If the count was 7 at the last save and is 8 now, the document is modified even
// with the flag clear.
BOOL CVectrineDoc::IsModified()
{
    return COleServerDoc::IsModified() || m_pCmdStack->ChangeCount() != m_nSavedChangeCount;
}

void CVectrineDoc::SetModifiedFlag(BOOL bModified) { COleServerDoc::SetModifiedFlag(bModified); }

// Both halves of IsModified are settled together; clearing the flag alone would leave a differing
// change count and the document would still look modified.
void CVectrineDoc::MarkSaved()
{
    m_nSavedChangeCount = m_pCmdStack->ChangeCount();
    COleServerDoc::SetModifiedFlag(FALSE);
}

// An index out of range gives null rather than an error. InsertPages relies on this when the
// document has no spreads and its computed index is -1.
CSpread* CVectrineDoc::GetSpread(int index) const
{
    return index >= 0 && index < GetSpreadCount() ? m_spreads[index].Get() : nullptr;
}

int CVectrineDoc::GetSpreadIndex(const CSpread* pSpread) const
{
    for (int i = 0; i < GetSpreadCount(); ++i)
        if (m_spreads[i].Get() == pSpread)
            return i;
    return -1;
}

// The index is clamped, so a number past the end appends. The list takes its own reference to the
// spread before the spread is told its document.
void CVectrineDoc::InsertSpread(int index, CSpread* pSpread)
{
    if (!pSpread)
        return;
    index = std::clamp(index, 0, GetSpreadCount());
    m_spreads.insert(m_spreads.begin() + index, Kernel::CPtr<CSpread>(pSpread));
    pSpread->SetDocument(this);
}

// The range is cut to the spreads that exist: with 5 spreads, first 3 and count 10 remove the last
// two. Each spread is detached from the document before its reference is dropped, since others may
// still hold it.
void CVectrineDoc::RemoveSpreads(int first, int count)
{
    first = std::clamp(first, 0, GetSpreadCount());
    count = std::clamp(count, 0, GetSpreadCount() - first);
    // Entries of a load that stopped part-way may still be empty.
    for (int i = first; i < first + count; ++i)
        if (m_spreads[i])
            m_spreads[i]->SetDocument(nullptr);
    m_spreads.erase(m_spreads.begin() + first, m_spreads.begin() + first + count);
}

void CVectrineDoc::SetDocModel(const QuarnUiGdi::CDocModel& model)
{
    // Assigning through the base class copies only the base part, so the document keeps the same
    // model object and references from GetDocModel stay valid.
    static_cast<QuarnUiGdi::CDocModel&>(*m_pDocModel) = model;
    RelayoutPages(0);
}

bool CVectrineDoc::IsAnimation() const
{
    return m_pDocModel->GetType() == QuarnUiGdi::DocModel::TypeAnimation;
}

bool CVectrineDoc::AllowsManyPages() const
{
    // Not the model's CanAddPages: a drawing full to the limit cannot take
    // more pages but keeps those it has.
    return m_pDocModel->GetType() == QuarnUiGdi::DocModel::TypeDrawing;
}

bool CVectrineDoc::RelayoutPages(int spreadIndex)
{
    return RelayoutPages(spreadIndex, nullptr);
}

// Places the pages again from the given spread on, leaving earlier spreads alone. Callers that add
// or remove pages must have put the new total in m_nPageCount already; pages in pInserted are
// spliced in between taking and putting back.
bool CVectrineDoc::RelayoutPages(int spreadIndex, CPageTransfer* pInserted)
{
    // An index equal to the spread count is accepted: an empty document gets its first pages
    // through index 0.
    if (spreadIndex < 0 || spreadIndex > GetSpreadCount())
        return false;
    CVnDocModel& model = *m_pDocModel;
    const int minimum = model.GetMinimumPageCount();
    // A drawing keeps its count within the limits, while other document types are forced to the
    // model's minimum. With a minimum of 1, the count of 0 left by DeleteContents becomes 1.
    m_nPageCount = AllowsManyPages() ? std::clamp(m_nPageCount, minimum, int(QuarnUiGdi::CDocModel::kMaxPageCount))
                                     : minimum;
    // The model must know the new count before it is asked below which page starts the spread.
    model.SetPageCount(m_nPageCount);
    // A spread the new layout no longer has: every page before it is placed
    // already, its pages and those after it have no place left.
    int firstPageId = model.GetFirstPageIdForSpreadId(spreadIndex);
    if (firstPageId < 0)
        firstPageId = m_nPageCount;
    CPageTransfer transfer;
    transfer.TakeSpreadsFrom(*this, firstPageId, spreadIndex);
    if (pInserted)
        transfer.Splice(*this, *pInserted);
    // Counts the pages from the first one lifted to the end: with 10 pages and a first page id of
    // 4, six are placed. When the first id equals the page count, none are.
    return transfer.PutBack(*this, m_nPageCount - firstPageId);
}

bool CVectrineDoc::InsertPages(int pageId, int count)
{
    const CVnDocModel& model = *m_pDocModel;
    if (!AllowsManyPages() || count <= 0 || pageId < 0 || pageId > m_nPageCount)
        return false;
    // A request beyond the limit is cut to the room left, not refused; AddPages, by contrast,
    // refuses it whole.
    count = std::min(count, int(QuarnUiGdi::CDocModel::kMaxPageCount) - m_nPageCount);
    if (count <= 0)
        return false;
    // A page id just past the end goes to the last spread.
    const int spreadIndex = pageId == m_nPageCount ? GetSpreadCount() - 1 : model.GetSpreadIdForPageId(pageId);
    CSpread* pSpread = GetSpread(spreadIndex);
    const int firstPageId = model.GetFirstPageIdForSpreadId(spreadIndex);
    if (!pSpread || firstPageId < 0 || pageId - firstPageId > pSpread->GetPageCount())
        return false;
    // The spread takes an index of its own, so page id 5 on a spread starting at page 4 goes in at
    // 1. The spread may now hold more pages than the layout gives it, until the relayout below
    // spreads them out.
    pSpread->InsertBlankPages(pageId - firstPageId, count);
    m_nPageCount += count;
    return RelayoutPages(spreadIndex);
}

// Restores pages from a removal record, all of them or none, since a partial restore would lose
// contents. Nothing has changed yet when it refuses.
bool CVectrineDoc::AddPages(CPageTransfer& record)
{
    const int count = record.GetSavedPageCount();
    const int pageId = record.GetFirstPageId();
    if (count == 0 || pageId < 0 || pageId > m_nPageCount || !AllowsManyPages()
        || m_nPageCount + count > QuarnUiGdi::CDocModel::kMaxPageCount)
        return false;
    int spreadIndex = pageId == m_nPageCount ? GetSpreadCount() - 1 : m_pDocModel->GetSpreadIdForPageId(pageId);
    // In a document without spreads, the index above comes out as -1 and is raised to 0, which
    // RelayoutPages accepts.
    spreadIndex = std::clamp(spreadIndex, 0, GetSpreadCount());
    m_nPageCount += count;
    return RelayoutPages(spreadIndex, &record);
}

bool CVectrineDoc::RemovePages(CPageTransfer& record, int pageId, int count)
{
    const CVnDocModel& model = *m_pDocModel;
    // The range must lie wholly within the document and leave the minimum: with 3 pages and a
    // minimum of 1, at most 2 can go.
    if (count <= 0 || !model.IsValidPageId(pageId) || pageId + count > m_nPageCount
        || m_nPageCount - count < model.GetMinimumPageCount())
        return false;
    const int spreadIndex = model.GetSpreadIdForPageId(pageId);
    if (!record.TakePages(*this, pageId, count))
        return false;
    // The total falls by what the record really holds, not by the count asked for.
    m_nPageCount -= record.GetSavedPageCount();
    // The index is held to the spread count, the highest value RelayoutPages accepts, in case
    // taking the pages left fewer spreads.
    return RelayoutPages(std::min(spreadIndex, GetSpreadCount()));
}

// The framework calls this when a document is reused or closed, and the destructor calls it again,
// so it must work on a document that is already empty. The selection and the command stack are
// cleared before the spreads they may refer to are released.
void CVectrineDoc::DeleteContents()
{
    if (m_pStoryRoot)
        m_pStoryRoot->ClearCurrentLayout();
    if (m_pSelection)
        m_pSelection->SetObjects({});
    if (m_pCmdStack)
        m_pCmdStack->Clear();
    RemoveSpreads(0, GetSpreadCount());
    if (m_pStrokeBrushes)
        m_pStrokeBrushes->RemoveAll();
    // The stories go; the font map the root was given stays (documents are
    // also emptied at process exit, when the registry may be gone).
    if (m_pStoryRoot)
        m_pStoryRoot->Init();
    m_nPageCount = 0;
    if (m_pDocModel)
        m_pDocModel->SetPageCount(0);
    COleServerDoc::DeleteContents();
}

BOOL CVectrineDoc::OnNewDocument()
{
    if (!COleServerDoc::OnNewDocument())
        return FALSE;
    ResetDocument(GetDefaultDocModel(IsEmbedded() != FALSE));
    m_nFileVersion = kCurrentFileVersion;
    // Taken after the reset, so that nothing done while setting up counts as a change.
    m_nSavedChangeCount = m_pCmdStack->ChangeCount();
    UpdateAllViews(nullptr, DocHint::NewContents | DocHint::ColourScheme, nullptr);
    if (IDocumentHost& host = GetDocumentHost(); !host.AnyStudioPaneVisible())
        host.ShowStudioPanes(true);
    return TRUE;
}

void CVectrineDoc::OnCloseDocument()
{
    // The layout is saved first because the base call closes the views and may destroy the
    // document. A document without views leaves the saved layout untouched.
    if (GetFirstViewPosition())
        GetDocumentHost().SaveStudioLayout();
    COleServerDoc::OnCloseDocument();
}

BOOL CVectrineDoc::SaveModified() { return COleServerDoc::SaveModified(); }

COleServerItem* CVectrineDoc::OnGetEmbeddedItem() { return DocumentParts::MakeEmbeddedItem(this); }

void CVectrineDoc::OnSetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect)
{
    OpenCmdGroup();
    BroadcastHint(DocHint::RefreshAll);
    CloseCmdGroup();
    COleServerDoc::OnSetItemRects(lpPosRect, lpClipRect);
}

// The old storage is released and its pointer cleared before the new one is made, so an exception
// leaves null and not a dangling pointer. With no name given, the system picks a temporary file,
// which goes away on the last release.
void CVectrineDoc::CreateScratchStorage()
{
    if (m_lpRootStg) {
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
    }
    LPSTORAGE lpStorage = nullptr;
    const SCODE sc = ::StgCreateDocfile(nullptr,
                                        STGM_DELETEONRELEASE | STGM_READWRITE | STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_CREATE,
                                        0, &lpStorage);
    if (FAILED(sc))
        AfxThrowOleException(sc);
    m_lpRootStg = lpStorage;
}

HMENU CVectrineDoc::GetDefaultMenu() { return m_hMenu ? m_hMenu : COleServerDoc::GetDefaultMenu(); }

// The document owns the menu and destroys the one it replaces; setting the same handle again keeps
// it. Null brings back the framework's default menu.
void CVectrineDoc::SetMenu(HMENU hMenu)
{
    if (m_hMenu && m_hMenu != hMenu)
        ::DestroyMenu(m_hMenu);
    m_hMenu = hMenu;
}

void CVectrineDoc::UpdateModifiedFlag()
{
    // Items embedded in the drawing do not make it modified; only the titles
    // follow.
    UpdateFrameCounts();
}

void CVectrineDoc::SetTitleText(LPCTSTR title) { m_strTitle = title ? title : L""; }

CString CVectrineDoc::GetDisplayTitle() const
{
    CString title = m_strTitle;
    // A modified "Plan" shows as "Plan *". A title already ending in the mark is not marked twice,
    // and one shorter than two characters gets none. The cast is needed because the framework's
    // IsModified is not const.
    if (const_cast<CVectrineDoc*>(this)->IsModified() && title.GetLength() >= 2 && title.Right(2) != L" *")
        title += L" *";
    return title;
}

const IDocumentView* CVectrineDoc::UserView()
{
    // The main window's active drawing view when it shows this document,
    // otherwise this document's first drawing view.
    const IDocumentView* pActive = GetDocumentHost().GetActiveDocumentView();
    const IDocumentView* pFirst = nullptr;
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* pView = dynamic_cast<IDocumentView*>(GetNextView(pos))) {
            if (pView == pActive)
                return pActive;
            if (pFirst == nullptr)
                pFirst = pView;
        }
    return pFirst;
}

bool CVectrineDoc::IsUserEditingText()
{
    const IDocumentView* pView = UserView();
    return pView != nullptr && pView->IsTextContext();
}

void CVectrineDoc::BroadcastHint(unsigned flags, CObject* hint)
{
    // The object defaults hear of hints before the views, in the text
    // context of the view the user works in.
    if (m_pObjectDefaults) {
        const IDocumentView* pView = UserView();
        m_pObjectDefaults->OnHint(flags, pView != nullptr && pView->IsTextContext());
    }
    UpdateAllViews(nullptr, static_cast<LPARAM>(flags), hint);
    // Server items are told as well as views, so that a container showing this document can follow
    // the change.
    UpdateAllItems(nullptr, static_cast<LPARAM>(flags), hint, DVASPECT_CONTENT);
}

void CVectrineDoc::OpenCmdGroup() { m_pCmdStack->Open(); }

void CVectrineDoc::CloseCmdGroup()
{
    m_pCmdStack->Close();
    // A closed group may have altered the change count, and with it the modified mark, so the
    // frame titles are refreshed.
    UpdateFrameCounts();
}

void CVectrineDoc::ClearCmdStack() { m_pCmdStack->Clear(); }

void CVectrineDoc::DoCmd(const Kernel::CPtr<QCCmd>& cmd)
{
    // The argument may refer to a pointer that is reset while the command runs; this second
    // reference keeps the command alive until the group is closed.
    const Kernel::CPtr<QCCmd> hold = cmd;
    m_pCmdStack->Open();
    m_pCmdStack->AddDo(hold, m_pSelection.get());
    m_pCmdStack->Close();
}

void CVectrineDoc::AddCmd(const Kernel::CPtr<QCCmd>& cmd)
{
    m_pCmdStack->Open();
    m_pCmdStack->Add(cmd);
    m_pCmdStack->Close();
}

void CVectrineDoc::ApplyPreferences(const PreferenceChange& change)
{
    // The undo depth is optional in the change and is left as it is when not given.
    if (change.undoLevels)
        m_pCmdStack->SetStackSize(*change.undoLevels);
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        if (auto* pView = dynamic_cast<IDocumentView*>(GetNextView(pos)))
            pView->ApplyPreferences(change);
    }
}

void CVectrineDoc::SaveSettingsAsDefaults()
{
    CPreferences* preferences = CPreferences::Instance();
    // An animation's page setup never becomes the default, whatever the save category says.
    if (preferences->IsSaveCategoryOn(CPreferences::CategoryPageSize) && !IsAnimation()) {
        SetDefaultDocModel(IsEmbedded() != FALSE, *m_pDocModel);
        GetDefaultDocModel(false).Save();
        CVnDocPrintInfo::SetApplicationDefault(*m_pPrintInfo);
        m_pDrawingScale->Save();
    }
    if (preferences->IsSaveCategoryOn(CPreferences::CategoryObjects)) {
        m_pObjectDefaults->Save();
        QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        registry.SetString(kObjectDefaultsKey, kFontMapValue, m_pStoryRoot->GetFontMap().ToText());
    }
    preferences->SaveAll();
    if (preferences->IsSaveCategoryOn(CPreferences::CategoryColours))
        m_pColourTable->Save();
}

// Unlike the bare Init in DeleteContents, this also reads the font map from the user's registry,
// so a document being set up takes the map last saved as default.
void CVectrineDoc::InitStoryRoot()
{
    m_pStoryRoot->Init();
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    m_pStoryRoot->GetFontMap().FromText(registry.GetString(kObjectDefaultsKey, kFontMapValue, L""));
}

void CVectrineDoc::ResetDocument(const QuarnUiGdi::CDocModel& model)
{
    m_pColourScheme = NewDocumentScheme();
    m_pObjectDefaults->Load();
    m_pColourTable = NewDocumentColourTable();
    m_pSelection->SetObjects({});
    // Skipped when the framework has just emptied the document, as it does on the way through
    // OnNewDocument.
    if (m_nPageCount > 0 || GetSpreadCount() > 0)
        DeleteContents();
    // Must follow the emptying: old pages would otherwise be laid out again under the new model.
    // With no pages left, this creates the model's minimum number of pages.
    SetDocModel(model);
    m_pPrintInfo->Load();
    m_pSummaryInfo.reset();
    m_pDrawingScale->Load();
    m_pDatabase->DeleteAllRecords();
    m_pAnimationInfo->Reset();
    m_pConnectorMan->ResetToDefaults();
    InitStoryRoot();
    m_nOrigin = OriginNative;
}

void CVectrineDoc::SaveSettingsAsDefaultsIfEnabled()
{
    if (CPreferences::Instance()->IsSaveOnExit())
        SaveSettingsAsDefaults();
}

void CVectrineDoc::MakeUntitled()
{
    ClearPathName();
    // From here on IsEmbedded answers no, so the document is treated as one of its own and no
    // longer as an object inside a container.
    m_bEmbedded = FALSE;
    // A template without this interface leaves the title as it was. The titles of the frames are
    // refreshed afterwards to pick up the new one.
    if (auto* pTemplate = dynamic_cast<IUntitledTemplate*>(GetDocTemplate()))
        pTemplate->MakeUntitled(this);
    UpdateFrameCounts();
}

bool CVectrineDoc::OnIdleText()
{
    // The text engine lays out stories in idle time; until a document holds
    // text there is nothing left to lay out.
    return false;
}

CVectrineDoc* CVectrineDoc::GetActiveDoc() { return GetDocumentHost().GetActiveVectrineDoc(); }

CVectrineDoc* GetActiveDoc() { return CVectrineDoc::GetActiveDoc(); }
