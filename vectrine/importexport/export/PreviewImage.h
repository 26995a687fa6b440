// CPreviewImage: what one preview of the Export Optimizer shows, and the
// size of the file its settings write. The kinds are a raster picture read
// back from the written file and a vector picture drawn as rendered.
#pragma once

#include <afxwin.h>

class CExportOptions;
class CGdiFile;

class CPreviewImage
{
public:
    virtual ~CPreviewImage() = default;

    // The picture's rectangle in its own pixels.
    virtual CRect GetBounds() const = 0;
    // The part of the picture in the visible rectangle (picture pixels),
    // scaled onto the client rectangle.
    virtual void Draw(CDC& dc, const CRect& visible, const CRect& client) const = 0;
    virtual CPreviewImage* Clone() const = 0;
    // Takes the picture of the written file; the base keeps what it has.
    virtual void LoadFile(LPCTSTR) {}

    // Bytes of the written file; 0 when not measured.
    LONGLONG GetFileSize() const { return m_fileSize; }
    void SetFileSize(LONGLONG bytes) { m_fileSize = bytes; }

    // Writes the rendered picture with the options' export filter to a new
    // file of this user's private temporary folder, reads it back
    // (LoadFile), measures it and deletes it. A failed export leaves the
    // size 0.
    void ExportAndMeasure(CGdiFile* picture, const CExportOptions& options);

    // The name of a new, empty file with the extension in the private
    // temporary folder; empty when none can be made.
    static CString MakePrivateTempFile(LPCTSTR extension);

    // A white and light grey board of 8-pixel squares, as straight
    // 0xAARRGGBB, at a pixel of the client.
    static DWORD Checker(int x, int y) { return ((x / 8) & 1) != ((y / 8) & 1) ? 0xFFFFFFFFu : 0xFFCCCCCCu; }

protected:
    CPreviewImage() = default;
    CPreviewImage(const CPreviewImage&) = default;

    LONGLONG m_fileSize { 0 };
};
