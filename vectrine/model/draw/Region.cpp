/*
 * Keeps an 8-bit mask and the transform that places it, and answers where the region stands and
 * what value it has at a point. The position is worked out from the transform on demand and kept
 * in m_originX and m_originY, so code that changes the transform has to call ForgetOrigin. Moves
 * change only the transform; other transforms build a new mask and place it afresh. The region
 * owns its mask and cache and deletes both. Serialize writes one layout and reads several earlier
 * ones.
 */
#include "model/draw/Region.h"

#include "model/bitmaps/LockedLTB.h"

#include <afxarchive.h>

#include <Q2DDblPoint.h>
#include <Q2DDblQuad.h>
#include <Q2DDblRect.h>
#include <Q2DLtTranslate.h>
#include <Raster/Deformer.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

IMPLEMENT_SERIAL(CRegion, CDrawObject, VERSIONABLE_SCHEMA | 13)

namespace {

int ClampToInt(LONGLONG value)
{
    return static_cast<int>(std::clamp<LONGLONG>(value, INT_MIN, INT_MAX));
}

} // namespace

// -- point lists --------------------------------------------------------------

CRegionPointList::CRegionPointList(int growStep) : m_growStep(growStep)
{
    // The list starts with growStep elements but none used: the size is room, m_last the last
    // index written.
    SetSize(growStep, growStep);
}

void CRegionPointList::Reset()
{
    // With size 0, SetPoint throws for every index until the list is given a size again.
    SetSize(0, m_growStep);
    m_last = -1;
}

void CRegionPointList::CopyFrom(const CRegionPointList& other)
{
    m_growStep = other.m_growStep;
    m_last = other.m_last;
    SetSize(other.GetSize(), m_growStep);
    // Elements past m_last are sized but not copied. The cast is needed because SetAt takes
    // CPoint&, this array's argument type.
    for (int i = 0; i <= other.m_last && i < other.GetSize(); ++i)
        SetAt(i, const_cast<CRegionPointList&>(other).ElementAt(i));
}

void CRegionPointList::SetPoint(int index, int x, int y)
{
    if (index < 0 || index >= GetSize())
        AfxThrowInvalidArgException();
    CPoint point(x, y);
    SetAt(index, point);
    m_last = std::max(m_last, index);
}

// -- regions ------------------------------------------------------------------

CRegion::CRegion() = default;

CRegion::~CRegion()
{
    FreeAll();
}

LockedBitmap* CRegion::CreateMask(int width, int height, BYTE value)
{
    auto mask = std::make_unique<LockedLTB>();
    if (width <= 0 || height <= 0
        || !mask->Create(width, height, 8, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true,
                         RGB(value, value, value)))
        return nullptr;
    // Every byte the value, whatever the toolkit makes of a colour on 8 bits.
    for (LONG y = 0; y < height; ++y)
        std::memset(mask->GetBits(CPoint(0, y)), value, static_cast<size_t>(width));
    return mask.release();
}

bool CRegion::CreateMask(const CRect& rect, BYTE value)
{
    FreeMask();
    if (LockedBitmap* mask = CreateMask(rect.Width(), rect.Height(), value)) {
        // SetMask resets the transform, so the origin has to be set after it.
        SetMask(mask);
        SetOrigin(rect.TopLeft());
    }
    return m_mask != nullptr;
}

// Takes ownership and deletes the old mask first, so the argument must not be the mask already
// held.
void CRegion::SetMask(LockedBitmap* mask)
{
    delete m_mask;
    m_mask = mask;
    m_transform.SetToIdentity();
    ForgetOrigin();
    SetCache(nullptr);
}

void CRegion::FreeMask()
{
    delete m_mask;
    m_mask = nullptr;
    ForgetOrigin();
    ResetPoints();
}

void CRegion::FreeAll()
{
    FreeMask();
    SetCache(nullptr);
}

void CRegion::ResetPoints()
{
    m_first.Reset();
    m_second.Reset();
}

// The cache belongs to the region; passing the one it already holds leaves it alive.
void CRegion::SetCache(CObject* cache)
{
    if (cache != m_cache)
        delete m_cache;
    m_cache = cache;
}

CRect CRegion::GetBoundingRect() const
{
    if (m_mask == nullptr)
        return CRect(0, 0, 0, 0);
    return CRect(0, 0, m_mask->Width(), m_mask->Height());
}

CRect CRegion::GetTransformedBounds() const
{
    // The origin is where the transform takes (0, 0). A region that really stands at the marker
    // value is just worked out again on each call.
    if (m_originX == kUnknownOrigin && m_originY == kUnknownOrigin) {
        CPoint origin(0, 0);
        GetAccumulatedTransform().ApplyTo(origin);
        m_originX = origin.x;
        m_originY = origin.y;
    }
    // A read transform can place the mask anywhere: its edges stop at the
    // ends of the coordinate range.
    const CRect size = GetBoundingRect();
    return CRect(ClampToInt(LONGLONG(size.left) + m_originX), ClampToInt(LONGLONG(size.top) + m_originY),
                 ClampToInt(LONGLONG(size.right) + m_originX), ClampToInt(LONGLONG(size.bottom) + m_originY));
}

bool CRegion::GetTransformedQuad(Q2DDblQuad& quad) const
{
    const CRect bounds = GetTransformedBounds();
    if (bounds.IsRectEmpty())
        return false;
    quad.SetQuad(Q2DDblRect(bounds));
    return true;
}

CPoint CRegion::GetOrigin() const
{
    return GetTransformedBounds().TopLeft();
}

void CRegion::SetOrigin(const CPoint& origin)
{
    // The move is the difference from the present place: going from (10, 20) to (15, 5) offsets by
    // (5, -15).
    const CPoint now = GetOrigin();
    Offset(CSize(ClampToInt(LONGLONG(origin.x) - now.x), ClampToInt(LONGLONG(origin.y) - now.y)));
}

bool CRegion::IsUnbounded() const
{
    return m_mask == nullptr || GetTransformedBounds().IsRectEmpty();
}

BYTE CRegion::GetValueAt(const CPoint& point) const
{
    const CRect bounds = GetTransformedBounds();
    if (m_mask == nullptr || !bounds.PtInRect(point))
        return m_outside;
    return *m_mask->GetBits(CPoint(point.x - bounds.left, point.y - bounds.top));
}

// Beyond the mask this is false even when the outside value is not 0, unlike GetValueAt, which
// answers that value.
bool CRegion::Contains(const CPoint& point) const
{
    const CRect bounds = GetTransformedBounds();
    if (m_mask == nullptr || !bounds.PtInRect(point))
        return false;
    return *m_mask->GetBits(CPoint(point.x - bounds.left, point.y - bounds.top)) != 0;
}

void CRegion::Assign(const CRegion& other)
{
    if (&other == this)
        return;
    // FreeAll resets the origin and the point lists, so it must run before they are copied. The
    // other region's cache is not taken over.
    FreeAll();
    CopyTransform(other);
    m_originX = other.m_originX;
    m_originY = other.m_originY;
    m_stored = other.m_stored;
    m_outside = other.m_outside;
    // Each region deletes its own mask, so a copy is taken rather than the pointer shared.
    if (other.m_mask != nullptr)
        m_mask = other.m_mask->CopyRect(CRect(0, 0, other.m_mask->Width(), other.m_mask->Height()));
    m_first.CopyFrom(other.m_first);
    m_second.CopyFrom(other.m_second);
}

void CRegion::Offset(const CSize& size)
{
    if (size.cx == 0 && size.cy == 0)
        return;
    // The base method is named outright: the region's own Transform sends pure moves back here and
    // would recurse.
    CDrawObject::Transform(Q2DLtTranslate(size), true);
    ForgetOrigin();
    ResetPoints();
}

void CRegion::Transform(const Q2DLtBase& transform, bool documentFrame)
{
    if (transform.IsIdentity())
        return;
    if (transform.IsAffine() && transform.GetM11() == 1 && transform.GetM12() == 0 && transform.GetM21() == 0
        && transform.GetM22() == 1) {
        // The image of (0, 0) is the move, rounded to whole pixels: (2.6, -0.4) becomes (3, 0).
        Q2DDblPoint moved(0, 0);
        transform.ApplyTo(moved);
        Offset(CSize(static_cast<int>(std::lround(moved.x)), static_cast<int>(std::lround(moved.y))));
        return;
    }
    if (m_mask == nullptr)
        return;
    (void)documentFrame;
    // The mask's pixels are placed at the region's corner: the transform is
    // taken to them there and back.
    const CPoint corner = GetOrigin();
    // Doubling about (0, 0) with the corner at (100, 50) takes a mask 10 pixels wide to x 100 to
    // 120 in this frame; adding the corner back at the end puts the region at x 200.
    Q2DLtPlanar working(Q2DLtTranslate(corner.x, corner.y));
    working += transform;
    working += Q2DLtTranslate(-corner.x, -corner.y);
    // Resampling finds each new pixel's source through the inverse.
    if (!working.HasInverse())
        return;
    const LONG width = m_mask->Width();
    const LONG height = m_mask->Height();
    CRect placed(0, 0, width, height);
    working.ApplyToMaxRect(placed);
    placed.NormalizeRect();
    // CRect's width and height are int subtractions, which must not overflow.
    if (LONGLONG(placed.right) - placed.left > INT_MAX || LONGLONG(placed.bottom) - placed.top > INT_MAX)
        return;

    // The mask as 32 bits (the value in the colour, opaque), resampled; what
    // falls beyond it takes the outside value in proportion to its coverage.
    LockedLTB source;
    LockedLTB resampled;
    if (placed.IsRectEmpty() || !source.Create(width, height, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, false, 0)
        || !resampled.Create(placed.Width(), placed.Height(), 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0))
        return;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* in = m_mask->GetBits(CPoint(0, y));
        BYTE* out = source.GetBits(CPoint(0, y));
        for (LONG x = 0; x < width; ++x, out += 4)
            out[0] = out[1] = out[2] = in[x], out[3] = 255;
    }
    for (LONG y = 0; y < placed.Height(); ++y)
        std::memset(resampled.GetBits(CPoint(0, y)), 0, static_cast<size_t>(placed.Width()) * 4);
    Q2DLtPlanar dstToSrc(Q2DLtTranslate(placed.left, placed.top));
    dstToSrc += working.GetInverse();
    CDeformer deformer;
    deformer.PushTransform(dstToSrc);
    deformer.PushBitsPerPixel(32);
    const bool applied = deformer.Apply(resampled, source, CRect(0, 0, width, height),
                                        CRect(0, 0, placed.Width(), placed.Height()));
    deformer.PopBitsPerPixel();
    deformer.PopTransform();
    // Nothing in the region has changed since the resampling began, so giving up leaves the old
    // mask in place.
    if (!applied)
        return;
    LockedBitmap* mask = CreateMask(placed.Width(), placed.Height(), m_outside);
    if (mask == nullptr)
        return;
    for (LONG y = 0; y < placed.Height(); ++y) {
        const BYTE* in = resampled.GetBits(CPoint(0, y));
        BYTE* out = mask->GetBits(CPoint(0, y));
        // Value 200 at coverage 128 over outside 0 gives (200 * 128 + 0 * 127 + 127) / 255 = 100.
        // The added 127 rounds to nearest.
        for (LONG x = 0; x < placed.Width(); ++x, in += 4)
            out[x] = static_cast<BYTE>((in[0] * in[3] + m_outside * (255 - in[3]) + 127) / 255);
    }
    SetMask(mask);
    // SetOrigin resets the points only when it moves the region, so they are reset here in any
    // case.
    ResetPoints();
    SetOrigin(CPoint(ClampToInt(LONGLONG(placed.left) + corner.x), ClampToInt(LONGLONG(placed.top) + corner.y)));
}

void CRegion::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // This number steers the reading below, so a change to the fields needs a new number and a
        // test for it there.
        ar << LONG(13);
        CDrawObject::Serialize(ar);
        ar << m_stored.left << m_stored.top << m_stored.right << m_stored.bottom;
        ar << m_outside;
        ar.WriteObject(m_mask);
        return;
    }
    LONG schema = 0;
    ar >> schema;
    // Layouts up to 12 hold a rectangle in place of the base data; it stays empty for later ones,
    // which get their place from the transform.
    CRect older(0, 0, 0, 0);
    if (schema > 12)
        CDrawObject::Serialize(ar);
    else
        ar >> older.left >> older.top >> older.right >> older.bottom;
    ar >> m_stored.left >> m_stored.top >> m_stored.right >> m_stored.bottom;
    FreeAll();
    if (schema > 10) {
        if (schema > 11)
            ar >> m_outside;
        CObject* object = ar.ReadObject(RUNTIME_CLASS(LockedBitmap));
        // The region will delete this mask, so it takes only an object that the archive reports as
        // unshared.
        if (object != nullptr && !ar.IsUnsharedRead(object))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        auto* mask = static_cast<LockedBitmap*>(object);
        // The mask must be what its users read it as: 8 bits a pixel.
        if (mask != nullptr && mask->GetBitsPerPixel() != 8) {
            delete mask;
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        }
        m_mask = mask;
    } else {
        LONG bytes = 0;
        ar >> bytes;
        if (bytes != 0) {
            // The count must be the older rectangle's mask, its rows packed or
            // padded to four bytes, and the file must hold it.
            const LONGLONG width = static_cast<LONGLONG>(older.right) - older.left;
            const LONGLONG height = static_cast<LONGLONG>(older.bottom) - older.top;
            // A 5 x 3 mask may take 15 bytes packed or 8 * 3 = 24 padded. The count is checked
            // against the archive before memory is claimed for it.
            const LONGLONG padded = (width + 3) / 4 * 4;
            if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX
                || (bytes != width * height && bytes != padded * height)
                || static_cast<ULONGLONG>(bytes) > ar.GetAvailableBound())
                AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
            const LONGLONG stride = bytes / height;
            // EnsureRead throws when the data runs out, and the smart pointer then frees the
            // half-read mask.
            std::unique_ptr<LockedBitmap> mask(CreateMask(static_cast<int>(width), static_cast<int>(height), 0));
            if (!mask)
                AfxThrowMemoryException();
            BYTE padding[4];
            for (LONGLONG y = 0; y < height; ++y) {
                ar.EnsureRead(mask->GetBits(CPoint(0, static_cast<int>(y))), static_cast<UINT>(width));
                if (stride > width)
                    ar.EnsureRead(padding, static_cast<UINT>(stride - width));
            }
            m_mask = mask.release();
        }
    }
    ForgetOrigin();
    // An older region is moved to its rectangle's corner, with or without a mask.
    if (!older.IsRectEmpty())
        SetOrigin(older.TopLeft());
}
