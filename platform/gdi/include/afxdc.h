// CDC: the framework's device context. Output goes to m_hDC and queries to
// m_hAttribDC; both are the same handle except while print-previewing.
//
// CPaintDC, CClientDC and CWindowDC need windows: the framework's window
// half (platform/mfc) defines their constructors and destructors, as the
// window manager that makes their DCs sits above this library.
#pragma once
#include "afxgdiobj.h"

// Named here for pointers alone, so this header does not need the window classes.
class CWnd;

// A thin layer over the GDI calls: drawing and setters act on m_hDC, while many getters and
// measurements ask m_hAttribDC. The inline wrappers return what GDI returns and do not check for a
// missing handle. Functions marked virtual can be replaced by a derived class that must keep two
// different DCs in step.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    // Public, and changed by SetOutputDC alone without touching m_hAttribDC, so code must not
    // assume that the two are equal.
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    // Reported by IsPrinting; the inline drawing calls below do not look at it.
    BOOL m_bPrinting = FALSE;

    CDC() = default;
    ~CDC() override;

    // Lets a CDC be passed straight to a GDI function. What is passed is the output handle, so a
    // query made that way does not ask the attribute DC.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    // As in MFC, the object returned may be a temporary wrapper that DeleteTempMap discards, so
    // use it at once and do not store the pointer.
    static CDC *PASCAL FromHandle(HDC hDC);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HDC hDC);
    // As in MFC, the caller takes over the handle and must delete or release it.
    HDC Detach();
    // These four change one pointer each. No DC is created, deleted or released by them, and no
    // state is copied from one DC to the other, so the handle's owner must still dispose of it.
    virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
    virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }
    BOOL IsPrinting() const { return m_bPrinting; }

    // lpInitData is untyped but is read as a DEVMODEW, so it must point to one or be null for the
    // driver's defaults. The new handle goes to Attach, whose answer is the result.
    BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void *lpInitData)
    {
        return Attach(::CreateDCW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW *>(lpInitData)));
    }
    // An information context answers questions about a device, such as its fonts and capabilities,
    // without being meant for drawing.
    BOOL CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void *lpInitData)
    {
        return Attach(::CreateICW(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEW *>(lpInitData)));
    }
    // A null pDC asks for a memory DC that matches the screen. Such a DC starts with a monochrome
    // bitmap of one pixel, so a real bitmap must be selected before drawing into it.
    BOOL CreateCompatibleDC(CDC *pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }
    BOOL DeleteDC();
    virtual int SaveDC() { return ::SaveDC(m_hDC); }
    // A positive number is one that SaveDC returned, a negative one counts back from the present,
    // so -1 undoes the latest save. States saved after the restored one are discarded.
    virtual BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
    // Asked of the attribute DC, so in print preview the page is laid out by the printer's
    // resolution and not by the screen's.
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }
    // Read from the output DC, unlike the colour and mode getters below. The point starts at 0,0,
    // which is what a failed call returns.
    CPoint GetBrushOrg() const { POINT p{0, 0}; ::GetBrushOrgEx(m_hDC, &p); return p; }
    // Returns the origin that was set before, so the caller can put it back.
    CPoint SetBrushOrg(int x, int y) { POINT p{0, 0}; ::SetBrushOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
    DWORD GetLayout() const { return ::GetLayout(m_hDC); }
    DWORD SetLayout(DWORD dwLayout) { return ::SetLayout(m_hDC, dwLayout); }

    // ---- objects
    CGdiObject *SelectStockObject(int nIndex);
    // Each typed overload hands back the object that was selected before. Keep it and select it
    // again before deleting the new one, since GDI does not properly delete an object that is
    // still selected.
    CPen *SelectObject(CPen *pPen);
    CBrush *SelectObject(CBrush *pBrush);
    // Virtual, unlike the pen and brush forms, because a font selected for output also decides
    // what the attribute DC measures.
    virtual CFont *SelectObject(CFont *pFont);
    CBitmap *SelectObject(CBitmap *pBitmap);
    // A region is not selected like the other objects: it becomes the clip region, and the result
    // is a region type, not a former object. GDI uses a copy, so the caller may delete pRgn
    // afterwards; null removes the clip.
    int SelectObject(CRgn *pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr); }
    CGdiObject *SelectObject(CGdiObject *pObject);
    // Works on the bare handle and returns the bare former one; nothing is wrapped in an object.
    HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
    // This and the next getters wrap the handle selected in the output DC. The object is borrowed,
    // so it must not be deleted through the pointer.
    CPen *GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
    CBrush *GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
    CFont *GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
    CBitmap *GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
    CPalette *GetCurrentPalette() const { return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hDC, OBJ_PAL)); }
    // pPalette must not be null, as its handle is read directly. To undo a selection, pass the
    // palette that the first call returned.
    CPalette *SelectPalette(CPalette *pPalette, BOOL bForceBackground)
    {
        return CPalette::FromHandle(::SelectPalette(m_hDC, (HPALETTE)pPalette->m_hObject, bForceBackground));
    }
    // A selected palette takes effect when it is realized; the result is the number of entries
    // that were mapped.
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    COLORREF GetNearestColor(COLORREF crColor) const { return ::GetNearestColor(m_hAttribDC, crColor); }
    // A 50% grey checkerboard, shared; as used for drag rectangles.
    static CBrush *PASCAL GetHalftoneBrush();

    // ---- attributes
    COLORREF GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
    // Sets the output DC, while GetBkColor asks the attribute DC. With two different handles the
    // new colour shows up there if an override sets both. The former colour is returned, or
    // CLR_INVALID on failure.
    virtual COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
    int GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
    // Not virtual, so this setter reaches the output DC alone even through a derived class. The
    // same holds for the other non-virtual setters in this group.
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
    virtual COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
    int GetROP2() const { return ::GetROP2(m_hAttribDC); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
    int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
    int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hAttribDC); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
    int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hAttribDC); }
    int SetTextCharacterExtra(int nCharExtra) { return ::SetTextCharacterExtra(m_hDC, nCharExtra); }
    int GetArcDirection() const { return ::GetArcDirection(m_hAttribDC); }
    int SetArcDirection(int nArcDirection) { return ::SetArcDirection(m_hDC, nArcDirection); }
    // Reads the attribute DC, while MoveTo and LineTo move the position of the output DC.
    CPoint GetCurrentPosition() const { POINT p{0, 0}; ::GetCurrentPositionEx(m_hAttribDC, &p); return p; }

    // ---- mapping
    int GetMapMode() const { return ::GetMapMode(m_hAttribDC); }
    // Virtual like most of the mapping setters, since coordinates are converted with the attribute
    // DC and drawn with the output DC; a different mapping in each would put shapes in the wrong
    // place.
    virtual int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    CPoint GetViewportOrg() const { POINT p{0, 0}; ::GetViewportOrgEx(m_hAttribDC, &p); return p; }
    virtual CPoint SetViewportOrg(int x, int y) { POINT p{0, 0}; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    // Goes through the virtual form, so an override of that one serves both. The other POINT and
    // SIZE forms in this group forward in the same way.
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight) { POINT p{0, 0}; ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &p); return p; }
    CSize GetViewportExt() const { SIZE s{0, 0}; ::GetViewportExtEx(m_hAttribDC, &s); return s; }
    // Extents matter in the isotropic and anisotropic map modes; in the other modes GDI ignores
    // the change. The former extent is returned.
    virtual CSize SetViewportExt(int cx, int cy) { SIZE s{0, 0}; ::SetViewportExtEx(m_hDC, cx, cy, &s); return s; }
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    // Multiplies each extent and then divides it: 100 with 3 and 2 becomes 150. The denominators
    // must not be zero, and the result is the extent before scaling.
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
    {
        SIZE s{0, 0};
        ::ScaleViewportExtEx(m_hDC, xNum, xDenom, yNum, yDenom, &s);
        return s;
    }
    CPoint GetWindowOrg() const { POINT p{0, 0}; ::GetWindowOrgEx(m_hAttribDC, &p); return p; }
    CPoint SetWindowOrg(int x, int y) { POINT p{0, 0}; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    // Adds to the present origin and returns the one before the move.
    CPoint OffsetWindowOrg(int nWidth, int nHeight) { POINT p{0, 0}; ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &p); return p; }
    CSize GetWindowExt() const { SIZE s{0, 0}; ::GetWindowExtEx(m_hAttribDC, &s); return s; }
    virtual CSize SetWindowExt(int cx, int cy) { SIZE s{0, 0}; ::SetWindowExtEx(m_hDC, cx, cy, &s); return s; }
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
    {
        SIZE s{0, 0};
        ::ScaleWindowExtEx(m_hDC, xNum, xDenom, yNum, yDenom, &s);
        return s;
    }
    // Must be set to GM_ADVANCED before SetWorldTransform, which fails in the compatible mode.
    // Going back to that mode requires the identity transform first.
    int SetGraphicsMode(int iMode) { return ::SetGraphicsMode(m_hDC, iMode); }
    int GetGraphicsMode() const { return ::GetGraphicsMode(m_hAttribDC); }
    BOOL SetWorldTransform(const XFORM *pXform) { return ::SetWorldTransform(m_hDC, pXform); }
    // iMode chooses whether pXform is multiplied from the left or the right, which gives different
    // results, or whether the transform is reset to identity, in which case pXform is ignored.
    BOOL ModifyWorldTransform(const XFORM *pXform, DWORD iMode) { return ::ModifyWorldTransform(m_hDC, pXform, iMode); }
    BOOL GetWorldTransform(XFORM *pXform) const { return ::GetWorldTransform(m_hAttribDC, pXform); }
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }
    // A RECT has the layout of two POINTs, so its corners are converted as an array of two. Where
    // the y axis points up, top can come out greater than bottom, and the caller must put them in
    // order before using the rectangle as a normal one.
    void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
    void DPtoLP(LPSIZE lpSize) const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
    void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
    void LPtoDP(LPSIZE lpSize) const;
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch.
    void DPtoHIMETRIC(LPSIZE lpSize) const;
    void HIMETRICtoDP(LPSIZE lpSize) const;
    void LPtoHIMETRIC(LPSIZE lpSize) const;
    void HIMETRICtoLP(LPSIZE lpSize) const;

    // ---- clipping
    virtual int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    // True means the point lies inside the clip region, not that a window is showing it.
    virtual BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT point) const { return PtVisible(point.x, point.y); }
    virtual BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }
    int SelectClipRgn(CRgn *pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr); }
    // Combines pRgn with the present clip as nMode says. A null region is allowed with RGN_COPY,
    // where it removes the clip.
    int SelectClipRgn(CRgn *pRgn, int nMode) { return ::ExtSelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr, nMode); }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    // The rectangle is in logical units, and its right and bottom edges are not part of what is
    // cut out.
    int ExcludeClipRect(LPCRECT lpRect) { return ::ExcludeClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    // Can make the clip smaller but not larger; to widen it again, restore a saved state or select
    // another region.
    int IntersectClipRect(LPCRECT lpRect) { return ::IntersectClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    int OffsetClipRgn(int x, int y) { return ::OffsetClipRgn(m_hDC, x, y); }
    int OffsetClipRgn(SIZE size) { return ::OffsetClipRgn(m_hDC, size.cx, size.cy); }
    // Needs a path finished with EndPath, and uses it up.
    BOOL SelectClipPath(int nMode) { return ::SelectClipPath(m_hDC, nMode); }

    // ---- lines and shapes
    CPoint MoveTo(int x, int y) { POINT p{0, 0}; ::MoveToEx(m_hDC, x, y, &p); return p; }
    // Returns the former position through the virtual-free int form, so a caller can move back
    // later.
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws from the current position up to x, y without the end pixel, then makes that point the
    // new position, so joined lines do not paint the shared pixel twice.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return ::LineTo(m_hDC, point.x, point.y); }
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    // The rectangle bounds the whole ellipse. ptStart and ptEnd need not lie on the curve: the arc
    // runs between the rays from the centre through them, in the direction set by SetArcDirection.
    BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
    {
        return ::Arc(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    }
    // Unlike Arc, first draws a line from the current position to the start of the arc, and leaves
    // the position at its end.
    BOOL ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::ArcTo(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    // The angles are in degrees, counted counterclockwise from the x axis. nRadius becomes
    // unsigned, so it must not be negative.
    BOOL AngleArc(int x, int y, int nRadius, float fStartAngle, float fSweepAngle)
    {
        return ::AngleArc(m_hDC, x, y, (DWORD)nRadius, fStartAngle, fSweepAngle);
    }
    BOOL Polyline(const POINT *lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    // Starts at the current position and moves it to the last point; Polyline does neither.
    BOOL PolylineTo(const POINT *lpPoints, int nCount) { return ::PolylineTo(m_hDC, lpPoints, (DWORD)nCount); }
    // lpPolyPoints holds one count per line and lpPoints all points in a row. Counts of 3 and 2
    // therefore need five points, with nCount being 2.
    BOOL PolyPolyline(const POINT *lpPoints, const DWORD *lpPolyPoints, int nCount)
    {
        return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, (DWORD)nCount);
    }
    // The first curve takes four points and each further one three, as it starts where the last
    // ended: two curves need 7 points.
    BOOL PolyBezier(const POINT *lpPoints, int nCount) { return ::PolyBezier(m_hDC, lpPoints, (DWORD)nCount); }
    // The current position serves as the first point, so two curves need 6 points here. The
    // position ends at the last one.
    BOOL PolyBezierTo(const POINT *lpPoints, int nCount) { return ::PolyBezierTo(m_hDC, lpPoints, (DWORD)nCount); }
    BOOL PolyDraw(const POINT *lpPoints, const BYTE *lpTypes, int nCount) { return ::PolyDraw(m_hDC, lpPoints, lpTypes, nCount); }
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    // The ends are chosen by rays as for Arc; a straight line joins them and the area is filled
    // with the current brush.
    BOOL Chord(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
    {
        return ::Chord(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) { return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4); }
    BOOL Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
    {
        return ::Pie(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT lpRect) { return ::Ellipse(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // GDI joins the last point to the first, so the starting point need not be repeated.
    BOOL Polygon(const POINT *lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL PolyPolygon(const POINT *lpPoints, const INT *lpPolyCounts, int nCount) { return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount); }
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT lpRect) { return ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // x3 and y3 are the full width and height of the ellipse that rounds the corners, not its
    // radii.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) { return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3); }
    BOOL RoundRect(LPCRECT lpRect, POINT point)
    {
        return ::RoundRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
    }
    // pBrush must not be null. The right and bottom edges are left out: in MM_TEXT a rectangle 0,
    // 0, 10, 10 fills 100 pixels.
    void FillRect(LPCRECT lpRect, CBrush *pBrush) { ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->m_hObject); }
    void FrameRect(LPCRECT lpRect, CBrush *pBrush) { ::FrameRect(m_hDC, lpRect, (HBRUSH)pBrush->m_hObject); }
    // Inverting the same rectangle a second time restores the pixels.
    void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // lpRect is not const because with BF_ADJUST it is shrunk to the area inside the edge.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) { return ::DrawFrameControl(m_hDC, lpRect, nType, nState); }
    // Drawn by exclusive-or, so a second call with the same rectangle removes it.
    void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
    // The tracking rectangle: undraws lpRectLast and draws lpRect, both by inversion.
    void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush *pBrush = nullptr,
                      CBrush *pBrushLast = nullptr);
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIcon(POINT point, HICON hIcon) { return ::DrawIcon(m_hDC, point.x, point.y, hIcon); }
    BOOL FillRgn(CRgn *pRgn, CBrush *pBrush) { return ::FillRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)pBrush->m_hObject); }
    // nWidth is the thickness of the vertical strokes and nHeight that of the horizontal ones.
    BOOL FrameRgn(CRgn *pRgn, CBrush *pBrush, int nWidth, int nHeight)
    {
        return ::FrameRgn(m_hDC, (HRGN)pRgn->m_hObject, (HBRUSH)pBrush->m_hObject, nWidth, nHeight);
    }
    BOOL InvertRgn(CRgn *pRgn) { return ::InvertRgn(m_hDC, (HRGN)pRgn->m_hObject); }
    BOOL PaintRgn(CRgn *pRgn) { return ::PaintRgn(m_hDC, (HRGN)pRgn->m_hObject); }
    // Gives CLR_INVALID for a point outside the clip region, so test for it before using the
    // result as a colour.
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT point) const { return ::GetPixel(m_hDC, point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
    COLORREF SetPixel(POINT point, COLORREF crColor) { return ::SetPixel(m_hDC, point.x, point.y, crColor); }
    // Does not report the colour that was really set, which spares the work of finding it out;
    // prefer it when the result of SetPixel is not needed.
    BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
    // crColor is the colour of the border at which the fill stops. ExtFloodFill can also treat it
    // as the colour of the area to be filled, depending on nFillType.
    BOOL FloodFill(int x, int y, COLORREF crColor) { return ::FloodFill(m_hDC, x, y, crColor); }
    BOOL ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType) { return ::ExtFloodFill(m_hDC, x, y, crColor, nFillType); }
    // pMesh is untyped because dwMode decides what it holds: GRADIENT_RECT entries for the
    // rectangle modes, GRADIENT_TRIANGLE entries for the triangle mode. Their members are indexes
    // into pVertices.
    BOOL GradientFill(TRIVERTEX *pVertices, ULONG nVertices, void *pMesh, ULONG nMeshElements, DWORD dwMode)
    {
        return ::GradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
    }

    // ---- blits
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }
    // pSrcDC may be null for raster operations that use no source, such as PATCOPY or BLACKNESS.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, DWORD dwRop)
    {
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
    }
    // When the sizes differ, the quality depends on the stretch mode of this DC, set by
    // SetStretchBltMode. Opposite signs of a source and target size mirror the picture.
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                    DWORD dwRop)
    {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                            nSrcHeight, dwRop);
    }
    // dwRop carries two operations, one where the mask is 1 and one where it is 0. The mask must
    // be a monochrome bitmap.
    BOOL MaskBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, CBitmap &maskBitmap, int xMask,
                 int yMask, DWORD dwRop)
    {
        return ::MaskBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc,
                         (HBITMAP)maskBitmap.m_hObject, xMask, yMask, dwRop);
    }
    // lpPoint holds three corners of the target, upper left, upper right and lower left; GDI
    // derives the fourth. pSrcDC is required here.
    BOOL PlgBlt(LPPOINT lpPoint, CDC *pSrcDC, int xSrc, int ySrc, int nWidth, int nHeight, CBitmap &maskBitmap, int xMask, int yMask)
    {
        return ::PlgBlt(m_hDC, lpPoint, pSrcDC->m_hDC, xSrc, ySrc, nWidth, nHeight, (HBITMAP)maskBitmap.m_hObject, xMask, yMask);
    }
    // pSrcDC is read without a null check. With AC_SRC_ALPHA in blend, the source colours must
    // already be multiplied by their alpha.
    BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC *pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, BLENDFUNCTION blend)
    {
        return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth, nSrcHeight, blend);
    }
    // Source pixels of clrTransparent are left out, and the target keeps what it had there.
    BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC *pSrcDC, int xSrc, int ySrc,
                        int nSrcWidth, int nSrcHeight, UINT clrTransparent)
    {
        return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth,
                                nSrcHeight, clrTransparent);
    }

    // ---- text
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) { return ::TextOutW(m_hDC, x, y, lpszString, nCount); }
    BOOL TextOut(int x, int y, const CString &str);
    // nCount is a number of characters, not bytes. lpDxWidths, if given, holds the distance from
    // each character cell to the next; null uses the font's own spacing.
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths)
    {
        return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString &str, LPINT lpDxWidths);
    virtual CSize TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions,
                                int nTabOrigin)
    {
        LONG r = ::TabbedTextOutW(m_hDC, x, y, lpszString, nCount, nTabPositions, lpnTabStopPositions, nTabOrigin);
        // Width and height come packed in one value, the width in the low word: 0x00140078 gives
        // 120 by 20. The casts to short keep the sign of each half.
        return CSize((short)LOWORD(r), (short)HIWORD(r));
    }
    // With DT_CALCRECT nothing is drawn and lpRect is resized to fit the text, which is why it is
    // not const.
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
    {
        return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
    }
    int DrawText(const CString &str, LPRECT lpRect, UINT nFormat);
    // The text is not const because DT_MODIFYSTRING lets GDI write the shortened text back into
    // it; do not pass a literal with that flag.
    virtual int DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams)
    {
        return ::DrawTextExW(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
    }
    // Measures with the font of the attribute DC. If the two DCs differ, GetOutputTextExtent gives
    // the size in the DC that is drawn to. A failed call leaves 0 by 0.
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const
    {
        SIZE s{0, 0};
        ::GetTextExtentPoint32W(m_hAttribDC, lpszString, nCount, &s);
        return s;
    }
    CSize GetTextExtent(const CString &str) const;
    CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const
    {
        SIZE s{0, 0};
        ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &s);
        return s;
    }
    CSize GetOutputTextExtent(const CString &str) const;
    CSize GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const
    {
        DWORD r = ::GetTabbedTextExtentW(m_hAttribDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
        // Packed and unpacked as in TabbedTextOut, so an extent past 32767 does not fit.
        return CSize((short)LOWORD(r), (short)HIWORD(r));
    }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsW(m_hAttribDC, lpMetrics); }
    BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }
    // nCount is the room in lpszFacename in characters, the terminator included.
    int GetTextFace(int nCount, LPTSTR lpszFacename) const { return ::GetTextFaceW(m_hAttribDC, nCount, lpszFacename); }
    int GetTextFace(CString &rString) const;
    // Both ends of the range are included, so lpBuffer needs nLastChar - nFirstChar + 1 entries:
    // 26 for A to Z.
    BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
    {
        return ::GetCharWidth32W(m_hAttribDC, nFirstChar, nLastChar, lpBuffer);
    }
    // Works for TrueType fonts; for others it fails, and GetCharWidth is the one to use.
    BOOL GetCharABCWidths(UINT nFirstChar, UINT nLastChar, LPABC lpabc) const
    {
        return ::GetCharABCWidthsW(m_hAttribDC, nFirstChar, nLastChar, lpabc);
    }
    // The structure is followed by strings of varying length. Call it first with a null lpotm to
    // learn the size, then with a buffer that large.
    UINT GetOutlineTextMetrics(UINT cbData, LPOUTLINETEXTMETRIC lpotm) const
    {
        return ::GetOutlineTextMetricsW(m_hAttribDC, cbData, lpotm);
    }
    DWORD GetGlyphOutline(UINT nChar, UINT nFormat, LPGLYPHMETRICS lpgm, DWORD cbBuffer, LPVOID lpBuffer,
                          const MAT2 *lpmat2) const
    {
        return ::GetGlyphOutlineW(m_hAttribDC, nChar, nFormat, lpgm, cbBuffer, lpBuffer, lpmat2);
    }
    // A null lpkrnpair returns the number of pairs, which tells how large the array must be.
    int GetKerningPairs(int nPairs, LPKERNINGPAIR lpkrnpair) const
    {
        return (int)::GetKerningPairsW(m_hAttribDC, (DWORD)nPairs, lpkrnpair);
    }
    // Spreads nBreakExtra over nBreakCount break characters in the text drawn afterwards. GDI
    // carries a rounding error from call to call, so set 0, 0 before starting a new line.
    int SetTextJustification(int nBreakExtra, int nBreakCount) { return ::SetTextJustification(m_hDC, nBreakExtra, nBreakCount); }
    DWORD SetMapperFlags(DWORD dwFlag) { return ::SetMapperFlags(m_hDC, dwFlag); }

    // ---- paths
    BOOL BeginPath() { return ::BeginPath(m_hDC); }
    // Closes the bracket opened by BeginPath. The calls below that fill, stroke or convert need a
    // path finished this way.
    BOOL EndPath() { return ::EndPath(m_hDC); }
    BOOL AbortPath() { return ::AbortPath(m_hDC); }
    BOOL CloseFigure() { return ::CloseFigure(m_hDC); }
    BOOL FillPath() { return ::FillPath(m_hDC); }
    BOOL StrokePath() { return ::StrokePath(m_hDC); }
    // Not the same as FillPath followed by StrokePath: each of those uses up the path, so the
    // second would find none.
    BOOL StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }
    BOOL FlattenPath() { return ::FlattenPath(m_hDC); }
    // Replaces the path by the outline that stroking it would cover, so the selected pen must be a
    // geometric one or wider than one pixel.
    BOOL WidenPath() { return ::WidenPath(m_hDC); }
    // With nCount 0 it returns the number of points, so that lpPoints and lpTypes can be sized for
    // a second call. The points come back in logical units.
    int GetPath(LPPOINT lpPoints, LPBYTE lpTypes, int nCount) const { return ::GetPath(m_hDC, lpPoints, lpTypes, nCount); }

    // ---- metafiles and printing
    BOOL PlayMetaFile(HMETAFILE hMF) { return ::PlayMetaFile(m_hDC, hMF); }
    // lpBounds is the rectangle, in logical units, into which the picture is scaled.
    BOOL PlayMetaFile(HENHMETAFILE hEnhMetaFile, LPCRECT lpBounds) { return ::PlayEnhMetaFile(m_hDC, hEnhMetaFile, lpBounds); }
    BOOL AddMetaFileComment(UINT nDataSize, const BYTE *pCommentData) { return ::GdiComment(m_hDC, nDataSize, pCommentData); }
    // A print job runs StartDoc, then StartPage and EndPage for each page, then EndDoc. A result
    // of zero or less means the job did not start.
    int StartDoc(LPDOCINFO lpDocInfo) { return ::StartDocW(m_hDC, lpDocInfo); }
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    // Ends the job and drops what has not been printed yet; it takes the place of EndDoc.
    int AbortDoc() { return ::AbortDoc(m_hDC); }
    // Set before StartDoc. The procedure is called during printing and returns FALSE to cancel the
    // job.
    int SetAbortProc(BOOL(CALLBACK *lpfn)(HDC, int)) { return ::SetAbortProc(m_hDC, lpfn); }
    // Lets the paper or orientation change between pages, so it is not called between StartPage
    // and EndPage.
    HDC ResetDC(const DEVMODE *lpDevMode) { return ::ResetDCW(m_hDC, lpDevMode); }
};

// A DC of a window's client area or of the whole window, released with the object.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd *pWnd);
    explicit CClientDC(HWND hWnd);
    ~CClientDC() override;

protected:
    // The window is kept beside the handle because ReleaseDC needs both.
    HWND m_hWnd = nullptr;
};

// Its origin is the corner of the whole window, so the frame and caption can be drawn too; in
// CClientDC 0, 0 is the corner of the client area.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd *pWnd);
    explicit CWindowDC(HWND hWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd = nullptr;
};

// The DC of a WM_PAINT: BeginPaint in the constructor, EndPaint in the
// destructor.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // For use while WM_PAINT is handled: BeginPaint also validates the update region, without
    // which Windows would keep sending the message.
    explicit CPaintDC(CWnd *pWnd);
    ~CPaintDC() override;

    // Filled by BeginPaint and needed again by EndPaint, so do not change it in between. rcPaint
    // tells which part needs drawing.
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd = nullptr;
};
