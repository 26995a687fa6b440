// The import side of the filter registry: picture files the imaging toolkit
// reads become render-library bitmaps held by a graphic-file object.
#include "importexport/FilterRegistry.h"

#include "model/pictures/QGdiBitmapFile.h"

#include <Kernel/Ptr.h>
#include <vnimaging.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <vnimaging.h>

#include <algorithm>
#include <cstring>

namespace {

// Extensions of the picture files the import filters read; the file itself
// is recognised by its signature.
constexpr const wchar_t* kImportExtensions[] = { L"png", L"jpg", L"jpeg", L"jpe", L"tif", L"tiff",
                                                 L"gif", L"jp2", L"j2k", L"j2c", L"bmp", L"dib" };

CString ExtensionOf(LPCTSTR fileName)
{
    const CString name(fileName ? fileName : L"");
    const int dot = name.ReverseFind(L'.');
    const int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
    return dot < 0 || dot < slash ? CString() : name.Mid(dot + 1);
}

} // namespace

// Goes by the name alone and never opens the file, so true doesn't promise that ImportFile will
// succeed.
bool CFilterRegistry::HasImportFilter(LPCTSTR fileName) const
{
    const CString extension = ExtensionOf(fileName);
    return !extension.IsEmpty()
           && std::any_of(std::begin(kImportExtensions), std::end(kImportExtensions),
                          [&](const wchar_t* known) { return extension.CompareNoCase(known) == 0; });
}

bool CFilterRegistry::ImportFile(LPCTSTR fileName, CGdiFile*& result, int width, int height, const void*) const
{
    result = nullptr;
    if (!HasImportFilter(fileName))
        return false;
    IMGBITMAPHANDLE loaded;
    ImgInitBitmapHandle(&loaded);
    // Asking for 32 bits in blue, green, red order fixes the pixel layout that the row copy below
    // relies on.
    if (ImgLoadFile(fileName, &loaded, 32, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
        return false;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap);
    bool made = bitmap->Create(loaded.Width, loaded.Height, 32);
    // Copied row by row through each side's own row lookup, so the two bitmaps may differ in row
    // spacing. At four bytes a pixel, a row of 100 pixels is 400 bytes.
    for (LONG y = 0; made && y < loaded.Height; ++y)
        std::memcpy(bitmap->GetBits(CPoint(0, y)), ImgGetRow(&loaded, y), size_t(loaded.Width) * 4);
    // Freed before any return that follows, whether or not the copy was made.
    ImgFreeBitmap(&loaded);
    // Resized only when both sizes are positive; the default of -1 keeps the picture's own size.
    if (made && width > 0 && height > 0)
        made = bitmap->Resize(width, height);
    if (!made)
        return false;
    result = new CQGdiBitmapFile(bitmap.Get());
    return true;
}
