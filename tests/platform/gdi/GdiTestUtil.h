// A memory DC over a 32-bit top-down DIB section whose pixels tests read
// and write directly.
#pragma once
#include <afxgdi.h>
#include <vngdi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Owns a memory DC and the 32-bit DIB section selected into it, so what GDI draws through dc()
// shows up in the words that at(), Pixels() and CountNot() read. At 32 bits a row has no padding,
// which is why pixel (x, y) is simply word y * width + x. Coordinates are not checked against the
// size. Copying is deleted because the destructor releases the handles.
class Surface {
public:
    Surface(int w, int h, uint32_t fill = 0x00FFFFFF) : m_w(w), m_h(h)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height makes the rows run top down, so row 0 in memory is GDI's y = 0.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        m_dc = CreateCompatibleDC(nullptr);
        m_bm = CreateDIBSection(m_dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<uint32_t *>(bits);
        m_old = SelectObject(m_dc, m_bm);
        Fill(fill);
    }
    ~Surface()
    {
        // The bitmap has to leave the DC first, since GDI does not delete a bitmap that is still
        // selected.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bm);
        DeleteDC(m_dc);
    }
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bm; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    uint32_t &at(int x, int y) { return m_bits[(size_t)y * m_w + x]; }
    uint32_t at(int x, int y) const { return m_bits[(size_t)y * m_w + x]; }
    void Fill(uint32_t v) { std::fill(m_bits, m_bits + (size_t)m_w * m_h, v); }
    std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(m_bits, m_bits + (size_t)m_w * m_h); }
    // Pixels that differ from `v`.
    int CountNot(uint32_t v) const
    {
        int n = 0;
        for (size_t i = 0; i < (size_t)m_w * m_h; ++i) n += m_bits[i] != v;
        return n;
    }

private:
    int m_w, m_h;
    HDC m_dc = nullptr;
    HBITMAP m_bm = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t *m_bits = nullptr;
};

// 0x00RRGGBB, the pixel a COLORREF gives at 32 bits.
inline uint32_t Px(COLORREF c) { return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c); }

// The environment variable wins over the compiled-in directory, and the current directory is the
// last resort.
inline std::string TestData(const char *name)
{
    const char *dir = std::getenv("VN_TEST_DATA");
#ifdef VN_GDI_TEST_DATA
    if (!dir) dir = VN_GDI_TEST_DATA;
#endif
    return std::string(dir ? dir : ".") + "/" + name;
}
