/*
 * Builds an album entry for a file and finds it a picture. The constructor tries the sources from
 * cheap to costly, the separate thumbnail file, the file itself as compound storage, then a
 * rendered PDF page, and stops at the first that gives a preview. Both loaders also fill the
 * item's summary, and both turn exceptions into a plain false, so an unreadable file still yields
 * an entry.
 */
#include "browser/VectrineAlbumItem.h"

#include "browser/FileDialogs.h"
#include "importexport/import/PdfImporter.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/DIBitmap.h"

#include <Common/FFStorage.h>
#include <Common/FileName.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>

#include <memory>

using QuarnGDI::CLtBitmap;

namespace {

// A copy of a packed DIB as a bitmap; none when it does not read.
CLtBitmap* BitmapOfDib(const CDIBitmap& picture)
{
    // An empty picture is refused before any memory is allocated for it.
    if (picture.GetDib() == nullptr || picture.GetDibSize() == 0)
        return nullptr;
    // This block belongs to the function and is freed below whether or not a bitmap came of it.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, picture.GetDibSize());
    if (block == nullptr)
        return nullptr;
    if (void* bytes = ::GlobalLock(block)) {
        memcpy(bytes, picture.GetDib(), picture.GetDibSize());
        ::GlobalUnlock(block);
    }
    auto bitmap = std::make_unique<CLtBitmap>();
    const bool made = bitmap->CreateFromHglobal(block);
    ::GlobalFree(block);
    // On success the caller takes ownership; otherwise the unique_ptr deletes the unfinished
    // bitmap.
    return made ? bitmap.release() : nullptr;
}

} // namespace

CVectrineAlbumItem::CVectrineAlbumItem(const CString& name, const CString& text, const CString& thumbnailPath,
                                       const CString& path, const CancelTest& cancelled)
    : PhotowellItem(name, text, thumbnailPath, path)
{
    // The names are set before anything is opened, so the entry can be listed even if no source
    // gives a preview.
    SetFileName(QCFileName::GetTitle(path));
    SetFileTitle(QCFileName::GetName(path));
    // Asked before each source, not during one, so a read already begun runs to its end. Without a
    // test the work is not interrupted.
    auto stop = [&] { return cancelled && cancelled(); };
    bool found = false;
    if (!thumbnailPath.IsEmpty() && !stop())
        found = LoadFromStorage(thumbnailPath);
    if (!found && !stop())
        found = LoadFromStorage(path);
    if (!found && !stop() && IsPdf())
        found = LoadPdfPreview(path, kListPdfSize);
    SetHasPreview(found);
}

// Judged by the extension alone, so REPORT.PDF counts and the content is not looked at.
bool CVectrineAlbumItem::IsPdf() const { return QCFileName::GetExt(GetPath()).CompareNoCase(L"pdf") == 0; }

bool CVectrineAlbumItem::LoadFromStorage(const CString& path)
{
    // Checked before opening, since opening is what must not happen to a file that is not
    // previewable.
    if (!IsPreviewableFile(path))
        return false;
    try {
        CKStorage storage(path, CKStorage::modeOpen);
        if (!storage.IsOpen())
            return false;
        bool found = false;
        QCFFPreview* pStored = nullptr;
        QCFFStorage::StoragePreview(storage.GetStorage(), pStored, nullptr, TRUE);
        // Takes ownership at once, so the preview is released on every way out, exceptions
        // included.
        std::unique_ptr<QCFFPreview> stored(pStored);
        // A stored preview of another kind is passed over, leaving the summary's thumbnail as the
        // fallback.
        if (auto* pBitmapPreview = dynamic_cast<QCFFBitmapPreview*>(stored.get())) {
            if (auto* pBitmap = dynamic_cast<CLtBitmap*>(pBitmapPreview->GetBitmap())) {
                // The bitmap is reached through the stored preview, which is destroyed on return,
                // so the item gets its own copy.
                SetPreview(new CLtBitmap(*pBitmap));
                SetSmoothed(false);
                found = true;
            }
        }
        // Read even when a preview was found, because the text fields come from here as well.
        CSummaryInfo summary(L"");
        if (summary.ReadFromStorage(storage)) {
            QuarnUiGdi::Album::ItemSummary& mine = GetSummary();
            mine.appName = summary.GetAppName();
            mine.title = summary.GetTitle();
            mine.author = summary.GetAuthor();
            mine.lastAuthor = summary.GetLastAuthor();
            mine.subject = summary.GetSubject();
            mine.keywords = summary.GetKeywords();
            mine.comments = summary.GetComments();
            mine.revision = summary.GetRevisionNumber();
            mine.pages = summary.GetPageCount();
            mine.saved = summary.GetSaveTime();
            mine.printed = summary.GetPrintTime();
            mine.created = summary.GetCreationTime();
        }
        SetPath(path);
        SetFileName(QCFileName::GetTitle(path));
        SetFileTitle(QCFileName::GetName(path));
        if (!found) {
            if (const auto* pThumbnail = dynamic_cast<const CDIBitmap*>(summary.GetThumbnail())) {
                if (CLtBitmap* pBitmap = BitmapOfDib(*pThumbnail)) {
                    SetPreview(pBitmap);
                    found = true;
                }
            }
        }
        // Speaks of the picture alone: the summary may have been filled although this is false,
        // and the constructor then tries the next source.
        return found;
    } catch (CException* e) {
        // MFC exceptions are released through Delete, which knows whether the object was allocated
        // on the heap.
        e->Delete();
    } catch (...) {
    }
    return false;
}

bool CVectrineAlbumItem::LoadPdfPreview(const CString& path, int size)
{
    if (!IsPreviewableFile(path))
        return false;
    try {
        PdfImporter importer;
        if (!importer.OpenFile(path))
            return false;
        bool found = false;
        std::unique_ptr<QuarnGDI::BitmapResource> page(importer.GetThumbnail(size));
        if (page != nullptr && page->GetBitmap() != nullptr) {
            // The page is released at the end of the block, hence the copy.
            SetPreview(new CLtBitmap(*page->GetBitmap()));
            SetSmoothed(false);
            GetSummary().pages = importer.GetPageCount();
            found = true;
        }
        FILETIME created {}, written {};
        // The file's own times stand in for summary times and are taken even when no page could be
        // drawn. The access time is not asked for.
        if (QCFileName::GetFileTime(path, &created, nullptr, &written)) {
            GetSummary().created = created;
            GetSummary().saved = written;
        }
        return found;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return false;
}
