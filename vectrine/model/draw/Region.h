// A pixel region of the older library: an 8-bit mask (0 outside, any other
// value inside) placed by the translation of its transform, with a value for
// every point beyond the mask. Older styles clip their fills to it and the
// region tools of the view build it; turning or scaling a region resamples
// its mask.
#pragma once

#include "model/draw/DrawObject.h"

#include <afxtempl.h>

class LockedBitmap;

// A point list that remembers its last used element and its grow step.
class CRegionPointList : public CArray<CPoint, CPoint&>
{
public:
    explicit CRegionPointList(int growStep = 0);
    void Reset();
    void CopyFrom(const CRegionPointList& other);
    // MFC's invalid-argument exception outside the size.
    void SetPoint(int index, int x, int y);
    int GetLastIndex() const { return m_last; }

private:
    int m_last { -1 };
    int m_growStep { 0 };
};

class CRegion : public CDrawObject
{
    DECLARE_SERIAL(CRegion)
public:
    CRegion();
    ~CRegion() override;
    CRegion(const CRegion&) = delete;
    CRegion& operator=(const CRegion&) = delete;

    // An 8-bit mask of the size with every pixel the value; null on failure.
    static LockedBitmap* CreateMask(int width, int height, BYTE value);
    // Replaces the mask with one of the rectangle's size and places the region there.
    bool CreateMask(const CRect& rect, BYTE value);
    // Takes the mask; the transform goes back to the identity.
    void SetMask(LockedBitmap* mask);
    const LockedBitmap* GetMask() const { return m_mask; }
    void FreeMask();
    void FreeAll();

    // The mask's rectangle, (0, 0, width, height); empty without a mask.
    CRect GetBoundingRect() const override;
    // The mask's rectangle where the region stands.
    CRect GetTransformedBounds() const override;
    bool GetTransformedQuad(Q2DDblQuad& quad) const override;
    CPoint GetOrigin() const;
    void SetOrigin(const CPoint& origin);
    // No mask, or an empty one: callers clip nothing.
    bool IsUnbounded() const;
    BYTE GetValueAt(const CPoint& point) const;
    bool Contains(const CPoint& point) const;
    BYTE GetOutsideValue() const { return m_outside; }
    void SetOutsideValue(BYTE value) { m_outside = value; }
    const CRect& GetStoredRect() const { return m_stored; }
    void SetStoredRect(const CRect& rect) { m_stored = rect; }
    // Kept by the region's users; deleted whenever the mask changes.
    void SetCache(CObject* cache);
    CObject* GetCache() const { return m_cache; }
    CRegionPointList& GetFirstPoints() { return m_first; }
    CRegionPointList& GetSecondPoints() { return m_second; }

    void Assign(const CRegion& other);
    void Offset(const CSize& size) override;
    // About the region's own top-left corner; the mask is resampled unless
    // the transform only moves.
    void Transform(const Q2DLtBase& transform, bool documentFrame) override;
    void Serialize(CArchive& ar) override;

private:
    void ForgetOrigin() { m_originX = m_originY = kUnknownOrigin; }
    void ResetPoints();

    static constexpr int kUnknownOrigin = -32767;

    LockedBitmap* m_mask { nullptr };
    CRect m_stored { 0, 0, 0, 0 };
    CRegionPointList m_first;
    CRegionPointList m_second;
    BYTE m_outside { 0 };
    LONG m_spare { 0 };
    CObject* m_cache { nullptr };
    mutable int m_originX { kUnknownOrigin };
    mutable int m_originY { kUnknownOrigin };
};
