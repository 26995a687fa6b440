// The settings of one plotter export, shared by the sheet's pages, the
// render context and the file writer (which hold plain pointers to it).
#pragma once

#include <afxstr.h>
#include <windef.h>

#include <array>
#include <cwchar>
#include <map>

namespace QuarnHPGL {

constexpr int kPenCount = 256;
// Plotter units per inch: the default and the range the Page page keeps.
constexpr int kDefaultPlotterUnits = 1016;
constexpr int kMinPlotterUnits = 10;
constexpr int kMaxPlotterUnits = 10000;
// Pen widths in hundredths of a millimetre, velocities in cm/s.
constexpr int kMaxPenWidth = 500;
constexpr int kMaxPenVelocity = 99;

struct CHPGLPen {
    CString colourName;
    int width { 0 };
    int velocity { 0 };

    bool operator==(const CHPGLPen& other) const
    {
        return colourName == other.colourName && width == other.width && velocity == other.velocity;
    }
};

using CHPGLPens = std::array<CHPGLPen, kPenCount>;

// Colour names in case-sensitive order.
struct CColourNameLess {
    bool operator()(const CString& a, const CString& b) const { return std::wcscmp(a, b) < 0; }
};
using CHPGLColourTable = std::map<CString, COLORREF, CColourNameLess>;

enum HPGLOrigin : int { OriginPageCentre = 0, OriginBottomLeft = 1 };

struct CHPGLSettings {
    int page { 0 };
    int pageCount { 1 };
    int plotterUnits { kDefaultPlotterUnits };
    // The largest deviation, in inches, of a flattened curve from the curve.
    float curveResolution { 0.016f };
    int origin { OriginBottomLeft };
    CHPGLColourTable colours;
    // Pen n at index n - 1.
    CHPGLPens pens;
};

} // namespace QuarnHPGL
