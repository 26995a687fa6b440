// Data objects as Qt's MIME data and back.
#include "MimeBridge.h"
#include "DataTransfer.h"
#include "DesktopClipboard.h"
#include "GlobalMemory.h"
#include <vnpath.h>
#include <user/DragDrop.h>
#include <shellapi.h>
#include <vngdi.h>
#include <vngdi_backend.h>
#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <cstring>

namespace oleimpl {

namespace {

// Translates both ways between COM data objects and Qt MIME data. Going out, the constructor of
// the MIME side enumerates a data object once into a table of offers, and a reader's request is
// looked up there, fetched with GetData and converted by kind. Coming in, MIME types become a list
// of clipboard formats, and GetData matches a request against that list before rendering it. Both
// directions put a format's exact bytes ahead of conversions to text, images and file lists.
// DataObjectForMime joins the two, unwrapping our own MIME data instead of converting it twice.
const QString kTextMime = QStringLiteral("text/plain");
const QString kPngMime = QStringLiteral("image/png");
const QString kQtImageMime = QStringLiteral("application/x-qt-image");
const QString kUriListMime = QStringLiteral("text/uri-list");

constexpr DWORD kByteMedia = TYMED_HGLOBAL | TYMED_ISTREAM;

// Merges entries that share a clipboard format, so each format appears once: CF_DIB listed first
// on TYMED_HGLOBAL and later on TYMED_ISTREAM comes back as one entry with both bits. The order of
// first appearance is kept. A null object or a failed enumeration gives an empty list.
std::vector<FORMATETC> OfferedFormats(IDataObject *pData)
{
    std::vector<FORMATETC> formats;
    IEnumFORMATETC *pEnum = nullptr;
    if (pData == nullptr || FAILED(pData->EnumFormatEtc(DATADIR_GET, &pEnum)) || pEnum == nullptr) return formats;
    FORMATETC fmt;
    while (pEnum->Next(1, &fmt, nullptr) == S_OK) {
        // The enumerator allocates the target device for its caller, so it is freed before the
        // aspect test can skip the entry.
        if (fmt.ptd) CoTaskMemFree(fmt.ptd);
        fmt.ptd = nullptr;
        if (fmt.dwAspect != DVASPECT_CONTENT) continue;
        bool seen = false;
        for (FORMATETC &f : formats) {
            if (f.cfFormat == fmt.cfFormat) {
                f.tymed |= fmt.tymed;
                seen = true;
            }
        }
        if (!seen) formats.push_back(fmt);
    }
    pEnum->Release();
    return formats;
}

// A packed DIB (header and bits, bottom-up, 32 bits with alpha kept) of an image.
HGLOBAL ImageToPackedDib(const QImage &source)
{
    // Four bytes a pixel keep each row DWORD-aligned without padding, as a DIB requires. An image
    // of 3 by 2 has rows of 12 bytes and a block of 40 + 24 = 64. A null image stays null here and
    // gives no block.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * 4;
    const qsizetype size = static_cast<qsizetype>(sizeof(BITMAPINFOHEADER)) + rowBytes * image.height();
    HGLOBAL h = GlobalBlockAlloc(static_cast<SIZE_T>(size));
    auto *p = h ? static_cast<BYTE *>(GlobalBlockLock(h)) : nullptr;
    if (p == nullptr) {
        if (h) GlobalBlockFree(h);
        return nullptr;
    }
    BITMAPINFOHEADER bih {};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = image.width();
    bih.biHeight = image.height();
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = static_cast<DWORD>(rowBytes * image.height());
    bih.biXPelsPerMeter = image.dotsPerMeterX();
    bih.biYPelsPerMeter = image.dotsPerMeterY();
    memcpy(p, &bih, sizeof(bih));
    // A positive biHeight means the bottom row comes first, so the rows are written in reverse:
    // with two rows of 12 bytes, row 0 lands at offset 52 and row 1 at offset 40.
    for (int y = 0; y < image.height(); ++y)
        memcpy(p + sizeof(bih) + rowBytes * (image.height() - 1 - y), image.constScanLine(y), static_cast<size_t>(rowBytes));
    GlobalBlockUnlock(h);
    return h;
}

// The block stays the caller's; only the intermediate bitmap is deleted here. An empty block, a
// failed lock or a DIB that can't be read gives a null image, which callers must test for.
QImage PackedDibToImage(HGLOBAL h)
{
    SIZE_T n = h ? GlobalBlockSize(h) : 0;
    const auto *p = n ? static_cast<const BYTE *>(GlobalBlockLock(h)) : nullptr;
    if (p == nullptr) return QImage();
    HBITMAP hbm = VnGdi::BitmapFromPackedDib(p, n);
    GlobalBlockUnlock(h);
    if (hbm == nullptr) return QImage();
    QImage image = VnGdi::ImageFromBitmap(hbm);
    DeleteObject(hbm);
    return image;
}

QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Drops URLs that aren't local files, so a list of web links comes back empty and Render then
// refuses CF_HDROP.
std::vector<std::wstring> LocalFiles(const QMimeData &data)
{
    std::vector<std::wstring> files;
    for (const QUrl &url : data.urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdWString());
    return files;
}

} // namespace

// --- our data offered as MIME data ------------------------------------------------

VnMimeData::VnMimeData(IDataObject *pData) : m_pData(pData)
{
    // The object is used without a null check, so callers must pass a real one. This reference
    // lasts until Detach.
    m_pData->AddRef();
    std::vector<FORMATETC> offered = OfferedFormats(pData);
    auto has = [&](UINT cf) -> const FORMATETC * {
        for (const FORMATETC &f : offered)
            if (f.cfFormat == cf) return &f;
        return nullptr;
    };
    // Our own formats first, exactly as they are, for other instances of the program.
    for (const FORMATETC &f : offered) {
        UINT cf = f.cfFormat;
        // Storage is chosen only when the format has no byte medium: TYMED_ISTORAGE with
        // TYMED_ISTREAM is offered as a stream, TYMED_ISTORAGE alone as a storage. A format on
        // TYMED_GDI alone ends with no medium and is skipped here; CF_BITMAP is picked up as an
        // image below.
        bool bStorage = (f.tymed & TYMED_ISTORAGE) && !(f.tymed & kByteMedia);
        DWORD tymed = bStorage ? TYMED_ISTORAGE : (f.tymed & (kByteMedia | TYMED_ENHMF | TYMED_MFPICT));
        if (tymed == 0) continue;
        switch (cf) {
        case CF_TEXT: case CF_OEMTEXT: case CF_UNICODETEXT: case CF_HDROP:
            continue;  // as text and file lists below
        default:
            break;
        }
        std::string mime = FormatMimeType(cf, bStorage);
        if (!mime.empty()) m_offers.push_back({ QString::fromStdString(mime), Kind::Exact, cf, tymed });
    }
    // The standard forms other programs read.
    for (UINT cf : { CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT }) {
        // The first match ends the search, so text/plain is offered once, from Unicode text when
        // there is any, since the ANSI and OEM forms can lose characters.
        if (const FORMATETC *f = has(cf); f && (f->tymed & TYMED_HGLOBAL)) {
            m_offers.push_back({ kTextMime, Kind::Text, cf, TYMED_HGLOBAL });
            break;
        }
    }
    for (UINT cf : { CF_DIB, CF_BITMAP, CF_DIBV5 }) {
        if (const FORMATETC *f = has(cf); f && (f->tymed & (TYMED_HGLOBAL | TYMED_GDI))) {
            DWORD tymed = cf == CF_BITMAP ? TYMED_GDI : TYMED_HGLOBAL;
            m_offers.push_back({ kPngMime, Kind::Image, cf, tymed });
            // Qt's own image readers look for this type, while other programs read the PNG; both
            // come from the same source format.
            m_offers.push_back({ kQtImageMime, Kind::QtImage, cf, tymed });
            break;
        }
    }
    if (const FORMATETC *f = has(CF_HDROP); f && (f->tymed & TYMED_HGLOBAL))
        m_offers.push_back({ kUriListMime, Kind::UriList, CF_HDROP, TYMED_HGLOBAL });
}

VnMimeData::~VnMimeData() { Detach(); }

// Can be called again without effect, as the destructor does after an earlier call. With the
// offers cleared, Find matches nothing, so retrieveData returns before it would use the null
// pointer.
void VnMimeData::Detach()
{
    m_offers.clear();
    if (m_pData) m_pData->Release();
    m_pData = nullptr;
}

QStringList VnMimeData::formats() const
{
    QStringList list;
    for (const Offer &offer : m_offers) list << offer.mime;
    return list;
}

bool VnMimeData::hasFormat(const QString &mimeType) const { return Find(mimeType) != nullptr; }

// An exact match wins; otherwise a request such as "text/plain;charset=utf-8" falls back to the
// plain text offer. The second lookup has no semicolon, so the recursion stops there.
const VnMimeData::Offer *VnMimeData::Find(const QString &mimeType) const
{
    for (const Offer &offer : m_offers)
        if (offer.mime == mimeType) return &offer;
    // Qt asks for text with its encoding named.
    if (mimeType.startsWith(kTextMime + QLatin1Char(';')))
        return Find(kTextMime);
    return nullptr;
}

// On success the medium belongs to the caller, who must release it. m_pData must not be null;
// retrieveData checks that first.
bool VnMimeData::Fetch(UINT format, DWORD tymed, STGMEDIUM &medium) const
{
    FORMATETC fmt = { static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, tymed };
    medium = STGMEDIUM {};
    return SUCCEEDED(m_pData->GetData(&fmt, &medium));
}

// Once Fetch succeeds, every case leaves by break so that the medium is released at the end. A
// conversion that fails leaves the result an invalid QVariant.
QVariant VnMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    const Offer *offer = Find(mimeType);
    if (offer == nullptr || m_pData == nullptr) return QVariant();
    STGMEDIUM medium {};
    if (!Fetch(offer->format, offer->tymed, medium)) return QVariant();
    QVariant result;
    switch (offer->kind) {
    case Kind::Exact: {
        std::string bytes;
        if (MediumToBytes(offer->format, medium, bytes)) result = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        break;
    }
    case Kind::Text: {
        std::string utf8 = offer->format == CF_UNICODETEXT ? UnicodeTextToUtf8(medium) : AnsiTextToUtf8(medium);
        QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        // A reader that asks for a QString gets one; others get UTF-8 bytes, whatever encoding the
        // source had.
        if (type.id() == QMetaType::QString) result = text;
        else result = text.toUtf8();
        break;
    }
    case Kind::Image:
    case Kind::QtImage: {
        QImage image;
        // Goes by the medium the object really returned, not the one asked for. Any other medium
        // leaves the image null and the result invalid.
        if (medium.tymed == TYMED_GDI) image = VnGdi::ImageFromBitmap(medium.hBitmap);
        else if (medium.tymed == TYMED_HGLOBAL) image = PackedDibToImage(medium.hGlobal);
        if (image.isNull()) break;
        if (offer->kind == Kind::QtImage || type.id() == QMetaType::QImage) result = image;
        else result = PngBytes(image);
        break;
    }
    case Kind::UriList: {
        QByteArray list;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(medium.hGlobal, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The length leaves out the terminator: for C:\a.txt it is 8, the buffer holds 9, and
            // the resize drops the null again.
            UINT n = DragQueryFileW(medium.hGlobal, i, nullptr, 0);
            std::wstring name(n + 1, L'\0');
            DragQueryFileW(medium.hGlobal, i, name.data(), n + 1);
            name.resize(n);
            std::string path = VnToNativePath(name);
            if (path.empty()) continue;  // a network or device path has no local file
            list += QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).toEncoded() + "\r\n";
        }
        result = list;
        break;
    }
    }
    ReleaseStgMedium(&medium);
    return result;
}

// --- MIME data read as a data object ------------------------------------------------

std::vector<MimeDataObject::Format> MimeDataObject::FormatsOf(const QMimeData &data) const
{
    std::vector<Format> formats;
    // The first entry for a clipboard format wins. Exact MIME types are added before the
    // conversions below, so a conversion never replaces a format the source supplies itself.
    auto add = [&](UINT cf, DWORD tymed, const QString &mime, bool storage) {
        for (const Format &f : formats)
            if (f.format == cf) return;
        formats.push_back({ cf, tymed, mime, storage });
    };
    const QStringList mimes = data.formats();
    for (const QString &mime : mimes) {
        bool bStorage = false;
        UINT cf = FormatFromMimeType(mime.toStdString(), &bStorage);
        if (cf == 0) continue;
        // A storage format can also be asked for as plain bytes. In the same way, one that travels
        // only in global memory is widened on the next line to streams, since BytesToMedium builds
        // the medium from bytes.
        DWORD tymed = bStorage ? (TYMED_ISTORAGE | kByteMedia) : ClipboardTymed(cf);
        if (tymed == TYMED_HGLOBAL) tymed = kByteMedia;
        add(cf, tymed, mime, bStorage);
    }
    // The empty MIME type marks these entries as conversions, which sends Render to its switch
    // instead of to the raw bytes.
    if (data.hasText()) {
        add(CF_UNICODETEXT, TYMED_HGLOBAL, QString(), false);
        add(CF_TEXT, TYMED_HGLOBAL, QString(), false);
    }
    if (data.hasImage()) {
        add(CF_DIB, TYMED_HGLOBAL, QString(), false);
        add(CF_BITMAP, TYMED_GDI, QString(), false);
    }
    // Whether the list holds local files is known only once it is read.
    if (data.hasUrls()) add(CF_HDROP, TYMED_HGLOBAL, QString(), false);
    return formats;
}

// Expects tymed already narrowed to what both sides accept. On success the caller owns the medium;
// on false the request has failed, and GetData reports DV_E_FORMATETC.
bool MimeDataObject::Render(const QMimeData &data, const Format &format, DWORD tymed, STGMEDIUM &medium) const
{
    medium = STGMEDIUM {};
    if (!format.mime.isEmpty()) {
        QByteArray bytes = data.data(format.mime);
        return BytesToMedium(format.format, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), tymed, format.storage, medium);
    }
    HGLOBAL h = nullptr;
    switch (format.format) {
    case CF_UNICODETEXT:
    case CF_TEXT: {
        QByteArray utf8 = data.text().toUtf8();
        std::string text(utf8.constData(), static_cast<size_t>(utf8.size()));
        h = format.format == CF_UNICODETEXT ? Utf8ToUnicodeText(text) : Utf8ToAnsiText(text);
        break;
    }
    case CF_DIB:
        h = ImageToPackedDib(qvariant_cast<QImage>(data.imageData()));
        break;
    case CF_BITMAP: {
        QImage image = qvariant_cast<QImage>(data.imageData());
        if (image.isNull()) return false;
        HBITMAP hbm = VnGdi::BitmapFromImage(image);
        if (hbm == nullptr) return false;
        medium.tymed = TYMED_GDI;
        medium.hBitmap = hbm;
        return true;
    }
    case CF_HDROP: {
        std::vector<std::wstring> files = LocalFiles(data);
        // This is where a list holding only web links fails, although CF_HDROP was offered for it.
        if (files.empty()) return false;
        h = vn::user::MakeDropFiles(files, POINT {}, FALSE);
        break;
    }
    default:
        return false;
    }
    if (h == nullptr) return false;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = h;
    return true;
}

STDMETHODIMP MimeDataObject::GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium)
{
    if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
    *pmedium = STGMEDIUM {};
    // Tested before Source(), which may be called on the user-interface thread only.
    if (!DesktopUsable()) return E_UNEXPECTED;
    const QMimeData *data = Source();
    if (data == nullptr) return DV_E_FORMATETC;
    if (pformatetcIn->dwAspect != DVASPECT_CONTENT || pformatetcIn->ptd != nullptr) return DV_E_FORMATETC;
    for (const Format &f : Formats(*data)) {
        if (f.format != pformatetcIn->cfFormat) continue;
        // Keeps the media both sides accept: an entry on global memory or stream, asked for as
        // global memory, leaves global memory; asked for as TYMED_GDI it leaves nothing. FormatsOf
        // lists a format once, so no later entry could do better.
        DWORD tymed = f.tymed & pformatetcIn->tymed;
        if (tymed == 0) return DV_E_TYMED;
        return Render(*data, f, tymed, *pmedium) ? S_OK : DV_E_FORMATETC;
    }
    return DV_E_FORMATETC;
}

// Makes the same match as GetData but renders nothing, so S_OK doesn't promise that GetData will
// succeed: the URLs may hold no local file.
STDMETHODIMP MimeDataObject::QueryGetData(FORMATETC *pformatetc)
{
    if (pformatetc == nullptr) return E_INVALIDARG;
    if (!DesktopUsable()) return E_UNEXPECTED;
    const QMimeData *data = Source();
    if (data == nullptr || pformatetc->dwAspect != DVASPECT_CONTENT || pformatetc->ptd != nullptr) return DV_E_FORMATETC;
    for (const Format &f : Formats(*data))
        if (f.format == pformatetc->cfFormat) return (f.tymed & pformatetc->tymed) ? S_OK : DV_E_TYMED;
    return DV_E_FORMATETC;
}

// Rendering doesn't depend on a target device, so the device is cleared and the format reported as
// equivalent to the one asked about.
STDMETHODIMP MimeDataObject::GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut)
{
    if (pformatetcOut) pformatetcOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

// The wrong direction, an unusable desktop or a source that is gone gives an empty enumerator, not
// an error.
STDMETHODIMP MimeDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc)
{
    if (ppenumFormatEtc == nullptr) return E_POINTER;
    *ppenumFormatEtc = nullptr;
    std::vector<FORMATETC> list;
    if (dwDirection == DATADIR_GET && DesktopUsable()) {
        if (const QMimeData *data = Source())
            for (const Format &f : Formats(*data))
                list.push_back({ static_cast<CLIPFORMAT>(f.format), nullptr, DVASPECT_CONTENT, -1, f.tymed });
    }
    return MakeFormatEtcEnum(std::move(list), ppenumFormatEtc);
}

IDataObject *DataObjectForMime(const QMimeData *data, DragMimeDataObject **ppForeign)
{
    *ppForeign = nullptr;
    auto *ours = dynamic_cast<const VnMimeData *>(data);
    // Our own MIME data yields the original object, with its formats and media intact, and
    // *ppForeign stays null. After Detach there is no object left, so the data is wrapped like any
    // other.
    if (ours && ours->DataObject()) {
        IDataObject *pData = ours->DataObject();
        pData->AddRef();
        return pData;
    }
    DragMimeDataObject *pForeign = NewObject<DragMimeDataObject>(data);
    if (pForeign == nullptr) throw std::bad_alloc();
    // NewObject's reference goes with the returned pointer and this one with *ppForeign, so the
    // caller releases both. The second keeps the object alive for Forget(), which a target still
    // holding it after the event makes necessary.
    pForeign->AddRef();
    *ppForeign = pForeign;
    return pForeign;
}

} // namespace oleimpl
