// A document of the design browsers' album: its preview comes from the
// file's stored preview, else its summary's thumbnail, else, for a PDF file,
// the first page. Files that are not regular files are never opened; a file
// without a preview is listed all the same.
#pragma once

#include <QuarnUiGdi/Album.h>

#include <functional>

class CVectrineAlbumItem : public QuarnUiGdi::Album::PhotowellItem
{
public:
    // Answers whether the work that makes the item was cancelled; the
    // preview is not read further once it says so.
    using CancelTest = std::function<bool()>;

    CVectrineAlbumItem(const CString& name, const CString& text, const CString& thumbnailPath, const CString& path,
                       const CancelTest& cancelled = nullptr);
    CVectrineAlbumItem(const CVectrineAlbumItem& other) = default;

    // The stored preview or the summary's thumbnail of a compound file, and
    // the summary; false without a preview.
    bool LoadFromStorage(const CString& path);
    // The first page of a PDF file drawn with the argument as its size, its
    // page count and the file's times; false when it gave no picture.
    bool LoadPdfPreview(const CString& path, int size);
    bool IsPdf() const;

    static constexpr int kListPdfSize = 50;
    static constexpr int kCompletePdfSize = 500;
};
