// Cursors and icons: system cursors stand for Qt's shapes; those made from
// resource bytes keep their image. The readers check every size against the
// bytes they are given.
#include <user/Window.h>
#include <user/Cursor.h>
#include <QPixmap>
#include <mutex>
#include <unordered_set>

namespace vn::user {

namespace {

// The address of a record in the table below serves as the HCURSOR itself, so the records have to
// stay in one static table and no handle to them needs freeing.
struct SystemCursorRecord {
    UINT_PTR id;
    Qt::CursorShape shape;
};
constexpr SystemCursorRecord kSystemCursors[] = {
    { 32512, Qt::ArrowCursor },     { 32513, Qt::IBeamCursor },     { 32514, Qt::WaitCursor },
    { 32515, Qt::CrossCursor },     { 32516, Qt::UpArrowCursor },   { 32642, Qt::SizeFDiagCursor },
    { 32643, Qt::SizeBDiagCursor }, { 32644, Qt::SizeHorCursor },   { 32645, Qt::SizeVerCursor },
    { 32646, Qt::SizeAllCursor },   { 32648, Qt::ForbiddenCursor }, { 32649, Qt::PointingHandCursor },
    { 32650, Qt::BusyCursor },      { 32651, Qt::WhatsThisCursor },
};

// A cursor or icon decoded from resource bytes. Its heap address is its handle, which counts as
// known while it is in the set from Images().
struct ImageCursor {
    QImage image;
    POINT hotSpot {};
};

std::mutex g_mutex;
// Allocated on first use and never deleted, so a lookup still works while other static objects are
// being destroyed at exit. Take g_mutex before touching the set.
std::unordered_set<ImageCursor *> &Images()
{
    static auto *images = new std::unordered_set<ImageCursor *>;
    return *images;
}

// The handle is treated as a bare address until the set confirms it, so a system cursor, a null or
// a foreign value gives null without being dereferenced.
ImageCursor *FindImage(HICON icon)
{
    auto *record = reinterpret_cast<ImageCursor *>(icon);
    std::lock_guard lock(g_mutex);
    return Images().count(record) ? record : nullptr;
}

// Reading byte by byte needs no alignment. The top byte is cast to unsigned first, because 0x80 or
// more shifted by 24 does not fit a signed int.
uint32_t Le32(const BYTE *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const BYTE *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

} // namespace

HCURSOR SystemCursor(UINT_PTR id)
{
    for (const SystemCursorRecord &record : kSystemCursors)
        if (record.id == id)
            return reinterpret_cast<HCURSOR>(const_cast<SystemCursorRecord *>(&record));
    return nullptr;
}

// Compares addresses with the system table first, then asks the image set. A null or unknown
// handle ends up as the arrow.
QCursor CursorFor(HCURSOR cursor)
{
    for (const SystemCursorRecord &record : kSystemCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<SystemCursorRecord *>(&record)) == cursor)
            return QCursor(record.shape);
    if (ImageCursor *image = FindImage(cursor))
        return QCursor(QPixmap::fromImage(image->image), image->hotSpot.x, image->hotSpot.y);
    return QCursor(Qt::ArrowCursor);
}

// Only image records are looked up, so a system cursor gives a null QImage, and hotSpot is then
// left unwritten.
QImage ImageOf(HICON icon, POINT *hotSpot)
{
    ImageCursor *image = FindImage(icon);
    if (!image)
        return QImage();
    if (hotSpot)
        *hotSpot = image->hotSpot;
    return image->image;
}

bool ReadIconImage(const BYTE *data, size_t size, bool icon, QImage &image, POINT &hotSpot)
{
    hotSpot = { 0, 0 };
    if (!data)
        return false;
    // Cursor data starts with two words, the hot spot's x and y. Once they are skipped, the rest
    // is laid out like an icon's.
    if (!icon) {
        if (size < 4)
            return false;
        hotSpot = { Le16(data), Le16(data + 2) };
        data += 4;
        size -= 4;
    }
    // A PNG carries its own size and alpha, so it bypasses the bitmap checks below.
    static const BYTE kPng[] = { 0x89, 'P', 'N', 'G' };
    if (size >= 4 && std::equal(kPng, kPng + 4, data))
        return image.loadFromData(data, static_cast<int>(std::min<size_t>(size, 0x7FFFFFFF)), "PNG");
    // The fields read below reach byte 35, and the palette starts right after the header, so the
    // size the header claims must lie within the data.
    if (size < 40 || Le32(data) < 40 || Le32(data) > size)
        return false;
    const uint32_t headerSize = Le32(data);
    const int32_t width = static_cast<int32_t>(Le32(data + 4));
    const int32_t doubledHeight = static_cast<int32_t>(Le32(data + 8));
    const uint16_t bitCount = Le16(data + 14);
    const uint32_t compression = Le32(data + 16);
    uint32_t colorsUsed = Le32(data + 32);
    // The height counts the colour image and the mask.
    const int32_t height = doubledHeight / 2;
    // A negative height, which marks top-down rows in a bitmap, is refused here too. The upper
    // limits keep the strides and offsets computed below small.
    if (width <= 0 || width > 1024 || height <= 0 || height > 1024 || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    // Zero stands for a full palette, and a count beyond what the depth can index is cut down: a
    // 4-bit image that claims 0 or 300 colours gets 16.
    if (bitCount <= 8 && (colorsUsed == 0 || colorsUsed > (1u << bitCount)))
        colorsUsed = 1u << bitCount;
    if (bitCount > 8)
        colorsUsed = 0;
    const size_t paletteAt = headerSize;
    const size_t xorAt = paletteAt + colorsUsed * 4;
    // Rows are padded to 32 bits: 17 pixels at 24 bits make 408 bits, (408 + 31) / 32 = 13 units,
    // so 52 bytes.
    const size_t xorStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    const size_t andAt = xorAt + xorStride * static_cast<size_t>(height);
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    // The mask is the last block, so this one check covers the palette, colour and mask reads that
    // follow.
    if (andAt + andStride * static_cast<size_t>(height) > size)
        return false;
    auto paletteColor = [&](uint32_t index) -> QRgb {
        // A pixel can index past a short palette. It turns black instead of taking its colour from
        // the pixel rows.
        if (index >= colorsUsed)
            return qRgb(0, 0, 0);
        const BYTE *entry = data + paletteAt + index * 4;
        return qRgb(entry[2], entry[1], entry[0]);
    };
    image = QImage(width, height, QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        // Rows run from the bottom up.
        const BYTE *row = data + xorAt + xorStride * static_cast<size_t>(height - 1 - y);
        const BYTE *mask = data + andAt + andStride * static_cast<size_t>(height - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            QRgb color;
            switch (bitCount) {
            case 1: color = paletteColor((row[x / 8] >> (7 - x % 8)) & 1); break;
            // Two pixels share a byte, the left one in the high four bits.
            case 4: color = paletteColor((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
            case 8: color = paletteColor(row[x]); break;
            case 24: color = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            default:
                color = qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
                anyAlpha = anyAlpha || row[x * 4 + 3] != 0;
                break;
            }
            const bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            // A set mask bit clears the pixel, except at 32 bits, where the alpha decides unless
            // it is zero throughout.
            out[x] = transparent && bitCount != 32 ? qRgba(0, 0, 0, 0) : color;
        }
    }
    // A 32-bit image without alpha uses its mask instead.
    if (bitCount == 32 && !anyAlpha)
        for (int32_t y = 0; y < height; ++y) {
            const BYTE *mask = data + andAt + andStride * static_cast<size_t>(height - 1 - y);
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Alpha is zero in all these pixels, so the ones the mask keeps must be made opaque
            // explicitly.
            for (int32_t x = 0; x < width; ++x)
                out[x] = ((mask[x / 8] >> (7 - x % 8)) & 1) ? qRgba(0, 0, 0, 0) : (out[x] | 0xFF000000);
        }
    return true;
}

} // namespace vn::user

using namespace vn::user;

// The version, wanted size and flags are ignored: the image keeps the size found in the data. The
// record joins the set only after decoding, so a failure leaves no handle behind.
HICON CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD, int, int, UINT)
{
    auto *record = new ImageCursor;
    if (!ReadIconImage(presbits, dwResSize, fIcon != FALSE, record->image, record->hotSpot)) {
        delete record;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    Images().insert(record);
    return reinterpret_cast<HICON>(record);
}

HICON CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer)
{
    return CreateIconFromResourceEx(presbits, dwResSize, fIcon, dwVer, 0, 0, LR_DEFAULTCOLOR);
}

// Returns the id of the entry nearest the wanted size, or 0 for a null, empty or wrong-kind
// directory. The bytes must hold as many entries as the count says.
int LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT)
{
    // NEWHEADER (reserved, type, count), then 14-byte entries whose last WORD is the id.
    if (!presbits)
        return 0;
    const uint16_t type = Le16(presbits + 2), count = Le16(presbits + 4);
    if (type != (fIcon ? 1 : 2) || count == 0)
        return 0;
    if (cxDesired == 0)
        cxDesired = 32;
    if (cyDesired == 0)
        cyDesired = 32;
    int best = 0;
    long bestScore = -1;
    for (uint16_t i = 0; i < count; ++i) {
        const BYTE *entry = presbits + 6 + i * 14;
        // Icons give one-byte sizes; cursors two words, the height doubled.
        const int width = fIcon ? (entry[0] ? entry[0] : 256) : Le16(entry);
        const int height = fIcon ? (entry[1] ? entry[1] : 256) : Le16(entry + 2) / 2;
        // Each pixel of difference costs 100 and the bit depth is added. Wanting 32x32, a 32x32
        // entry at 8 bits scores 100008, while 48x48 at 32 bits scores 96832.
        const long score = 100000 - std::abs(width - cxDesired) * 100 - std::abs(height - cyDesired) * 100
                           + Le16(entry + (fIcon ? 6 : 6));
        // The strict comparison keeps the first of equally good entries.
        if (score > bestScore) {
            bestScore = score;
            best = Le16(entry + 12);
        }
    }
    return best;
}

int LookupIconIdFromDirectory(PBYTE presbits, BOOL fIcon)
{
    return LookupIconIdFromDirectoryEx(presbits, fIcon, 0, 0, LR_DEFAULTCOLOR);
}
