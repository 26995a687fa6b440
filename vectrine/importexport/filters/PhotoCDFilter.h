// Photo CD image packs through the Photo CD library: the user picks the
// resolution and colours, the image is written to a private temporary BMP
// and read back as a bitmap picture.
#pragma once

#include "importexport/filters/FilterKodak.h"

class CLibraryLoader;
class QCProgress;

class CPhotoCDFilter : public CFilterKodak
{
public:
    // The built-in name and description.
    static LPCTSTR DisplayName() { return L"Kodak Photo CD"; }
    static LPCTSTR Description() { return L"-,-,pcd,0,3,R,-1"; }
    static LPCTSTR LibraryName() { return L"pcdlib32.dll"; }

    // The context is an optional progress object (0 or -1: none).
    int Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG* options) override;
    int ExportBitmap(LPCTSTR, _IMGBITMAPHANDLE* bitmap, QCProgress*, CExportOptions*) override;
    int ExportPicture(LPCTSTR, CGdiFile*, QCProgress*, CExportOptions*) override { return NoFilter; }

    // The "Kodak PhotoCD Options" dialog: resolution index and colour choice
    // (1 true colour, 2 256 colours, 3 16 colours, 4 grey); true on OK.
    virtual BOOL ShowOptions(CLibraryLoader& library, void* image, int& resolution, int& colours);
    // The "Kodak PhotoCD Gallery" dialog over an overview file; true on OK.
    virtual BOOL ChooseImage(CLibraryLoader& library, LPCTSTR overview, CString& imageName);

    // A new empty file of an unpredictable name in the user's private
    // temporary folder; empty when none could be made.
    static CString MakeTemporaryFile();
};

// Creates the Photo CD filter and adds it to the import list.
void RegisterPhotoCDFilter();
