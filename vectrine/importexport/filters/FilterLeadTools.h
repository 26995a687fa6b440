// Raster pictures through the imaging toolkit, by the description's format
// number: imported as 24-bit bitmaps, exported at the depth, palette,
// compression and quality the export options ask for, and animations
// written as GIF.
#pragma once

#include "importexport/filters/Filter.h"

#include <vnimaging.h>

class CFilterLeadTools : public CFilter
{
public:
    int Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG* options) override;
    int ExportBitmap(LPCTSTR path, IMGBITMAPHANDLE* bitmap, QCProgress* progress, CExportOptions* options) override;
    // A toolkit bitmap picture, exported as its bitmap.
    int ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress* progress, CExportOptions* options) override;
    void SetProgressMessage(UINT message) override { m_progressMessage = message; }

    // The frames as an animated GIF (GIF filters only); non-zero only when
    // the file was written. The list stays the caller's.
    int SaveBitmapList(LPCTSTR path, HIMGBITMAPLIST list, int ignored, CExportOptions* options);

    // The save format and toolkit quality the options make of a format.
    static int SaveFormatFor(int format, const CExportOptions& options);
    static int QualityFor(int format, const CExportOptions& options);
    // Bits per pixel of the file.
    static int FileBitsFor(int format, const CExportOptions& options);

private:
    UINT m_progressMessage { 0 };
};
