// Pictures of controls for the tests: what a drawing does to a 32-bit DIB,
// kept as PNG files under build/pictures/av/ui/ for a person to look at.
#pragma once

#include <QImage>
#include <afxdc.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

namespace AVUITestPictures {

inline QImage Picture(int width, int height, const std::function<void(CDC&)>& draw)
{
    BITMAPINFO info {};
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), width, -height, 1, 32 };
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), bitmap);
    draw(dc);
    ::GdiFlush();
    QImage picture = QImage(static_cast<const uchar*>(bits), width, height, width * 4, QImage::Format_RGB32).copy();
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    return picture;
}

inline void Keep(const QImage& picture, const char* name)
{
    std::filesystem::create_directories(VN_AVUI_PICTURES);
    picture.save(QString::fromUtf8((std::string(VN_AVUI_PICTURES) + "/" + name).c_str()));
}

inline COLORREF ColourAt(const QImage& picture, int x, int y)
{
    const QRgb p = picture.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

} // namespace AVUITestPictures
