/*
 * Carries out the Kernel's device painting with GDI calls. A static object's constructor runs
 * InstallDevicePainter as the module loads, and that hands Kernel::SetDevicePainter a pointer to
 * one painter, which is built on first use and so does not depend on the order of static
 * initialisation.
 */
#include <QuarnGDI/bitmaps/DevicePainter.h>

#include <Kernel/DevicePainter.h>

#include <afxdc.h>
#include <afxgdiobj.h>
#include <vngdi.h>

namespace QuarnGDI {

namespace {

class CGdiDevicePainter final : public Kernel::CDevicePainter
{
public:
    bool StretchBits(CDC* dc, const CRect& dest, const CRect& source, const BITMAPINFO& info,
                     const void* bits) override
    {
        // Device-independent bitmaps count a bottom-up source from the bottom row.
        const LONG height = info.bmiHeader.biHeight;
        // For height 100 and source rows 10 to 30, a bottom-up bitmap starts at 100 - 30 = 70; a
        // top-down one keeps 10.
        const int sourceY = height > 0 ? int(height - source.bottom) : int(source.top);
        return ::StretchDIBits(dc->m_hDC, dest.left, dest.top, dest.Width(), dest.Height(), source.left, sourceY,
                               source.Width(), source.Height(), bits, &info, DIB_RGB_COLORS, SRCCOPY)
            != 0;
    }

    int SetStretchMode(CDC* dc, int mode) override { return ::SetStretchBltMode(dc->m_hDC, mode); }

    void DrawLines(CDC* dc, COLORREF colour, const POINT* points, const DWORD* counts, DWORD lines) override
    {
        CPen pen;
        if (!pen.CreatePen(PS_SOLID, 1, colour))
            return;
        CPen* old = dc->SelectObject(&pen);
        for (DWORD line = 0; line < lines; ++line) {
            const DWORD count = counts[line];
            if (count > 0)
                dc->MoveTo(points[0]);
            for (DWORD i = 1; i < count; ++i)
                dc->LineTo(points[i].x, points[i].y);
            points += count;
        }
        // The pen must leave the device context before its destructor deletes the GDI object.
        if (old)
            dc->SelectObject(old);
    }
};

struct CInstallAtLoad
{
    CInstallAtLoad() { InstallDevicePainter(); }
};

const CInstallAtLoad g_installAtLoad;

} // namespace

void InstallDevicePainter()
{
    static CGdiDevicePainter painter;
    Kernel::SetDevicePainter(&painter);
}

} // namespace QuarnGDI
