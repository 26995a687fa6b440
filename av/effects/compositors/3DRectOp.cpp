/*
 * Renders the cards in list order, each in three stages: TransformFragment gives its geometry,
 * Shade writes a lit copy of the source pixels it shows, and Draw resamples that copy onto the
 * output. There is no depth sort, so a later card covers an earlier one whatever their distances.
 * Rectangles stay in logical frame pixels until they are shifted to a bitmap's own origin, and
 * transforms are chained in the order they are added. The light, ambient and specular settings are
 * only read here, so they must be set before ComposeInto runs.
 */
#include "effects/compositors/3DRectOp.h"

#include "effects/EffectRounding.h"

#include <Kernel/ProcessorFeatures.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <Raster/Deformer.h>
#include <Raster/Texture.h>

#include <array>
#include <cmath>

namespace QuarnAV::Compositors {

namespace {

// Rounded half up and held to a byte.
BYTE Lit(double value)
{
    // The negated test also sends a value that is not a number to 0, and the upper bound keeps
    // large ones out of the int conversion.
    if (!(value > 0))
        return 0;
    if (value >= 254.5)
        return 255;
    return BYTE(int(value + 0.5));
}

// The card's pixels, taken through the drawing transform, laid over the output
// where they fall inside area.
void Draw(CBitmap& output, const CBitmap& lit, const Q2DLtPlanar& toLit, const Q2DLtPlanar& projection,
          const CRect& area, float opacity)
{
    const CRect whole(0, 0, lit.Width(), lit.Height());
    Kernel::PixelFormat format = Kernel::PixelFormat_Unknown;
    if (Kernel::IsSSEAvailable()) {
        format = Texture::XfBlend(output, lit, toLit, area, whole, Texture::Blender_Over, opacity, true,
                                  Texture::Sampler_Bilinear);
    } else {
        // Resampled on its own, by a box when the card shrinks both ways, then
        // laid over what the cards before it left.
        Q2DLtGeneral remainder;
        Q2DLtScale scale;
        Q2DLtRotate rotation;
        Q2DLtTranslate translation;
        Q2DLtGeneral(projection).PolarDecompose(remainder, scale, rotation, translation);
        // Both axes must shrink for the box: scales of 0.5 and 0.8 take it, 0.5 and 1.2 take the
        // bicubic.
        const bool shrinks = std::fabs(scale.GetScaleX()) < 1 && std::fabs(scale.GetScaleY()) < 1;
        Kernel::CPtr<CBitmap> placed(output.Fresh(area.Size(), true));
        if (!placed || !placed->GetBits())
            return;
        placed->SetPixelFormat(Kernel::PixelFormat_32Alpha);
        Q2DLtPlanar toPlaced(Q2DLtTranslate(area.left, area.top));
        toPlaced += toLit;
        CDeformer deformer;
        deformer.PushResampleOption(shrinks ? Raster::Resample_Box : Raster::Resample_Bicubic);
        deformer.PushTransform(toPlaced);
        deformer.PushBitsPerPixel(32);
        const CRect inPlaced(0, 0, area.Width(), area.Height());
        if (deformer.Apply(*placed, lit, whole, inPlaced))
            format = Texture::Blend(output, *placed, area, area.TopLeft(), inPlaced, Texture::Blender_Over, opacity);
        deformer.PopBitsPerPixel();
        deformer.PopTransform();
        deformer.PopResampleOption();
    }
    // The format is still Unknown when the deformer fails, and the output then keeps the tag it
    // had.
    if (format != Kernel::PixelFormat_Unknown)
        output.SetPixelFormat(format);
}

} // namespace

CmdResult C3DRectOp::ComposeInto(COMPOSITORCOPYSTRUCT* job)
{
    const double w = m_projectRect.Width(), h = m_projectRect.Height();
    if (!(w > 0 && h > 0))
        return CmdResult_Done;
    const double d = m_distance, nearPlane = d / 4, k = nearPlane / d;
    // Frame pixels to picture-plane units: (0, 0) to (-k w / h, k), (w, h) to (k w / h, -k).
    const double s = 2 * k / h;
    const Q2DLtPlanar toPlane(Q2DMatrix3x3(s, 0, -k * w / h, 0, -s, k));
    const Q2DLtPlanar fromPlane = toPlane.GetInverse();
    CBitmap& output = *job->outputBitmap;

    for (const C3DRectFragment& fragment : m_fragments) {
        Quarn3D::Vector normal, view;
        Q2DLtPlanar projection;
        CRect pixels;
        if (!TransformFragment(fragment, m_projectRect, d, nearPlane, normal, view, projection, pixels))
            continue;
        const Kernel::CPtr<CBitmap>& source = fragment.fromA ? job->bitmapA : job->bitmapB;
        const CRect& logical = fragment.fromA ? job->rectA : job->rectB;
        const CRect& extent = fragment.fromA ? job->extentA : job->extentB;
        const CRect shown = logical & pixels;
        if (!source || shown.IsRectEmpty())
            continue;

        // A source pixel to the output pixel that shows it, and back.
        Q2DLtPlanar toOutput = toPlane;
        // The projection works in picture-plane units, so a pixel is taken into them, through it
        // and back out. A card seen edge on can collapse to a line, which has no inverse to draw
        // by.
        toOutput += projection;
        toOutput += fromPlane;
        if (!toOutput.HasInverse())
            continue;
        const Q2DLtPlanar toSource = toOutput.GetInverse();
        CRect reach = shown;
        toOutput.ApplyToMaxRect(reach);
        CRect area = job->requiredRect & job->outputExtent & reach;
        if (area.IsRectEmpty())
            continue;
        // Only now from logical to output bitmap coordinates: with the extent starting at 100,
        // column 150 becomes 50. The intersection above needs all its rectangles in logical ones.
        area -= job->outputExtent.TopLeft();

        if (source->GetBytesPerPixel() != 4)
            return CmdResult_Nothing;
        Kernel::CPtr<CBitmap> lit(source->Fresh(shown.Size(), false));
        if (!lit || !lit->GetBits())
            return CmdResult_Nothing;
        Shade(fragment, *source, shown - extent.TopLeft(), *lit, normal, view);

        // Runs the opposite way to toOutput, since drawing looks up a source position for an
        // output pixel: bitmap to logical, logical to source, then to the lit copy's own corner.
        Q2DLtPlanar toLit(Q2DLtTranslate(job->outputExtent.left, job->outputExtent.top));
        toLit += toSource;
        toLit += Q2DLtTranslate(-shown.left, -shown.top);
        Draw(output, *lit, toLit, projection, area, fragment.opacity);
    }
    return CmdResult_Done;
}

void C3DRectOp::Shade(const C3DRectFragment& f, const CBitmap& source, const CRect& shown, CBitmap& lit,
                      Quarn3D::Vector n, const Quarn3D::Vector& view) const
{
    // The side the camera sees is the lit one.
    if (n.Dot(view) < 0)
        n = -n;
    // Depends on the tilt alone, not on where the light is: facing the camera n.Z is -1 and the
    // intensity 1; at n.Z = -0.5 with ambient 0.1 it is 0.1 + 0.9 * 0.5 = 0.55; edge on, just the
    // ambient.
    const double diffuse = std::max(0.0f, -n.Z());
    const double intensity = m_ambient + (1 - m_ambient) * diffuse;
    const Quarn3D::Vector corner = f.matrix * Quarn3D::Vector(float(f.left), float(f.bottom), 0);
    // One corner settles which side of the whole plane the light is on. A card with an identity
    // matrix has n = (0, 0, -1), so the default light at z = 0.5 gives -0.5 and no highlight.
    const bool specular = m_specular > 0 && (m_light - corner).Dot(n) >= 0;

    const LONG width = shown.Width(), height = shown.Height();
    if (!specular) {
        // The intensity is the same all over a flat card, so 256 products replace three per pixel.
        std::array<BYTE, 256> table;
        for (int v = 0; v < 256; ++v)
            table[size_t(v)] = Lit(v * intensity);
        for (LONG row = 0; row < height; ++row) {
            const BYTE* from = source.GetBits(CPoint(shown.left, shown.top + row));
            BYTE* to = lit.GetBits(CPoint(0, row));
            for (LONG x = 0; x < width; ++x, from += 4, to += 4) {
                to[0] = table[from[0]], to[1] = table[from[1]], to[2] = table[from[2]];
                to[3] = from[3];
            }
        }
        return;
    }

    // The highlight: the light reflected about the normal, seen from the eye at
    // (0, 0, -D), fading out within 10 units of the light. The card's point
    // moves along a row by a fixed step, so it is stepped rather than mapped.
    const double dy = (f.top - f.bottom) / height, dx = (f.right - f.left) / width;
    const Quarn3D::Matrix& m = f.matrix;
    // A last row of 0, 0, 0, 1 means no perspective divide, so equal steps along the row are equal
    // steps in space; with another last row each pixel is mapped by itself.
    const bool affine = m(3, 0) == 0 && m(3, 1) == 0 && m(3, 2) == 0 && m(3, 3) == 1;
    const double step[3] = { m(0, 0) * dx, m(1, 0) * dx, m(2, 0) * dx };
    const float lx = m_light.X(), ly = m_light.Y(), lz = m_light.Z();
    const float nx = n.X(), ny = n.Y(), nz = n.Z();
    const float eyeZ = float(-m_distance);
    double y = f.top;
    for (LONG row = 0; row < height; ++row) {
        // Stepped before use, so a row is lit at its lower edge.
        y -= dy;
        const Quarn3D::Vector start = m * Quarn3D::Vector(float(f.left), float(y), 0);
        const BYTE* from = source.GetBits(CPoint(shown.left, shown.top + row));
        BYTE* to = lit.GetBits(CPoint(0, row));
        for (LONG i = 0; i < width; ++i, from += 4, to += 4) {
            Quarn3D::Vector q;
            if (affine)
                q.Set(float(start.X() + step[0] * i), float(start.Y() + step[1] * i), float(start.Z() + step[2] * i));
            else
                q = m * Quarn3D::Vector(float(f.left + dx * i), float(y), 0);
            // Towards the light, its length, and the fade with it.
            float tx = lx - q.X(), ty = ly - q.Y(), tz = lz - q.Z();
            const float reach2 = tx * tx + ty * ty + tz * tz;
            const float reach = 0.1f * std::sqrt(reach2);
            // Distance 5 gives 1 - 0.25 = 0.75; from 10 on it is 0 or less and the highlight is
            // skipped.
            const float fade = 1 - reach * reach;
            double shine = 0;
            if (fade > 0 && reach2 > 0) {
                const float inv = 1 / std::sqrt(reach2);
                tx *= inv, ty *= inv, tz *= inv;
                float ex = -q.X(), ey = -q.Y(), ez = eyeZ - q.Z();
                const float eyeLength = std::sqrt(ex * ex + ey * ey + ez * ez);
                if (eyeLength > 0)
                    ex /= eyeLength, ey /= eyeLength, ez /= eyeLength;
                // (2 (L.n) n - L) . E
                const float ln = tx * nx + ty * ny + tz * nz;
                const float c = 2 * ln * (nx * ex + ny * ey + nz * ez) - (tx * ex + ty * ey + tz * ez);
                // A negative c would turn positive under an even exponent and light the wrong
                // side, and a fractional exponent would give no number at all.
                if (c > 0)
                    shine = Power(c) * fade * m_specular;
            }
            for (int b = 0; b < 3; ++b) {
                const int v = from[b];
                // Halfway to white, so black shines too: v = 100 gives 177, and with shine 0.5 and
                // intensity 0.55 the byte is 88.5 + 55 = 143.5, rounded to 144.
                const int half = v + ((255 - v) >> 1);
                to[b] = Lit(half * shine + v * intensity);
            }
            to[3] = from[3];
        }
    }
}

double C3DRectOp::Power(double c) const
{
    // Whole exponents (the default is 5) by multiplying.
    const double e = m_specularExponent;
    // The bound holds the loop to 32 turns; an exponent of 0 gives 1, while 2.5 or a negative one
    // goes to pow.
    if (e >= 0 && e <= 32 && e == std::floor(e)) {
        double r = 1;
        for (int k = int(e); k > 0; --k)
            r *= c;
        return r;
    }
    return std::pow(c, e);
}

} // namespace QuarnAV::Compositors
