// Trapping of separation plates. Where two colours meet on a printed sheet,
// a slight shift of one plate against another leaves paper showing between
// them; trapping spreads the lighter colour a little under the darker so the
// plates overlap instead.
//
// The rule, on a plate drawn as a raster:
// - Every pixel has a lightness (0 black to 255 white) from the composite
//   drawing. Two pixels count as different colours when their lightness
//   differs by more than kTrapContrast, so smooth blends and anti-aliased
//   edges start no trap of their own.
// - A trap source is a pixel with ink on the plate on the lighter side of
//   an edge: a 4-neighbour is darker than it, and no lighter 4-neighbour has
//   as much ink (such a neighbour spreads from further out: an anti-aliased
//   pixel between two colours is not where the trap starts). Paper and
//   colours without ink on the plate spread nothing, so where three colours
//   meet they do not hide an inked colour's trap.
// - Every pixel finds its nearest source (two raster passes that carry the
//   nearest source along, as a vector distance transform does; near ties
//   may go either way). A pixel darker than that source and no further from
//   it than the trap width takes on the plate at least the source's ink
//   times the trap percentage. The width is the text trap width where the
//   pixel or the source is small text, else the graphic trap width.
// So the band of a light colour under a dark one is the trap width wide,
// measured from the light colour's last pixel; nothing else changes.
#pragma once
#include <windef.h>

namespace QuarnGDI {

// Trapping as a print job asks for it, in the printer's device units.
struct CTrapSettings {
    bool on { false };
    // Text drawn less high than this traps by textTrap.
    int textThreshold { 0 };
    int textTrap { 0 };
    int graphicTrapMax { 0 };
    // Of the lighter colour's ink, 0 to 100.
    int graphicTrapPercent { 100 };

    bool operator==(const CTrapSettings &other) const
    {
        return on == other.on && textThreshold == other.textThreshold && textTrap == other.textTrap &&
               graphicTrapMax == other.graphicTrapMax && graphicTrapPercent == other.graphicTrapPercent;
    }
};

// Lightness steps that make two pixels different colours.
constexpr int kTrapContrast = 16;

// Traps one plate of width x height pixels, rows top to bottom: lightness of
// the composite per pixel, small text marked non-zero (null: none), and the
// plate's ink per pixel (0 none to 255 full), changed in place. Widths in
// pixels of the plate; nothing happens when both are 0 or less.
void TrapPlate(int width, int height, const BYTE *lightness, const BYTE *smallText, BYTE *inks, int graphicPixels,
               int textPixels, int percent);

}  // namespace QuarnGDI
