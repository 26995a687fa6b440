// A quadrilateral with handles that the user drags to transform something:
// the inside moves it, a corner moves that corner alone (a perspective
// distortion), an edge's middle moves that edge. It keeps its corners in
// reference coordinates; every call that meets the window passes the
// transform from reference coordinates to window pixels. Its matrix maps
// the rectangle it started from onto the current quadrilateral.
#pragma once

#include <afxwin.h>

#include <Q2DDblPoint.h>
#include <Q2DMatrix3x3.h>

class Q2DLtBase;

class QUITransformQuad
{
public:
    enum Hit : int {
        HitNone = -1,
        HitInside = 0,
        // Corners clockwise from the top-left, then the edges' middles
        // (top, right, bottom, left).
        HitCorner0 = 1,
        HitEdge0 = 5,
    };

    // The handle size in window pixels.
    explicit QUITransformQuad(int handleSize = 10) : m_handleSize(handleSize) {}

    // Starts again from the rectangle: the matrix becomes the identity.
    void SetRect(const Q2DDblPoint& topLeft, const Q2DDblPoint& bottomRight);
    const Q2DDblPoint& GetCorner(int index) const { return m_corners[index & 3]; }
    void SetCorner(int index, const Q2DDblPoint& point) { m_corners[index & 3] = point; }
    int GetHandleSize() const { return m_handleSize; }

    // What is under the window point: a handle, the inside or nothing.
    int HitTest(const CPoint& point, const Q2DLtBase& toWindow) const;
    // The outline and handles in XOR: drawing twice leaves nothing.
    void DrawXor(HDC dc, const Q2DLtBase& toWindow) const;
    // Window pixels, handles included.
    CRect GetBBox(const Q2DLtBase& toWindow) const;

    // A drag from a window point; false when it starts on nothing.
    bool OnDragStart(const CPoint& point, const Q2DLtBase& toWindow);
    void OnDragChange(const CPoint& point, const Q2DLtBase& toWindow);
    void OnDragEnd(const CPoint& point, const Q2DLtBase& toWindow);
    // The quadrilateral goes back to where the drag found it.
    void OnDragCancel();
    bool IsDragging() const { return m_drag != HitNone; }
    // Arrow keys nudge the whole quadrilateral a window pixel (ten with
    // Shift held); whether the key was one of them.
    bool OnKeyChange(UINT key, bool down, bool shift, const Q2DLtBase& toWindow);
    // Alt with an arrow nudges the last corner dragged.
    bool OnSysKeyChange(UINT key, bool down, const Q2DLtBase& toWindow);

    // The projective map of the starting rectangle onto the corners (the
    // identity when nothing moved; the rectangle's own map when it has no area).
    Q2DMatrix3x3 GetTransformMatrix() const;

    bool operator==(const QUITransformQuad& other) const;
    bool operator!=(const QUITransformQuad& other) const { return !(*this == other); }

private:
    void Nudge(int index, const CSize& pixels, const Q2DLtBase& toWindow);

    int m_handleSize;
    Q2DDblPoint m_rect[2] {};
    Q2DDblPoint m_corners[4] {};
    Q2DDblPoint m_dragStartCorners[4] {};
    Q2DDblPoint m_dragStartPoint {};
    int m_drag { HitNone };
    int m_lastCorner { 0 };
};
