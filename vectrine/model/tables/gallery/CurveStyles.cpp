/*
 * Interprets a table of integer drawing commands once, in the constructor, and keeps one finished
 * path for each move-to-end run. A move opens a path and a curve, lines and cubics extend the
 * curve, and an end or close command stores the result. Afterwards the paths are only handed out
 * by index.
 */
#include "model/tables/gallery/CurveStyles.h"

#include <iterator>

namespace {

// The drawing commands, with their operands in document units.
enum : int {
    kMove = 10000,   // x, y: a new path and curve start there
    kEnd = 10001,    // the curve joins its path, which joins the list
    kClose = 10002,  // the curve is closed, then as kEnd
    kCubic = 10003,  // x1, y1, x2, y2, x3, y3
    kLine = 10004,   // x, y
};

// A row's position is its index, so repeated rows such as the first and fourth must stay. The
// first row starts at 0, 0 and bends through control points 0, -4600 and 7000, -4600 to 7000, 0.
constexpr int kTable[] = {
    kMove, 0, 0, kCubic, 0, -4600, 7000, -4600, 7000, 0, kEnd,
    kMove, 0, 0, kLine, 7000, 0, kEnd,
    kMove, 0, 0, kCubic, 0, -4600, 7000, -4600, 7000, 0, kCubic, 7000, 4600, 0, 4600, 0, 0, kClose,
    kMove, 0, 0, kCubic, 0, -4600, 7000, -4600, 7000, 0, kEnd,
    kMove, 0, 0, kCubic, 0, 4600, 7000, 4600, 7000, 0, kEnd,
    kMove, 0, 0, kCubic, 0, -4600, 7000, -4600, 7000, 0, kCubic, 7000, 4600, 0, 4600, 0, 0, kEnd,
    kMove, 0, 0, kCubic, 3000, -3000, 3000, 3000, 7000, 0, kEnd,
    kMove, 0, 0, kCubic, 3000, 0, 3000, 0, 3000, 2000, kEnd,
    kMove, 0, 0, kCubic, 0, -2000, 0, -2000, 3000, -2000, kEnd,
    kMove, 0, 0, kCubic, 0, -4600, 7000, -4600, 7000, 0, kCubic, 7000, 4600, 0, 4600, 0, 0, kEnd,
    kMove, 0, 0, kCubic, -1000, 1000, -2000, 0, -2000, -1000, kCubic, -2000, -2000, -1000, -3000, 0, -2000, kEnd,
    kMove, 0, 0, kCubic, 1000, 1000, 2000, 0, 2000, -1000, kCubic, 2000, -2000, 1000, -3000, 0, -2000, kEnd,
    kMove, 0, 0, kCubic, 3000, 0, 3000, 0, 3000, -2000, kEnd,
    kMove, 0, 0, kCubic, 0, 2000, 0, 2000, 3000, 2000, kEnd,
    kMove, 0, 1000, kLine, 500, 500, kLine, 1000, 0, kEnd,
};

} // namespace

CCurveStyles& CCurveStyles::Instance()
{
    static CCurveStyles* styles = new CCurveStyles;
    return *styles;
}

CCurveStyles::CCurveStyles()
{
    const int* at = std::begin(kTable);
    const int* const end = std::end(kTable);
    // Tells whether n operands remain after the command code, so a truncated command is never read
    // past the end of the table.
    auto operands = [&](int n) { return end - at >= n; };
    std::unique_ptr<Q2DPolyCurve> path;
    std::unique_ptr<Q2DCurve> curve;
    while (at != end) {
        const int code = *at++;
        if (code == kMove && operands(2)) {
            path = std::make_unique<Q2DPolyCurve>();
            curve = std::make_unique<Q2DCurve>();
            curve->StartCurve(CPoint(at[0], at[1]));
            at += 2;
        } else if ((code == kEnd || code == kClose) && curve) {
            if (code == kClose)
                curve->AddClose();
            // The path takes over the curve, and releasing it leaves the pointer null. A line,
            // cubic or end command before the next move then fails its test and stops the reading.
            path->Add(curve.release());
            m_paths.push_back(std::move(path));
        } else if (code == kCubic && curve && operands(6)) {
            // A cubic takes six numbers: two control points, then the end point, which is where
            // the next segment begins.
            curve->AddCubic(CPoint(at[0], at[1]), CPoint(at[2], at[3]), CPoint(at[4], at[5]), Q2DNK_SHARP,
                            Q2DNK_SHARP, TRUE);
            at += 6;
        } else if (code == kLine && curve && operands(2)) {
            curve->AddLine(CPoint(at[0], at[1]));
            at += 2;
        } else {
            // An unknown code or missing operands end the reading, since the start of the next
            // command can no longer be told. Paths already finished are kept; an open one is
            // dropped.
            break;
        }
    }
}

CCurveStyles::~CCurveStyles() = default;

const Q2DPolyCurve* CCurveStyles::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_paths[static_cast<size_t>(index)].get() : nullptr;
}
