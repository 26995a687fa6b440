/*
 * Maps between engine format numbers and pairs of FourCC code and bit count, and chooses the
 * formats to ask for at a given frame size. The table's row number is the format number, so both
 * lookups work on the same array. I420 is treated apart, being dropped for frames above a size
 * limit that comes from the engine's standards table. CDXFourCCList is independent of this and
 * ranks formats in a table its caller supplies.
 */
#include "export/dx/FourCC.h"

#include "engine/formats/StandardVideoRender.h"

namespace QuarnAV {

namespace {

// Packs the first character into the lowest byte, as FourCC codes are stored: "YUY2" gives
// 0x32595559. The array type admits only four characters and the terminator.
constexpr DWORD Code(const char (&text)[5])
{
    return DWORD(BYTE(text[0])) | DWORD(BYTE(text[1])) << 8 | DWORD(BYTE(text[2])) << 16 | DWORD(BYTE(text[3])) << 24;
}

// Row order is fixed by QuarnFourCC: I420 must stay at row 20 and uncompressed 24-bit RGB at row
// 38. A row inserted in the middle would renumber the formats after it.
const CFourCC kTable[QuarnFourCC_Count] = {
    { Code("IYU2"), 24 }, { Code("YUY2"), 16 }, { Code("UYVY"), 16 }, { Code("cyuv"), 16 }, { Code("IUYV"), 16 },
    { Code("UYNV"), 16 }, { Code("V422"), 16 }, { Code("Y422"), 16 }, { Code("YUNV"), 16 }, { Code("YVYU"), 16 },
    { Code("Y42T"), 16 }, { Code("YV12"), 12 }, { Code("IYUV"), 12 }, { Code("NV12"), 12 }, { Code("NV21"), 12 },
    { Code("IMC1"), 12 }, { Code("IMC2"), 12 }, { Code("IMC3"), 12 }, { Code("IMC4"), 12 }, { Code("IY41"), 12 },
    { Code("I420"), 12 }, { Code("CLPL"), 12 }, { Code("CLJR"), 8 },  { Code("IYU1"), 12 }, { Code("Y411"), 16 },
    { Code("Y41P"), 12 }, { Code("Y41T"), 12 }, { Code("YVU9"), 12 }, { Code("YUV9"), 12 }, { Code("IF09"), 9 },
    { Code("Y211"), 8 },  { Code("GREY"), 8 },  { Code("Y800"), 8 },  { Code("Y8  "), 8 },  { 0, 1 },
    { 0, 4 },             { 0, 8 },             { 0, 16 },            { 0, 24 },            { 0, 32 },
    { Code("RGB2"), 1 },  { Code("RGB2"), 4 },  { Code("RGB2"), 8 },  { Code("RGB2"), 16 }, { Code("RGB2"), 24 },
    { Code("RGB2"), 32 }, { 1, 8 },             { Code("RLE8"), 8 },  { 2, 4 },             { Code("RLE4"), 4 },
    { 3, 16 },            { 3, 24 },            { 3, 32 },            { Code("RGBA"), 16 }, { Code("RGBA"), 32 },
    { Code("RGBT"), 16 }, { Code("RGBT"), 32 },
};

// YUY2, UYVY, I420, then uncompressed and RGB2 of 32, 24, 16 and 8 bits.
const QuarnFourCC kWanted[] = { QuarnFourCC(1),  QuarnFourCC(2),  QuarnFourCC(20), QuarnFourCC(39),
                                QuarnFourCC(45), QuarnFourCC(38), QuarnFourCC(44), QuarnFourCC(37),
                                QuarnFourCC(43), QuarnFourCC(36), QuarnFourCC(42) };

// Whether the frame is larger than the PAL VCD picture; null row: unknown.
const tagVideoRender* Limit()
{
    return GetStandardVideoRender(AnalogVideoStandard_PAL, OutputMedia_VCD);
}

bool Larger(const SIZE& size, const tagVideoRender& limit)
{
    // One side over the limit is enough; a frame of exactly the limit's size is not larger.
    return size.cx > limit.width || size.cy > limit.height;
}

} // namespace

CFourCC CFourCC::GetFourCC(QuarnFourCC value)
{
    return value >= 0 && value < QuarnFourCC_Count ? kTable[value] : CFourCC(0, 0);
}

QuarnFourCC CFourCC::GetQuarnFourCC(const CFourCC& format)
{
    for (LONG i = 0; i < QuarnFourCC_Count; ++i)
        if (kTable[i] == format)
            return QuarnFourCC(i);
    // Code and bits must both match, so YUY2 with 12 bits is not found although YUY2 with 16 is
    // row 1.
    return QuarnFourCC_None;
}

bool CFourCC::IsValidFourCC(const SIZE& size) const
{
    // With no limit row, no format counts as valid, and the wanted list below likewise gets
    // nothing appended while still answering S_OK.
    const tagVideoRender* limit = Limit();
    if (!limit)
        return false;
    return !(Larger(size, *limit) && GetQuarnFourCC() == QuarnFourCC_I420);
}

HRESULT CFourCC::StaticGetWantedFourCCList(const SIZE& size, CList<CFourCC, const CFourCC&>& list)
{
    const tagVideoRender* limit = Limit();
    if (!limit)
        return S_OK;
    for (QuarnFourCC value : kWanted)
        if (!(value == QuarnFourCC_I420 && Larger(size, *limit)))
            list.AddTail(GetFourCC(value));
    return S_OK;
}

namespace DX {

int CDXFourCCList::Rank(DWORD fourCC, DWORD bpp) const
{
    if (!m_table)
        return -1;
    // In the search by bits an entry's code is ignored: with the entries YUY2/16 and 0/24, code 0
    // with 16 bits ranks 0 and with 24 bits ranks 1.
    const bool byBits = fourCC == 0 || fourCC == 3;
    for (int i = 0;; ++i) {
        const DWORD key = byBits ? m_table[i].bpp : m_table[i].fourCC;
        // The end mark is tested before the match, so searching for all bits set gives -1 instead
        // of running past the table.
        if (key == DWORD(-1))
            return -1;
        if (key == (byBits ? bpp : fourCC))
            return i;
    }
}

} // namespace DX

} // namespace QuarnAV
