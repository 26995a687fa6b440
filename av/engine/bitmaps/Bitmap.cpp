/*
 * Keeps a picture's size, format, clip rectangle and pixel block together, and paints, copies and
 * archives them. The creation methods end in CreateEx, which checks the size through ImageBytes
 * before it takes memory from the allocator or adopts a given block. Loading applies the same size
 * rule to a stored record, so a bitmap read back meets the limits of one made here. A bitmap may
 * also exist without pixels: Fresh, Clone and Serialize each treat that as a valid state.
 */
#include "engine/bitmaps/Bitmap.h"

#include "engine/bitmaps/BlendCheckerboard.h"
#include "engine/archive/PersistRef.h"
#include "engine/memory/GlobalAllocator.h"

#include <Kernel/DevicePainter.h>

#include <afx.h>

#include <cstring>
#include <limits>

DECLARE_PERSIST_TYPENAME(QuarnAV::CBitmap, "class QuarnAV::CBitmap")

namespace QuarnAV {

namespace {

constexpr LONG DVWidth = 720;
constexpr LONGLONG DVFrameBytes525 = 120000;
constexpr LONGLONG DVFrameBytes625 = 144000;
// The largest side a stored picture may claim: beyond it a record is damaged,
// even when it claims no pixels (a bitmap 0 wide and a billion rows high).
constexpr LONG LargestStoredSide = 65536;
// Pixel blocks carry their size in 32 bits, header included.
constexpr LONGLONG LargestImage = LONGLONG(0xFFFFFFFFu - CMemBlock::HeaderSize);

// The bytes of a DV frame of that size; -1 for a size DV does not have.
LONGLONG DVFrameBytes(LONG width, LONG height)
{
    if (width != DVWidth)
        return -1;
    return height == 480 ? DVFrameBytes525 : height == 576 ? DVFrameBytes625 : -1;
}

// The bytes the pixels of that size and format take; -1 when there can be none.
LONGLONG ImageBytes(LONG width, LONG height, LONG format)
{
    if (format == Kernel::PixelFormat_DVFrame)
        return DVFrameBytes(width, height);
    // Formats other than DV go by rows, so a zero side gives 0 bytes, which is valid, while a
    // negative side or depth gives -1.
    return CBitmap::GetRequiredBufferSize(width, height, Kernel::BitsPerPixelOf(format));
}

[[noreturn]] void ThrowDamaged(CArchive& ar, int cause = CArchiveException::genericException)
{
    AfxThrowArchiveException(cause, ar.m_strFileName);
}

struct CRegisterBitmap
{
    CRegisterBitmap()
    {
        RegisterFactoryByTypeName<CBitmap>();
        RegisterFactory<CBitmap>("CBitmap");
    }
};

// Its constructor registers both names during static initialisation; nothing else needs to refer
// to it.
const CRegisterBitmap g_registerBitmap;

} // namespace

// The allocator is held as a plain pointer, so it must outlive the bitmap.
CBitmap::CBitmap(CMemAllocator* allocator) : m_allocator(allocator ? allocator : GetGlobalAllocator()) {}

// m_pixels is left out and starts null; Clone relies on this and adds a block of its own
// afterwards.
CBitmap::CBitmap(const CBitmap& other)
    : Kernel::CRefCount(), Kernel::CBaseBitmap(other), CPersist(other), m_width(other.m_width),
      m_height(other.m_height), m_bitsPerPixel(other.m_bitsPerPixel), m_padding(other.m_padding),
      m_format(other.m_format), m_clip(other.m_clip), m_allocator(other.m_allocator)
{
}

CBitmap::~CBitmap() = default;

LONGLONG CBitmap::GetRequiredBufferSize(LONG width, LONG height, LONG bitsPerPixel)
{
    if (width < 0 || height < 0 || bitsPerPixel < 0)
        return -1;
    // A row of 5 pixels at 24 bits is 15 bytes, rounded up to 16.
    const LONGLONG row = ((LONGLONG(width) * (bitsPerPixel / 8) + 3) / 4) * 4;
    // Saturates rather than wrapping, so an absurd size never looks small.
    const __int128 bytes = __int128(row) * height;
    // The product can pass 63 bits: two sides near 2^31 at 32 bits need about 2^64 bytes. The
    // saturated value then fails the LargestImage test in CreateEx.
    return bytes > std::numeric_limits<LONGLONG>::max() ? std::numeric_limits<LONGLONG>::max() : LONGLONG(bytes);
}

LONG CBitmap::GetRequiredPadding(LONG width, LONG bitsPerPixel)
{
    const LONGLONG bytes = LONGLONG(width) * (bitsPerPixel / 8);
    // Must round as GetRequiredBufferSize does: 5 pixels at 24 bits give 16 - 15 = 1 byte of
    // padding.
    return LONG(((bytes + 3) / 4) * 4 - bytes);
}

bool CBitmap::CreateEx(LONG width, LONG height, PixelFormat format, bool zero, bool topDown, CMemBlock* block)
{
    // The checks come before any field is written, so a refused size, format or block leaves the
    // bitmap as it was.
    if (width < 0 || height < 0)
        return false;
    const LONGLONG image = ImageBytes(width, height, format);
    if (image < 0 || image > LargestImage)
        return false;
    // A larger block is accepted, so GetByteCount may report more than the image needs.
    if (block && LONGLONG(block->GetSize()) < image)
        return false;

    m_format = format;
    m_width = width;
    m_height = height;
    m_clip = CRect(0, 0, width, height);
    // DV data is a compressed frame without rows, so depth, padding and origin are not set for it.
    if (format != Kernel::PixelFormat_DVFrame) {
        m_bitsPerPixel = Kernel::BitsPerPixelOf(format);
        m_origin = topDown ? Kernel::Origin_TopDown : Kernel::Origin_BottomUp;
        m_padding = GetRequiredPadding(width, m_bitsPerPixel);
    }
    // The cast cannot cut the size short, as LargestImage is below 2^32.
    if (!block)
        return m_allocator->AllocBlock(m_pixels, DWORD(image), zero);
    // Taking over the block's allocator makes later Fresh and Clone calls draw from the same
    // memory as this picture.
    m_allocator = block->GetAllocator();
    m_pixels = block;
    return true;
}

// The pixels hold whatever the block held before, so the caller must write them before reading;
// rows are bottom-up.
bool CBitmap::CreateUninit(LONG width, LONG height, PixelFormat format)
{
    return CreateEx(width, height, format, false, false);
}

// Turns a depth into a format: 32 bits becomes the alpha format, and depths other than 8, 24 and
// 32 fail. The colour order is ignored because GetColourOrder reports BGR for every bitmap. The
// pixels start cleared.
bool CBitmap::Create(LONG width, LONG height, LONG bitsPerPixel, Kernel::ColourOrder, Kernel::BitmapOrigin origin)
{
    PixelFormat format;
    switch (bitsPerPixel) {
    case 8:
        format = Kernel::PixelFormat_8;
        break;
    case 24:
        format = Kernel::PixelFormat_24;
        break;
    case 32:
        format = Kernel::PixelFormat_32Alpha;
        break;
    default:
        return false;
    }
    return CreateEx(width, height, format, true, origin == Kernel::Origin_TopDown);
}

void CBitmap::Destroy()
{
    // Only the pixels go; size, format and clip rectangle stay, so Width still answers and Fresh
    // now returns an empty bitmap.
    m_pixels.Reset();
}

CBitmap* CBitmap::Fresh(const CSize& size, bool zero) const
{
    auto* fresh = new CBitmap(m_allocator);
    // Without pixels here the requested size is not used and the result keeps its initial -1
    // sides. Null means CreateEx failed.
    if (m_pixels && !fresh->CreateEx(size.cx, size.cy, m_format, zero, IsTopDown())) {
        delete fresh;
        return nullptr;
    }
    return fresh;
}

Kernel::CBaseBitmap* CBitmap::Clone() const
{
    auto* copy = new CBitmap(*this);
    // A bitmap without pixels still yields a copy, holding just the fields; null is kept for a
    // failed allocation.
    if (!m_pixels)
        return copy;
    if (!copy->CreateEx(m_width, m_height, m_format, true, m_origin != Kernel::Origin_BottomUp)) {
        delete copy;
        return nullptr;
    }
    const LONGLONG image = ImageBytes(m_width, m_height, m_format);
    // Copies the image size, not the block size: a 5 x 2 picture at 24 bits copies 32 bytes even
    // from a block of 40.
    std::memcpy(copy->m_pixels->GetData(), m_pixels->GetData(), size_t(image));
    return copy;
}

CRect CBitmap::SetClipRect(const CRect& rect)
{
    CRect previous = m_clip;
    m_clip = rect;
    return previous;
}

CRect CBitmap::BlendToDevice(CDC* dc, const CRect& target, const CRect& source, bool blend) const
{
    const CRect nothing(0, 0, 0, 0);
    if (target.IsRectEmpty())
        return nothing;
    // These formats are blended in memory first and then painted as opaque 24-bit pixels; the
    // others go straight to the device below.
    if (blend
        && (m_format == Kernel::PixelFormat_32Alpha || m_format == Kernel::PixelFormat_32Transparent
            || m_format == Kernel::PixelFormat_32PartAlpha)) {
        Kernel::CPtr<CBitmap> board(new CBitmap(m_allocator));
        // The board has the target's size, so painting it needs no further scaling, and it can
        // stay uncleared because the blend writes each of its pixels.
        if (!board->CreateEx(target.Width(), target.Height(), Kernel::PixelFormat_24, false, true))
            return nothing;
        // Fails when the source rectangle is empty or reaches outside this picture, and then
        // nothing is painted.
        if (!Cmd::BlendCheckerboard(*board, RGB(0, 0, 0), RGB(64, 64, 64), *this, source))
            return nothing;
        return board->PaintToDevice(dc, target, CPoint(0, 0)) ? target : nothing;
    }
    Kernel::CDevicePainter* painter = Kernel::GetDevicePainter();
    if (!painter || !dc)
        return nothing;
    const int previous = painter->SetStretchMode(dc, Kernel::StretchMode_ColourOnColour);
    const bool painted = PaintToDevice(dc, target, source);
    // The mode belongs to the caller's device context, so it is put back whether or not painting
    // worked.
    painter->SetStretchMode(dc, previous);
    return painted ? target : nothing;
}

// Both directions must keep the same field order: schema, base class, sizes and format, clip
// rectangle, byte count, pixels.
void CBitmap::Serialize(CArchive& ar)
{
    SerializeSchema(ar, Schema);
    Kernel::CBaseBitmap::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_width << m_height << m_bitsPerPixel << m_padding << LONG(m_format) << LONG(m_origin);
        ar << LONG(m_clip.left) << LONG(m_clip.top) << LONG(m_clip.right) << LONG(m_clip.bottom);
        // This is the size of the block, which may exceed the image; loading allows for that.
        const DWORD count = GetByteCount();
        ar << count;
        if (count)
            ar.Write(m_pixels->GetData(), count);
        return;
    }

    // Values are read into locals so that a record refused below leaves this class's own fields
    // unchanged.
    LONG width = 0, height = 0, bits = 0, padding = 0, format = 0, origin = 0;
    LONG left = 0, top = 0, right = 0, bottom = 0;
    DWORD count = 0;
    ar >> width >> height >> bits >> padding >> format >> origin;
    ar >> left >> top >> right >> bottom;
    ar >> count;

    // Everything is checked before any memory is taken: the pixels that drawing
    // will read must all be there.
    const bool empty = width == -1 && height == -1 && format == Kernel::PixelFormat_Unknown;
    // The state of a newly constructed bitmap, the one case where negative sides are accepted; it
    // cannot carry pixels.
    if (empty) {
        if (count != 0)
            ThrowDamaged(ar);
    } else {
        const LONGLONG image = ImageBytes(width, height, format);
        if (image < 0 || image > LargestImage || width > LargestStoredSide || height > LargestStoredSide)
            ThrowDamaged(ar);
        if (format != Kernel::PixelFormat_DVFrame) {
            // Depth and padding follow from format and width, so a stored pair that disagrees
            // would make row steps miss the real rows. At 24 bits and 5 wide, just a padding of 1
            // passes.
            if (bits != Kernel::BitsPerPixelOf(format) || padding != GetRequiredPadding(width, bits))
                ThrowDamaged(ar);
            if (origin != Kernel::Origin_TopDown && origin != Kernel::Origin_BottomUp)
                ThrowDamaged(ar);
        } else {
            // A DV frame has no pixel rows: whatever depth was stored with it, none
            // is read back, so nothing can walk rows through its block.
            bits = -1;
            padding = -1;
            origin = Kernel::Origin_TopDown;
        }
        // The clip rectangle may be empty but must lie within the picture: for 5 x 2, a right edge
        // of 5 passes and 6 does not.
        if (left < 0 || top < 0 || left > right || top > bottom || right > width || bottom > height)
            ThrowDamaged(ar);
        // A count of 0 means a size without pixels, and a surplus is allowed: an image of 32 bytes
        // accepts 40 but not 31.
        if (count != 0 && LONGLONG(count) < image)
            ThrowDamaged(ar);
    }
    // A count beyond what the archive can still supply fails here, before a block of that size is
    // requested.
    if (ULONGLONG(count) > ar.GetAvailableBound())
        ThrowDamaged(ar, CArchiveException::endOfFile);

    CMemBlockPtr pixels;
    if (count) {
        if (!m_allocator->AllocBlock(pixels, count, false))
            AfxThrowMemoryException();
        // Throws when the archive ends early; the members are assigned after it, so they never
        // describe pixels that were not fully read.
        ar.EnsureRead(pixels->GetData(), count);
    }
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bits;
    m_padding = padding;
    m_format = PixelFormat(format);
    m_origin = Kernel::BitmapOrigin(origin);
    m_clip = CRect(left, top, right, bottom);
    if (count)
        m_pixels = pixels;
}

} // namespace QuarnAV
