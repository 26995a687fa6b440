// Document filters of an outside filter library named by the description,
// loaded by bare name from the installation's library folder: it turns a
// file into a metafile and back through a request holding the path.
#pragma once

#include "importexport/filters/Filter.h"

class CFilterInso : public CFilter
{
public:
    int Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG* options) override;
    int ExportBitmap(LPCTSTR, _IMGBITMAPHANDLE* bitmap, QCProgress*, CExportOptions*) override;
    int ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress* progress, CExportOptions* options) override;

    // The request's path field: bytes 12 to 275, ANSI text with its terminator.
    enum { RequestBytes = 276, PathOffset = 12, PathBytes = RequestBytes - PathOffset, AnswerBytes = 24 };
    // The path in the request; false when it is too long or the ANSI code
    // page cannot hold it.
    static bool PutPath(LPCTSTR path, BYTE (&request)[RequestBytes]);
    // Whether a library name is a bare file name (no folder, drive or dots).
    static bool IsBareLibraryName(LPCTSTR name);
    // The support library loaded beside the filter library.
    static LPCTSTR SupportLibrary() { return L"vnisgdi.dll"; }
};
