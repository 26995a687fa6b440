// A shed: panes behind one another, each with a tab in the strip along the
// top; the front pane shows under the strip. Tabs are dragged to another
// shed, to a field's free room (a new shed) or out of the studio (a floating
// frame); the right button opens the farm's context menu.
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

#include <vector>

namespace QUI::Dock {

class Shed : public CWnd
{
    DECLARE_DYNAMIC(Shed)
public:
    explicit Shed(Farm& farm);
    ~Shed() override;

    BOOL Create(CWnd* pParent);

    // Adds the pane before pBefore (at the end when null); it becomes the
    // front pane when front is set or the shed had none.
    void AddPane(Pane* pPane, Pane* pBefore, bool front);
    void RemovePane(Pane* pPane);
    const std::vector<Pane*>& GetPanes() const { return m_panes; }
    std::vector<Pane*> GetVisiblePanes() const;
    bool HasVisiblePane() const;

    // With activate, the pane hears OnPaneActivate once it shows: at once
    // when it shows already, else when the next arrangement shows it.
    void SetFrontPane(Pane* pPane, bool activate);
    Pane* GetFrontPane() const { return m_pFront; }
    // The front pane, or the first visible one when the front is hidden.
    Pane* GetShownPane() const;

    virtual bool IsExpanded() const { return true; }
    // The extent along its paddock, and the size it asks for.
    int GetSize() const { return m_size; }
    void SetSize(int size) { m_size = size; }
    CSize GetBestSize() const { return m_best; }
    void SetBestSize(CSize best) { m_best = best; }

    Paddock* GetPaddock() const { return m_pPaddock; }
    Frame* GetFrame() const { return m_pFrame; }
    Farm& GetFarm() const { return m_farm; }

    // Places the shed's window (in its parent's client coordinates) and its
    // front pane; open false shows the strip alone, as collapsed.
    void Arrange(const CRect& rect, bool open = true);
    // The tabs' rectangles in client coordinates, one for each visible pane.
    std::vector<CRect> GetTabRects();
    // The visible pane whose tab lies under the client point, or null.
    Pane* TabAt(CPoint point);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    DECLARE_MESSAGE_MAP()

private:
    friend class Paddock;
    friend class Frame;
    friend class Farm;

    Farm& m_farm;
    std::vector<Pane*> m_panes;
    Pane* m_pFront { nullptr };
    Pane* m_pActivate { nullptr };
    Paddock* m_pPaddock { nullptr };
    Frame* m_pFrame { nullptr };
    int m_size { 150 };
    CSize m_best { 250, 150 };
    Pane* m_pPressed { nullptr };
    CPoint m_pressPoint;
    bool m_dragging { false };
};

} // namespace QUI::Dock
