// The document file: the root storage written and read whole, the "DocInfo"
// header with its version rules, the probe of a file's kind, the summary
// information and the load-error messages.
#include "model/document/VectrineDoc.h"
#include "model/settings/SettingsNames.h"
#include "model/document/ImportedFiles.h"

#include "model/animation/AnimationInfo.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/DocHint.h"
#include "model/file/LoadReport.h"
#include <Common/FFStorage.h>
#include "model/animation/SerializeUsedBitmapsVisitor.h"
#include "model/settings/Preferences.h"
#include "model/document/DrawingScale.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "model/objects/ObjectVisitor.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"
#include "model/objects/BaseDo.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTableVn.h"
#include "model/colour/ColourVisitors.h"
#include "model/bitmaps/ReadOldBitmapTable.h"
#include "model/tables/legacy/ConvertOldColours.h"
#include "model/tables/legacy/ConvertOldDocStyle.h"
#include "model/tables/legacy/ConvertOldObjects.h"
#include "model/tables/legacy/LegacyPicture.h"
#include "model/tables/database/Database.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "model/selection/Selection.h"
#include "model/document/VnDocPrintInfo.h"

#include "Vectrine/DocFileRes.h"
#include "model/base/VersionString.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>
#include <Common/ResString.h>
#include <Common/VersionString.h>
#include <Kernel/PtrMapsSession.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <Story/Root.h>

#include <afxole.h>
#include <vnpath.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

const wchar_t kDocInfo[] = L"DocInfo";
const wchar_t kStory[] = L"Story";
const wchar_t kDatabase[] = L"Database";
const wchar_t kAnimation[] = L"Animation";
const wchar_t kConnection[] = L"Connection";
const wchar_t kDrawingScale[] = L"DrawingScale";
const wchar_t kTables[] = L"Tables";
const wchar_t kColours[] = L"Colours";
const wchar_t kBitmaps[] = L"Bitmaps";
const wchar_t kDefaults[] = L"Defaults";
const wchar_t kBrushes[] = L"Brushes";
const wchar_t kSpreads[] = L"Spreads";
const wchar_t kSelection[] = L"Selection";
// The application name by which the third generation's files are known.
const wchar_t kThirdGeneration[] = L"Quarn Vectrine 3.0";

// Versions by what they hold.
constexpr unsigned kNoVersion = 0xFFFF;
constexpr unsigned kOldestModel = 17;
constexpr unsigned kFirstPrintInfo = 21;
constexpr unsigned kFirstSchemeInSpreads = 14;
constexpr unsigned kLastSchemeInSpreads = 23;
constexpr unsigned kFirstDocumentInSpreads = 18;
constexpr unsigned kFirstScheme = 13;
constexpr unsigned kSchemeLess = 24;
// Older files keep their bitmaps in the legacy table instead.
constexpr unsigned kFirstUsedBitmaps = 15;
// Older files hold objects the current model keeps otherwise.
constexpr unsigned kFirstCurrentModel = 25;

bool IsLoadMode(int mode)
{
    return (mode & 1) != 0;
}

int StorageMode(int mode)
{
    return IsLoadMode(mode) ? CKStorage::modeOpen : CKStorage::modeCreate;
}

[[noreturn]] void ThrowDamaged(const CString& fileName)
{
    AfxThrowArchiveException(CArchiveException::genericException, fileName);
}

// Runs body on an archive over the named stream with the pointer maps open.
// False when the stream is not there (only when loading: a stream that cannot
// be made for writing fails the save).
template <class Body> bool WithArchive(CKStorage& storage, LPCTSTR name, CDocument* pDoc, int mode, bool compressed,
                                       const CString& fileName, Body&& body)
{
    CArchive* pArchive = storage.OpenArchive(name, pDoc, StorageMode(mode), compressed);
    if (pArchive == nullptr) {
        if (IsLoadMode(mode))
            return false;
        AfxThrowFileException(CFileException::genericException, -1, fileName);
    }
    pArchive->m_strFileName = fileName;
    try {
        Persist::CPtrMapsSession session(*pArchive);
        body(*pArchive);
    } catch (...) {
        CKStorage::AbortArchive(pArchive);
        throw;
    }
    CKStorage::CloseArchive(pArchive);
    return true;
}

bool HasStream(CKStorage& storage, LPCTSTR name)
{
    COleStreamFile* pFile = storage.OpenStreamFile(name, CKStorage::modeOpen);
    if (pFile == nullptr)
        return false;
    pFile->Abort();
    delete pFile;
    return true;
}

// Reads a part the document can open without: when it is damaged, the
// fallback gives the document that part's defaults and the load report says
// so. Writing is never optional.
template <class Body, class Fallback> void ReadOptional(int mode, UINT textId, Body&& body, Fallback&& fallback)
{
    if (!IsLoadMode(mode)) {
        body();
        return;
    }
    try {
        body();
        return;
    } catch (CArchiveException* e) {
        e->Delete();
    } catch (CFileException* e) {
        e->Delete();
    }
    fallback();
    CLoadReport::Note(textId);
}

// Reads an object of the class as the owner's new one; a null or second
// reference is damage.
template <class T> std::unique_ptr<T> ReadOwnedObject(CArchive& ar)
{
    CObject* pObject = ar.ReadObject(T::GetThisClass());
    if (pObject == nullptr)
        ThrowDamaged(ar.m_strFileName);
    return std::unique_ptr<T>(static_cast<T*>(pObject));
}

bool NameHasDigit(const CString& name)
{
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] >= L'0' && name[i] <= L'9')
            return true;
    return false;
}

} // namespace

CString CVectrineDoc::GetFullProductName()
{
    return QCVersionString::Expand(L"%=CompanyName% %=ProductName% %=ProductVersion%");
}

CSize CVectrineDoc::GetPreviewSize(const CSize& drawing)
{
    // An eighth of an inch round the drawing, the longer side 400 pixels.
    constexpr int kMargin = 9000;
    constexpr int kLongest = 400;
    const int width = drawing.cx + 2 * kMargin;
    const int height = drawing.cy + 2 * kMargin;
    if (width <= 0 || height <= 0)
        return CSize(0, 0);
    if (width >= height)
        return CSize(kLongest, ::MulDiv(kLongest, height, width));
    return CSize(::MulDiv(kLongest, width, height), kLongest);
}

// --- the root storage -----------------------------------------------------------

namespace {

// Stories arrive with the text objects that show them; once the spreads are
// read every one joins the document's story root.
class CStoryRootJoiner : public CObjectVisitor
{
public:
    explicit CStoryRootJoiner(Story::CRoot& root) : m_root(root) {}
    void VisitObject(CBaseDo* pObject) override { pObject->SetDocumentRoot(&m_root); }

private:
    Story::CRoot& m_root;
};

void JoinStoriesToRoot(CVectrineDoc& doc)
{
    CStoryRootJoiner joiner(doc.GetStoryRoot());
    joiner.VisitDocument(&doc);
}

} // namespace

void CVectrineDoc::SerializeDocument(CKStorage& storage, int mode)
{
    const bool loading = IsLoadMode(mode);
    CWaitCursor wait;
    m_bLoading = loading;
    CString fileName = GetPathName();
    if (fileName.IsEmpty())
        fileName = storage.GetName();
    try {
        SerializeSummaryInfo(storage, mode);
        if (!loading)
            WritePreview(storage);
        const bool hasDocInfo = WithArchive(storage, kDocInfo, this, mode, true, fileName,
                                            [&](CArchive& ar) { SerializeDocInfo(ar, fileName); });
        if (hasDocInfo) {
            // Colours of documents before the colour scheme are older colour
            // references, converted against the scheme while the document loads.
            std::optional<COldColourConversionScope> colours;
            if (loading && m_nFileVersion < kFirstScheme)
                colours.emplace(m_pColourScheme.Get(), m_nFileVersion <= 10);
            SerializeStory(storage, mode);
            SerializeDatabase(storage, mode);
            SerializeAnimation(storage, mode);
            SerializeConnections(storage, mode);
            SerializeDrawingScale(storage, mode);
            SerializeTables(storage, mode);
            SerializeSpreads(storage, mode, GetSpreadCount());
            if (loading) {
                JoinStoriesToRoot(*this);
                m_pStrokeBrushes->ShareStrokes(this);
            }
            // The storage's owner commits it once the whole document is in
            // it: a save that fails after this point leaves the file alone.
            if (!loading)
                storage.DestroyElement(kSelection);
        } else if (!loading) {
            AfxThrowFileException(CFileException::genericException, -1, fileName);
        } else {
            // The oldest documents keep their picture as text in "CONTENTS";
            // any other compound file, or such a picture that cannot be
            // read, is no document.
            double version = -1;
            try {
                version = ReadLegacyContents(this, storage);
            } catch (CFileException* e) {
                e->Delete();
                version = -1;
            }
            if (version < 1) {
                ReportLoadError(false, m_pSummaryInfo.get(), fileName);
                AfxThrowUserException();
            }
            m_nFileVersion = static_cast<unsigned>(std::lround(version));
        }
    } catch (...) {
        if (loading)
            DeleteContents();
        m_bLoading = false;
        throw;
    }
    m_bLoading = false;
}

void CVectrineDoc::SerializeDocInfo(CArchive& ar, const CString& fileName)
{
    if (ar.IsStoring()) {
        ar.WriteObject(nullptr);
        ar << kDocInfoMagic << DWORD(kCurrentFileVersion);
        m_nFileVersion = kCurrentFileVersion;
    } else {
        // Only a null object reference may start the header; anything else
        // is an object no header holds, refused before it is made.
        WORD tag = 0;
        ar >> tag;
        if (tag != 0)
            AfxThrowArchiveException(CArchiveException::badSchema, fileName);
        DWORD magic = 0, version = 0;
        ar >> magic;
        if (magic != kDocInfoMagic) {
            ReportLoadError(false, m_pSummaryInfo.get(), fileName);
            AfxThrowUserException();
        }
        ar >> version;
        if (version == kNoVersion)
            version = 0;
        if (version > kCurrentFileVersion)
            AfxThrowArchiveException(CArchiveException::badSchema, fileName);
        if (m_pSummaryInfo && m_pSummaryInfo->GetAppName() == kThirdGeneration)
            version = 3;
        else if (version <= 10)
            version += 10;
        m_nFileVersion = version;
    }

    if (ar.IsStoring()) {
        ar.WriteObject(m_pDocModel.get());
        DWORD pages = static_cast<DWORD>(m_nPageCount);
        QCFF::SerializeAsDWord(ar, pages);
        m_pDocModel->SetPageCount(m_nPageCount);
        DWORD spreads = static_cast<DWORD>(GetSpreadCount());
        QCFF::SerializeAsDWord(ar, spreads);
        if (m_nFileVersion >= kFirstPrintInfo)
            ar.WriteObject(m_pPrintInfo.get());
        return;
    }

    std::unique_ptr<CVnDocModel> model;
    // Before the current model the header holds the older document style.
    if (m_nFileVersion < kOldestModel)
        ReadOldDocStyle(ar, model);
    else
        model = ReadOwnedObject<CVnDocModel>(ar);
    DWORD pages = 0, spreads = 0;
    QCFF::SerializeAsDWord(ar, pages);
    QCFF::SerializeAsDWord(ar, spreads);
    if (pages > DWORD(QuarnUiGdi::CDocModel::kMaxPageCount) || spreads > pages)
        ThrowDamaged(fileName);
    model->SetPageCount(static_cast<int>(pages));
    if (int(spreads) != model->GetSpreadCount())
        ThrowDamaged(fileName);
    std::unique_ptr<CVnDocPrintInfo> printInfo;
    if (m_nFileVersion >= kFirstPrintInfo)
        printInfo = ReadOwnedObject<CVnDocPrintInfo>(ar);

    m_pDocModel = std::move(model);
    m_nPageCount = static_cast<int>(pages);
    RemoveSpreads(0, GetSpreadCount());
    m_spreads.resize(spreads);
    if (printInfo)
        m_pPrintInfo = std::move(printInfo);
}

void CVectrineDoc::SerializeStory(CKStorage& storage, int mode)
{
    WithArchive(storage, kStory, this, mode, true, GetPathName(),
                [&](CArchive& ar) { m_pStoryRoot->SerializeMain(ar, Story::CRoot::TypeMain); });
}

void CVectrineDoc::SerializeDatabase(CKStorage& storage, int mode)
{
    const bool present = WithArchive(storage, kDatabase, this, mode, true, GetPathName(), [&](CArchive& ar) {
        if (ar.IsStoring())
            ar.WriteObject(m_pDatabase.get());
        else
            m_pDatabase = ReadOwnedObject<CDatabase>(ar);
    });
    // Every document has one; a file without it has lost a part.
    if (!present)
        ThrowDamaged(GetPathName());
}

void CVectrineDoc::SerializeAnimation(CKStorage& storage, int mode)
{
    // Only an animation has a preview to play; a drawing stores no frames.
    if (!IsLoadMode(mode) && IsAnimation())
        m_pAnimationInfo->Capture(*this);
    bool present = true;
    ReadOptional(
        mode, IDS_LOAD_ANIMATION,
        [&] {
            present = WithArchive(storage, kAnimation, this, mode, true, GetPathName(), [&](CArchive& ar) {
                if (ar.IsStoring())
                    ar.WriteObject(m_pAnimationInfo.get());
                else
                    m_pAnimationInfo = ReadOwnedObject<CAnimationInfo>(ar);
            });
        },
        [&] { present = false; });
    // Without the stream the document simply has no stored preview.
    if (!present)
        m_pAnimationInfo->Reset();
}

void CVectrineDoc::SerializeConnections(CKStorage& storage, int mode)
{
    ReadOptional(
        mode, IDS_LOAD_CONNECTION,
        [&] {
            WithArchive(storage, kConnection, this, mode, true, GetPathName(),
                        [&](CArchive& ar) { m_pConnectorMan->Serialize(ar); });
        },
        [&] { m_pConnectorMan->ResetToDefaults(); });
}

void CVectrineDoc::SerializeDrawingScale(CKStorage& storage, int mode)
{
    // Read aside: a damaged record keeps the document's scale.
    ReadOptional(
        mode, IDS_LOAD_DRAWING_SCALE,
        [&] {
            WithArchive(storage, kDrawingScale, this, mode, true, GetPathName(), [&](CArchive& ar) {
                if (ar.IsStoring()) {
                    m_pDrawingScale->Serialize(ar);
                    return;
                }
                CDrawingScale scale(*m_pDrawingScale);
                scale.Serialize(ar);
                *m_pDrawingScale = scale;
            });
        },
        [] {});
}

void CVectrineDoc::SerializeTables(CKStorage& storage, int mode)
{
    CKStorage tables(storage, kTables, StorageMode(mode));
    if (!tables.IsOpen()) {
        if (IsLoadMode(mode))
            return;
        AfxThrowFileException(CFileException::genericException, -1, GetPathName());
    }
    SerializeColours(tables, mode);
    SerializeBitmaps(tables, mode);
    SerializeDefaults(tables, mode);
    SerializeStrokeBrushes(tables, mode);
    if (!IsLoadMode(mode))
        tables.Commit(STGC_DEFAULT);
}

void CVectrineDoc::SerializeStrokeBrushes(CKStorage& storage, int mode)
{
    // Strokes keep their own copy of their brush as well: without the table
    // they still draw, and each joins the table once the spreads are read.
    ReadOptional(
        mode, IDS_LOAD_BRUSHES,
        [&] {
            WithArchive(storage, kBrushes, this, mode, true, GetPathName(),
                        [&](CArchive& ar) { m_pStrokeBrushes->Serialize(ar, this); });
        },
        [&] { m_pStrokeBrushes->RemoveAll(); });
}

void CVectrineDoc::SerializeColours(CKStorage& storage, int mode)
{
    WithArchive(storage, kColours, this, mode, true, GetPathName(), [&](CArchive& ar) {
        if (ar.IsStoring()) {
            m_pColourTable->Serialize(ar);
            return;
        }
        if (m_nFileVersion < kFirstScheme) {
            // The older colour table fills the scheme in place: the colours
            // read later follow it by name. The last of these versions names it.
            ReadOldColourTable(ar, *m_pColourScheme);
            CString name = QCResString(IDS_FILE_UNTITLED_SCHEME);
            if (m_nFileVersion == kFirstScheme - 1)
                QCFF::Serialize(ar, name);
            m_pColourScheme->SetName(name);
        } else if (m_nFileVersion >= kFirstScheme && m_nFileVersion < kSchemeLess) {
            Kernel::CPtr<CColourScheme> scheme(new CColourScheme(*m_pColourScheme));
            scheme->Serialize(ar);
            m_pColourScheme = scheme;
        } else if (m_nFileVersion > kSchemeLess) {
            Kernel::CPtr<CColourTableVn> table(new CColourTableVn);
            table->Serialize(ar);
            m_pColourTable = table;
        }
    });
}

void CVectrineDoc::SerializeBitmaps(CKStorage& storage, int mode)
{
    // Files before the used-bitmaps table keep the older bitmap table.
    if (IsLoadMode(mode) && m_nFileVersion < kFirstUsedBitmaps) {
        ReadOptional(
            mode, IDS_LOAD_BITMAPS,
            [&] { WithArchive(storage, kBitmaps, this, mode, false, GetPathName(), [](CArchive& ar) { ReadOldBitmapTable(ar); }); },
            [] {});
        return;
    }
    // A file without the stream has no shared bitmaps to register.
    // Bitmaps read before damage stay registered; fills naming the others
    // find none.
    ReadOptional(
        mode, IDS_LOAD_BITMAPS,
        [&] {
            WithArchive(storage, kBitmaps, this, mode, false, GetPathName(), [&](CArchive& ar) {
                CSerializeUsedBitmapsVisitor visitor;
                if (ar.IsStoring()) {
                    visitor.VisitDocument(this);
                    m_pObjectDefaults->CollectBitmaps(visitor);
                }
                visitor.Serialize(ar);
            });
        },
        [] {});
}

void CVectrineDoc::SerializeDefaults(CKStorage& storage, int mode)
{
    // A file without the stream takes the user's saved defaults.
    bool present = true;
    ReadOptional(
        mode, IDS_LOAD_DEFAULTS,
        [&] {
            present = WithArchive(storage, kDefaults, this, mode, true, GetPathName(),
                                  [&](CArchive& ar) { m_pObjectDefaults->Serialize(ar); });
        },
        [&] { present = false; });
    if (!present)
        m_pObjectDefaults->Load();
}

void CVectrineDoc::SerializeSpreads(CKStorage& storage, int mode, int count)
{
    CKStorage spreads(storage, kSpreads, StorageMode(mode));
    if (!spreads.IsOpen()) {
        if (IsLoadMode(mode) && count == 0)
            return;
        if (IsLoadMode(mode))
            ThrowDamaged(GetPathName());
        AfxThrowFileException(CFileException::genericException, -1, GetPathName());
    }
    for (int i = 0; i < count; ++i) {
        CString name;
        name.Format(L"Spread %d", i);
        if (!WithArchive(spreads, name, this, mode, true, GetPathName(),
                         [&](CArchive& ar) { SerializeSpread(ar, i); }))
            ThrowDamaged(GetPathName());
    }
    if (!IsLoadMode(mode))
        spreads.Commit(STGC_DEFAULT);
}

void CVectrineDoc::SerializeSpread(CArchive& ar, int index)
{
    // Spread contents refer to these by reference.
    if (m_nFileVersion >= kFirstSchemeInSpreads && m_nFileVersion <= kLastSchemeInSpreads)
        ar.MapObject(m_pColourScheme.Get());
    if (m_nFileVersion >= kFirstDocumentInSpreads) {
        ar.MapObject(this);
        ar.MapObject(m_pStoryRoot.get());
    }
    if (ar.IsStoring()) {
        ar.WriteObject(m_spreads[index].Get());
        return;
    }
    CObject* pObject = ar.ReadObject(CSpread::GetThisClass());
    if (pObject == nullptr)
        ThrowDamaged(ar.m_strFileName);
    auto* pSpread = static_cast<CSpread*>(pObject);
    // The same spread twice is damage: each spread has one place.
    for (const Kernel::CPtr<CSpread>& held : m_spreads)
        if (held.Get() == pSpread)
            ThrowDamaged(ar.m_strFileName);
    m_spreads[index] = Kernel::CPtr<CSpread>(pSpread);
    pSpread->SetDocument(this);
    // Version 3 kept fills laid out for the default control rectangle.
    if (m_nFileVersion == 3) {
        CFinaliseConvertFsBaseVisitor fit;
        fit.VisitSpread(pSpread);
    }
}

// --- selections ---------------------------------------------------------------------

void CVectrineDoc::SaveSelectionToStorage(CKStorage& storage, int mode, CObject* pObject)
{
    auto* pSelection = dynamic_cast<CSelection*>(pObject);
    if (pSelection == nullptr)
        AfxThrowNotSupportedException();
    WithArchive(storage, kSelection, this, mode, true, GetPathName(),
                [&](CArchive& ar) { SerializeSelection(ar, pSelection); });
}

void CVectrineDoc::SerializeSelection(CArchive& ar, CSelection* pSelection)
{
    if (ar.IsStoring()) {
        if (pSelection != nullptr)
            pSelection->Serialize(ar);
        return;
    }
    CSelection read(this);
    read.Serialize(ar);
    CreateFromSelection(read, false);
}

void CVectrineDoc::CreateFromSelection(CSelection& selection, bool clone)
{
    CVnDocModel model(GetDefaultDocModel(true));
    selection.Sort();
    selection.RecalcBounds();
    const CRect bounds = selection.GetBounds();
    model.SetDocSheetSize(CSize(std::max(1, bounds.Width()), std::max(1, bounds.Height())));
    ResetDocument(model);
    CSpread* pSpread = GetSpread(0);
    if (pSpread == nullptr)
        return;
    const CPoint offset = pSpread->GetBounds().TopLeft() - bounds.TopLeft();
    const Q2DLtGeneral move { Q2DLtTranslate(offset.x, offset.y) };
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pSource = selection.GetItem(i);
        if (pSource == nullptr)
            continue;
        Kernel::CPtr<CBaseDo> object(clone ? pSource->Clone() : pSource);
        if (!object)
            continue;
        object->Transform(move);
        pSpread->AddObject(object.Get());
        if (clone)
            m_pSelection->Add(object.Get());
    }
    // Connectors copied with the objects they join stay glued to the copies.
    if (clone) {
        CVReconnectGroup reconnect(&selection, m_pSelection.get());
        reconnect.VisitChildren(&selection);
    }
    UpdateAllViews(nullptr, DocHint::ColourScheme, nullptr);
}

void CVectrineDoc::LoadFromStorage()
{
    ENSURE(m_lpRootStg != nullptr);
    CKStorage storage(m_lpRootStg, false);
    m_loadReport.Clear();
    CLoadReport::CCollect collect(m_loadReport);
    if (HasStream(storage, kSelection)) {
        // A transferred selection is this program's own current form.
        m_nFileVersion = kCurrentFileVersion;
        WithArchive(storage, kSelection, this, SerializeLoad, true, GetPathName(),
                    [&](CArchive& ar) { SerializeSelection(ar, nullptr); });
    } else {
        SerializeDocument(storage, SerializeLoad);
    }
    if (m_nFileVersion < kFirstCurrentModel) {
        CConvertOldObjectsVisitor convert;
        convert.VisitDocument(this);
        CVConvertColourSchemes colours(*this);
        colours.VisitDocument(this);
    }
    m_pStoryRoot->FullUpdate(true);
    UpdateAllViews(nullptr, DocHint::NewContents | DocHint::ColourScheme, nullptr);
}

void CVectrineDoc::SaveToStorage(CObject* pObject)
{
    ENSURE(m_lpRootStg != nullptr);
    CKStorage storage(m_lpRootStg, false);
    if (pObject != nullptr) {
        // A failed write of a transferred selection leaves the document as it
        // is: the selection's objects are the user's drawing.
        SaveSelectionToStorage(storage, SerializeStore, pObject);
        return;
    }
    wchar_t directory[MAX_PATH] = {};
    if (::GetCurrentDirectoryW(MAX_PATH, directory) > 0)
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).SetString(SettingsNames::Commands::kDirectories, SettingsNames::Commands::kSaveDir, directory);
    SerializeDocument(storage, SerializeStore);
}

// --- summary information --------------------------------------------------------------

CSummaryInfo* CVectrineDoc::GetSummaryInfo()
{
    RefreshSummaryInfo(false);
    return m_pSummaryInfo.get();
}

void CVectrineDoc::RefreshSummaryInfo(bool forSaving)
{
    if (!m_pSummaryInfo)
        m_pSummaryInfo = std::make_unique<CSummaryInfo>(GetFullProductName());
    m_pSummaryInfo->SetAppName(GetFullProductName());
    m_pSummaryInfo->SetTitle(GetTitle());
    m_pSummaryInfo->SetPageCount(m_nPageCount);
    if (!forSaving)
        return;
    m_pSummaryInfo->SetThumbnail(MakeSummaryThumbnail());
    m_pSummaryInfo->SetRevisionNumber(m_pSummaryInfo->GetRevisionNumber() + 1);
    m_pSummaryInfo->SetSaveTimeNow();
    m_pSummaryInfo->SetLastAuthor(m_pSummaryInfo->GetAuthor());
}

QuarnGDI::CLtBitmap* CVectrineDoc::MakePreviewBitmap()
{
    CSpread* pSpread = GetSpread(0);
    if (pSpread == nullptr)
        return nullptr;
    // An eighth of an inch round the drawing, fitted into 400 pixels.
    const CRect drawing = pSpread->GetBounds();
    CRect bounds = drawing;
    bounds.InflateRect(9000, 9000);
    const CSize size = GetPreviewSize(drawing.Size());
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    const BOOL viewAll = CPreferences::Layers().IsViewAllLayers();
    CPreferences::Layers().SetViewAllLayers(TRUE);
    Kernel::CPtr<QuarnGDI::CLtBitmap> preview;
    try {
        QuarnGDI::CBitmapRC target;
        if (target.Create(size, bounds)) {
            target.Clear(RGB(255, 255, 255));
            QuarnGDI::CRenderContextStack stack(&target);
            pSpread->Render(stack, CSpread::DrawFlagLayers | CSpread::DrawFlagAllLayers);
            preview = new QuarnGDI::CLtBitmap(*target.GetBitmap());
            preview->SetSerializeFormat(QuarnGDI::CLtBitmap::FormatJPEG);
            preview->SetSerializeQuality(40);
        }
    } catch (CException* e) {
        // No picture is no reason to fail a save.
        e->Delete();
        preview = nullptr;
    }
    CPreferences::Layers().SetViewAllLayers(viewAll);
    if (preview)
        preview->AddRef();
    return preview.Get();
}

void CVectrineDoc::WritePreview(CKStorage& storage)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap;
    bitmap.Attach(MakePreviewBitmap());
    if (!bitmap)
        return;
    QCFFBitmapPreview preview(bitmap.Get());
    QCFFPreview* pPreview = &preview;
    QCFFStorage::StoragePreview(storage.GetStorage(), pPreview, this, FALSE);
}

CDIBitmap* CVectrineDoc::MakeSummaryThumbnail()
{
    CSpread* pSpread = GetSpread(0);
    if (pSpread == nullptr)
        return nullptr;
    // A quarter inch round the drawing; the longer side at most 100 pixels,
    // at most 75 dots an inch.
    CRect bounds = pSpread->GetBounds();
    bounds.InflateRect(18000, 18000);
    const int longer = std::max(bounds.Width(), bounds.Height());
    const int dpi = longer < 1 ? 75 : ::MulDiv(72000, std::min(::MulDiv(longer, 75, 72000), 100), longer);
    const CSize size(std::max(1, ::MulDiv(bounds.Width(), dpi, 72000)), std::max(1, ::MulDiv(bounds.Height(), dpi, 72000)));
    const BOOL viewAll = CPreferences::Layers().IsViewAllLayers();
    CPreferences::Layers().SetViewAllLayers(TRUE);
    std::unique_ptr<CDIBitmap> thumbnail;
    try {
        QuarnGDI::CBitmapRC target;
        if (target.Create(size, bounds)) {
            target.Clear(RGB(255, 255, 255));
            QuarnGDI::CRenderContextStack stack(&target);
            pSpread->Render(stack, CSpread::DrawFlagLayers | CSpread::DrawFlagAllLayers);
            const std::vector<BYTE> dib = CDIBitmap::PackBitmap(*target.GetBitmap());
            thumbnail = std::make_unique<CDIBitmap>();
            if (!thumbnail->LoadFromPacked(dib.data(), dib.size()))
                thumbnail.reset();
        }
    } catch (CException* e) {
        // No picture is no reason to fail a save.
        e->Delete();
        thumbnail.reset();
    }
    CPreferences::Layers().SetViewAllLayers(viewAll);
    return thumbnail.release();
}

void CVectrineDoc::ResetSummaryInfo()
{
    m_pSummaryInfo.reset();
    RefreshSummaryInfo(false);
}

void CVectrineDoc::SerializeSummaryInfo(CKStorage& storage, int mode)
{
    if (IsLoadMode(mode)) {
        RefreshSummaryInfo(false);
        // What the file says of itself; a file without it names no program.
        m_pSummaryInfo->Clear();
        m_pSummaryInfo->SetAppName(nullptr);
        m_pSummaryInfo->ReadFromStorage(storage);
        return;
    }
    RefreshSummaryInfo(true);
    if (!m_pSummaryInfo->WriteToStorage(storage))
        AfxThrowFileException(CFileException::genericException, -1, GetPathName());
}

// --- probing and load errors --------------------------------------------------------------

int CVectrineDoc::ProbeFile(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr || *lpszPathName == 0)
        return ProbeOther;
    const DWORD attributes = ::GetFileAttributesW(lpszPathName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ProbeOther;
    if (::StgIsStorageFile(lpszPathName) != S_OK) {
        const ImportedFileOpener* pPdf = GetPdfFileOpener();
        return pPdf != nullptr && pPdf->recognise(lpszPathName) ? ProbePdf : ProbeOther;
    }
    // Shared reading: the file may be open in a document already.
    IStorage* pStorage = nullptr;
    if (FAILED(::StgOpenStorage(lpszPathName, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED, nullptr, 0, &pStorage)))
        return ProbeOther;
    CKStorage storage(pStorage, true);
    if (HasStream(storage, kDocInfo))
        return ProbeDocument;
    try {
        return ReadLegacyContents(nullptr, storage) > 0 ? ProbeDocument : ProbeOther;
    } catch (CFileException* e) {
        e->Delete();
        return ProbeOther;
    }
}

void CVectrineDoc::ReportLoadError(bool versionProblem, const CSummaryInfo* pSummary, LPCTSTR lpszPathName)
{
    const CString path = VnDisplayPath(lpszPathName != nullptr ? lpszPathName : L"").c_str();
    const CString appName = pSummary != nullptr ? pSummary->GetAppName() : CString();
    CString text;
    // The program's own earlier generations are no other program.
    if (!appName.IsEmpty() && appName != GetFullProductName() && appName != kThirdGeneration && NameHasDigit(appName))
        text.Format(LoadVersionString(IDS_FILE_OTHER_PROGRAM), path.GetString(), appName.GetString());
    else
        text.Format(LoadVersionString(versionProblem ? IDS_FILE_UNKNOWN_VERSION : IDS_FILE_NOT_A_DOCUMENT), path.GetString());
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}
