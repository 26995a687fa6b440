// CPoint, CSize and CRect: the geometry value types over POINT, SIZE and RECT.
// Header-only and self-contained: the rectangle operations follow the Windows
// rules (right and bottom edges exclusive, empty rectangles ignored by unions
// and intersections) without calling into the window system.
//
// Each type compares with its Windows structure and with itself. Two values
// of the type take the overload of their own type, so that C++20 does not
// find the comparison as good read both ways round; it is a template, so
// that no other operand converts to the type through its constructors.
#pragma once
#include <windef.h>

#include <concepts>

// Adds constructors, arithmetic and comparison to the plain POINT, SIZE and RECT structures
// without adding a field or a virtual function, so objects keep the layout of their base. Points
// and sizes compute field by field and return new values. Rectangle operators are thin wrappers
// over a few members: moving goes through OffsetRect, growing and shrinking through InflateRect
// and DeflateRect, and combining through IntersectRect and UnionRect. Edges are stored as given,
// so a caller with reversed corners runs NormalizeRect before hit tests or set operations. The
// names are declared up front because the mixed operators return one another's types.
class CSize;
class CPoint;
class CRect;

class CSize : public tagSIZE {
public:
    CSize() noexcept { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) noexcept { cx = initCX; cy = initCY; }
    CSize(SIZE initSize) noexcept { cx = initSize.cx; cy = initSize.cy; }
    CSize(POINT initPt) noexcept { cx = initPt.x; cy = initPt.y; }
    // Packed as in a message parameter: signed 16-bit halves.
    CSize(DWORD dwSize) noexcept { cx = (short)LOWORD(dwSize); cy = (short)HIWORD(dwSize); }

    // Exact comparison of both fields; the other comparison operators of this class end up here.
    BOOL operator==(SIZE size) const noexcept { return cx == size.cx && cy == size.cy; }
    BOOL operator!=(SIZE size) const noexcept { return !(*this == size); }
    // The cast picks the plain SIZE overload above. Without it the call would choose this template
    // again and recurse without end.
    template <std::same_as<CSize> T> BOOL operator==(const T &size) const noexcept { return *this == static_cast<const SIZE &>(size); }
    template <std::same_as<CSize> T> BOOL operator!=(const T &size) const noexcept { return !(*this == size); }
    void operator+=(SIZE size) noexcept { cx += size.cx; cy += size.cy; }
    void operator-=(SIZE size) noexcept { cx -= size.cx; cy -= size.cy; }
    void SetSize(int CX, int CY) noexcept { cx = CX; cy = CY; }

    CSize operator+(SIZE size) const noexcept { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const noexcept { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
    inline CPoint operator+(POINT point) const noexcept;
    inline CPoint operator-(POINT point) const noexcept;
    // A size combined with a rectangle moves the rectangle and keeps its dimensions: (10, 5) + {0,
    // 0, 20, 20} gives {10, 5, 30, 25}.
    inline CRect operator+(const RECT *lpRect) const noexcept;
    // The operand order is misleading: the result is the rectangle moved back by this size, so
    // (10, 5) - {0, 0, 20, 20} gives {-10, -5, 10, 15}.
    inline CRect operator-(const RECT *lpRect) const noexcept;
};

// Must stay exactly two LONGs in x, y order, because CRect hands out references to its corners by
// viewing its own storage as two of these.
class CPoint : public tagPOINT {
public:
    CPoint() noexcept { x = 0; y = 0; }
    CPoint(int initX, int initY) noexcept { x = initX; y = initY; }
    CPoint(POINT initPt) noexcept { x = initPt.x; y = initPt.y; }
    CPoint(SIZE initSize) noexcept { x = initSize.cx; y = initSize.cy; }
    // A mouse message's position: signed 16-bit x in the low word, y in the high word.
    CPoint(LPARAM dwPoint) noexcept { x = (short)LOWORD(dwPoint); y = (short)HIWORD(dwPoint); }

    void Offset(int xOffset, int yOffset) noexcept { x += xOffset; y += yOffset; }
    void Offset(POINT point) noexcept { x += point.x; y += point.y; }
    void Offset(SIZE size) noexcept { x += size.cx; y += size.cy; }
    void SetPoint(int X, int Y) noexcept { x = X; y = Y; }

    BOOL operator==(POINT point) const noexcept { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const noexcept { return !(*this == point); }
    // As in CSize, the cast to the base structure reaches the non-template overload and stops the
    // recursion.
    template <std::same_as<CPoint> T> BOOL operator==(const T &point) const noexcept { return *this == static_cast<const POINT &>(point); }
    template <std::same_as<CPoint> T> BOOL operator!=(const T &point) const noexcept { return !(*this == point); }
    void operator+=(SIZE size) noexcept { x += size.cx; y += size.cy; }
    void operator-=(SIZE size) noexcept { x -= size.cx; y -= size.cy; }
    void operator+=(POINT point) noexcept { x += point.x; y += point.y; }
    void operator-=(POINT point) noexcept { x -= point.x; y -= point.y; }

    CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint operator+(POINT point) const noexcept { return CPoint(x + point.x, y + point.y); }
    // The difference of two points is a displacement, hence a CSize: (30, 40) - (10, 15) gives
    // (20, 25). Subtracting a SIZE instead yields another point.
    CSize operator-(POINT point) const noexcept { return CSize(x - point.x, y - point.y); }
    inline CRect operator+(const RECT *lpRect) const noexcept;
    inline CRect operator-(const RECT *lpRect) const noexcept;
};

// The four edges are independent and nothing here forces left <= right or top <= bottom. A
// reversed rectangle is legal to hold, but counts as empty in the tests and set operations.
class CRect : public tagRECT {
public:
    CRect() noexcept { left = 0; top = 0; right = 0; bottom = 0; }
    CRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT &srcRect) noexcept { CopyRect(&srcRect); }
    // The pointer is read at once, so it must not be null; the fields are copied and the pointer
    // is not kept.
    CRect(LPCRECT lpSrcRect) noexcept { CopyRect(lpSrcRect); }
    CRect(POINT point, SIZE size) noexcept
    {
        // The top left corner is stored first, since the next line reads left and top back. Point
        // (10, 20) with size (30, 40) gives {10, 20, 40, 60}.
        left = point.x; top = point.y;
        right = left + size.cx; bottom = top + size.cy;
    }
    // The corners are taken as they come, not sorted, so a drag up and to the left gives a
    // reversed rectangle until NormalizeRect is called.
    CRect(POINT topLeft, POINT bottomRight) noexcept
    {
        left = topLeft.x; top = topLeft.y;
        right = bottomRight.x; bottom = bottomRight.y;
    }

    // With the right edge exclusive, the plain difference is the width, with no 1 to add. It is
    // negative when left > right.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(right - left, bottom - top); }
    // The corners alias the rectangle's own fields, as callers write through them.
    CPoint &TopLeft() noexcept { return *reinterpret_cast<CPoint *>(this); }
    // Stepping on by one CPoint skips left and top and lands on right and bottom. This depends on
    // both classes having no fields beyond their base structure.
    CPoint &BottomRight() noexcept { return *(reinterpret_cast<CPoint *>(this) + 1); }
    const CPoint &TopLeft() const noexcept { return *reinterpret_cast<const CPoint *>(this); }
    const CPoint &BottomRight() const noexcept { return *(reinterpret_cast<const CPoint *>(this) + 1); }
    // Summed in 64 bits: a rectangle reaching both ends of the range has a
    // centre too.
    CPoint CenterPoint() const noexcept
    {
        // The mean of two LONG values fits a LONG again, so the cast back loses nothing. Division
        // truncates toward zero: edges 0 and 3 give 1, edges -3 and 0 give -1.
        return CPoint(static_cast<LONG>((static_cast<long long>(left) + right) / 2),
                      static_cast<LONG>((static_cast<long long>(top) + bottom) / 2));
    }
    void SwapLeftRight() noexcept { SwapLeftRight(this); }
    static void SwapLeftRight(LPRECT lpRect) noexcept
    {
        LONG temp = lpRect->left;
        lpRect->left = lpRect->right;
        lpRect->right = temp;
    }

    // Returns the address of this very object, so a function that fills a RECT writes straight
    // into it, and the pointer lasts only as long as the object does.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // Reversed edges count as empty too, not only zero width or height.
    BOOL IsRectEmpty() const noexcept { return left >= right || top >= bottom; }
    // Stricter than empty: {5, 5, 5, 5} is empty but not null.
    BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Left and top edges are inside, right and bottom outside: {0, 0, 10, 10} holds (9, 9) but not
    // (10, 10). A reversed rectangle holds no point.
    BOOL PtInRect(POINT point) const noexcept
    {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    void SetRect(int x1, int y1, int x2, int y2) noexcept { left = x1; top = y1; right = x2; bottom = y2; }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() noexcept { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT lpSrcRect) noexcept
    {
        left = lpSrcRect->left; top = lpSrcRect->top;
        right = lpSrcRect->right; bottom = lpSrcRect->bottom;
    }
    // Compares edges, not areas, so two empty rectangles at different places are unequal.
    BOOL EqualRect(LPCRECT lpRect) const noexcept
    {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
    }

    // Each side moves, so the width grows by twice x: {10, 10, 20, 20} inflated by (2, 3) is {8,
    // 7, 22, 23}. Negative amounts shrink it, with no stop at zero size.
    void InflateRect(int x, int y) noexcept { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
    // Here the RECT is a set of four margins, one for each side, rather than an area.
    void InflateRect(LPCRECT lpRect) noexcept
    {
        left -= lpRect->left; top -= lpRect->top;
        right += lpRect->right; bottom += lpRect->bottom;
    }
    void InflateRect(int l, int t, int r, int b) noexcept { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect) noexcept
    {
        left += lpRect->left; top += lpRect->top;
        right -= lpRect->right; bottom -= lpRect->bottom;
    }
    void DeflateRect(int l, int t, int r, int b) noexcept { left += l; top += t; right -= r; bottom -= b; }

    void OffsetRect(int x, int y) noexcept { left += x; top += y; right += x; bottom += y; }
    void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    // Each axis is put in order on its own: {30, 50, 10, 20} becomes {10, 20, 30, 50}.
    void NormalizeRect() noexcept
    {
        if (left > right) SwapLeftRight();
        if (top > bottom) {
            LONG temp = top;
            top = bottom;
            bottom = temp;
        }
    }

    // The bottom must be set first, because Height() still needs the old top. Moving top 10,
    // bottom 30 to y = 50 gives bottom 70, then top 50.
    void MoveToY(int y) noexcept { bottom = Height() + y; top = y; }
    // Same order as MoveToY: right is worked out from the old left before left changes.
    void MoveToX(int x) noexcept { right = Width() + x; left = x; }
    void MoveToXY(int x, int y) noexcept { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT point) noexcept { MoveToX(point.x); MoveToY(point.y); }

    // Both rectangles must be non-empty and overlap; otherwise the result is
    // the empty rectangle and the answer FALSE.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
    {
        // The edges are gathered in locals before anything is stored, since either argument may be
        // this rectangle, as in operator&=.
        LONG l = lpRect1->left > lpRect2->left ? lpRect1->left : lpRect2->left;
        LONG t = lpRect1->top > lpRect2->top ? lpRect1->top : lpRect2->top;
        LONG r = lpRect1->right < lpRect2->right ? lpRect1->right : lpRect2->right;
        LONG b = lpRect1->bottom < lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom;
        // Equal edges are no overlap: {0, 0, 10, 10} and {10, 0, 20, 10} only touch, giving l = r
        // = 10.
        if (IsEmpty(lpRect1) || IsEmpty(lpRect2) || l >= r || t >= b) {
            SetRectEmpty();
            return FALSE;
        }
        SetRect(l, t, r, b);
        return TRUE;
    }
    // An empty rectangle adds nothing; two empty ones give the empty rectangle.
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
    {
        bool empty1 = IsEmpty(lpRect1), empty2 = IsEmpty(lpRect2);
        if (empty1 && empty2) {
            SetRectEmpty();
            return FALSE;
        }
        // Skipping the empty operand keeps its coordinates out of the result: {0, 0, 0, 0} with
        // {10, 10, 20, 20} stays {10, 10, 20, 20} instead of stretching to the origin.
        if (empty1) {
            CopyRect(lpRect2);
            return TRUE;
        }
        if (empty2) {
            CopyRect(lpRect1);
            return TRUE;
        }
        // The result is the bounding box, which may cover ground in neither input: {0, 0, 10, 10}
        // and {20, 20, 30, 30} give {0, 0, 30, 30}. Locals again allow an argument to be this
        // rectangle.
        LONG l = lpRect1->left < lpRect2->left ? lpRect1->left : lpRect2->left;
        LONG t = lpRect1->top < lpRect2->top ? lpRect1->top : lpRect2->top;
        LONG r = lpRect1->right > lpRect2->right ? lpRect1->right : lpRect2->right;
        LONG b = lpRect1->bottom > lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom;
        SetRect(l, t, r, b);
        return TRUE;
    }
    // The first rectangle less the second, where the remainder is still a
    // rectangle (the second covers a whole side); otherwise the first unchanged.
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) noexcept
    {
        if (IsEmpty(lpRectSrc1)) {
            SetRectEmpty();
            return FALSE;
        }
        // A copy is kept because lpRectSrc1 may point at this object. The second source is read
        // only while cut is computed, before this object is written, so it may alias as well.
        RECT src = *lpRectSrc1;
        CRect cut;
        // No common area, which includes an empty second rectangle, means nothing is removed.
        if (!cut.IntersectRect(&src, lpRectSrc2)) {
            CopyRect(&src);
            return TRUE;
        }
        if (cut.EqualRect(&src)) {
            SetRectEmpty();
            return FALSE;
        }
        CopyRect(&src);
        // Testing the clipped cut lets the second rectangle overhang. {0, 0, 100, 50} less {60,
        // -10, 200, 80} has cut {60, 0, 100, 50}, so right becomes 60. A full-height strip in the
        // middle meets neither inner test and changes nothing.
        if (cut.top == src.top && cut.bottom == src.bottom) {
            if (cut.left == src.left)
                left = cut.right;
            else if (cut.right == src.right)
                right = cut.left;
        } else if (cut.left == src.left && cut.right == src.right) {
            // The same for a full-width cut: {0, 0, 100, 50} less {0, 0, 100, 20} moves top to 20.
            // A cut at a corner or in the interior fails both outer tests.
            if (cut.top == src.top)
                top = cut.bottom;
            else if (cut.bottom == src.bottom)
                bottom = cut.top;
        }
        return TRUE;
    }

    // Scales every coordinate by nMultiplier / nDivisor, rounded to nearest.
    CRect MulDiv(int nMultiplier, int nDivisor) const noexcept
    {
        // Edges are scaled one by one, so rectangles sharing an edge still share it, while a width
        // can differ from the scaled width: edges 1 and 2 at 1/2 both become 1.
        return CRect(Scale(left, nMultiplier, nDivisor), Scale(top, nMultiplier, nDivisor),
                     Scale(right, nMultiplier, nDivisor), Scale(bottom, nMultiplier, nDivisor));
    }

    CRect &operator=(const RECT &srcRect) noexcept { CopyRect(&srcRect); return *this; }
    BOOL operator==(const RECT &rect) const noexcept { return EqualRect(&rect); }
    BOOL operator!=(const RECT &rect) const noexcept { return !EqualRect(&rect); }
    template <std::same_as<CRect> T> BOOL operator==(const T &rect) const noexcept { return EqualRect(&rect); }
    template <std::same_as<CRect> T> BOOL operator!=(const T &rect) const noexcept { return !EqualRect(&rect); }
    // Adding a point or size moves the rectangle, whereas adding a rectangle pointer treats it as
    // margins and grows it.
    void operator+=(POINT point) noexcept { OffsetRect(point.x, point.y); }
    void operator+=(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    void operator+=(LPCRECT lpRect) noexcept { InflateRect(lpRect); }
    void operator-=(POINT point) noexcept { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) noexcept { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) noexcept { DeflateRect(lpRect); }
    // The BOOL answer is dropped; without overlap this rectangle becomes all zero.
    void operator&=(const RECT &rect) noexcept { IntersectRect(this, &rect); }
    void operator|=(const RECT &rect) noexcept { UnionRect(this, &rect); }

    CRect operator+(POINT pt) const noexcept { CRect r(*this); r.OffsetRect(pt.x, pt.y); return r; }
    CRect operator-(POINT pt) const noexcept { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator+(SIZE size) const noexcept { CRect r(*this); r.OffsetRect(size.cx, size.cy); return r; }
    CRect operator-(SIZE size) const noexcept { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
    // Works on a copy, so this rectangle stays as it was; the operand supplies the margins.
    CRect operator+(LPCRECT lpRect) const noexcept { CRect r(this); r.InflateRect(lpRect); return r; }
    CRect operator-(LPCRECT lpRect) const noexcept { CRect r(this); r.DeflateRect(lpRect); return r; }
    // Beats the built-in pointer difference for `rect - &otherRect`.
    CRect operator-(LPRECT lpRect) const noexcept { return *this - (LPCRECT)lpRect; }
    CRect operator&(const RECT &rect2) const noexcept { CRect r; r.IntersectRect(this, &rect2); return r; }
    CRect operator|(const RECT &rect2) const noexcept { CRect r; r.UnionRect(this, &rect2); return r; }

private:
    static bool IsEmpty(LPCRECT r) noexcept { return r->left >= r->right || r->top >= r->bottom; }
    // Rounds half away from zero; a zero divisor gives -1, as the system's MulDiv.
    static int Scale(int value, int nMultiplier, int nDivisor) noexcept
    {
        if (nDivisor == 0) return -1;
        // The product is formed in 64 bits, as 100000 * 100000 would overflow an int before the
        // division could bring it back into range.
        long long num = (long long)value * nMultiplier;
        long long den = nDivisor;
        // Moves the sign to the numerator, so the rounding below can rely on a positive divisor.
        if (den < 0) { num = -num; den = -den; }
        // Half the divisor is added to the magnitude and the sign put back afterwards, because
        // division truncates: 7 / 2 gives 4 and -7 / 2 gives -4, where adding 1 to -7 directly
        // would give -3.
        long long q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
        // A quotient outside the int range also gives -1, which looks the same as a genuine result
        // of -1.
        if (q > 0x7FFFFFFF || q < -0x7FFFFFFFLL - 1) return -1;
        return (int)q;
    }
};

// These bodies come last because they build CPoint and CRect objects, which needs both classes to
// be complete.
inline CPoint CSize::operator+(POINT point) const noexcept { return CPoint(cx + point.x, cy + point.y); }
inline CPoint CSize::operator-(POINT point) const noexcept { return CPoint(cx - point.x, cy - point.y); }
// The temporary CRect copies the caller's rectangle, leaving it untouched, and *this as a SIZE
// selects the moving overload, not the margin one.
inline CRect CSize::operator+(const RECT *lpRect) const noexcept { return CRect(lpRect) + *this; }
inline CRect CSize::operator-(const RECT *lpRect) const noexcept { return CRect(lpRect) - *this; }
inline CRect CPoint::operator+(const RECT *lpRect) const noexcept { return CRect(lpRect) + *this; }
inline CRect CPoint::operator-(const RECT *lpRect) const noexcept { return CRect(lpRect) - *this; }
