/*
 * Picks the importer that suits a picture by testing its dynamic type in turn, lets it add objects
 * to the caller's list, and reports whether the list grew. Each importer is a temporary that lives
 * for one statement; what it built stays, since it works on a reference to that list.
 */
#include "model/objects/metafile/ImportGdiFile.h"

#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"
#include "model/pictures/QGdiBitmapFile.h"
#include "model/pictures/ResourceBitmap.h"
#include "model/pictures/TransparentBitmap.h"
#include "model/objects/metafile/ImportEnhMetafile.h"
#include "model/objects/metafile/ImportMetafile.h"

bool ImportGdiFile(CBaseDoVector& objects, const CRect& target, const CGdiFile* pPicture, Story::CRoot* pRoot)
{
    // Success is read from the list's length before and after; a null or unrecognised picture
    // matches no branch, so the list stays as it was and the result is false.
    const size_t before = objects.size();
    // A resource bitmap is a DIB picture too, so it is asked for first.
    if (const auto* pMetafile = dynamic_cast<const CMetafile*>(pPicture)) {
        CImportMetafile(objects, pRoot).Import(*pMetafile, target);
    } else if (const auto* pEnhMetafile = dynamic_cast<const CEnhMetafile*>(pPicture)) {
        CImportEnhMetafile(objects, pRoot).Import(*pEnhMetafile, target);
    } else if (const auto* pResource = dynamic_cast<const CResourceBitmap*>(pPicture)) {
        CImportGdi(objects, pRoot).AddBitmapFromFile(target, *pResource);
    } else if (const auto* pDib = dynamic_cast<const CDIBitmap*>(pPicture)) {
        CImportGdi(objects, pRoot).AddDib(target, *pDib);
    } else if (const auto* pMasked = dynamic_cast<const CTransparentBitmap*>(pPicture)) {
        CImportGdi(objects, pRoot).AddMaskedDib(target, *pMasked);
    } else if (const auto* pBitmapFile = dynamic_cast<const CQGdiBitmapFile*>(pPicture)) {
        CImportGdi(objects, pRoot).AddBitmap(target, pBitmapFile->GetBitmap());
    }
    return objects.size() > before;
}
