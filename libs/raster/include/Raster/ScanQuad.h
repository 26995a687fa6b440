// The quadrilateral scanner: four vertices, each with up to four channel
// values, filled into a bitmap with the channels interpolated bilinearly
// across the quadrilateral (exactly the corner values at the corners, the
// bilinear blend of them inside). Pixels are sampled at their centres and
// only the bitmap's clip rectangle is written; the vertices may come in
// either turning sense.
#pragma once

#include <Kernel/BaseBitmap.h>

// One vertex: channels 0-3, the device point, and the source parameters
// (carried for the caller; the scanner does not read them).
struct CPolyScan_Vertex
{
    double channel[4] {};
    double x { 0 };
    double y { 0 };
    double u { 0 };
    double v { 0 };
};

class CPolyScan_Polygon
{
public:
    static constexpr int MaxVertices = 4;

    explicit CPolyScan_Polygon(Kernel::CBaseBitmap* bitmap) : m_bitmap(bitmap) {}
    virtual ~CPolyScan_Polygon() = default;

    // The vertices' bounds meet the clip rectangle (false for non-finite points).
    virtual bool IsVisible() const;
    virtual void PolyScan() = 0;

    Kernel::CBaseBitmap* GetBitmap() const { return m_bitmap; }

    CPolyScan_Vertex m_vertices[MaxVertices];
    int m_count { 0 };
    // What the channels become; see CScanQuad's option bits.
    DWORD m_options { 0 };

protected:
    Kernel::CBaseBitmap* m_bitmap;
};

class CScanQuad : public CPolyScan_Polygon
{
public:
    // Channels 0, 1, 2 are red, green and blue (an 8-bit bitmap takes
    // channel 0); channel 3 the fourth byte of a 32-bit pixel when asked,
    // else that byte becomes 255.
    static constexpr DWORD WriteChannel0 = 0x01;
    static constexpr DWORD WriteChannel1 = 0x02;
    static constexpr DWORD WriteChannel2 = 0x04;
    static constexpr DWORD WriteChannel3 = 0x08;
    // Values held to 0..255 (otherwise wrapped to a byte).
    static constexpr DWORD Clamp = 0x10;
    // Rounded to nearest (otherwise truncated).
    static constexpr DWORD Round = 0x20;
    // Three colour channels, held and rounded: what the mesh scan asks for.
    static constexpr DWORD ColourOptions = 0x37;

    explicit CScanQuad(Kernel::CBaseBitmap* bitmap) : CPolyScan_Polygon(bitmap) {}

    // Fills the four vertices' quadrilateral; nothing for fewer vertices or a
    // bitmap of another depth than 8, 24 or 32 bits.
    void PolyScan() override;
};
