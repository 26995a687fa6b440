// CQuickShapeInfo: one QuickShape kind as the program shows it: its
// adjustment handles' records (the side each slides along, the maximum and
// value as set or read), how the context toolbar's sliders and the status bar
// show them, and its size and design rectangle. The kind's geometry (the
// handles' ranges and defaults, the sound numbers V and M curves are built
// from, the curves themselves) is the geometry library's Q2DQuickShapeKind.
// All geometry is integer geometry in design units; angles are hundredths of
// a degree.
#pragma once

#include "model/objects/quickshapes/QuickShapesForward.h"

#include <Common/Unit.h>
#include <afx.h>
#include <atltypes.h>

class Q2DPolyPolyCurve;
class Q2DQuickShapeKind;
class Q2DQuickShapeHandles;

class CQuickShapeInfo
{
public:
    // The side of the shape a handle slides along.
    enum Track { TrackLeft = 0, TrackTop = 1, TrackRight = 2, TrackBottom = 3 };
    enum { MaxHandles = 4 };

    struct Handle
    {
        int track { 0 };
        int maximum { 0 };
        int value { 0 };
    };

    virtual ~CQuickShapeInfo() = default;

    // A new geometry of the same kind with the constructor's values.
    virtual CQuickShapeInfo* CreateNew() const = 0;
    // Appends the kind's poly-curves, built inside the (normalised) design
    // rectangle by the kind's geometry.
    virtual void BuildCurves(Q2DPolyPolyCurve& out) const;
    // The status-bar text of handle n: its name and present value.
    virtual void GetLabel(CString& out, int n) const = 0;
    // Handle n back to the kind's default; any negative n resets them all.
    virtual void Reset(int n);
    virtual void GetHandleName(CString& out, int n) const;
    // The common library's unit in which the slider shows handle n.
    virtual int GetDisplayUnit(int n) const;
    virtual void GetRange(int n, QCUnit& minimum, QCUnit& maximum) const;
    virtual void GetDisplayValue(int n, QCUnit& out) const;
    // Stores the slider's number as the handle value, unclamped.
    virtual void SetDisplayValue(int n, const QCUnit& value);

    int GetHandleCount() const { return m_handleCount; }
    bool IsClosed() const { return m_closed; }
    bool IsFillShown() const { return m_fillShows; }
    int GetNameId() const { return m_nameId; }
    const CString& GetNameText() const { return m_nameText; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    const CRect& GetDesignRect() const { return m_designRect; }
    void SetDesignRect(const CRect& rect) { m_designRect = rect; }
    // Records 0..3; other numbers answer an empty record.
    Handle GetHandle(int n) const;
    void SetHandle(int n, const Handle& handle);
    void SetHandleValue(int n, int value);
    void SetHandleMaximum(int n, int maximum);

    // The handle records as the geometry library builds from them.
    Q2DQuickShapeHandles GetHandles() const;
    // The maximum and value that building uses for handle n.
    int M(int n) const;
    int V(int n) const;

    // How a handle's slider shows and sets its value.
    enum class Slider {
        Percent,             // 0..100 percent of v / M; v = [x x 10]
        PercentRounded,      // the same; v = [x] x 10
        PercentRaw,          // the same; v = [x]
        PercentInverse,      // 0..100 percent of (M - v) / M; v = [M - x x 10]
        PercentInverseExact, // the same; v = M - [x x 10]
        Plain,               // 0..M, the value itself (values only); v = [x]
        PlainRanged,         // 0..M in the display unit; v = [x]
        Offset,              // offset..M + offset, v + offset; v = [x - offset]
        Angle,               // 0..M (values only), v; v = [x]
        AngleLeftOut,        // 0..M (values only), M - v in hundredths; v = [M - x x 100]
        AngleLeftOutRange,   // the same with a range in hundredths
        Twist,               // -9000..M - 9000 in hundredths; v = [x] x 100 + 9000
        Sides,               // n = MulDiv(60, 1, v + 2); v = [60 / x - 2]
        Peaks,               // 1..M/2 + 1, v/2 + 1; v = [(x - 1) x 2]
        Turns,               // 0..M / 36000 turns; v = [x x 36000]
        CornerRadius,        // -100..100 percent, (M/2 - v) x 0.2; v = M/2 - [x x 5]
    };

    // One row of a kind's handle table (the maximum and default are the
    // kind geometry's).
    struct HandleSpec
    {
        int nameId;
        int track;
        int displayUnit;
        Slider slider;
        int offset { 0 };
    };

protected:
    CQuickShapeInfo() = default;
    // Built-in kind 0..30: the library's geometry of it, its handle table
    // (a row for each of the geometry's handles) and its name.
    CQuickShapeInfo(int kind, const HandleSpec* pSpecs, int nameId);

    // The kind's own table row for handle n; null beyond the table.
    const HandleSpec* GetSpec(int n) const;
    // The default of handle n (the geometry's).
    int GetDefault(int n) const;
    // The handle's name followed by the value's text.
    void Label(CString& out, int n, const CString& valueText) const;

    int m_handleCount { 0 };
    bool m_closed { true };
    bool m_fillShows { true };
    int m_nameId { 0 };
    CString m_nameText;
    int m_width { 0 };
    int m_height { 0 };
    CRect m_designRect { 0, 0, 0, 0 };
    Handle m_handles[MaxHandles];

private:
    const Q2DQuickShapeKind* m_pKind { nullptr };
    const HandleSpec* m_pSpecs { nullptr };
    int m_specCount { 0 };
};

// The geometry of a kind (0..36); null for any other kind.
CQuickShapeInfo* CreateShapeInfo(int kind);
// CreateNew on the source, then every handle record, the size and the design
// rectangle copied.
CQuickShapeInfo* CloneGeometry(const CQuickShapeInfo& source);
// The kind's display name; empty for unknown kinds.
void GetKindName(CString& out, int kind);
// The position of a kind in the QuickShape flyout; -1 for kinds not in it.
int GetKindFlyoutPosition(int kind);
// The kind at a flyout position; -1 outside 0..30.
int GetFlyoutKind(int position);
