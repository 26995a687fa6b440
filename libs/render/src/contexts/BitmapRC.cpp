/*
 * Draws paths, coverage masks and pictures into a 32-bit premultiplied bitmap, within both the
 * context's clip and that of the draw state. Paths and picture outlines become coverage in the
 * thread's scan converter, and a painter made from the fill supplies the pixels blended through
 * it. After BeginSettling the same calls leave the bitmap alone and record in m_pSettled what they
 * would cover, object by object; DrawSettled paints a record once settling is off, and DropSettled
 * discards them all. The alpha variant starts transparent, can be scaled by a mask and gives out a
 * copy with plain colours.
 */
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/DrawModeColourCount.h>
#include <QuarnGDI/contexts/DrawState.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/fills/FillSolid.h>
#include "contexts/ClipMask.h"
#include "contexts/SettledPixels.h"
#include "text/TextOutline.h"
#include <typeinfo>
#include "bitmaps/Composite.h"
#include "GDIInternal.h"
#include "fills/Painters.h"
#include "bitmaps/ScanConverter.h"
#include <Kernel/ProcessorFeatures.h>

namespace QuarnGDI {

namespace {

// The canvas borrows the bitmap's pixels, starting at row 0 and stepping by the bitmap's own row
// increment, so it is only for use while the bitmap keeps its buffer.
Detail::CCanvas BitmapCanvas(CLtBitmap &b, const CRect &clip)
{
    Detail::CCanvas c;
    c.bits = b.GetBits(CPoint(0, 0));
    c.stride = b.GetRowByteInc();
    c.width = b.Width();
    c.height = b.Height();
    c.clip = clip;
    return c;
}

// The code below reads and writes rows as DWORDs with alpha on top, then red, green and blue. Any
// other depth or colour order would be misread, so drawing returns early when this is false.
bool UsableTarget(const CLtBitmap *b)
{
    return b && b->IsValid() && b->GetBitsPerPixel() == 32 && b->GetColourOrder() == Kernel::ColourOrder_BGR;
}

// The thread's scan converter, holding the path's rings.
Detail::CScanConverter &ConverterOf(const CDevicePath &path)
{
    // Each call empties and refills the same converter, as PaintDeviceBitmap does too. Use the
    // result before anything else on the thread asks for it.
    Detail::CScanConverter &sc = Detail::ThreadConverter();
    sc.Reset();
    const double *p = path.xy.data();
    for (int n : path.counts) {
        sc.AddRing(p, n);
        // The counts are in points, and a point takes two doubles, x then y.
        p += 2 * n;
    }
    return sc;
}

}  // namespace

CBitmapRC::CBitmapRC() = default;

CBitmapRC::CBitmapRC(CLtBitmap *pTarget) : m_bitmap(pTarget) {}

CBitmapRC::~CBitmapRC()
{
    // Releases the glyph masks if settling was begun and never dropped.
    if (m_masksPinned) Detail::KeepGlyphMasks(false);
}

bool CBitmapRC::Create(int width, int height, const CRect *pLayoutRect)
{
    // The new bitmap replaces the current target only once it has been created, so a failure
    // leaves the context as it was.
    Kernel::CPtr<CLtBitmap> b(new CLtBitmap);
    if (!b->Create(width, height, 32)) return false;
    m_bitmap = b;
    Clear(RGB(255, 255, 255), 255);
    // A layout rectangle is mapped onto the whole bitmap; a null or empty one leaves the default
    // transform.
    if (pLayoutRect && !pLayoutRect->IsRectEmpty())
        SetViewTransform(Q2DLtGeneral(CRect(0, 0, width, height), static_cast<const RECT &>(*pLayoutRect)));
    else
        SetViewTransform(Q2DLtGeneral());
    return true;
}

CLtBitmap *CBitmapRC::DetachLtBitmap()
{
    return m_bitmap.Detach();
}

CRect CBitmapRC::GetDeviceRect() const
{
    return m_bitmap ? CRect(0, 0, m_bitmap->Width(), m_bitmap->Height()) : CRect();
}

void CBitmapRC::Clear(COLORREF colour, BYTE alpha)
{
    if (!UsableTarget(m_bitmap)) return;
    // Colours are stored multiplied by alpha, and red moves from the low byte of a COLORREF to
    // bits 16 to 23. White at alpha 128 becomes 0x80808080.
    const DWORD p = (DWORD(alpha) << 24) | (Detail::Mul255(GetRValue(colour), alpha) << 16) |
                    (Detail::Mul255(GetGValue(colour), alpha) << 8) | Detail::Mul255(GetBValue(colour), alpha);
    const CRect clip = GetClipRect();
    for (int y = clip.top; y < clip.bottom; ++y) {
        auto *row = reinterpret_cast<DWORD *>(m_bitmap->GetBits(CPoint(0, y)));
        std::fill(row + clip.left, row + clip.right, p);
    }
}

void CBitmapRC::MakeOpaque()
{
    if (!UsableTarget(m_bitmap)) return;
    for (int y = 0; y < m_bitmap->Height(); ++y) {
        auto *row = reinterpret_cast<DWORD *>(m_bitmap->GetBits(CPoint(0, y)));
        for (int x = 0; x < m_bitmap->Width(); ++x) {
            const DWORD p = row[x];
            // In a premultiplied pixel no channel exceeds alpha, so the sums stay within 255 and
            // do not carry into the next channel. For 0x80400000 the missing share is 127, giving
            // red 191 and green and blue 127.
            const unsigned missing = 255 - (p >> 24);
            // Premultiplied over white: add the white that shows through.
            row[x] = 0xFF000000u | ((((p >> 16) & 0xFF) + missing) << 16) | ((((p >> 8) & 0xFF) + missing) << 8) |
                     ((p & 0xFF) + missing);
        }
    }
}

// Returns the pixel with its colours no longer multiplied by alpha, or 0 when the point lies
// outside the bitmap or the target is unusable.
DWORD CBitmapRC::GetPixel(int x, int y) const
{
    if (!UsableTarget(m_bitmap) || x < 0 || y < 0 || x >= m_bitmap->Width() || y >= m_bitmap->Height()) return 0;
    const DWORD p = reinterpret_cast<const DWORD *>(m_bitmap->GetBits(CPoint(0, y)))[x];
    const unsigned a = p >> 24;
    // Fully opaque pixels need no division, and fully transparent ones would divide by zero.
    if (a == 0 || a == 255) return a ? p : 0;
    // Divides with rounding: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // holds a channel that is larger than its alpha.
    const auto un = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

void CBitmapRC::FillDevicePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                               const CDrawState &state)
{
    if (!UsableTarget(m_bitmap) || path.IsEmpty()) return;
    if (m_settling) {
        SettlePath(path, evenOdd, fill, pTransparency, state);
        return;
    }
    if (m_pColourCount) m_pColourCount->AddFill(fill);
    Detail::CScanConverter &sc = ConverterOf(path);
    CPaintSetup setup { state.toDevice, GetColourTransform() };
    auto painter = fill.CreatePainter(setup);
    std::unique_ptr<CFillPainter> levels;
    // A none transparency (or the null fill in its place) lets everything show.
    if (pTransparency && !pTransparency->IsNone()) levels = pTransparency->CreatePainter(setup);
    // Coverage is blended only where the context's own clip and the one of the state meet.
    CRect clip;
    const CRect own = GetClipRect();
    clip.IntersectRect(&own, &state.clip);
    Detail::FillConverted(BitmapCanvas(*m_bitmap, clip), sc, evenOdd, SubScanlinesOf(state.quality), *painter,
                          levels.get(), 255, state.pClipMask);
}

// Records what the path would cover, drawing nothing. With an opaque uniform colour, no
// transparency and no clip mask, the exact coverage goes in as drawn; otherwise the path's clipped
// box goes in as other. A path that misses the clip leaves no record.
void CBitmapRC::SettlePath(const CDevicePath &path, bool evenOdd, const CFill &fill, const CFill *pTransparency,
                           const CDrawState &state)
{
    CRect clip;
    const CRect own = GetClipRect();
    if (!clip.IntersectRect(&own, &state.clip)) return;
    // A uniform opaque colour settles the pixels it covers wholly; anything
    // else may change whatever lies within the path's box.
    DWORD uniform = 0;
    bool settles = !state.pClipMask && (!pTransparency || pTransparency->IsNone());
    if (settles) {
        const auto painter = fill.CreatePainter(CPaintSetup { state.toDevice, GetColourTransform() });
        // Alpha must be 255, because a see-through colour leaves the result dependent on what lies
        // beneath.
        settles = painter && painter->GetUniform(uniform) && (uniform >> 24) == 255;
    }
    Detail::CScanConverter &sc = ConverterOf(path);
    // The pixels the path's coverage is worked out over, as a drawing of it
    // works them out.
    double l, t, r, b;
    if (!sc.GetBounds(l, t, r, b)) return;
    // Keeps the edges of a path that stretches far past the device within what a LONG holds; the
    // clip then trims the box. Right and bottom are exclusive and get a spare pixel: a span from
    // 2.3 to 5.2 gives left 2 and right 7.
    const double lim = 1e9;
    CRect box(LONG(std::floor(std::max(l, -lim))), LONG(std::floor(std::max(t, -lim))),
              LONG(std::ceil(std::min(r, lim))) + 1, LONG(std::ceil(std::min(b, lim))) + 1);
    if (!box.IntersectRect(&box, &clip)) return;
    if (!settles) {
        m_pSettled->AddOther(box);
        return;
    }
    // The buffer grows to the largest box seen on the thread and is then reused. Its rows are
    // packed at the width of the current box.
    thread_local std::vector<BYTE> coverage;
    const size_t need = size_t(box.Width()) * size_t(box.Height());
    if (coverage.size() < need) coverage.resize(need);
    const CRect touched = sc.Render(coverage.data(), box.Width(), box, evenOdd, SubScanlinesOf(state.quality));
    if (touched.IsRectEmpty()) return;
    // Points at the first touched pixel within the box. With a box at (10, 20) that is 30 wide and
    // touched pixels starting at (12, 21), the offset is 1 * 30 + 2 = 32.
    m_pSettled->AddDrawn(coverage.data() + std::ptrdiff_t(touched.top - box.top) * box.Width() + (touched.left - box.left),
                         box.Width(), touched);
}

namespace {

// A solid fill's colour, painted without a painter of its own.
class CSolidColour : public CFillPainter {
public:
    explicit CSolidColour(DWORD pixel) : m_pixel(pixel) {}
    void PaintSpan(int, int, int count, DWORD *out) override { std::fill(out, out + count, m_pixel); }
    bool GetUniform(DWORD &pixel) const override
    {
        pixel = m_pixel;
        return true;
    }

private:
    DWORD m_pixel;
};

}  // namespace

// Blends a finished coverage mask whose first byte belongs to the top left of rect. A plain solid
// fill without transparency or clip mask goes straight to the opaque blend; anything else goes
// through painters. While settling, the same test decides between recorded coverage and a mere
// box.
void CBitmapRC::FillDeviceCoverage(const BYTE *mask, int stride, const CRect &rect, const CFill &fill,
                                   const CFill *pTransparency, const CDrawState &state)
{
    if (!UsableTarget(m_bitmap) || rect.IsRectEmpty()) return;
    if (m_pColourCount) m_pColourCount->AddFill(fill);
    CRect clip = ClipOf(state);
    // Narrowing the clip to rect keeps the mask offsets below from going negative or past the
    // mask's rows.
    if (clip.IsRectEmpty() || !clip.IntersectRect(&clip, &rect)) return;
    const bool noLevels = !pTransparency || pTransparency->IsNone();
    if (m_settling) {
        if (!state.pClipMask && noLevels && typeid(fill) == typeid(CFillSolid))
            m_pSettled->AddCoverage(mask + std::ptrdiff_t(clip.top - rect.top) * stride + (clip.left - rect.left), stride,
                                    clip, Detail::ToPixel(static_cast<const CFillSolid &>(fill).GetRGB(GetColourTransform())),
                                    false);
        else
            m_pSettled->AddOther(clip);
        return;
    }
    // The typeid test takes CFillSolid itself and no class derived from it, which makes the
    // static_cast valid and leaves derived fills to their own painters.
    if (!state.pClipMask && noLevels && typeid(fill) == typeid(CFillSolid)) {
        const DWORD pixel = Detail::ToPixel(static_cast<const CFillSolid &>(fill).GetRGB(GetColourTransform()));
        Detail::BlendOpaqueCoverage(BitmapCanvas(*m_bitmap, clip), mask + std::ptrdiff_t(clip.top - rect.top) * stride +
                                                                       (clip.left - rect.left),
                                    stride, clip, pixel, Kernel::IsAVX2Available());
        return;
    }
    if (state.pClipMask) {
        // The clip areas' coverage taken into the mask itself: with clip
        // areas the caller hands a mask of its own.
        BYTE *first = const_cast<BYTE *>(mask) + std::ptrdiff_t(clip.top - rect.top) * stride + (clip.left - rect.left);
        state.pClipMask->Apply(first, stride, clip);
    }
    CPaintSetup setup { state.toDevice, GetColourTransform() };
    // A solid colour (the most text has) is painted without making a painter.
    std::unique_ptr<CFillPainter> made;
    const auto *solid = typeid(fill) == typeid(CFillSolid) ? static_cast<const CFillSolid *>(&fill) : nullptr;
    CSolidColour colour(solid ? Detail::ToPixel(solid->GetRGB(GetColourTransform())) : 0);
    CFillPainter *painter = &colour;
    // A painter made here is owned by made, while painter merely points at it or at the local
    // colour. Both have to last until the blend is done.
    if (!solid) painter = (made = fill.CreatePainter(setup)).get();
    std::unique_ptr<CFillPainter> levels;
    if (!noLevels) levels = pTransparency->CreatePainter(setup);
    Detail::BlendCoverage(BitmapCanvas(*m_bitmap, clip), mask, stride, rect, clip, *painter, levels.get(), 255);
}

// Fills many masks, such as the glyphs of a run, with one fill. While settling, each piece is
// recorded by itself, so the room between pieces is not counted as covered.
void CBitmapRC::FillDeviceCoveragePieces(const std::vector<CCoveragePiece> &pieces, const CFill &fill,
                                         const CDrawState &state)
{
    if (m_settling) {
        // The pieces are the screen's glyph masks, kept while settling.
        const CRect clip = ClipOf(state);
        const bool solid = !state.pClipMask && typeid(fill) == typeid(CFillSolid);
        const DWORD pixel = solid ? Detail::ToPixel(static_cast<const CFillSolid &>(fill).GetRGB(GetColourTransform())) : 0;
        for (const CCoveragePiece &piece : pieces) {
            CRect meet;
            if (piece.rect.IsRectEmpty() || !meet.IntersectRect(&clip, &piece.rect)) continue;
            if (!solid) {
                m_pSettled->AddOther(meet);
                continue;
            }
            m_pSettled->AddPiece(piece, meet, pixel);
        }
        return;
    }
    // A solid colour straight on: the colour, the clip and the pixels are
    // worked out once for the pieces.
    if (state.pClipMask || m_pColourCount || typeid(fill) != typeid(CFillSolid) || !UsableTarget(m_bitmap)) {
        CRenderContext::FillDeviceCoveragePieces(pieces, fill, state);
        return;
    }
    CRect clip;
    const CRect own = GetClipRect();
    if (!clip.IntersectRect(&own, &state.clip)) return;
    const DWORD pixel = Detail::ToPixel(static_cast<const CFillSolid &>(fill).GetRGB(GetColourTransform()));
    Detail::CCanvas canvas = BitmapCanvas(*m_bitmap, clip);
    // The pixels under the whole run asked for before its first glyph
    // blends: the fetches of the later glyphs' rows overlap the blending of
    // the first ones. Not where the run's box is mostly room between its
    // glyphs (a turned run), which would ask for much that none of them covers.
    CRect under;
    under.SetRectEmpty();
    double covered = 0;
    for (const CCoveragePiece &piece : pieces) {
        under.UnionRect(&under, &piece.rect);
        covered += double(piece.rect.Width()) * double(piece.rect.Height());
    }
    // Two 10 by 10 glyphs with a gap of 10 between them have a box of 300 pixels against a limit
    // of 2 * 200, so it is fetched. Set diagonally with the same gap, the box is 900 and the fetch
    // is skipped.
    if (under.IntersectRect(&under, &clip) && double(under.Width()) * double(under.Height()) <= 2 * covered)
        for (LONG y = under.top; y < under.bottom; ++y) {
            const BYTE *row = reinterpret_cast<const BYTE *>(canvas.Row(int(y)));
            // Four bytes make a pixel, and one request per 64 bytes touches each cache line. A row
            // need not start on a line boundary, so the last byte is asked for separately.
            for (LONG x = under.left * 4; x < under.right * 4; x += 64) __builtin_prefetch(row + x, 1);
            __builtin_prefetch(row + under.right * 4 - 1, 1);
        }
    const bool wide = Kernel::IsAVX2Available();
    for (const CCoveragePiece &piece : pieces) {
        CRect meet;
        if (piece.rect.IsRectEmpty() || !meet.IntersectRect(&clip, &piece.rect)) continue;
        // The canvas is shared by the pieces, so its clip has to be set anew for each one before
        // blending.
        canvas.clip = meet;
        Detail::BlendOpaqueCoverage(canvas, piece.bytes + std::ptrdiff_t(meet.top - piece.rect.top) * piece.stride +
                                                (meet.left - piece.rect.left),
                                    piece.stride, meet, pixel, wide);
    }
}

// Draws a picture by filling the four-sided outline its corners map to, so turned and skewed
// pictures get the same edge coverage as paths. The painter then supplies the picture's pixels
// within that outline.
void CBitmapRC::PaintDeviceBitmap(const CLtBitmap &bitmap, const Q2DLtGeneral &pixelsToDevice, const CDrawState &state)
{
    if (!UsableTarget(m_bitmap)) return;
    if (m_settling) {
        // The whole clip is recorded, not just the outline of the picture.
        m_pSettled->AddOther(ClipOf(state));
        return;
    }
    if (m_pColourCount) m_pColourCount->AddPicture();
    Detail::CScanConverter &sc = Detail::ThreadConverter();
    sc.Reset();
    double ring[8];
    const double w = bitmap.Width(), h = bitmap.Height();
    const double corners[8] = { 0, 0, w, 0, w, h, 0, h };
    // Each corner goes through the matrix, the third column being the shift. With M11 = 2, M12 = 0
    // and M13 = 10, the right edge of a picture 50 wide lands at x = 110.
    for (int i = 0; i < 4; ++i) {
        const double x = corners[2 * i], y = corners[2 * i + 1];
        ring[2 * i] = pixelsToDevice.GetM11() * x + pixelsToDevice.GetM12() * y + pixelsToDevice.GetM13();
        ring[2 * i + 1] = pixelsToDevice.GetM21() * x + pixelsToDevice.GetM22() * y + pixelsToDevice.GetM23();
    }
    sc.AddRing(ring, 4);
    const COLORREF *recolour = state.recolour ? &state.recolourRGB : nullptr;
    auto painter =
        Detail::MakeBitmapPainter(bitmap, pixelsToDevice, state.shade, GetColourTransform(), recolour, GetBitmapSmoothing());
    std::unique_ptr<CFillPainter> levels;
    if (const CFill *t = state.brush.GetTransparency(); t && !t->IsNone())
        levels = t->CreatePainter(CPaintSetup { state.toDevice, GetColourTransform() });
    CRect clip;
    const CRect own = GetClipRect();
    clip.IntersectRect(&own, &state.clip);
    Detail::FillConverted(BitmapCanvas(*m_bitmap, clip), sc, false, SubScanlinesOf(state.quality), *painter, levels.get(),
                          255, state.pClipMask);
}

// Starts recording within the part of the area that the context's clip allows, dropping earlier
// records. On false nothing has changed and drawing still goes to the bitmap. Colour counting
// rules it out because paths and pictures return before they are counted while settling.
bool CBitmapRC::BeginSettling(const CRect &deviceArea)
{
    if (!UsableTarget(m_bitmap) || m_pColourCount || InDeviceSession()) return false;
    if (!m_pSettled) m_pSettled = std::make_unique<Detail::CSettledPixels>();
    const CRect own = GetClipRect();
    CRect area;
    if (!area.IntersectRect(&deviceArea, &own)) area.SetRectEmpty();
    m_pSettled->Reset(area);
    // Asked for once, however often settling is begun again, so that the single release in
    // DropSettled or the destructor balances it.
    if (!m_masksPinned) Detail::KeepGlyphMasks(true);
    m_masksPinned = m_settling = true;
    return true;
}

bool CBitmapRC::IsSettled(const CRect &deviceRect) const
{
    return m_settling && m_pSettled->AllSettled(deviceRect);
}

void CBitmapRC::BeginSettlingObject()
{
    if (m_settling) m_pSettled->BeginObject();
}

// Closes what BeginSettlingObject opened. Outside settling the answer is Live, so a caller can
// make both calls without testing the state.
int CBitmapRC::EndSettlingObject()
{
    return m_settling ? m_pSettled->EndObject() : Detail::CSettledPixels::Live;
}

void CBitmapRC::DrawSettled(int record)
{
    // Records are painted only with settling off; while it is on, this does nothing.
    if (m_settling || !m_pSettled || !UsableTarget(m_bitmap)) return;
    m_pSettled->Draw(record, BitmapCanvas(*m_bitmap, GetClipRect()), Kernel::IsAVX2Available());
}

// Stops settling and empties the records before the glyph masks are released, so that no record
// outlasts the masks it was taken from. Calling it again does no harm, as the flag guards the
// release.
void CBitmapRC::DropSettled()
{
    m_settling = false;
    if (m_pSettled) m_pSettled->Reset(CRect());
    if (m_masksPinned) Detail::KeepGlyphMasks(false);
    m_masksPinned = false;
}

// ---- CAlphaBitmapRC ---------------------------------------------------------

CAlphaBitmapRC::~CAlphaBitmapRC() = default;

bool CAlphaBitmapRC::Create(int width, int height, const CRect *pLayoutRect)
{
    if (!CBitmapRC::Create(width, height, pLayoutRect)) return false;
    // The base class has just filled the bitmap with opaque white, so it is cleared again to
    // transparent.
    Clear(0, 0);
    return true;
}

// Scales the bitmap by the brightness of a mask: white keeps a pixel, black clears it. The mask is
// stretched to the bitmap's size first, and if that fails the bitmap is left unchanged.
void CAlphaBitmapRC::SetBitmapAlpha(const CLtBitmap *pMask)
{
    if (!UsableTarget(m_bitmap) || !pMask || !pMask->IsValid()) return;
    // The mask is altered and perhaps resized below, which the const argument does not allow, so a
    // local bitmap takes the changes.
    CLtBitmap mask(*pMask);
    mask.SetBitmapAlpha(nullptr);
    if ((mask.Width() != m_bitmap->Width() || mask.Height() != m_bitmap->Height()) &&
        !mask.Resize(m_bitmap->Width(), m_bitmap->Height()))
        return;
    for (int y = 0; y < m_bitmap->Height(); ++y) {
        auto *row = reinterpret_cast<DWORD *>(m_bitmap->GetBits(CPoint(0, y)));
        for (int x = 0; x < m_bitmap->Width(); ++x) {
            const DWORD m = mask.GetPixel(x, y);
            // The weights add up to 256, so white comes out at exactly 255 after the shift; pure
            // red gives 255 * 77 >> 8 = 76.
            const unsigned level = (((m >> 16) & 0xFF) * 77 + ((m >> 8) & 0xFF) * 150 + (m & 0xFF) * 29) >> 8;
            const DWORD p = row[x];
            // Colour is scaled along with alpha, which keeps the pixel premultiplied.
            row[x] = (Detail::Mul255(p >> 24, level) << 24) | (Detail::Mul255((p >> 16) & 0xFF, level) << 16) |
                     (Detail::Mul255((p >> 8) & 0xFF, level) << 8) | Detail::Mul255(p & 0xFF, level);
        }
    }
}

// Builds a new bitmap through GetPixel, so its colours are not multiplied by alpha. The caller
// gets the reference added at the end and has to release it; without a usable target the result is
// null.
CLtBitmap *CAlphaBitmapRC::GetAlphaBitmap() const
{
    if (!UsableTarget(m_bitmap)) return nullptr;
    auto *out = new CLtBitmap(m_bitmap->Width(), m_bitmap->Height(), 32);
    for (int y = 0; y < m_bitmap->Height(); ++y) {
        auto *row = reinterpret_cast<DWORD *>(out->GetBits(CPoint(0, y)));
        for (int x = 0; x < m_bitmap->Width(); ++x) row[x] = GetPixel(x, y);
    }
    out->AddRef();
    return out;
}

}  // namespace QuarnGDI
