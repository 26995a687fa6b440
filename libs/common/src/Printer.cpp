#include "Common/Printer.h"

#include <cmath>

namespace {

struct Paper {
    int code;
    double width;  // points
    double height;
};

constexpr double kMm = 72.0 / 25.4;

// The paper codes of the printing system that name a fixed size.
constexpr Paper kPapers[] = {
    { 1, 612, 792 },                 // Letter
    { 2, 612, 792 },                 // Letter small
    { 3, 792, 1224 },                // Tabloid
    { 4, 1224, 792 },                // Ledger
    { 5, 612, 1008 },                // Legal
    { 6, 396, 612 },                 // Statement
    { 7, 522, 756 },                 // Executive
    { 8, 297 * kMm, 420 * kMm },     // A3
    { 9, 210 * kMm, 297 * kMm },     // A4
    { 10, 210 * kMm, 297 * kMm },    // A4 small
    { 11, 148 * kMm, 210 * kMm },    // A5
    { 12, 250 * kMm, 354 * kMm },    // B4
    { 13, 182 * kMm, 257 * kMm },    // B5
    { 14, 612, 936 },                // Folio
    { 15, 215 * kMm, 275 * kMm },    // Quarto
    { 16, 720, 1008 },               // 10 x 14 in
    { 17, 792, 1224 },               // 11 x 17 in
    { 18, 612, 792 },                // Note
    { 19, 279, 639 },                // Envelope #9
    { 20, 297, 684 },                // Envelope #10
    { 27, 110 * kMm, 220 * kMm },    // Envelope DL
    { 28, 162 * kMm, 229 * kMm },    // Envelope C5
    { 34, 176 * kMm, 250 * kMm },    // Envelope B5
};

} // namespace

CSize QCPrinter::GetPaperSizeFor(int paperCode, double factor)
{
    for (const Paper& paper : kPapers)
        if (paper.code == paperCode)
            return CSize(static_cast<int>(std::lround(paper.width * factor)), static_cast<int>(std::lround(paper.height * factor)));
    return CSize(0, 0);
}
