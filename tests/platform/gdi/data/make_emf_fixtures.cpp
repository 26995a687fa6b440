// Writes the enhanced-metafile fixtures with Debian's libemf, a producer
// that no one here wrote, so that the player is checked against someone
// else's reading of the format. Not part of the build; to regenerate:
//   apt-get install libemf-dev
//   g++ make_emf_fixtures.cpp -o /tmp/mkemf -lEMF && /tmp/mkemf
#include <libEMF/emf.h>

#include <cstdio>

static void Shapes(const char *name)
{
    FILE *fp = fopen(name, "wb");
    RECT frame = {0, 0, 2540, 2540};  // one inch square, in .01 mm
    HDC dc = CreateEnhMetaFileWithFILEA(0, fp, &frame, "fixture\0shapes\0");
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    Rectangle(dc, 10, 10, 50, 50);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(dc, green);
    Ellipse(dc, 55, 55, 90, 90);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 5, 95, nullptr);
    LineTo(dc, 95, 95);
    POINT tri[3] = {{60, 10}, {90, 10}, {75, 40}};
    SelectObject(dc, blue);
    Polygon(dc, tri, 3);
    POINT zig[4] = {{10, 70}, {20, 60}, {30, 70}, {40, 60}};
    Polyline(dc, zig, 4);
    POINT bez[4] = {{10, 80}, {20, 70}, {30, 90}, {45, 80}};
    PolyBezier(dc, bez, 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(blue);
    DeleteObject(green);
    HENHMETAFILE mf = CloseEnhMetaFileWithFILE(dc);
    DeleteEnhMetaFile(mf);
    fclose(fp);
}

static void Mapped(const char *name)
{
    FILE *fp = fopen(name, "wb");
    RECT frame = {0, 0, 2540, 2540};
    HDC dc = CreateEnhMetaFileWithFILEA(0, fp, &frame, "fixture\0mapped\0");
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, 100, 100, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(dc, red);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 200, 200, 800, 800);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    HENHMETAFILE mf = CloseEnhMetaFileWithFILE(dc);
    DeleteEnhMetaFile(mf);
    fclose(fp);
}

int main()
{
    Shapes("libemf_shapes.emf");
    Mapped("libemf_mapped.emf");
    return 0;
}
