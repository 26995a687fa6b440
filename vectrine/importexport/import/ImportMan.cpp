/*
 * Brings data from the clipboard, a drag or a dropped file into the document, and tells beforehand
 * whether it can be pasted and how large it is. PasteData and PasteSpecial both lead to DoPaste,
 * which tries the program's own selection, a dropped file, a picture and plain text until one
 * succeeds; a format other than 0 rules out the readers it does not belong to. The readers build
 * their objects apart from the document, let the view fit a rectangle to a spread, and pass them
 * to AddPasted. A drag begun in this program reads no data: DropOwnSelection moves or copies the
 * selection itself.
 */
#include "importexport/import/ImportMan.h"
#include "model/stdobj/StartupGlobals.h"

#include "Vectrine/ClipboardRes.h"
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportView.h"
#include "importexport/FilterRegistry.h"
#include "model/base/ResourceString.h"
#include "model/colour/ColourVisitors.h"
#include "model/commands/CmdTransform.h"
#include "model/document/DocHint.h"
#include "model/document/DocumentContent.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/connectors/ReconnectionVisitors.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"
#include "model/pictures/TransparentBitmap.h"
#include "model/selection/Selection.h"
#include "model/undo/UndoAdd.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoOrder.h"

#include <Kernel/ArchiveMaps.h>
#include <QuiStory/StoryData.h>
#include <Story/Root.h>

#include <afxodlgs.h>
#include <afxole.h>
#include <shellapi.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// The wait cursor and one open command group for a whole paste or drop,
// taken off again on every way out.
class CPasteScope
{
public:
    CPasteScope(CVectrineDoc& doc, bool change) : m_doc(doc), m_bChange(change)
    {
        m_doc.OpenCmdGroup();
        if (m_bChange)
            m_doc.BroadcastHint(DocHint::BeginChange);
    }
    ~CPasteScope()
    {
        // The reverse of the constructor's order: the end of the change is announced while the
        // command group is still open.
        if (m_bChange)
            m_doc.BroadcastHint(DocHint::EndChange);
        m_doc.CloseCmdGroup();
    }
    // A copy would close the command group a second time.
    CPasteScope(const CPasteScope&) = delete;
    CPasteScope& operator=(const CPasteScope&) = delete;

private:
    // Shows the wait cursor when constructed and restores the former one when destroyed.
    CWaitCursor m_wait;
    CVectrineDoc& m_doc;
    bool m_bChange;
};

// The mapping of one rectangle onto another.
Q2DLtGeneral RectToRect(const CRect& from, const CRect& to)
{
    // An extent of zero cannot be scaled and keeps the factor 1, so it is only moved.
    const double sx = from.Width() != 0 ? static_cast<double>(to.Width()) / from.Width() : 1.0;
    const double sy = from.Height() != 0 ? static_cast<double>(to.Height()) / from.Height() : 1.0;
    // Mapping 100..300 onto 1000..1400 gives the factor 2 and the offset 1000 - 2 * 100 = 800,
    // which takes 100 to 1000 and 300 to 1400.
    return Q2DLtGeneral(sx, 0, to.left - sx * from.left, 0, sy, to.top - sy * from.top);
}

bool IsOwnFormat(CLIPFORMAT format)
{
    return format == CVectrineDataSource::GetSelectionFormat() || format == CVectrineDataSource::GetPositionalSelectionFormat();
}

} // namespace

// --- reading the selection formats ---------------------------------------------

void CImportMan::ReadSelection(CFile& file, CSelection& selection, CSelectionInfo* pInfo)
{
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_pDocument = selection.GetDocument();
    // Outside data: only what a drawing holds is ever made.
    ar.SetClassFilter(&IsDocumentContentClass);
    // The maps are opened for this archive before anything is read and closed on both ways out,
    // before the archive itself ends.
    Persist::CArchiveMaps& maps = Persist::CArchiveMaps::Instance();
    maps.OpenArchive(ar);
    try {
        selection.Serialize(ar);
        // The info follows the selection in the stream, so it can only be read after it. Callers
        // pass null where the data has none or the position does not matter.
        if (pInfo != nullptr)
            pInfo->Serialize(ar);
    } catch (...) {
        // Whatever was thrown, the maps are closed, the objects read so far are dropped, and the
        // exception goes on to the caller. Abort closes the archive without throwing an exception
        // of its own.
        maps.CloseArchive(ar);
        ar.Abort();
        selection.RemoveAll();
        throw;
    }
    maps.CloseArchive(ar);
    ar.Close();
}

// --- what can be pasted ------------------------------------------------------------

bool CImportMan::IsTextEditing() const { return m_pView != nullptr && m_pView->IsImportTextEditing(); }

// Looks at what is on offer without pasting it, so a later paste can still fail. Text is tested
// first, unless a link is wanted, because it is the one kind accepted while text is being edited.
// Null data means the clipboard.
bool CImportMan::CanPaste(COleDataObject* pData, int flags)
{
    COleDataObject clipboard;
    if (pData == nullptr) {
        if (!clipboard.AttachClipboard())
            return false;
        // The pointer refers to the local object above, which therefore has to live to the end of
        // the function.
        pData = &clipboard;
    }
    if ((flags & PasteLink) == 0 && m_pDoc != nullptr && QuiStory::HoldsText(m_pDoc->GetStoryRoot(), *pData))
        return true;
    if (IsTextEditing())
        return false;
    for (CLIPFORMAT format :
         { CVectrineDataSource::GetSelectionFormat(), CVectrineDataSource::GetPositionalSelectionFormat(),
           CVectrineDataSource::GetTransparentDibFormat(), static_cast<CLIPFORMAT>(CF_DIB),
           static_cast<CLIPFORMAT>(CF_ENHMETAFILE), static_cast<CLIPFORMAT>(CF_METAFILEPICT), static_cast<CLIPFORMAT>(CF_HDROP) })
        if (pData->IsDataAvailable(format))
            return true;
    return false;
}

// --- pasting ----------------------------------------------------------------------------

bool CImportMan::PasteData(COleDataObject* pData, int flags, int x, int y, CLIPFORMAT format, int /*index*/)
{
    // Both are needed further on: the readers use the document and the view without testing them
    // again.
    if (m_pDoc == nullptr || m_pView == nullptr)
        return false;
    COleDataObject clipboard;
    if (pData == nullptr) {
        if (!clipboard.AttachClipboard())
            return false;
        pData = &clipboard;
    }
    try {
        return DoPaste(*pData, flags, CPoint(x, y), format);
    } catch (CException* e) {
        // The data names what no drawing holds, or is damaged or cut short:
        // nothing of it stays in the document.
        e->Delete();
        AfxMessageBox(IDS_PASTE_UNREADABLE, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

bool CImportMan::DoPaste(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format)
{
    // Opens the command group only. The change hints come from the scope in AddPasted, once there
    // are objects to add.
    CPasteScope scope(*m_pDoc, false);
    // Text at the caret is the text tool's own paste, which has the first
    // say while text is edited.
    return PasteOwnFormat(data, flags, point, format) || PasteDroppedFile(data, flags, point, format) ||
           PastePicture(data, flags, point, format) || PasteTextAsNewObject(data, flags, point, format);
}

// Returns false for a foreign format or when neither selection format is on offer, which lets
// DoPaste go on to the next reader.
bool CImportMan::PasteOwnFormat(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format)
{
    if (format != 0 && !IsOwnFormat(format))
        return false;
    // Tested before the data, because during a drag of its own the program still has the real
    // objects and need not read them back from a stream.
    if (m_nInternalDrag != DragNone)
        return DropOwnSelection(flags, point);
    if (data.IsDataAvailable(CVectrineDataSource::GetSelectionFormat()) ||
        data.IsDataAvailable(CVectrineDataSource::GetPositionalSelectionFormat()))
        return PasteOwnSelection(data, flags, point);
    return false;
}

bool CImportMan::PasteOwnSelection(COleDataObject& data, int flags, const CPoint& point)
{
    // The positional format is preferred where it is offered, as it carries the bounds that let a
    // paste go back to the place it was taken from.
    const bool positional = data.IsDataAvailable(CVectrineDataSource::GetPositionalSelectionFormat()) != FALSE;
    std::unique_ptr<CFile> file(data.GetFileData(positional ? CVectrineDataSource::GetPositionalSelectionFormat()
                                                            : CVectrineDataSource::GetSelectionFormat()));
    if (!file)
        return false;
    // Read aside first: what a damaged stream held goes with this selection.
    CSelection pasted(m_pDoc);
    CSelectionInfo info;
    ReadSelection(*file, pasted, positional ? &info : nullptr);
    if (pasted.GetCount() == 0)
        return false;
    CVConvertColourSchemes colours(*m_pDoc);
    for (const CBaseDoPtr& object : pasted.GetObjects())
        colours.VisitObject(object.Get());
    pasted.RecalcBounds();
    // The differences below are taken in long long because int would overflow: from -2,000,000,000
    // to 2,000,000,000 is 4,000,000,000, more than INT_MAX.
    const CRect bounds = pasted.GetOutlineBounds();
    // Objects spanning more than the coordinates can measure cannot be placed.
    if (static_cast<long long>(bounds.right) - bounds.left > INT_MAX ||
        static_cast<long long>(bounds.bottom) - bounds.top > INT_MAX)
        return false;
    CPoint target = point;
    // A paste by command ignores the point: positional data goes back to its old top left,
    // converted from the current spread to layout coordinates, and other data to the middle of the
    // view. A drop uses the point as given.
    if ((flags & PasteCommand) != 0) {
        if (positional) {
            target = info.GetBounds().TopLeft();
            m_pView->GetImportSpreadToLayout(m_pView->GetImportSpread()).ApplyTo(target);
        } else {
            target = CenterInView(bounds.Width(), bounds.Height());
        }
    }
    CRect rect;
    int spread = 0;
    // The view decides the final rectangle and spread, so the objects are fitted to rect and not
    // to target.
    m_pView->FitImportRect(target, bounds.Size(), 0, rect, spread);
    CSpread* pSpread = m_pDoc->GetSpread(spread);
    if (pSpread == nullptr)
        return false;
    // The objects are moved before they join the document, so the undo event for the paste only
    // has to cover their being added.
    const Q2DLtGeneral move = RectToRect(bounds, rect);
    for (const CBaseDoPtr& object : pasted.GetObjects())
        object->Transform(move);
    AddPasted(pasted.GetObjects(), spread);
    return true;
}

// Works on the document's selection in place. A copy first puts clones on the target spread and
// selects them; a move to another spread first carries the objects over. Both then end in the same
// transform command, which brings the selection to its new rectangle.
bool CImportMan::DropOwnSelection(int flags, const CPoint& point)
{
    CSelection& selection = m_pDoc->GetSelection();
    if (selection.GetCount() == 0)
        return false;
    CPasteScope scope(*m_pDoc, false);
    selection.RecalcBounds();
    const CRect bounds = selection.GetOutlineBounds();
    CPoint topLeft;
    int fitFlags = 0;
    if ((flags & PasteCommand) != 0) {
        topLeft = CenterInView(bounds.Width(), bounds.Height());
    } else {
        // The selection is shifted by the difference between this point and the anchor: with the
        // anchor at (500, 500) and the point at (650, 520), a top left of (100, 100) becomes (250,
        // 120).
        CPoint at = point + m_dragOffset;
        const CPoint anchor = m_pView->ConstrainImportDrop(at, (::GetKeyState(VK_SHIFT) & 0x8000) != 0, fitFlags);
        topLeft = bounds.TopLeft();
        // The bounds are in the coordinates of the selection's spread and have to be in layout
        // coordinates before the shift is added.
        m_pView->GetImportSpreadToLayout(selection.GetSpreadIndex()).ApplyTo(topLeft);
        topLeft += at - anchor;
    }
    CRect rect;
    int spread = 0;
    m_pView->FitImportRect(topLeft, bounds.Size(), fitFlags, rect, spread);
    CSpread* pTarget = m_pDoc->GetSpread(spread);
    if (pTarget == nullptr)
        return false;
    const bool copy = (flags & PasteCopy) != 0;
    const CString description = CResourceString(copy ? IDS_UNDO_COPY_OBJECTS : IDS_UNDO_MOVE_OBJECTS).Get();
    if (copy) {
        // Keeps the list of the originals, since the document's own selection is switched to the
        // clones below and the reconnection needs both.
        CSelection originals(selection);
        CBaseDoVector clones;
        for (const CBaseDoPtr& object : originals.GetObjects()) {
            // A clone starts unreferenced: the holder takes its first reference.
            CBaseDoPtr clone(object->Clone());
            if (!clone)
                continue;
            pTarget->AddObject(clone.Get());
            clones.push_back(clone);
        }
        // From here on the selection means the clones on the target spread. The test for a change
        // of spread below is then false for a copy, and the transform moves the clones, leaving
        // the originals where they are.
        selection.SetSpread(spread);
        selection.SetObjects(clones);
        CVReconnectGroup reconnect(&originals, &selection);
        reconnect.VisitWholeObjects(&selection);
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(selection), &description);
    }
    if (spread != selection.GetSpreadIndex()) {
        // Recorded before the objects are moved, while the selection still names the spread they
        // come from.
        UndoDoc::AddUndoEvent(m_pDoc, new CUndoOrder(selection, spread), &description);
        m_pDoc->BroadcastHint(DocHint::BeginEdit);
        CSpread* pFrom = m_pDoc->GetSpread(selection.GetSpreadIndex());
        // The selection's references keep each object alive between leaving the old spread and
        // entering the new one.
        for (const CBaseDoPtr& object : selection.GetObjects()) {
            if (pFrom != nullptr)
                pFrom->RemoveObject(object.Get());
            pTarget->AddObject(object.Get());
        }
        selection.SetSpread(spread);
        selection.SetDirty();
        m_pDoc->BroadcastHint(DocHint::EndEdit);
    }
    // The old bounds still describe the objects here, as neither cloning nor the change of spread
    // has altered their coordinates. Bounds starting at (100, 100) and a rectangle of the same
    // size starting at (250, 120) give a shift of (150, 20).
    m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdTransform(RectToRect(bounds, rect), copy ? IDS_UNDO_COPY_OBJECTS : IDS_UNDO_MOVE_OBJECTS)));
    // The objects stayed in the program: the drag's starter leaves them be.
    m_nInternalDrag = DragNone;
    return true;
}

bool CImportMan::PasteDroppedFile(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format)
{
    if (format != 0 && format != CF_HDROP)
        return false;
    // GetGlobalData hands over a block the caller must free; this one is freed as soon as the name
    // has been copied out.
    HGLOBAL hDrop = data.GetGlobalData(CF_HDROP);
    if (hDrop == nullptr)
        return false;
    // Only the first of several files.
    wchar_t name[MAX_PATH] = {};
    // The length does not count the terminator, and 0 means that no name was obtained.
    const UINT length = ::DragQueryFileW(static_cast<HDROP>(hDrop), 0, name, MAX_PATH);
    ::GlobalFree(hDrop);
    if (length == 0 || length >= MAX_PATH)
        return false;
    CGdiFile* pPicture = nullptr;
    if (!GetFilterRegistry().ImportFile(name, pPicture) || pPicture == nullptr)
        return false;
    // The filter's picture arrives as a plain pointer and is owned from here on, so it is deleted
    // on each way out.
    std::unique_ptr<CGdiFile> picture(pPicture);
    return PlacePicture(*picture, flags, point);
}

// Returns the first usable picture, which the caller then owns, or null. A candidate that is
// missing, cannot be fetched or turns out unusable gives way to the next; a format other than 0
// leaves just that candidate.
CGdiFile* CImportMan::GetPictureFromData(COleDataObject& data, CLIPFORMAT format)
{
    // Metafiles come before bitmaps, so a picture offered as both is taken as a metafile.
    const CLIPFORMAT order[] = { static_cast<CLIPFORMAT>(CF_METAFILEPICT), static_cast<CLIPFORMAT>(CF_ENHMETAFILE),
                                 CVectrineDataSource::GetTransparentDibFormat(), static_cast<CLIPFORMAT>(CF_DIB) };
    for (CLIPFORMAT candidate : order) {
        if (format != 0 && candidate != format)
            continue;
        if (!data.IsDataAvailable(candidate))
            continue;
        std::unique_ptr<CGdiFile> picture;
        if (candidate == CF_METAFILEPICT || candidate == CF_ENHMETAFILE) {
            STGMEDIUM medium {};
            if (!data.GetData(candidate, &medium))
                continue;
            if (candidate == CF_METAFILEPICT)
                picture = std::make_unique<CMetafile>();
            else
                picture = std::make_unique<CEnhMetafile>();
            // The picture takes a copy; the medium goes back.
            const HANDLE handle = candidate == CF_METAFILEPICT ? static_cast<HANDLE>(medium.hMetaFilePict)
                                                                : static_cast<HANDLE>(medium.hEnhMetaFile);
            picture->SetFromHandle(handle, true);
            ::ReleaseStgMedium(&medium);
        } else {
            HGLOBAL hGlobal = data.GetGlobalData(candidate);
            if (hGlobal == nullptr)
                continue;
            if (candidate == CF_DIB) {
                // This block is freed here only if the bitmap refuses it; once loaded, it stays
                // with the bitmap. The transparent bitmap below differs: its block is freed in
                // either case.
                auto dib = std::make_unique<CDIBitmap>();
                if (!dib->LoadFromGlobal(hGlobal))
                    ::GlobalFree(hGlobal);
                picture = std::move(dib);
            } else {
                auto transparent = std::make_unique<CTransparentBitmap>();
                transparent->SetFromHandle(hGlobal, true);
                ::GlobalFree(hGlobal);
                picture = std::move(transparent);
            }
        }
        // The callers rely on these tests: GetPasteInfo divides by the units per inch without
        // looking at them again, and an empty picture has no size to place.
        if (picture && picture->IsValid() && !picture->GetBounds().IsRectEmpty() && picture->GetUnitsPerInch() > 0)
            return picture.release();
    }
    return nullptr;
}

bool CImportMan::PastePicture(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format)
{
    std::unique_ptr<CGdiFile> picture(GetPictureFromData(data, format));
    return picture && PlacePicture(*picture, flags, point);
}

bool CImportMan::PlacePicture(const CGdiFile& picture, int flags, const CPoint& point)
{
    const CRect& bounds = picture.GetBounds();
    const int units = picture.GetUnitsPerInch();
    if (units <= 0)
        return false;
    // Its natural size.
    const CSize size(::MulDiv(bounds.Width(), 72000, units), ::MulDiv(bounds.Height(), 72000, units));
    // MulDiv returns -1 when its result overflows, so this also turns away pictures too large for
    // the coordinates.
    if (size.cx <= 0 || size.cy <= 0)
        return false;
    const CPoint target = (flags & PasteCommand) != 0 ? CenterInView(size.cx, size.cy) : point;
    CRect rect;
    int spread = 0;
    m_pView->FitImportRect(target, size, 0, rect, spread);
    CSpread* pSpread = m_pDoc->GetSpread(spread);
    if (pSpread == nullptr)
        return false;
    CBaseDoVector objects;
    // The objects are made in the fitted rectangle but not yet in the document, so a failure
    // leaves it unchanged.
    if (!ImportGdiFile(objects, rect, &picture, &m_pDoc->GetStoryRoot()) || objects.empty())
        return false;
    AddPasted(objects, spread);
    return true;
}

bool CImportMan::PasteTextAsNewObject(COleDataObject& data, int flags, const CPoint& point, CLIPFORMAT format)
{
    if (format != 0 && format != CF_UNICODETEXT)
        return false;
    HGLOBAL hText = data.GetGlobalData(CF_UNICODETEXT);
    if (hText == nullptr)
        return false;
    std::vector<BYTE> bytes;
    if (const auto* p = static_cast<const BYTE*>(::GlobalLock(hText))) {
        // The whole block is copied, which can be longer than the text in it, so that it can be
        // freed before the text is used.
        bytes.assign(p, p + ::GlobalSize(hText));
        ::GlobalUnlock(hText);
    }
    ::GlobalFree(hText);
    const CString text = QuiStory::PlainText(bytes);
    if (text.IsEmpty())
        return false;
    Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
    object->SetDocumentRoot(&m_pDoc->GetStoryRoot());
    object->SetText(text);
    // The object has to have its text before it is measured; the bounds then serve both to place
    // it and to work out the shift.
    const CRect bounds = object->GetBoundsRect(0);
    const CPoint target = (flags & PasteCommand) != 0 ? CenterInView(bounds.Width(), bounds.Height()) : point;
    CRect rect;
    int spread = 0;
    m_pView->FitImportRect(target, bounds.Size(), 0, rect, spread);
    if (m_pDoc->GetSpread(spread) == nullptr)
        return false;
    // A pure shift: the text goes to the rectangle's top left and keeps its size.
    object->Transform(Q2DLtGeneral(1, 0, rect.left - bounds.left, 0, 1, rect.top - bounds.top));
    AddPasted(CBaseDoVector { CBaseDoPtr(object.Get()) }, spread);
    return true;
}

// The last step of the readers for outside data. The spread must exist, since it is not tested
// here; the callers check it first. Adding, the undo event, the hint and the selecting follow in
// that order, so that the views hear of the objects only once they are in place.
void CImportMan::AddPasted(const CBaseDoVector& objects, int spread)
{
    CSpread* pSpread = m_pDoc->GetSpread(spread);
    CPasteScope scope(*m_pDoc, true);
    for (const CBaseDoPtr& object : objects)
        pSpread->AddObject(object.Get());
    // A selection of its own describes the pasted objects for undo and the views; the document's
    // selection changes only through SelectImported.
    CSelection placed(m_pDoc);
    placed.SetSpread(spread);
    placed.SetObjects(objects);
    const CString description = CResourceString(IDS_UNDO_PASTE).Get();
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoAdd(placed), &description);
    // The views draw what was added where it lies, and select it.
    m_pDoc->BroadcastHint(DocHint::ObjectsAdded, &placed);
    m_pView->SelectImported(placed);
}

// --- views of the data ------------------------------------------------------------------

CPoint CImportMan::CenterInView(int width, int height) const
{
    const CPoint centre = m_pView != nullptr ? m_pView->GetImportViewCentre() : CPoint(0, 0);
    // The result is the top left corner: around a centre of (5000, 4000), an object of 2000 by
    // 1000 starts at (4000, 3500).
    return CPoint(centre.x - width / 2, centre.y - height / 2);
}

// Gathers size, grab offset and name for showing a drag. The program's own drag answers from the
// selection; otherwise the object descriptor comes first, a readable selection then replaces its
// size, and a picture is measured only if the size is still zero. False means that none of them
// gave anything.
bool CImportMan::GetPasteInfo(CSize& size, CPoint& offset, CString& name, COleDataObject* pData)
{
    if (pData == nullptr || m_pDoc == nullptr)
        return false;
    if (m_nInternalDrag != DragNone) {
        CSelection& selection = m_pDoc->GetSelection();
        selection.RecalcBounds();
        name = selection.GetDescription();
        size = selection.GetOutlineBounds().Size();
        offset = m_dragOffset;
        return true;
    }
    size = CSize(0, 0);
    offset = CPoint(0, 0);
    name.Empty();
    bool found = false;
    const auto descriptorFormat = static_cast<CLIPFORMAT>(StartupGlobals::GetClipboardFormats().objectDescriptor);
    if (HGLOBAL hDescriptor = pData->GetGlobalData(descriptorFormat)) {
        const SIZE_T bytes = ::GlobalSize(hDescriptor);
        if (const auto* pDescriptor = static_cast<const BYTE*>(::GlobalLock(hDescriptor));
            pDescriptor != nullptr && bytes >= sizeof(OBJECTDESCRIPTOR)) {
            OBJECTDESCRIPTOR descriptor;
            // Copied out only after the block has proved large enough for the whole structure.
            std::memcpy(&descriptor, pDescriptor, sizeof(descriptor));
            // Hundredths of a millimetre.
            size = CSize(::MulDiv(descriptor.sizel.cx, 72000, 2540), ::MulDiv(descriptor.sizel.cy, 72000, 2540));
            // 2540 hundredths of a millimetre are an inch or 72000 units, so 5080 becomes 144000.
            offset = CPoint(::MulDiv(descriptor.pointl.x, 72000, 2540), ::MulDiv(descriptor.pointl.y, 72000, 2540));
            // The full user type name, bounded by the block.
            if (descriptor.dwFullUserTypeName >= sizeof(OBJECTDESCRIPTOR) && descriptor.dwFullUserTypeName < bytes) {
                // The name's offset counts bytes from the start of the structure, so what remains
                // of the block, halved, limits the number of characters. An odd last byte is left
                // out.
                const size_t units = (bytes - descriptor.dwFullUserTypeName) / 2;
                const BYTE* pText = pDescriptor + descriptor.dwFullUserTypeName;
                CString text;
                for (size_t i = 0; i < units; ++i) {
                    // Put together from two bytes, low one first, because the offset comes from
                    // the data and need not be aligned for wchar_t.
                    const wchar_t unit = static_cast<wchar_t>(pText[2 * i] | (pText[2 * i + 1] << 8));
                    if (unit == 0)
                        break;
                    text += unit;
                }
                name = text;
            }
            found = true;
        }
        ::GlobalUnlock(hDescriptor);
        ::GlobalFree(hDescriptor);
    }
    const bool positional = pData->IsDataAvailable(CVectrineDataSource::GetPositionalSelectionFormat()) != FALSE;
    if (positional || pData->IsDataAvailable(CVectrineDataSource::GetSelectionFormat())) {
        std::unique_ptr<CFile> file(pData->GetFileData(positional ? CVectrineDataSource::GetPositionalSelectionFormat()
                                                                  : CVectrineDataSource::GetSelectionFormat()));
        if (file) {
            // Serves only to measure the objects, which go away with it at the end of the block.
            // If reading fails, the size from the descriptor stands.
            CSelection dragged(m_pDoc);
            try {
                ReadSelection(*file, dragged, nullptr);
                dragged.RecalcBounds();
                size = dragged.GetOutlineBounds().Size();
                found = true;
            } catch (CException* e) {
                // Damaged data shows no size.
                e->Delete();
            }
        }
    }
    if (size.cx == 0 && size.cy == 0) {
        std::unique_ptr<CGdiFile> picture(GetPictureFromData(*pData, 0));
        if (picture) {
            const CRect& bounds = picture->GetBounds();
            size = CSize(::MulDiv(bounds.Width(), 72000, picture->GetUnitsPerInch()),
                         ::MulDiv(bounds.Height(), 72000, picture->GetUnitsPerInch()));
            found = true;
        }
    }
    return found;
}

// --- Paste Special --------------------------------------------------------------------------

void CImportMan::PasteSpecial()
{
    // PSF_SELECTPASTE opens the dialog with Paste chosen instead of Paste Link.
    COlePasteSpecialDialog dialog(PSF_SELECTPASTE);
    // While text is being edited, none of the object formats is offered.
    if (!IsTextEditing()) {
        struct Entry { CLIPFORMAT format; DWORD tymed; UINT text; };
        const Entry entries[] = {
            { CVectrineDataSource::GetSelectionFormat(), TYMED_HGLOBAL | TYMED_FILE, IDS_PASTE_SPECIAL_SELECTION },
            { static_cast<CLIPFORMAT>(CF_ENHMETAFILE), TYMED_ENHMF, IDS_PASTE_SPECIAL_ENHMETAFILE },
            { static_cast<CLIPFORMAT>(CF_METAFILEPICT), TYMED_MFPICT, IDS_PASTE_SPECIAL_METAFILE },
            { CVectrineDataSource::GetTransparentDibFormat(), TYMED_HGLOBAL, IDS_PASTE_SPECIAL_TRANSPARENT_DIB },
            { static_cast<CLIPFORMAT>(CF_DIB), TYMED_HGLOBAL, IDS_PASTE_SPECIAL_DIB },
        };
        for (const Entry& entry : entries)
            dialog.AddFormat(entry.format, entry.tymed, entry.text, FALSE, FALSE);
    }
    if (dialog.DoModal() != IDOK)
        return;
    const int index = dialog.GetPasteIndex();
    // The index goes straight into the dialog's array of entries, so it is checked against their
    // number first.
    if (index < 0 || index >= dialog.m_ps.cPasteEntries)
        return;
    const CLIPFORMAT format = dialog.m_ps.arrPasteEntries[index].fmtetc.cfFormat;
    // PasteCommand makes the readers choose the place themselves, which is why the point passed
    // below can be (0, 0).
    const int flags = PasteCommand | (dialog.GetSelectionType() == COlePasteSpecialDialog::pasteLink ? PasteLink : 0);
    COleDataObject data;
    bool pasted = false;
    try {
        // Attached only after the dialog has closed, as the clipboard may have changed while it
        // was open. If it cannot be attached or no reader takes the chosen format, the message
        // below appears.
        pasted = data.AttachClipboard() && DoPaste(data, flags, CPoint(0, 0), format);
    } catch (CException* e) {
        // Abandoned: nothing of it stays.
        e->Delete();
        return;
    }
    if (!pasted)
        AfxMessageBox(IDS_PASTE_DATA_GONE, MB_OKCANCEL | MB_ICONEXCLAMATION);
}
