// VNDockPane: every tab of the docked studio. It binds the docking
// library's pane to the program: the pane's title, the active document and
// view the studio manager hands it, and the hooks through which the
// manager, the views and the studio's context menu reach a pane.
//
// Panes are made only by the studio manager, by their run-time class name
// (DECLARE_DYNCREATE), and deleted by it.
#pragma once

#include <QUI/Dock/LimitPane.h>

#include <afxwin.h>

class CVectrineDoc;
class CVectrineView;

// The drawing scale of the active view: the world unit id and its ratio.
struct DrawingScaleUnit
{
    int unitId { 0 };
    double ratio { 1.0 };
};

class VNDockPane : public QUI::Dock::LimitPane
{
    DECLARE_DYNAMIC(VNDockPane)
public:
    // The title string id and the pane's smallest, preferred and largest size.
    VNDockPane(UINT titleId, CSize minimum, CSize best, CSize maximum);
    ~VNDockPane() override;

    CString GetTitle() const override { return m_title; }
    void OnPaneActivate(int /*reason*/) override {}
    // The child controls' states, through their update handlers here.
    void OnIdleUpdate() override;

    // Every update hint of the active document's views.
    virtual void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) = 0;
    virtual void SetDrawingScale(DrawingScaleUnit /*scale*/) {}
    // A status-bar text while the pane is in front; false for none.
    virtual bool GetStatusText(CString& /*text*/, CObject* /*pFeedback*/) { return false; }
    UINT GetHelpID() const override { return 0; }
    // The command that shows and hides the pane's tab.
    virtual UINT GetTabCommandID() const { return 0; }
    // The pane's own items for the studio's context menu (a fresh menu the
    // caller destroys), or null.
    virtual HMENU GetContextMenu() { return nullptr; }

    // The active document and view (both null while no view is active).
    virtual void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView);
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    CVectrineView* GetView() const { return m_pView; }
    // Whether a colour goes to text: the view's text tool is current or text
    // is selected first. False without a view.
    bool IsViewTextContext() const;

protected:
    CString m_title;
    CVectrineDoc* m_pDoc { nullptr };
    CVectrineView* m_pView { nullptr };
};
