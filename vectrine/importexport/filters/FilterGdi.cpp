/*
 * Loads and saves pictures with the picture classes' own file methods, the subtype choosing the
 * class on import. A loaded picture passes to the caller on success; on failure the pointer stays
 * null and the half-made object is destroyed. Bitmap handles are not exported here, merely freed.
 */
#include "importexport/filters/FilterGdi.h"

#include "importexport/filters/ExportBitmap.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"

#include <memory>

int CFilterGdi::Import(LPCTSTR path, CGdiFile*& picture, INT_PTR, LONG*)
{
    picture = nullptr;
    if (m_subtype >= 0 && m_subtype <= 2) {
        // A file named as a metafile may hold an enhanced one.
        auto metafile = std::make_unique<CMetafile>();
        if (metafile->LoadFile(path)) {
            picture = metafile.release();
            return Done;
        }
        // Tried after the plain metafile has refused the file, so the content and not the subtype
        // decides between the two.
        auto enhanced = std::make_unique<CEnhMetafile>();
        if (enhanced->LoadFile(path)) {
            picture = enhanced.release();
            return Done;
        }
        return ConversionFailed;
    }
    if (m_subtype == 3) {
        auto bitmap = std::make_unique<CDIBitmap>();
        if (!bitmap->LoadFile(path))
            return ConversionFailed;
        picture = bitmap.release();
        return Done;
    }
    return ConversionFailed;
}

int CFilterGdi::ExportBitmap(LPCTSTR, _IMGBITMAPHANDLE* bitmap, QCProgress*, CExportOptions*)
{
    FreeExportBitmap(bitmap);
    return ConversionFailed;
}

int CFilterGdi::ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress*, CExportOptions*)
{
    // The picture's own save writes beside the file and replaces it when complete.
    if (!picture || m_subtype < 0 || m_subtype > 3)
        return ConversionFailed;
    // The second argument is 1 for subtype 0, the placeable metafile, and 0 for the rest.
    return picture->SaveFile(path, m_subtype == 0 ? 1 : 0) ? Done : ConversionFailed;
}
