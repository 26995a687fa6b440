// The album's items: documents shown as posters (a preview picture with the
// document's name) or as rows of their details. An item is shared by the
// album and by whoever made it; a photowell item holds the preview and the
// summary the details show, with a lock of its own that guards the preview
// while another thread hands a new one in.
#pragma once

#include <afxstr.h>

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <mutex>

namespace QuarnUiGdi {
namespace Album {

// What the details view shows of a document.
struct ItemSummary {
    CString appName;
    CString title;
    CString author;
    CString lastAuthor;
    CString subject;
    CString keywords;
    CString comments;
    int revision { 0 };
    int pages { 0 };
    FILETIME created {};
    FILETIME saved {};
    FILETIME printed {};
};

class AlbumItem : public Kernel::CRefCount
{
public:
    AlbumItem(const CString& name, const CString& text, const CString& thumbnailPath, const CString& path);
    AlbumItem(const AlbumItem& other);
    AlbumItem& operator=(const AlbumItem& other);
    ~AlbumItem() override = default;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const CString& GetText() const { return m_text; }
    const CString& GetThumbnailPath() const { return m_thumbnailPath; }
    const CString& GetPath() const { return m_path; }
    void SetPath(const CString& path) { m_path = path; }
    // The file's name with its extension, and without.
    const CString& GetFileName() const { return m_fileName; }
    void SetFileName(const CString& name) { m_fileName = name; }
    const CString& GetFileTitle() const { return m_fileTitle; }
    void SetFileTitle(const CString& title) { m_fileTitle = title; }

private:
    CString m_name;
    CString m_text;
    CString m_thumbnailPath;
    CString m_path;
    CString m_fileName;
    CString m_fileTitle;
};

class PhotowellItem : public AlbumItem
{
public:
    using AlbumItem::AlbumItem;
    // The other item's texts, summary and preview (shared); the lock is not
    // copied.
    PhotowellItem(const PhotowellItem& other);
    PhotowellItem& operator=(const PhotowellItem& other);

    // The picture shown, or none.
    Kernel::CPtr<QuarnGDI::CLtBitmap> GetPreview() const { return m_preview; }
    // Takes the bitmap (none: no picture). Callers on another thread than
    // the album's hold the item's lock.
    void SetPreview(QuarnGDI::CLtBitmap* pBitmap) { m_preview = pBitmap; }
    bool HasPreview() const { return m_hasPreview; }
    void SetHasPreview(bool has) { m_hasPreview = has; }
    // Whether the preview is drawn smoothed when scaled.
    bool IsSmoothed() const { return m_smoothed; }
    void SetSmoothed(bool smoothed) { m_smoothed = smoothed; }
    ItemSummary& GetSummary() { return m_summary; }
    const ItemSummary& GetSummary() const { return m_summary; }
    std::timed_mutex& GetLock() const { return m_lock; }

private:
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_preview;
    bool m_hasPreview { false };
    bool m_smoothed { true };
    ItemSummary m_summary;
    mutable std::timed_mutex m_lock;
};

} // namespace Album
} // namespace QuarnUiGdi
