// Metafiles and Windows bitmaps through the picture objects themselves, by
// the description's subtype: 0 placeable metafile, 1 metafile, 2 enhanced
// metafile, 3 Windows bitmap.
#pragma once

#include "importexport/filters/Filter.h"

class CFilterGdi : public CFilter
{
public:
    int Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG* options) override;
    int ExportBitmap(LPCTSTR path, _IMGBITMAPHANDLE* bitmap, QCProgress* progress, CExportOptions* options) override;
    int ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress* progress, CExportOptions* options) override;
};
