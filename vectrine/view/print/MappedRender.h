// Drawing through a colour map: what a plate of a separation or a
// black-only printer shows. The drawing goes into a bitmap over an area,
// every pixel passes the map, and the bitmap is drawn over the area.
#pragma once

#include <atltypes.h>
#include <windef.h>

#include <functional>

namespace QuarnGDI {
class CRenderContextStack;
}

// False when no bitmap could be made for the area at that resolution.
bool RenderMapped(QuarnGDI::CRenderContextStack& target, const CRect& area, int dpi,
                  const std::function<COLORREF(COLORREF)>& map,
                  const std::function<void(QuarnGDI::CRenderContextStack&)>& draw);

// The grey of a colour's brightness.
COLORREF GreyOf(COLORREF colour);
