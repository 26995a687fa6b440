// The bitmap interface shared by the program's raster bitmaps and the engine's
// frame bitmaps. A subclass supplies the size, depth, pixel memory and clip
// rectangle; the base derives pixel addresses, row steps and clearing from them,
// and keeps the colour order and row origin. Bitmaps are reference counted
// (CRefCount is a virtual base, so a subclass that also names it as a base keeps
// one count).
#pragma once

#include "PixelFormat.h"
#include "RefCount.h"

#include <afxobject.h>
#include <atltypes.h>

class CDC;

namespace Kernel {

// Which row comes first in memory.
enum BitmapOrigin : LONG {
    Origin_TopDown = 0,
    Origin_BottomUp = 1,
};

// The byte order of a pixel: 1 is the Windows device-independent order, blue at
// the lowest address; any other value red first.
enum ColourOrder : LONG {
    ColourOrder_RGB = 0,
    ColourOrder_BGR = 1,
};

class CBaseBitmap : public CObject, public virtual CRefCount
{
    DECLARE_DYNAMIC(CBaseBitmap)

public:
    ~CBaseBitmap() override = default;

    // The base's part: a 32-bit schema, the colour order and the row origin.
    void Serialize(CArchive& ar) override;

    virtual bool Create(LONG width, LONG height, LONG bitsPerPixel, ColourOrder order, BitmapOrigin origin) = 0;
    // Frees the pixels; the base has none.
    virtual void Destroy() {}

    virtual LONG Width() const = 0;
    virtual LONG Height() const = 0;
    virtual LONG GetBitsPerPixel() const = 0;
    // Bytes added to each row to make it a multiple of 4 bytes.
    virtual LONG GetScanlinePadding() const = 0;
    virtual ColourOrder GetColourOrder() const { return m_colourOrder; }
    virtual BitmapOrigin GetBitmapOrigin() const { return m_origin; }
    // Bytes from one picture row to the next, downwards: negative when the bottom
    // row comes first in memory.
    virtual LONG GetRowByteInc() const;

    // The address of pixel (x, y), y counted from the top of the picture; null
    // without pixels. Unchecked: callers stay inside the bitmap.
    virtual const BYTE* GetBits(const CPoint& point) const;
    virtual BYTE* GetBits(const CPoint& point);
    // The first byte of pixel memory; null without pixels.
    virtual const BYTE* GetBits() const = 0;
    virtual BYTE* GetBits() = 0;
    // The top-left pixel of the clip rectangle.
    virtual const BYTE* GetClipBits() const { return GetBits(GetClipRect().TopLeft()); }
    virtual BYTE* GetClipBits() { return GetBits(GetClipRect().TopLeft()); }
    virtual CRect GetClipRect() const = 0;
    // Returns the previous clip rectangle.
    virtual CRect SetClipRect(const CRect& rect) = 0;

    // Fills the clip rectangle, within the given rectangle when there is one, by
    // depth: 8 bits the colour's low byte, 16 its low 16 bits, 24 the bytes
    // colour & 0xFF, colour >> 8, colour >> 16 in memory order, 32 the bytes
    // colour >> 16, colour >> 8, colour & 0xFF, colour >> 24 (a colour reference
    // becomes blue, green, red with the top byte as alpha). Other depths stay.
    virtual void Clear(COLORREF colour, const CRect* rect = nullptr);

    // A new bitmap of the same kind with a copy of the pixels; the caller takes
    // its reference.
    virtual CBaseBitmap* Clone() const = 0;

    // From the depth: 8 and 24 bits their formats, 32 bits plain 32-bit; others unknown.
    virtual PixelFormat GetPixelFormat() const;
    virtual bool HasAlphaChannel() const { return GetPixelFormat() == PixelFormat_32Alpha; }

    // Draws the source rectangle (picture pixels, y from the top) stretched into
    // the destination rectangle of a device context, through the process's
    // device painter. 8-bit pixels are grey levels. False when nothing was drawn:
    // no pixels, no painter, a depth the device cannot take, or an empty source.
    bool PaintToDevice(CDC* dc, const CRect& dest, const CRect& source) const;
    // Unscaled: the destination's size of pixels from the source point.
    bool PaintToDevice(CDC* dc, const CRect& dest, const CPoint& source) const;

    LONG GetBytesPerPixel() const { return GetBitsPerPixel() / 8; }
    // The bytes of one row in memory, padding included; 0 for a bitmap without rows.
    LONG GetBytesPerScanline() const;
    bool IsTopDown() const { return GetBitmapOrigin() != Origin_BottomUp; }
    bool IsBottomUp() const { return GetBitmapOrigin() == Origin_BottomUp; }

protected:
    CBaseBitmap() = default;
    // Copies the colour order and origin; the new bitmap has its own count.
    CBaseBitmap(const CBaseBitmap& other)
        : CRefCount(), CObject(), m_colourOrder(other.m_colourOrder), m_origin(other.m_origin)
    {
    }
    CBaseBitmap& operator=(const CBaseBitmap& other)
    {
        m_colourOrder = other.m_colourOrder;
        m_origin = other.m_origin;
        return *this;
    }

    ColourOrder m_colourOrder { ColourOrder_BGR };
    BitmapOrigin m_origin { Origin_TopDown };
};

} // namespace Kernel
