/*
 * Keeps one toolkit bitmap and serves it through the lockable bitmap's interface. Loading,
 * scanning, copying and creating first build a separate handle and pass it to Adopt once the
 * toolkit has succeeded, so a failure before that leaves the earlier pixels in place. Adopt frees
 * the old pixels, takes the new ones and resets clip, colour order and origin from the handle;
 * code that needs other values sets them after it. Documents hold either an encoded picture or raw
 * rows, and Serialize and ReadRaw must agree on that layout.
 */
#include "model/bitmaps/LockedLTB.h"

#include <cstdio>

#include <afx.h>
#include <afxdc.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(LockedLTB, LockedBitmap, 0)

std::atomic<bool> LockedLTB::s_storeAsImageFile { false };

namespace {

// The raw form's marker before width, height and depth.
constexpr LONG kRawMarker = -1;

[[noreturn]] void ThrowArchive(CArchive& ar, int cause = CArchiveException::genericException)
{
    AfxThrowArchiveException(cause, ar.m_strFileName);
}

// More bytes than the archive can still give are a damaged archive.
void CheckAvailable(CArchive& ar, ULONGLONG bytes)
{
    if (bytes > ar.GetAvailableBound())
        ThrowArchive(ar, CArchiveException::endOfFile);
}

} // namespace

LockedLTB::LockedLTB()
{
    ImgInitBitmapHandle(&m_handle);
}

LockedLTB::~LockedLTB()
{
    Destroy();
}

void LockedLTB::Destroy()
{
    if (m_allocated)
        ImgFreeBitmap(&m_handle);
    ImgInitBitmapHandle(&m_handle);
    m_allocated = false;
    m_clip = CRect(0, 0, 0, 0);
}

// Moves the pixels in: the handle is copied and the caller's is then cleared, which leaves one
// owner. An order other than RGB counts as BGR, and a perspective other than bottom left as
// top-down.
void LockedLTB::Adopt(IMGBITMAPHANDLE& handle)
{
    Destroy();
    m_handle = handle;
    ImgInitBitmapHandle(&handle);
    m_allocated = true;
    m_clip = CRect(0, 0, Width(), Height());
    m_colourOrder = m_handle.Order == IMG_ORDER_RGB ? Kernel::ColourOrder_RGB : Kernel::ColourOrder_BGR;
    m_origin = m_handle.ViewPerspective == IMG_BOTTOM_LEFT ? Kernel::Origin_BottomUp : Kernel::Origin_TopDown;
}

LONG LockedLTB::GetScanlinePadding() const
{
    if (GetBitsPerPixel() == 32)
        return 0;
    // Rows are filled up to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, rest 3, so 1 byte
    // is added; 4 pixels are 12 and need none.
    const LONG rest = (GetBytesPerPixel() * Width()) % 4;
    return rest ? 4 - rest : 0;
}

// The rectangle is kept as given, even where it reaches past the picture, so Serialize cuts its
// own copy before it addresses rows.
CRect LockedLTB::SetClipRect(const CRect& rect)
{
    const CRect old = m_clip;
    m_clip = rect;
    return old;
}

bool LockedLTB::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder order,
                       Kernel::BitmapOrigin origin, bool clear, COLORREF colour)
{
    IMGBITMAPHANDLE created;
    if (ImgCreateBitmap(&created, width, height, bitsPerPixel) != IMG_SUCCESS)
        return false;
    created.Order = order == Kernel::ColourOrder_RGB ? IMG_ORDER_RGB : IMG_ORDER_BGR;
    created.ViewPerspective = origin == Kernel::Origin_BottomUp ? IMG_BOTTOM_LEFT : IMG_TOP_LEFT;
    if (clear)
        ImgFillBitmap(&created, colour);
    Adopt(created);
    m_colourOrder = order;
    m_origin = origin;
    return true;
}

// The file's own depth is asked first because the picture is then decoded to 32 bits, and only
// that first answer tells whether the alpha bytes came from the file.
bool LockedLTB::LoadFile(LPCWSTR path)
{
    IMGFILEINFO info {};
    if (!path || ImgFileInfo(path, &info, nullptr) != IMG_SUCCESS)
        return false;
    IMGBITMAPHANDLE loaded;
    ImgInitBitmapHandle(&loaded);
    if (ImgLoadFile(path, &loaded, 32, IMG_ORDER_BGR, nullptr, &info) != IMG_SUCCESS)
        return false;
    ImgChangeViewPerspective(&loaded, IMG_TOP_LEFT);
    Adopt(loaded);
    ConvertColourOrder(Kernel::ColourOrder_BGR);

    if (info.BitsPerPixel != 32) {
        if (m_handle.Flags.Transparency)
            ApplyTransparentColour(m_handle.Transparency);
        else
            LockedBitmap::SetAlpha(CRect(0, 0, Width(), Height()), 255);
        return true;
    }
    // A 32-bit picture whose alpha is 0 everywhere keeps showing, as opaque.
    bool anyAlpha = false;
    // Both loops stop at the first alpha that is not 0; a picture with even one such pixel keeps
    // its alpha as loaded.
    for (LONG y = 0; y < Height() && !anyAlpha; ++y) {
        const BYTE* p = GetBits(CPoint(0, y));
        for (LONG x = 0; x < Width() && !anyAlpha; ++x)
            anyAlpha = p[x * 4 + 3] != 0;
    }
    if (!anyAlpha)
        LockedBitmap::SetAlpha(CRect(0, 0, Width(), Height()), 255);
    return true;
}

void LockedLTB::ApplyTransparentColour(COLORREF colour)
{
    if (GetBitsPerPixel() != 32 || !GetBits())
        return;
    const COLORREF rgb = ImgResolveColour(&m_handle, colour);
    const bool bgr = GetColourOrder() == Kernel::ColourOrder_BGR;
    // The key is laid out in the pixels' own byte order so that three bytes can be compared at
    // once: RGB(255, 128, 0) becomes 0, 128, 255 in a BGR bitmap. The match is exact, without
    // tolerance, and earlier alpha is overwritten.
    const BYTE key[3] = { BYTE(bgr ? GetBValue(rgb) : GetRValue(rgb)), GetGValue(rgb),
                          BYTE(bgr ? GetRValue(rgb) : GetBValue(rgb)) };
    for (LONG y = 0; y < Height(); ++y) {
        BYTE* p = GetBits(CPoint(0, y));
        for (LONG x = 0; x < Width(); ++x, p += 4)
            p[3] = std::memcmp(p, key, 3) == 0 ? 0 : 255;
    }
}

bool LockedLTB::LoadResource(HMODULE module, UINT id)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"RAW");
    if (!found)
        return false;
    // The locked data belongs to the module and needs no release; the toolkit decodes from it into
    // a bitmap of its own. At 24 bits there is no alpha to set, unlike in LoadFile.
    HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const auto* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!data)
        return false;
    IMGBITMAPHANDLE bitmap;
    ImgInitBitmapHandle(&bitmap);
    if (ImgLoadMemory(data, size, &bitmap, 24, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
        return false;
    ImgChangeViewPerspective(&bitmap, IMG_TOP_LEFT);
    Adopt(bitmap);
    ConvertColourOrder(Kernel::ColourOrder_BGR);
    return true;
}

bool LockedLTB::Attach(IMGBITMAPHANDLE& handle)
{
    if (!handle.Data)
        return false;
    Adopt(handle);
    return true;
}

bool LockedLTB::AcquireFromScanner(HWND window)
{
    return AcquireFromScanner(window, nullptr);
}

bool LockedLTB::AcquireFromScanner(HWND window, const IMGSCANREQUEST* request)
{
    IMGBITMAPHANDLE scanned;
    ImgInitBitmapHandle(&scanned);
    // The application record the scanner's own dialog shows.
    IMGTWAINAPPID id {};
    id.uStructSize = sizeof id;
    id.hWnd = window;
    std::snprintf(id.szManufacturer, sizeof id.szManufacturer, "%s", "Quarn");
    std::snprintf(id.szProductFamily, sizeof id.szProductFamily, "%s", "Tessary");
    std::snprintf(id.szVersion, sizeof id.szVersion, "%s", "Version 12.0");
    std::snprintf(id.szAppName, sizeof id.szAppName, "%s", "Tessary Application");
    HIMGTWAINSESSION session = nullptr;
    // Without a scanner no session starts, and the acquisition runs without one.
    if (ImgIsTwainAvailable(window) && ImgTwainInitSession(&session, &id) != IMG_SUCCESS)
        return false;
    // The session is closed before the result is looked at, so a failed scan leaves none open.
    bool acquired = ImgTwainAcquire(session, &scanned, request) == IMG_SUCCESS;
    if (session)
        ImgTwainEndSession(&session);
    if (!acquired)
        return false;
    IMGBITMAPHANDLE wide;
    acquired = ImgConvertBitmapDepth(&wide, &scanned, 32, IMG_ORDER_BGR) == IMG_SUCCESS;
    ImgFreeBitmap(&scanned);
    if (!acquired)
        return false;
    Adopt(wide);
    SetAlpha(m_clip, 255);
    return true;
}

bool LockedLTB::CreateFromDib(const BITMAPINFOHEADER* header)
{
    if (!header)
        return false;
    IMGBITMAPHANDLE bitmap;
    if (ImgConvertFromDIB(&bitmap, header) != IMG_SUCCESS)
        return false;
    Adopt(bitmap);
    return true;
}

void LockedLTB::ConvertColourOrder(Kernel::ColourOrder order)
{
    // Without pixels, or at 8 bits and fewer, there are no channels to swap and only the recorded
    // order changes; m_handle.Order stays as it was.
    if (order == GetColourOrder() || !m_allocated || GetBitsPerPixel() <= 8) {
        if (!m_allocated || GetBitsPerPixel() <= 8)
            m_colourOrder = order;
        return;
    }
    const int from = GetColourOrder() == Kernel::ColourOrder_RGB ? IMG_ORDER_RGB : IMG_ORDER_BGR;
    const int to = order == Kernel::ColourOrder_RGB ? IMG_ORDER_RGB : IMG_ORDER_BGR;
    // Each row is converted in place at its own depth. Both records of the order change after the
    // rows: this method goes by GetColourOrder, while ConvertForDisplay and Adopt go by the
    // handle.
    for (LONG y = 0; y < Height(); ++y)
        ImgConvertBuffer(ImgGetRow(&m_handle, y), Width(), GetBitsPerPixel(), GetBitsPerPixel(), from, to, nullptr, 0);
    m_handle.Order = to;
    m_colourOrder = order;
}

void LockedLTB::ResizeTo(LONG width, LONG height, int type)
{
    if (!m_allocated || (width == Width() && height == Height()))
        return;
    const UINT flags = type == 1 ? IMG_RESIZE_AVERAGE : type == 2 ? IMG_RESIZE_BILINEAR : IMG_RESIZE_NEAREST;
    if (ImgResizeBitmap(&m_handle, width, height, flags) != IMG_SUCCESS)
        return;
    // The clip is cut, not scaled: from 100 pixels wide, a picture reduced to 50 leaves a full
    // clip at 50, while one enlarged to 200 leaves it at 100.
    m_clip &= CRect(0, 0, Width(), Height());
}

void LockedLTB::ExpandCanvas(LONG dx, LONG dy, COLORREF colour)
{
    if ((dx == 0 && dy == 0) || !m_allocated)
        return;
    IMGBITMAPHANDLE grown;
    if (ImgCreateBitmap(&grown, Width() + dx, Height() + dy, GetBitsPerPixel()) != IMG_SUCCESS)
        return;
    grown.Order = m_handle.Order;
    grown.ViewPerspective = m_handle.ViewPerspective;
    grown.XResolution = m_handle.XResolution;
    grown.YResolution = m_handle.YResolution;
    ImgFillBitmap(&grown, colour);
    // The picture keeps its place at the top left.
    const LONG rows = std::min(Height(), grown.Height);
    // The smaller width also covers a negative dx, which crops: at 100 pixels and dx -20, 80 are
    // copied from each row. Rows go one by one because the two bitmaps' strides can differ.
    const size_t bytes = size_t(std::min(Width(), grown.Width)) * size_t(GetBytesPerPixel());
    for (LONG y = 0; y < rows; ++y)
        std::memcpy(ImgGetRow(&grown, y), ImgGetRow(&m_handle, y), bytes);
    // Adopt would widen the clip to the new canvas; the saved one keeps it on the area it had.
    const CRect clip = m_clip;
    Adopt(grown);
    m_clip = clip;
    m_clip &= CRect(0, 0, Width(), Height());
}

void LockedLTB::Filter(int a, int b)
{
    // The product is formed in 64 bits and then limited: b of 3 gives 30, a negative b gives 0,
    // and 300000000 gives INT_MAX instead of overflowing.
    if (m_allocated)
        ImgUnsharpMaskBitmap(&m_handle, a, int(std::clamp(LONGLONG(b) * 10, LONGLONG(0), LONGLONG(INT_MAX))));
}

bool LockedLTB::ConvertForDisplay(CDC* dc)
{
    if (!m_allocated || !dc || !dc->GetSafeHdc())
        return false;
    const HDC hdc = dc->GetSafeHdc();
    const int deviceBits = ::GetDeviceCaps(hdc, BITSPIXEL);
    if (deviceBits > 8)
        return true;
    std::vector<RGBQUAD> colours(256);
    UINT count = 0;
    if (deviceBits == 1) {
        colours[0] = RGBQUAD { 0, 0, 0, 0 };
        colours[1] = RGBQUAD { 255, 255, 255, 0 };
        count = 2;
    } else if ((count = ::GetDIBColorTable(hdc, 0, 256, colours.data())) == 0) {
        // GetDIBColorTable gives 0 unless a DIB section is selected in the device context, and the
        // selected palette is then asked. If that gives nothing either, count stays 0, no entry is
        // read and the function returns false.
        PALETTEENTRY entries[256];
        if (const auto palette = static_cast<HPALETTE>(::GetCurrentObject(hdc, OBJ_PAL)))
            count = ::GetPaletteEntries(palette, 0, 256, entries);
        for (UINT i = 0; i < count; ++i)
            colours[i] = RGBQUAD { entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0 };
    }
    IMGBITMAPHANDLE reduced;
    if (count == 0 || ImgColourReduce(&reduced, &m_handle, colours.data(), count, IMG_DITHER_DIFFUSION) != IMG_SUCCESS)
        return false;
    // Each pixel becomes its palette colour; alpha stays.
    const LONG bpp = GetBytesPerPixel();
    // The reduced bitmap holds one palette index a byte. The colour it stands for is written back
    // in the bitmap's own order, or as luminance at one byte a pixel.
    for (LONG y = 0; y < Height(); ++y) {
        const BYTE* index = ImgGetRow(&reduced, y);
        BYTE* row = ImgGetRow(&m_handle, y);
        for (LONG x = 0; x < Width(); ++x) {
            const RGBQUAD& c = reduced.Palette[index[x]];
            BYTE* p = row + x * bpp;
            if (bpp == 1) {
                p[0] = Luminance(c.rgbRed, c.rgbGreen, c.rgbBlue);
            } else if (m_handle.Order == IMG_ORDER_BGR) {
                p[0] = c.rgbBlue, p[1] = c.rgbGreen, p[2] = c.rgbRed;
            } else {
                p[0] = c.rgbRed, p[1] = c.rgbGreen, p[2] = c.rgbBlue;
            }
        }
    }
    ImgFreeBitmap(&reduced);
    return true;
}

Kernel::CBaseBitmap* LockedLTB::Clone() const
{
    auto* copy = new LockedLTB;
    IMGBITMAPHANDLE pixels;
    if (!m_allocated || ImgCopyBitmap(&pixels, &m_handle) != IMG_SUCCESS) {
        delete copy;
        return nullptr;
    }
    copy->Adopt(pixels);
    // Adopt takes the order from the handle, which can differ from the recorded one at 8 bits,
    // where ConvertColourOrder changes only the record; hence the members are copied after it.
    copy->m_colourOrder = m_colourOrder;
    copy->m_origin = m_origin;
    copy->m_clip = m_clip;
    return copy;
}

LockedBitmap* LockedLTB::CopyRect(const CRect& rect) const
{
    IMGBITMAPHANDLE part;
    if (!m_allocated || ImgCopyBitmapRect(&part, &m_handle, rect.left, rect.top, rect.Width(), rect.Height()) !=
                            IMG_SUCCESS)
        return nullptr;
    auto* copy = new LockedLTB;
    copy->Adopt(part);
    copy->m_colourOrder = m_colourOrder;
    copy->m_origin = m_origin;
    return copy;
}

LockedBitmap* LockedLTB::ExtractAlpha() const
{
    if (GetBitsPerPixel() != 32 || !GetBits())
        return nullptr;
    auto* alpha = new LockedLTB;
    if (!alpha->Create(Width(), Height(), 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0)) {
        delete alpha;
        return nullptr;
    }
    for (LONG y = 0; y < Height(); ++y) {
        const BYTE* in = GetBits(CPoint(0, y));
        BYTE* out = alpha->GetBits(CPoint(0, y));
        for (LONG x = 0; x < Width(); ++x)
            out[x] = in[x * 4 + 3];
    }
    return alpha;
}

// Storing writes a LONG size first: above 0 it counts the bytes of an encoded picture, and 0
// announces the raw form that ReadRaw takes. Reading follows that number, not the store setting,
// so documents of both kinds load under either setting.
void LockedLTB::Serialize(CArchive& ar)
{
    LockedBitmap::Serialize(ar);
    if (ar.IsStoring()) {
        if (s_storeAsImageFile && m_allocated) {
            HGLOBAL memory = nullptr;
            size_t size = 0;
            if (ImgSaveMemory(&m_handle, &memory, &size, IMG_FILE_JPEG, 24, kQualityFactor) != IMG_SUCCESS ||
                size > 0x7FFFFFFF)
                ThrowArchive(ar);
            const void* bytes = GlobalLock(memory);
            ar << LONG(size);
            ar.Write(bytes, UINT(size));
            GlobalUnlock(memory);
            GlobalFree(memory);
            return;
        }
        // Only the clipped part is kept: a 100 by 80 picture with the clip (10, 10, 60, 50) is
        // read back as 50 by 40. Without pixels the clip is emptied and 0 by 0 is written.
        CRect clip = m_clip;
        clip &= CRect(0, 0, Width(), Height());
        if (!m_allocated)
            clip.SetRectEmpty();
        ar << LONG(0) << kRawMarker << LONG(clip.Width()) << LONG(clip.Height()) << LONG(GetBitsPerPixel());
        const UINT rowBytes = UINT(clip.Width() * GetBytesPerPixel());
        for (LONG y = clip.top; y < clip.bottom; ++y)
            ar.Write(GetBits(CPoint(clip.left, y)), rowBytes);
        return;
    }

    LONG size = 0;
    ar >> size;
    if (size < 0)
        ThrowArchive(ar, CArchiveException::badSchema);
    if (size == 0) {
        ReadRaw(ar);
        return;
    }
    // Checked before the vector is sized, so a damaged count cannot ask for memory the archive
    // could never fill.
    CheckAvailable(ar, ULONGLONG(size));
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    ar.EnsureRead(bytes.data(), UINT(size));
    IMGBITMAPHANDLE loaded;
    ImgInitBitmapHandle(&loaded);
    if (ImgLoadMemory(bytes.data(), bytes.size(), &loaded, 32, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
        ThrowArchive(ar);
    Adopt(loaded);
    // Pictures files carry no alpha in this form.
    LockedBitmap::SetAlpha(CRect(0, 0, Width(), Height()), 255);
}

// The first value tells the two raw forms apart: the marker is negative and so cannot be a width,
// and whatever else is found there is the older form's width.
void LockedLTB::ReadRaw(CArchive& ar)
{
    LONG first = 0, height = 0, bits = 0;
    ar >> first;
    const bool current = first == kRawMarker;
    LONG width = first;
    if (current)
        ar >> width;
    ar >> height >> bits;
    if (width < 0 || height < 0 || width > IMG_MAX_SIDE || height > IMG_MAX_SIDE)
        ThrowArchive(ar, CArchiveException::badSchema);
    // An empty bitmap is written with the depth it has, none.
    if (current && (width == 0 || height == 0)) {
        Destroy();
        return;
    }
    if (bits != 8 && bits != 24 && bits != 32)
        ThrowArchive(ar, CArchiveException::badSchema);
    if (current) {
        // The rows must be there before the bitmap is made for them.
        CheckAvailable(ar, ULONGLONG(width) * ULONGLONG(height) * ULONGLONG(bits / 8));
        if (!Create(width, height, bits, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0))
            ThrowArchive(ar);
        const UINT rowBytes = UINT(width * GetBytesPerPixel());
        // Rows are read one at a time because the stored ones have no padding and those in memory
        // may.
        for (LONG y = 0; y < height; ++y)
            ar.EnsureRead(GetBits(CPoint(0, y)), rowBytes);
        return;
    }
    // The older form: one value, four more read and not used, then a byte
    // count of pixel memory. The count must describe the bitmap's pixel
    // memory (the last row's padding may be left out) and be in the archive,
    // so that a lying header makes no bitmap larger than its data.
    LONG unused = 0;
    DWORD ignored = 0;
    LONG count = 0;
    ar >> unused >> ignored >> ignored >> ignored >> ignored >> count;
    const LONGLONG rowBytes = LONGLONG(width) * (bits / 8);
    const LONGLONG padding = bits == 32 ? 0 : (4 - rowBytes % 4) % 4;
    const LONGLONG imageSize = (rowBytes + padding) * height;
    // For 5 by 2 pixels at 24 bits a row is 15 bytes plus 1, the image 32, so a count of 31 or 32
    // passes. An empty side, allowed in the current form, is refused here.
    if (width == 0 || height == 0 || count < 0 || count > imageSize || count < imageSize - padding)
        ThrowArchive(ar, CArchiveException::badSchema);
    CheckAvailable(ar, ULONGLONG(count));
    if (!Create(width, height, bits, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0))
        ThrowArchive(ar);
    ar.EnsureRead(GetBits(), UINT(count));
}
