// A pane of the docking library: an ordinary child window that lives in a
// shed (one tab of its strip) or waits detached under the farm's frame. Its
// visibility and the visibility it returns to are kept apart, so that
// hiding every pane and showing them again brings back what was showing.
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

namespace QUI::Dock {

class Pane : public CWnd
{
    DECLARE_DYNAMIC(Pane)
public:
    Pane(UINT titleId, int collapseOrder);
    ~Pane() override;

    // Made hidden, as a child of the parent (the farm's frame).
    virtual BOOL Create(CWnd* pParent);

    // The tab's caption: the title string by default.
    virtual CString GetTitle() const;
    // The pane's name in layout files: its run-time class name (unique for
    // each pane of a farm).
    virtual CString GetKey() const;
    // The pane came to the front of its shed.
    virtual void OnPaneActivate(int /*reason*/) {}
    // Idle time while the pane shows, for its controls' states.
    virtual void OnIdleUpdate() {}
    virtual UINT GetHelpID() const { return 0; }
    virtual bool IsShed() const { return false; }

    // visible: shown in its shed; remember: the visibility that showing all
    // panes again returns to follows; toFront: a shown pane comes to the
    // front of its shed.
    void SetVisible(bool visible, bool remember, bool toFront);
    bool IsVisible() const { return m_visible; }
    bool GetRememberedVisible() const { return m_remembered; }

    int GetCollapseOrder() const { return m_collapseOrder; }
    void SetCollapseOrder(int order) { m_collapseOrder = order; }
    UINT GetTitleId() const { return m_titleId; }

    Shed* GetShed() const { return m_pShed; }
    Farm* GetFarm() const { return m_pFarm; }
    // Leaves its shed (hidden, under the farm's frame again).
    void Detach();
    // The sizes it asked for at construction.
    virtual void ResetSize() {}

private:
    friend class Shed;
    friend class Farm;

    UINT m_titleId;
    int m_collapseOrder;
    bool m_visible { true };
    bool m_remembered { true };
    Shed* m_pShed { nullptr };
    Farm* m_pFarm { nullptr };
};

} // namespace QUI::Dock
