/*
 * Copies album items. The copy constructors go through the assignment operators, so the list of
 * copied fields stands in one place for each class and a new field must be added there.
 */
#include "QuarnUiGdi/Album.h"

namespace QuarnUiGdi {
namespace Album {

AlbumItem::AlbumItem(const CString& name, const CString& text, const CString& thumbnailPath, const CString& path)
    : m_name(name), m_text(text), m_thumbnailPath(thumbnailPath), m_path(path)
{
}

// The copy starts with a reference count of its own, since the holders of the other item do not
// hold this one.
AlbumItem::AlbumItem(const AlbumItem& other) : Kernel::CRefCount() { *this = other; }

AlbumItem& AlbumItem::operator=(const AlbumItem& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_text = other.m_text;
    m_thumbnailPath = other.m_thumbnailPath;
    m_path = other.m_path;
    m_fileName = other.m_fileName;
    m_fileTitle = other.m_fileTitle;
    return *this;
}

PhotowellItem::PhotowellItem(const PhotowellItem& other) : AlbumItem(other) { *this = other; }

PhotowellItem& PhotowellItem::operator=(const PhotowellItem& other)
{
    if (this == &other)
        return *this;
    AlbumItem::operator=(other);
    m_preview = other.m_preview;
    m_hasPreview = other.m_hasPreview;
    m_smoothed = other.m_smoothed;
    m_summary = other.m_summary;
    return *this;
}

} // namespace Album
} // namespace QuarnUiGdi
