// The drawing layer's own objects: the handle table, drawing objects,
// pixel stores and device contexts. Private to platform/gdi.
#pragma once
#include "vngdi.h"
#include "vngdi_backend.h"
#include "vngdi_surface.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace VnGdi {

// Internal object kinds beyond the OBJ_ values.
constexpr DWORD kObjIcon = 0x100;

// ---- handle table ----------------------------------------------------------------
struct Object {
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
    DWORD type;
    bool stock = false;
};
using ObjectPtr = std::shared_ptr<Object>;

HANDLE AddHandle(ObjectPtr obj);
ObjectPtr LookupHandle(HANDLE h);
// Removes the handle; the object lives on while others hold it.
bool RemoveHandle(HANDLE h);

template <typename T> std::shared_ptr<T> Get(HANDLE h, DWORD type)
{
    ObjectPtr o = LookupHandle(h);
    if (!o || o->type != type) return nullptr;
    return std::static_pointer_cast<T>(o);
}

void SetBadHandle();
void SetBadParam();

// ---- pixel stores ------------------------------------------------------------------
// The bytes of a pixel store. A zeroed store comes from calloc, which hands
// out fresh pages of the system (zero already) for large blocks without
// clearing them again, and nothing walks the bytes one by one: a picture of
// hundreds of megabytes is not cleared before it is decoded or converted into.
class PixelStore
{
public:
    PixelStore() = default;
    PixelStore(const PixelStore &o) { assign(o.data(), o.data() + o.size()); }
    PixelStore(PixelStore &&o) noexcept : m_bytes(std::move(o.m_bytes)), m_size(std::exchange(o.m_size, 0)) {}
    PixelStore &operator=(const PixelStore &o)
    {
        if (this != &o) assign(o.data(), o.data() + o.size());
        return *this;
    }
    PixelStore &operator=(PixelStore &&o) noexcept
    {
        m_bytes = std::move(o.m_bytes);
        m_size = std::exchange(o.m_size, 0);
        return *this;
    }

    // `size` zero bytes in place of what it held; throws std::bad_alloc.
    void Zeroed(size_t size)
    {
        m_bytes.reset();
        m_size = 0;
        if (!size) return;
        m_bytes.reset(static_cast<BYTE *>(std::calloc(size, 1)));
        if (!m_bytes) throw std::bad_alloc();
        m_size = size;
    }
    // A copy of the bytes first..last (which may be its own); throws std::bad_alloc.
    void assign(const BYTE *first, const BYTE *last)
    {
        const size_t size = size_t(last - first);
        std::unique_ptr<BYTE[], Free> made;
        if (size) {
            made.reset(static_cast<BYTE *>(std::malloc(size)));
            if (!made) throw std::bad_alloc();
            std::memcpy(made.get(), first, size);
        }
        m_bytes = std::move(made);
        m_size = size;
    }
    BYTE *data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    struct Free {
        void operator()(BYTE *p) const noexcept { std::free(p); }
    };
    std::unique_ptr<BYTE[], Free> m_bytes;
    size_t m_size = 0;
};

// Pixels of a bitmap in their own format: rows of `stride` bytes, stored
// bottom-up or top-down, with a colour table up to 8 bits and channel masks
// at 16 and 32 bits. Pixel values handled by the raster code are the raw
// values of this format.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int bpp = 32;
    int stride = 0;
    bool bottomUp = false;
    BYTE *bits = nullptr;
    PixelStore store;  // owns bits unless external
    std::vector<RGBQUAD> colors;
    DWORD masks[3] = {0, 0, 0};  // red, green, blue; zero for the default layout
    bool monoDDB = false;         // a device monochrome bitmap: text/background colour rules
    DWORD alphaOr = 0;            // OR'ed into 32-bit pixels written (opaque window images)
    DWORD readMask = 0xFFFFFFFF;  // bits of a 32-bit pixel that carry colour when read

    PixelBuffer() = default;
    // Copies own their pixels: a copy of an owning store points at its own copy.
    PixelBuffer(const PixelBuffer &o) { *this = o; }
    PixelBuffer(PixelBuffer &&o) noexcept { *this = std::move(o); }
    PixelBuffer &operator=(const PixelBuffer &o)
    {
        if (this == &o) return *this;
        CopyFields(o);
        store = o.store;
        bits = o.Owns() ? store.data() : o.bits;
        return *this;
    }
    PixelBuffer &operator=(PixelBuffer &&o) noexcept
    {
        if (this == &o) return *this;
        CopyFields(o);
        bool owned = o.Owns();
        store = std::move(o.store);
        bits = owned ? store.data() : o.bits;
        return *this;
    }
    bool Owns() const { return !store.empty() && bits == store.data(); }
    void CopyFields(const PixelBuffer &o)
    {
        width = o.width; height = o.height; bpp = o.bpp; stride = o.stride; bottomUp = o.bottomUp;
        colors = o.colors;
        std::memcpy(masks, o.masks, sizeof masks);
        monoDDB = o.monoDDB; alphaOr = o.alphaOr; readMask = o.readMask;
    }

    BYTE *Row(int y) const { return bottomUp ? bits + (ptrdiff_t)(height - 1 - y) * stride : bits + (ptrdiff_t)y * stride; }
    ptrdiff_t RowStep() const { return bottomUp ? -(ptrdiff_t)stride : (ptrdiff_t)stride; }
    DWORD PixelMask() const { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }
    bool SameFormat(const PixelBuffer &o) const;

    DWORD Read(int x, int y) const;
    void Write(int x, int y, DWORD v);
    DWORD FromColor(COLORREF c) const;
    COLORREF ToColor(DWORD v) const;
    // Pre-sized store, zero filled (fresh from the allocator, see PixelStore).
    // False when the size is out of bounds or the memory is not there.
    bool Allocate(int w, int h, int bitsPerPixel, bool bottom, int rowAlign = 4);
};

// Row size in bytes of a DIB row (4-byte aligned); 0 on overflow.
size_t DibStride(LONG width, int bpp);
// Largest bitmap area we allocate: bad headers never make a huge allocation.
constexpr int64_t kMaxPixels = 16384LL * 16384LL;
constexpr int kMaxDimension = 65535;

// ---- drawing objects ---------------------------------------------------------------
struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    DWORD style = PS_SOLID;  // full style with type, caps, joins
    int width = 0;           // logical units; 0 = one device pixel
    COLORREF color = 0;
    LOGBRUSH brush{BS_SOLID, 0, 0};
    std::vector<DWORD> userStyle;
    bool ext = false;
    int Kind() const { return (int)(style & PS_STYLE_MASK); }
    bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct Bitmap;

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    ULONG_PTR hatch = 0;
    // Pattern brushes keep their own copy of the pattern's pixels.
    std::shared_ptr<PixelBuffer> pattern;
    std::vector<BYTE> packedDib;  // the DIB a DIB pattern brush was made from (metafiles)
    UINT dibUsage = DIB_RGB_COLORS;
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONTW lf{};
};

struct Region : Object {
    Region() : Object(OBJ_REGION) {}
    QRegion rgn;
};

struct Palette : Object {
    Palette() : Object(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    PixelBuffer px;
    bool dibSection = false;
    BITMAPINFOHEADER dibHeader{};
    SIZE dimension{0, 0};
    HDC selectedIn = nullptr;
};

struct Icon : Object {
    Icon() : Object(kObjIcon) {}
    std::shared_ptr<PixelBuffer> mask;   // 1 bpp; double height when there is no colour part
    std::shared_ptr<PixelBuffer> color;  // may be null
    BOOL fIcon = TRUE;
    DWORD xHot = 0, yHot = 0;
};

struct MetaFileData : Object {
    explicit MetaFileData(DWORD t) : Object(t) {}
    std::vector<BYTE> bytes;
};

// ---- device contexts -----------------------------------------------------------------
enum class DcKind { Memory, Image, Screen, Info, Printer, PaintDevice, WinMeta, EnhMeta };

struct DcState {
    int mapMode = MM_TEXT;
    POINT wndOrg{0, 0};
    SIZE wndExt{1, 1};
    POINT vpOrg{0, 0};
    SIZE vpExt{1, 1};
    int graphicsMode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0};

    HPEN hPen = nullptr;
    std::shared_ptr<Pen> pen;
    HBRUSH hBrush = nullptr;
    std::shared_ptr<Brush> brush;
    HFONT hFont = nullptr;
    std::shared_ptr<Font> font;
    HPALETTE hPal = nullptr;
    std::shared_ptr<Palette> pal;
    HBITMAP hBitmap = nullptr;
    std::shared_ptr<Bitmap> bitmap;

    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int charExtra = 0;
    int justifyExtra = 0, justifyCount = 0;
    int arcDirection = AD_COUNTERCLOCKWISE;
    FLOAT miterLimit = 10.0f;
    POINT curPos{0, 0};
    POINT brushOrg{0, 0};
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    DWORD layout = 0;
    DWORD mapperFlags = 0;
    // Device coordinates.
    std::optional<QRegion> clip;
    std::optional<QRegion> metaRgn;
};

class Recorder;

// A print job on a printer DC. The printer is shared so that this header
// needs no print-support header.
struct PrintJob {
    std::shared_ptr<QPrinter> printer;
    bool pdf = false;
    bool inDoc = false;
    bool inPage = false;
    bool begun = false;
    int pages = 0;
    QString outFile;
};

struct Dc : Object {
    explicit Dc(DcKind k);
    ~Dc() override;

    DcKind kind;
    HDC handle = nullptr;
    DcState st;
    std::vector<DcState> saved;

    // Raster target: the selected bitmap of a memory DC, or an image.
    QImage *image = nullptr;
    PixelBuffer imagePx;  // view over *image
    // A window's DC: the shared pixels it draws into, locked by DcRef for
    // each call and looked at afresh then (ViewSurface).
    std::shared_ptr<WindowSurface> surface;
    QPaintDevice *device = nullptr;
    std::unique_ptr<QPainter> painter;  // vector targets while drawing

    POINT org{0, 0};
    std::optional<QRegion> visRgn;
    HWND hwnd = nullptr;
    DamageProc damage = nullptr;
    void *damageContext = nullptr;

    int dpiX = 96, dpiY = 96;
    int horzRes = 1920, vertRes = 1080;  // device pixels
    int physWidth = 0, physHeight = 0, physOffX = 0, physOffY = 0;
    int technology = DT_RASDISPLAY;
    int bitsPixel = 32;

    // Playback places a picture: applied after the page transform.
    QTransform base;

    // Paths, in device coordinates.
    bool pathOpen = false;
    bool pathReady = false;
    QPainterPath path;

    std::unique_ptr<Recorder> rec;
    std::unique_ptr<PrintJob> job;
    ABORTPROC abortProc = nullptr;

    // The pixels drawn into, or null for vector and recording DCs.
    PixelBuffer *Pixels();
    // Points the pixel view at the surface's image as it is now (its lock held).
    void ViewSurface();
    bool IsRaster() { return Pixels() != nullptr; }
    QPainter *VectorPainter();  // the painter of a vector target, begun when needed

    // Transforms.
    QTransform PageTransform() const;
    QTransform LogicalToDevice() const;  // world * page * base
    QPointF ToDevice(double x, double y) const { return LogicalToDevice().map(QPointF(x, y)); }
    QPoint ToDevicePt(int x, int y) const;
    double DeviceLength(double len) const;  // a logical length along both axes

    // The clip in device coordinates (null: none), and in target pixels.
    std::optional<QRegion> DeviceClip() const;
    QRegion TargetClip();
    QRect TargetRect();
    // Device coordinates worth keeping in a clip region: the target with a margin.
    QRect DeviceLimit() const;
    void Damaged(const QRect &targetRect);
};

// A DC as a call holds it: the DC of a window surface keeps the surface
// locked, and its pixel view current, until the holder goes.
class DcRef {
public:
    DcRef() = default;
    DcRef(std::nullptr_t) {}
    // Locks the DC's surface, if it has one.
    explicit DcRef(std::shared_ptr<Dc> dc);
    // The surface's lock is already held by the caller and passes to this.
    DcRef(std::shared_ptr<Dc> dc, std::adopt_lock_t);

    Dc *operator->() const { return m_dc.get(); }
    Dc &operator*() const { return *m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }
    bool operator==(std::nullptr_t) const { return m_dc == nullptr; }
    Dc *get() const { return m_dc.get(); }
    // The DC without the lock: for state that is the DC's own, never its pixels.
    const std::shared_ptr<Dc> &Shared() const { return m_dc; }

private:
    std::shared_ptr<Dc> m_dc;  // outlives the lock on its surface
    std::unique_lock<std::recursive_mutex> m_lock;
};

DcRef GetDc(HDC hdc);
// The two DCs of a call that reads one and draws on the other: two windows'
// surfaces are locked together, so two threads copying between the same two
// windows in opposite directions do not wait on each other for ever. Either
// handle may be null (no DC wanted); false when a handle given is no DC (the
// first is still given when only the second is none).
bool GetDcPair(HDC first, HDC second, DcRef &firstRef, DcRef &secondRef);
// Font of a DC resolved to a Qt font at the DC's device scale.
QFont ResolveFont(const LOGFONTW &lf, const Dc &dc, double *devHeight = nullptr);

// Device coordinates from doubles: kept within a range where sums and
// differences of them stay in an int (damaged files give any value).
constexpr int kCoordLimit = 1 << 28;
inline int DeviceInt(double v)
{
    if (!(v > -kCoordLimit)) return -kCoordLimit;
    if (!(v < kCoordLimit)) return kCoordLimit;
    return (int)std::lround(v);
}

// Colour helpers.
inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
COLORREF ResolveColor(const Dc &dc, COLORREF c);  // PALETTEINDEX/PALETTERGB to RGB

// ---- raster --------------------------------------------------------------------------
// A pattern source for blits: a solid colour or a tiled pattern in target pixels.
struct PatternSource {
    bool solid = true;
    DWORD value = 0;
    std::vector<DWORD> tile;  // target pixel values
    int tw = 0, th = 0;
    int orgX = 0, orgY = 0;   // target pixel where the tile starts
    DWORD At(int x, int y) const
    {
        if (solid) return value;
        int tx = (x - orgX) % tw; if (tx < 0) tx += tw;
        int ty = (y - orgY) % th; if (ty < 0) ty += th;
        return tile[(size_t)ty * tw + tx];
    }
};
// The pattern of the DC's brush in the DC's target format; false for a null brush.
bool MakePattern(Dc &dc, const Brush *brush, PatternSource &out, bool opaqueHatch = true);

DWORD Rop3(DWORD rop, DWORD p, DWORD s, DWORD d);
DWORD Rop2(int rop2, DWORD pen, DWORD d);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);

// Source pixels of a blit converted to the destination's format.
struct SourceView {
    const PixelBuffer *src = nullptr;
    const PixelBuffer *dst = nullptr;
    COLORREF srcBk = 0, dstText = 0, dstBk = 0xFFFFFF;
    bool same = false;
    DWORD monoLut[2] = {0, 0};
    DWORD Get(int x, int y) const;
};
SourceView MakeSourceView(Dc &dst, Dc &src, const PixelBuffer &srcPx);

// Runs a ternary raster operation over target pixels of `area` limited by `clip`.
// The source (may be null) maps target (x, y) to source (sx0 + (x - area.x) ...) or
// through the stretch tables when they are given.
struct BltSource {
    const SourceView *view = nullptr;
    int sx = 0, sy = 0;                 // source point of area's top-left (unstretched)
    const std::vector<int> *xMap = nullptr;  // stretched: source column per target column of area
    const std::vector<int> *yMap = nullptr;
};
void RasterBlt(PixelBuffer &dst, const QRegion &clip, const QRect &area, const BltSource &src,
               const PatternSource *pat, DWORD rop);
// Mixes a shape drawn (premultiplied ARGB) at `area` into the target with a binary raster operation.
void CompositeShape(PixelBuffer &dst, const QImage &shape, const QPoint &at, int rop2, bool blendEdges);

// Draws with QPainter at device coordinates into the DC's target: a raster
// target receives the result through the DC's binary raster operation.
void PaintShape(Dc &dc, const QRectF &deviceBounds, const std::function<void(QPainter &)> &draw,
                bool antialiasedText = false);
// A cosmetic one-pixel line in device coordinates, last pixel excluded.
void RasterLine(Dc &dc, QPoint a, QPoint b, DWORD penPixel, const Pen &pen, int &styleCount);

// Qt pens and brushes of the DC's objects in device units; false for null ones.
bool MakeQPen(Dc &dc, const Pen *pen, QPen &out);
bool MakeQBrush(Dc &dc, const Brush *brush, QBrush &out);
bool ThinPen(const Dc &dc, const Pen &pen);
DWORD Rop2ToRop3(int rop2);
// Rasterised within `limit` when given (the part of the device that can show).
QRegion RegionFromPath(const QPainterPath &path, const QRect &limit = QRect());
QRegion ToDeviceRegion(const Dc &dc, const QRegion &rgn);
bool HatchBit(int hatch, int x, int y);

// Recording: a record for the DC's recorder, with its bounds in device units.
void Emit(Dc &dc, DWORD type, const std::vector<BYTE> &payload, const QRectF *deviceBounds);
RECTL InclusiveRect(const QRectF &r);
int StockIndex(HGDIOBJ h);

// ---- DIBs ----------------------------------------------------------------------------
// A packed DIB (header, colours, bits) checked against its size and read into
// a pixel store of the same format. False with a reason for bad data.
struct DibInfo {
    LONG width = 0, height = 0;
    int bpp = 0;
    DWORD compression = BI_RGB;
    bool topDown = false;
    DWORD headerSize = 0;
    size_t colorCount = 0;   // entries in the colour table
    size_t colorBytes = 0;   // bytes of the colour table (and masks)
    DWORD masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> colors;
    size_t imageBytes = 0;   // bytes the bits need (compressed: biSizeImage)
};
bool ParseDibHeader(const BYTE *data, size_t size, UINT usage, DibInfo &out, const Dc *dcForPal = nullptr);
// Decodes bits (after the header) into `px`, allocated top-down in the DIB's bit depth (RLE: 8/4 bpp),
// or stored bottom-up with `bottomUp` (the rows read the same either way).
bool DecodeDibBits(const DibInfo &info, const BYTE *bits, size_t bitsSize, PixelBuffer &px, int firstScan = 0,
                   int scanCount = -1, bool bottomUp = false);
// A whole packed DIB read into a 32-bit top-down buffer (colours resolved).
bool ReadPackedDib(const BYTE *data, size_t size, UINT usage, PixelBuffer &px32, const Dc *dcForPal = nullptr);
// The pixels converted to a 32-bit top-down buffer; false when it cannot be had.
[[nodiscard]] bool ToRgb32(const PixelBuffer &src, PixelBuffer &dst);
// Serialises pixels as a packed DIB (BITMAPINFOHEADER, colours, bits bottom-up).
std::vector<BYTE> WritePackedDib(const PixelBuffer &px);
// A .bmp file in memory: its header, and its pixels in their own format,
// stored bottom-up as a DIB section keeps them (so the store can become one).
bool ReadBmpFile(const BYTE *data, size_t size, DibInfo &info, PixelBuffer &native);

// A bitmap object over a new pixel store.
HBITMAP NewBitmap(std::shared_ptr<Bitmap> bm);

// ---- metafile recording --------------------------------------------------------------------
// A recording DC hands each call over as a record of the enhanced form; the
// Windows-metafile recorder translates them. State calls are applied to the
// DC as well, so that queries on a recording DC answer as on a real one.
class Recorder {
public:
    virtual ~Recorder() = default;
    virtual bool IsWinMeta() const = 0;
    // One record: type and payload after the 8-byte record header.
    // `bounds` (target device pixels) grows the picture's bounds when given.
    virtual void Add(DWORD type, const std::vector<BYTE> &payload, const QRectF *bounds) = 0;
    // Object table: the index of a selected object, emitting its creation
    // record when it is not in the table (or has changed since).
    int IndexOf(HGDIOBJ h, const ObjectPtr &obj);
    void Forget(HGDIOBJ h);
    virtual HANDLE Close(Dc &dc) = 0;

protected:
    struct Slot { HGDIOBJ handle = nullptr; std::weak_ptr<Object> obj; };
    std::vector<Slot> m_slots;  // index 0 unused (the header's)
};
std::unique_ptr<Recorder> MakeEmfRecorder(Dc &dc, const RECT *frame, const std::wstring &desc,
                                          const std::wstring &file);
std::unique_ptr<Recorder> MakeWmfRecorder(const std::wstring &file);
// The creation record of an object (enhanced form) at a table index.
bool CreationRecord(const Object &obj, DWORD index, DWORD &type, std::vector<BYTE> &payload);

// Little-endian record building and reading.
struct Writer {
    std::vector<BYTE> b;
    void U8(BYTE v) { b.push_back(v); }
    void U16(WORD v) { b.push_back(BYTE(v)); b.push_back(BYTE(v >> 8)); }
    void U32(DWORD v) { for (int i = 0; i < 4; ++i) b.push_back(BYTE(v >> (8 * i))); }
    void I32(LONG v) { U32((DWORD)v); }
    void I16(int v) { U16((WORD)(SHORT)v); }
    void F32(FLOAT f) { DWORD d; std::memcpy(&d, &f, 4); U32(d); }
    void Bytes(const void *p, size_t n) { const BYTE *q = (const BYTE *)p; b.insert(b.end(), q, q + n); }
    void Rect(const RECT &r) { I32(r.left); I32(r.top); I32(r.right); I32(r.bottom); }
    void Pad4() { while (b.size() % 4) b.push_back(0); }
    size_t Size() const { return b.size(); }
    void Put32(size_t at, DWORD v) { for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i)); }
};
struct Reader {
    const BYTE *p = nullptr;
    size_t n = 0;
    size_t pos = 0;
    bool ok = true;
    Reader(const BYTE *data, size_t size) : p(data), n(size) {}
    bool Has(size_t k) const { return pos <= n && n - pos >= k; }
    DWORD U32() { if (!Has(4)) { ok = false; pos = n; return 0; } DWORD v = p[pos] | (p[pos + 1] << 8) | (p[pos + 2] << 16) | ((DWORD)p[pos + 3] << 24); pos += 4; return v; }
    WORD U16() { if (!Has(2)) { ok = false; pos = n; return 0; } WORD v = WORD(p[pos] | (p[pos + 1] << 8)); pos += 2; return v; }
    BYTE U8() { if (!Has(1)) { ok = false; pos = n; return 0; } return p[pos++]; }
    LONG I32() { return (LONG)U32(); }
    SHORT I16() { return (SHORT)U16(); }
    FLOAT F32() { DWORD d = U32(); FLOAT f; std::memcpy(&f, &d, 4); return f; }
    RECT Rect() { RECT r; r.left = I32(); r.top = I32(); r.right = I32(); r.bottom = I32(); return r; }
    void Skip(size_t k) { if (!Has(k)) { ok = false; pos = n; } else pos += k; }
};
inline DWORD Le32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((DWORD)p[3] << 24); }
inline WORD Le16(const BYTE *p) { return WORD(p[0] | (p[1] << 8)); }

// An enhanced metafile's header, read after the whole file was checked.
struct EmfHeader {
    RECTL bounds{}, frame{};
    DWORD bytes = 0, records = 0;
    WORD handles = 0;
    DWORD nDescription = 0, offDescription = 0, nPalEntries = 0;
    SIZEL device{}, mm{};
    DWORD headerSize = 0;
};
bool CheckEmf(const BYTE *p, size_t n, EmfHeader &h);
std::shared_ptr<MetaFileData> GetEmf(HENHMETAFILE h);
// One record played onto a DC with the metafile's object table; FALSE for a
// record that could not be used (the rest of the metafile still plays).
BOOL PlayEmfRecord(HDC hdc, HANDLETABLE *ht, UINT nHandles, const BYTE *rec, size_t size);
BOOL PlayWmfRecord(HDC hdc, HANDLETABLE *ht, UINT nObjs, const BYTE *rec, size_t bytes);

// Files read whole, with a size limit.
bool ReadWholeFile(const std::wstring &path, std::vector<BYTE> &out, size_t limit);
bool WriteWholeFile(const std::wstring &path, const std::vector<BYTE> &bytes);

// The code page that single-byte text of a font's character set is in (the
// 16-bit metafile records and the enhanced ANSI text record): OEM text is
// 437, everything else the ANSI page 1252, the only other one converted here.
UINT CodePageOfCharset(BYTE charset);
// The page of the font selected into a DC.
UINT TextCodePage(HDC hdc);

}  // namespace VnGdi
