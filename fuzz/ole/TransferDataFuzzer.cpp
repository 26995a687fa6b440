// Fuzz target of the data that comes from outside through the clipboard,
// drops and documents: a container item's record in an archive, a drop's
// file list, and a format's bytes offered by another program (metafiles,
// storages, bitmaps, text, file lists). Whatever the bytes, reading them
// must fail cleanly or give data that can be used.
#include <afxole.h>
#include <shellapi.h>
#include <user/Window.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdlib>
#include <cstring>

namespace {

class Container : public COleDocument {};

void ReadItemRecord(const uint8_t *data, size_t size)
{
    CMemFile file(const_cast<BYTE *>(data), static_cast<UINT>(size));
    Container doc;
    auto *pItem = new COleClientItem(&doc);
    CArchive ar(&file, CArchive::load);
    try {
        pItem->Serialize(ar);
        CSize extent;
        pItem->GetExtent(&extent);
        if (HENHMETAFILE h = pItem->GetPresentation()) {
            HDC hdc = CreateCompatibleDC(nullptr);
            RECT rc = { 0, 0, 16, 16 };
            PlayEnhMetaFile(hdc, h, &rc);
            DeleteDC(hdc);
        }
    } catch (CException *e) {
        e->Delete();
    }
    ar.Abort();
}

void ReadDropFiles(const uint8_t *data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (h == nullptr) return;
    if (size) memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    auto hDrop = static_cast<HDROP>(h);
    UINT n = DragQueryFileW(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n && i < 64; ++i) {
        UINT len = DragQueryFileW(hDrop, i, nullptr, 0);
        std::wstring name(len + 1, L'\0');
        if (DragQueryFileW(hDrop, i, name.data(), len + 1) != len) abort();
    }
    POINT pt;
    DragQueryPoint(hDrop, &pt);
    DragFinish(hDrop);
}

void ReadOffered(uint8_t which, const uint8_t *data, size_t size)
{
    static const char *const kTypes[] = {
        "application/x-vn-format;id=14",                         // enhanced metafile
        "application/x-vn-format;id=3",                          // metafile picture
        "application/x-vn-format;id=8",                          // DIB
        "application/x-vn-format;name=Embed%20Source;medium=storage",
        "image/png",
        "text/uri-list",
        "text/plain",
    };
    static const CLIPFORMAT kFormats[] = { CF_ENHMETAFILE, CF_METAFILEPICT, CF_DIB, 0, CF_DIB, CF_HDROP, CF_UNICODETEXT };
    which %= sizeof(kTypes) / sizeof(kTypes[0]);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTypes[which]), QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    QGuiApplication::clipboard()->setMimeData(mime);
    COleDataObject offered;
    if (!offered.AttachClipboard()) return;
    CLIPFORMAT cf = kFormats[which] ? kFormats[which] : AfxOleEmbedSourceFormat();
    STGMEDIUM medium {};
    if (offered.GetData(cf, &medium)) ReleaseStgMedium(&medium);
    // A container item made from it draws whatever it got.
    Container doc;
    COleClientItem item(&doc);
    if (item.CreateFromData(&offered)) {
        HDC hdc = CreateCompatibleDC(nullptr);
        RECT rc = { 0, 0, 16, 16 };
        CDC dc;
        dc.Attach(hdc);
        item.Draw(&dc, &rc);
        dc.Detach();
        DeleteDC(hdc);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    static const bool s_gui = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return vn::user::EnsureGuiApplication();
    }();
    switch (data[0] % 3) {
    case 0:
        ReadItemRecord(data + 1, size - 1);
        break;
    case 1:
        ReadDropFiles(data + 1, size - 1);
        break;
    default:
        if (s_gui) ReadOffered(data[1], data + 2, size - 2);
        break;
    }
    return 0;
}
