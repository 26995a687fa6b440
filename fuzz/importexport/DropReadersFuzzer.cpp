// Hands the bytes, one format after another, to what reads a drop from
// another program: a DIB, the program's transparent DIB, an enhanced
// metafile, a metafile picture (mapping mode and extents, then the bits)
// and a file list. A picture read is imported as a drop places it; a file
// list's names are read, never opened.
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportMan.h"
#include "model/objects/BaseDo.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/pictures/GdiFile.h"

#include <afxole.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

HGLOBAL GlobalOf(const uint8_t* data, size_t size)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (h != nullptr && size != 0) {
        std::memcpy(::GlobalLock(h), data, size);
        ::GlobalUnlock(h);
    }
    return h;
}

// The medium the bytes make in that format, as the desktop's data object
// makes it; false when the format's own reader turns them down.
bool MediumOf(CLIPFORMAT format, const uint8_t* data, size_t size, STGMEDIUM& medium)
{
    medium = STGMEDIUM {};
    if (format == CF_ENHMETAFILE) {
        medium.hEnhMetaFile = size != 0 ? ::SetEnhMetaFileBits(static_cast<UINT>(size), data) : nullptr;
        medium.tymed = TYMED_ENHMF;
        return medium.hEnhMetaFile != nullptr;
    }
    if (format == CF_METAFILEPICT) {
        if (size <= 12)
            return false;
        HMETAFILE hmf = ::SetMetaFileBitsEx(static_cast<UINT>(size - 12), data + 12);
        if (hmf == nullptr)
            return false;
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        auto* pict = static_cast<METAFILEPICT*>(::GlobalLock(h));
        std::memcpy(&pict->mm, data, 4);
        std::memcpy(&pict->xExt, data + 4, 4);
        std::memcpy(&pict->yExt, data + 8, 4);
        pict->hMF = hmf;
        ::GlobalUnlock(h);
        medium.tymed = TYMED_MFPICT;
        medium.hMetaFilePict = h;
        return true;
    }
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalOf(data, size);
    return medium.hGlobal != nullptr;
}

// One drag's data offering the bytes in one format.
class CDropData
{
public:
    CDropData() : m_pSource(new COleDataSource) {}
    ~CDropData()
    {
        m_data.Release();
        m_pSource->InternalRelease();
    }
    bool Offer(CLIPFORMAT format, const uint8_t* data, size_t size)
    {
        STGMEDIUM medium;
        if (!MediumOf(format, data, size, medium))
            return false;
        m_pSource->CacheData(format, &medium);
        m_data.Attach(static_cast<LPDATAOBJECT>(m_pSource->GetInterface(&IID_IDataObject)), FALSE);
        return true;
    }
    COleDataObject& Data() { return m_data; }

private:
    COleDataSource* m_pSource;
    COleDataObject m_data;
};

void ReadFileList(COleDataObject& data)
{
    HGLOBAL hDrop = data.GetGlobalData(CF_HDROP);
    if (hDrop == nullptr)
        return;
    const auto drop = static_cast<HDROP>(hDrop);
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count && i < 64; ++i) {
        wchar_t name[MAX_PATH];
        const UINT length = ::DragQueryFileW(drop, i, name, MAX_PATH);
        if (length >= MAX_PATH || (length != 0 && name[length] != 0))
            __builtin_trap();  // a name always ends within the buffer
    }
    POINT at;
    ::DragQueryPoint(drop, &at);
    ::GlobalFree(hDrop);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }();
    (void)ready;
    if (size > 0xFFFFFFFFu)
        return 0;
    const CLIPFORMAT formats[] = { static_cast<CLIPFORMAT>(CF_DIB), CVectrineDataSource::GetTransparentDibFormat(),
                                   static_cast<CLIPFORMAT>(CF_ENHMETAFILE), static_cast<CLIPFORMAT>(CF_METAFILEPICT),
                                   static_cast<CLIPFORMAT>(CF_HDROP) };
    for (const CLIPFORMAT format : formats) {
        CDropData drop;
        if (!drop.Offer(format, data, size))
            continue;
        if (format == CF_HDROP) {
            ReadFileList(drop.Data());
            continue;
        }
        std::unique_ptr<CGdiFile> picture(CImportMan::GetPictureFromData(drop.Data(), format));
        if (!picture)
            continue;
        // Placed at its natural size, as a drop places it.
        const CRect& bounds = picture->GetBounds();
        const int units = picture->GetUnitsPerInch();
        const CSize size(::MulDiv(bounds.Width(), 72000, units), ::MulDiv(bounds.Height(), 72000, units));
        if (size.cx <= 0 || size.cy <= 0)
            continue;
        const CRect target(CPoint(0, 0), size);
        CBaseDoVector objects;
        ImportGdiFile(objects, target, picture.get(), nullptr);
        for (const auto& object : objects)
            (void)object->GetBoundsRect(2);
    }
    return 0;
}
