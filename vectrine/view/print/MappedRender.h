// Drawing through a colour map: what a plate of a separation or a
// black-only printer shows. The drawing goes into a bitmap over an area,
// every pixel passes the map, and the bitmap is drawn over the area.
#pragma once

#include <atltypes.h>
#include <windef.h>

#include <functional>

namespace QuarnGDI {
class CRenderContextStack;
struct CTrapSettings;
}

// Trapping of a plate in its own pixels (QuarnGDI::TrapPlate): text drawn
// less than textThreshold pixels high traps by textPixels, the rest by
// graphicPixels, at percent of the lighter colour's ink.
struct CPlateTrap {
    int graphicPixels { 0 };
    int textPixels { 0 };
    double textThreshold { 0 };
    int percent { 100 };

    // From a printer's trapping (its device units at deviceDpi) to pixels
    // of a plate drawn at plateDpi. A trap wider than nothing is at least a
    // pixel: the plate cannot show less.
    static CPlateTrap FromDevice(const QuarnGDI::CTrapSettings& trapping, int deviceDpi, int plateDpi);
};

// False when no bitmap could be made for the area at that resolution. With
// a trap, the map must give greys (the plate's ink is 255 less the grey):
// the plate is trapped between mapping and drawing.
bool RenderMapped(QuarnGDI::CRenderContextStack& target, const CRect& area, int dpi,
                  const std::function<COLORREF(COLORREF)>& map,
                  const std::function<void(QuarnGDI::CRenderContextStack&)>& draw, const CPlateTrap* pTrap = nullptr);

// The grey of a colour's brightness.
COLORREF GreyOf(COLORREF colour);
