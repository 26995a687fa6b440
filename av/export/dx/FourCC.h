// Pixel formats of capture devices by FourCC code and bit count, numbered as
// the engine knows them (QuarnFourCC, the values of the capture option
// GO_VideoFourCC), and the formats the capture code wants for a frame size.
#pragma once

#include <afxtempl.h>
#include <windef.h>
#include <wingdi.h>

namespace QuarnAV {

// 0 to 56, the rows of the engine's table; -1 for none.
enum QuarnFourCC : LONG {
    QuarnFourCC_None = -1,
    QuarnFourCC_YUY2 = 1,
    QuarnFourCC_UYVY = 2,
    QuarnFourCC_I420 = 20,
    QuarnFourCC_RGB24 = 38,
    QuarnFourCC_Count = 57,
};

class CFourCC
{
public:
    // Uncompressed 24-bit RGB.
    CFourCC() = default;
    CFourCC(DWORD fourCC, DWORD bpp) : m_fourCC(fourCC), m_bpp(bpp) {}
    explicit CFourCC(const BITMAPINFOHEADER& header) : CFourCC(header.biCompression, header.biBitCount) {}
    // A value outside the table gives code 0 with 0 bits.
    explicit CFourCC(QuarnFourCC value) { *this = GetFourCC(value); }
    virtual ~CFourCC() = default;
    CFourCC(const CFourCC&) = default;
    CFourCC& operator=(const CFourCC&) = default;
    CFourCC& operator=(const BITMAPINFOHEADER& header) { return *this = CFourCC(header); }
    CFourCC& operator=(QuarnFourCC value) { return *this = GetFourCC(value); }

    DWORD GetFourCC() const { return m_fourCC; }
    void SetFourCC(DWORD fourCC) { m_fourCC = fourCC; }
    DWORD GetBpp() const { return m_bpp; }
    void SetBpp(DWORD bpp) { m_bpp = bpp; }
    bool operator==(const CFourCC& other) const { return m_fourCC == other.m_fourCC && m_bpp == other.m_bpp; }
    bool operator!=(const CFourCC& other) const { return !(*this == other); }

    // False only for I420 in a frame larger than the PAL VCD picture.
    virtual bool IsValidFourCC(const SIZE& size) const;
    QuarnFourCC GetQuarnFourCC() const { return GetQuarnFourCC(*this); }

    static CFourCC GetFourCC(QuarnFourCC value);
    // The first row with the same code and bits, or -1.
    static QuarnFourCC GetQuarnFourCC(const CFourCC& format);
    // Appends the wanted formats in order of preference, without I420 for a
    // frame larger than the PAL VCD picture. Answers 0.
    static HRESULT StaticGetWantedFourCCList(const SIZE& size, CList<CFourCC, const CFourCC&>& list);

private:
    DWORD m_fourCC { 0 };
    DWORD m_bpp { 24 };
};

namespace DX {

struct tagFourCCEntry
{
    DWORD fourCC;
    DWORD bpp;
};

// Ranks formats by their place in a preference table that ends with an
// entry of all bits set in the column searched: the bit count for
// uncompressed RGB and bit fields (codes 0 and 3), the code otherwise.
class CDXFourCCList
{
public:
    explicit CDXFourCCList(const tagFourCCEntry* table) : m_table(table) {}
    virtual ~CDXFourCCList() = default;
    // The entry's index, or -1.
    int Rank(DWORD fourCC, DWORD bpp) const;

private:
    const tagFourCCEntry* m_table;
};

} // namespace DX

} // namespace QuarnAV
