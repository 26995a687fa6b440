// The engine's own decoder of 25 Mbit/s DV pictures: its dequantisation
// tables and their selector, the planes of one picture, and the placement of
// each segment's macroblocks by the superblock layout of 625/50 (4:2:0) and
// 525/60 (4:1:1). The transforms are the media layer's DV primitives.
#pragma once

#include <windef.h>

#include <dvvideo.h>

#include <cstddef>
#include <vector>

namespace QuarnAV {

class CBitmap;

class CDVSoftwareDecoder
{
public:
    static constexpr int TableCount = 14;

    // Builds the dequantisation tables and the selector.
    CDVSoftwareDecoder();

    // Decodes one frame into a top-down 24-bit bitmap. False, the bitmap not
    // touched, for a frame of neither DV size or whose size is not the one its
    // 50/60 flag names. A bitmap of another size than the frame's picture gets
    // what of the picture it covers, the rest black.
    bool DecodeFrame(const BYTE* frame, size_t frameBytes, CBitmap& bitmap);

    // The picture's planes as the last frame left them.
    bool Is625() const { return m_is625; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const BYTE* GetY() const { return m_y.data(); }
    const BYTE* GetCb() const { return m_cb.data(); }
    const BYTE* GetCr() const { return m_cr.data(); }
    int GetChromaStride() const { return m_chromaStride; }
    int GetChromaHeight() const { return m_chromaHeight; }
    // The dequantisation table of a block; 2-4-8 tables follow the 8-8 ones.
    const short* GetTable(int classNumber, int qno, bool mode248) const;
    int GetTableIndex(int classNumber, int qno) const { return m_selector[classNumber & 3][qno & 15]; }

    // The raster position of macroblock mb (0 to 4) of segment j of sequence s:
    // its luma origin, and for 525/60 whether it is one of the 16 x 16 squares
    // at the right edge.
    static void PlaceMacroblock(bool is625, int sequence, int segment, int mb, int& x, int& y, bool& square);
    // The DIF block where segment j of a sequence starts.
    static int SegmentStart(int segment);

private:
    void MakePlanes(bool is625);
    void DecodeSegment(const BYTE* segment, int sequence, int j);
    void StoreBlock(BYTE* plane, int stride, int x, int y, const short* samples);

    alignas(16) short m_coefficients[DVVIDEO_SEGMENT_BLOCKS][64] {};
    DVBlockInfo m_info[DVVIDEO_SEGMENT_BLOCKS] {};
    std::vector<short> m_tables; // 2 x 14 tables of 64
    int m_selector[4][16] {};

    bool m_is625 { false };
    bool m_hasPlanes { false };
    int m_width { 0 };
    int m_height { 0 };
    int m_chromaStride { 0 };
    int m_chromaHeight { 0 };
    std::vector<BYTE> m_y;
    std::vector<BYTE> m_cb;
    std::vector<BYTE> m_cr;
    std::vector<BYTE> m_bgr;
};

} // namespace QuarnAV
