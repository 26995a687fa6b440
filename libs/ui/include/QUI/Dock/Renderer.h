// How the studio's parts look: the height of a shed's tab strip (the height
// a collapsed shed or a hidden field shrinks to), the splitters' width, and
// the drawing of tab strips.
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

#include <vector>

namespace QUI::Dock {

class Renderer
{
public:
    virtual ~Renderer() = default;

    virtual int GetHeaderHeight() const { return 20; }
    virtual int GetSplitterWidth() const { return 4; }
    // The tabs of the shed's visible panes, left to right, in the strip of
    // the given width.
    virtual std::vector<CRect> LayoutTabs(CDC& dc, const Shed& shed, int width) const;
    virtual void DrawHeader(CDC& dc, const Shed& shed, const CRect& strip) const;
    virtual void DrawSplitter(CDC& dc, const CRect& bar) const;
};

} // namespace QUI::Dock
