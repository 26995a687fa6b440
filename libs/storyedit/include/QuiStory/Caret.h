// The text caret of a window showing stories: the insertion point of the
// root's current text selection as a line, or its selected text inverted.
// It is drawn straight onto the window, never into a buffer behind it:
// each drawing inverts what it covers, so drawing the same shape again
// takes it off. The caret keeps the shape it last drew so that it can take
// it off again wherever it moves; its owner undraws and draws it around
// anything that paints the window (see Undraw and Draw).
//
// Coordinates: the caret's text frame maps column coordinates to paper (the
// window's scrolled and zoomed layout), and paper-to-device maps paper to
// window pixels.
#pragma once

#include <Q2DDblPoint.h>
#include <Q2DLtGeneral.h>
#include <Kernel/Ptr.h>
#include <Story/Events.h>
#include <Story/Layout.h>
#include <afxwin.h>

#include <vector>

namespace QuiStory {

class CCaret
{
public:
    // Mode 0: not shown; 2: shown (the window is the active one).
    enum { ModeHidden = 0, ModeShown = 2 };

    CCaret() = default;
    CCaret(const CCaret&) = delete;
    CCaret& operator=(const CCaret&) = delete;

    // The window the caret shows in and the root whose current layout and
    // selection it shows. Either may be null (nothing shows).
    void Bind(CWnd* pWnd, Story::CRoot* pRoot);
    Story::CRoot* GetRoot() const { return m_pRoot; }

    // The mode, for the layout (the root's current one).
    void SetMode(int mode, Story::CLayout* pLayout);
    int GetMode() const { return m_nMode; }
    void SetPaperToDevice(const Q2DLtGeneral& paperToDevice);
    const Q2DLtGeneral& GetPaperToDevice() const { return m_paperToDevice; }
    // The caret at a position of a layout whose text frame maps to paper by
    // frameToPaper; a position without a layout takes the caret off.
    void Show(const Story::CLayPos& pos, const Q2DLtGeneral& frameToPaper);
    void Hide() { Show(Story::CLayPos(), m_frameToPaper); }
    const Story::CLayPos& GetPos() const { return m_pos; }
    Story::CLayout* GetLayout() const { return m_pos.layout; }

    // Shown, and placed on the lines of its layout as they are composed now.
    bool IsComposed() const;
    // How far, in window pixels, the window must scroll for the caret line
    // (with its text frame mapped by frameToPaper) to lie inside the visible
    // paper rectangle; nothing when it does or the caret is not composed.
    CSize GetScrollToShow(const Q2DLtGeneral& frameToPaper, const CRect& visiblePaper);

    // Places the shape again from the layout and the selection as they are
    // now; when it moved, it is taken off the window where it was and drawn
    // where it is. Owners call it before painting.
    void Update();
    // Around painting (the DC clipped to what is painted): Undraw takes the
    // drawn shape off, the owner copies its picture, Draw puts the shape on.
    void Undraw(CDC& dc);
    void Draw(CDC& dc);
    bool IsDrawn() const { return m_bDrawn; }
    // The window pixels the shape covers (empty when there is none).
    CRect GetBounds() const;

private:
    // One inverted figure in window pixels: two points make the caret line,
    // more a polygon of selected text.
    using Figure = std::vector<POINT>;

    // The shape for the present state; composes the layout when stale.
    std::vector<Figure> MakeShape();
    // Brings the window to the present shape, on a DC of its own.
    void Redraw();
    static void Paint(CDC& dc, const std::vector<Figure>& shape);
    // The caret line in column coordinates: top and bottom; false without one.
    bool GetLine(Q2DDblPoint& top, Q2DDblPoint& bottom);

    CWnd* m_pWnd { nullptr };
    Story::CRoot* m_pRoot { nullptr };
    int m_nMode { ModeHidden };
    Story::CLayPos m_pos;
    Kernel::CPtr<Story::CLayout> m_layout;  // keeps m_pos.layout alive
    Q2DLtGeneral m_frameToPaper;
    Q2DLtGeneral m_paperToDevice;
    std::vector<Figure> m_shape;  // what should show
    std::vector<Figure> m_drawn;  // what is on the window
    bool m_bDrawn { false };
    bool m_bComposed { false };
    unsigned m_composedVersion { 0 };
};

} // namespace QuiStory
