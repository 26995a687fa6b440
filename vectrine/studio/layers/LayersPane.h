// LayersPane: the studio's Layers pane. Its list (CLayersCtrl) shows the
// layers of the active view's spread and names the layer the layer commands
// act on. In an animation the pane is titled "Frames" and lists the frames.
// Adding, moving and merging layers are done here as undoable steps; the
// other buttons send their commands to the main window, where the command
// targets carry them out.
#pragma once

#include "studio/frame/VNDockPane.h"
#include "studio/layers/LayersCtrl.h"

#include <QuarnUiGdi/FlexiDlgButton.h>

#include <afxcmn.h>
#include <afxwin.h>

class LayersPane : public VNDockPane
{
    DECLARE_DYNCREATE(LayersPane)
public:
    // The buttons' ids, and the onion-skin count's.
    enum {
        IdAdd = 33368,
        IdDelete = 33369,
        IdUp = 33370,
        IdDown = 33371,
        IdEditAll = 33372,
        IdViewAll = 33373,
        IdOnionSkin = 33374,
        IdSkinCount = 33375,
        IdPaperTexture = 33381,
        IdMerge = 2039,
    };

    LayersPane();
    ~LayersPane() override;

    void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView) override;
    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    // The frames' help while the list shows frames.
    UINT GetHelpID() const override;
    UINT GetTabCommandID() const override;
    HMENU GetContextMenu() override;

    // The index of the layer on the list's focus row in the active view's
    // spread; -1 when the list shows no layer of it. A list that no longer
    // matches the spread is read again first.
    int GetCurrentRowValue();
    // The current layer's row becomes the only selected one.
    void SelectCurrentLayer();
    void UpdateButtons();
    // "Layer n" (or "Frame n") from n = rows + 1 up, the first no row bears.
    CString GetNextLayerName() const;
    // A new layer above the others (a new last frame), made current.
    void AddLayer();

    CLayersCtrl& GetList() { return m_list; }
    QuarnUiGdi::FlexiDlgButton& GetButton(UINT id);
    CEdit& GetSkinCount() { return m_skinCount; }
    // The tip the button shows now.
    CString GetTip(UINT id);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnButton(UINT id);
    afx_msg void OnListNotify();
    afx_msg void OnSkinCountChange();
    DECLARE_MESSAGE_MAP()

private:
    void SendToMainWindow(UINT id);
    // Title, shown buttons and help follow the list's mode.
    void ApplyMode();
    // A button's tip from its string: the short name after the line break,
    // or the whole string when it has none.
    void SetTip(UINT id, UINT stringId);

    CLayersCtrl m_list;
    // The buttons' images, a strip of 16 x 16 cells.
    CBitmap m_images;
    QuarnUiGdi::FlexiDlgButton m_add;
    QuarnUiGdi::FlexiDlgButton m_delete;
    QuarnUiGdi::FlexiDlgButton m_up;
    QuarnUiGdi::FlexiDlgButton m_down;
    QuarnUiGdi::FlexiDlgButton m_merge;
    QuarnUiGdi::FlexiDlgButton m_paperTexture;
    QuarnUiGdi::FlexiDlgButton m_onionSkin;
    QuarnUiGdi::FlexiDlgButton m_editAll;
    QuarnUiGdi::FlexiDlgButton m_viewAll;
    CEdit m_skinCount;
    CSpinButtonCtrl m_skinSpin;
    CToolTipCtrl m_tips;
};
