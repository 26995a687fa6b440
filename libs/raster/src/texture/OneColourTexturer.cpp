/*
 * Supplies a texturer that paints a four-cornered polygon in a single colour, by giving the quad
 * scanner the same channels at each vertex so that its interpolation comes out constant.
 */
#include <Raster/ScanQuad.h>
#include <Raster/TextureBase.h>

#include <algorithm>

namespace Texture {

namespace {

class COneColourTexturer : public CTextureBase
{
public:
    explicit COneColourTexturer(const float colour[4])
    {
        // Scanner channels run red, green, blue, alpha; levels in bytes.
        const int order[4] = { 2, 1, 0, 3 };
        // The colour arrives as blue, green, red, alpha: 0, 0.5, 1, 1 becomes 255, 127.5, 0, 255.
        for (int c = 0; c < 4; ++c)
            m_channel[c] = 255.0 * std::clamp(double(colour[order[c]]), 0.0, 1.0);
    }

    bool FillPolygon(Kernel::CBaseBitmap& bitmap, const double x[], const double y[], int count) const override
    {
        const LONG bits = bitmap.GetBitsPerPixel();
        if (count != CPolyScan_Polygon::MaxVertices || (bits != 8 && bits != 24 && bits != 32))
            return false;
        CScanQuad scan(&bitmap);
        for (int v = 0; v < count; ++v) {
            scan.m_vertices[v].x = x[v];
            scan.m_vertices[v].y = y[v];
            std::copy(m_channel, m_channel + 4, scan.m_vertices[v].channel);
        }
        scan.m_count = CPolyScan_Polygon::MaxVertices;
        scan.m_options = CScanQuad::ColourOptions | CScanQuad::WriteChannel3;
        // PolyScan returns nothing, so visibility is asked here to let the caller know when the
        // polygon misses the clip rectangle.
        if (!scan.IsVisible())
            return false;
        scan.PolyScan();
        return true;
    }

private:
    double m_channel[4] {};
};

} // namespace

std::unique_ptr<CTextureBase> CTextureBase::CreateTexturer(const float colour[4])
{
    return std::make_unique<COneColourTexturer>(colour);
}

} // namespace Texture
