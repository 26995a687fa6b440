// LayersPane: the studio's Layers pane. Its list (CLayersCtrl) shows the
// layers of the active view's spread and names the layer the layer commands
// act on; the buttons under it send their commands to the main window, where
// the command targets carry them out.
#pragma once

#include "studio/LayersCtrl.h"
#include "studio/frame/VNDockPane.h"

#include <afxwin.h>

class LayersPane : public VNDockPane
{
    DECLARE_DYNCREATE(LayersPane)
public:
    // The buttons' ids.
    enum { IdDelete = 33369, IdEditAll = 33372, IdViewAll = 33373, IdPaperTexture = 33381 };

    LayersPane();
    ~LayersPane() override;

    void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView) override;
    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    // The frames' help while the list shows frames.
    UINT GetHelpID() const override;
    UINT GetTabCommandID() const override;

    // The index of the layer on the list's focus row in the active view's
    // spread; -1 when the list shows no layer of it. A list that no longer
    // matches the spread is read again first.
    int GetCurrentRowValue();
    // The current layer's row becomes the only selected one.
    void SelectCurrentLayer();
    void UpdateButtons();

    CLayersCtrl& GetList() { return m_list; }
    CButton& GetButton(UINT id);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnButton(UINT id);
    afx_msg void OnListNotify();
    DECLARE_MESSAGE_MAP()

private:
    void SendToMainWindow(UINT id);

    CLayersCtrl m_list;
    CButton m_delete;
    CButton m_editAll;
    CButton m_viewAll;
    CButton m_paperTexture;
};
