// CDepthCt: stacking order within a layer and the layers of a spread. Each
// change is recorded on the document's command stack as an undo event.
#pragma once

#include "commands/targets/BaseCt.h"

class CDepthCt : public CBaseCt
{
    DECLARE_DYNAMIC(CDepthCt)
public:
    // Order modes.
    enum { SendToBack = 0, BringToFront = 1, BackOne = 2, ForwardOne = 3 };

    CDepthCt();

    // Moves the selected objects within their layers, keeping their
    // relative order.
    void Order(int mode);
    // Moves each selected object one layer back (-1) or forward (+1).
    void LayerStep(int direction);
    // Moves the selected objects not on layer target onto it.
    void MoveToLayer(int target, bool makeCurrent);

    // The layer the layer commands act on: the Layers pane's current row
    // where the pane exists, else the spread's current layer (never a
    // missing pane). -1 without a spread.
    int GetPaneLayerIndex() const;
    // Every selected object lies on layer index of the selection's spread
    // (true for an empty selection).
    bool AllOnLayer(int index) const;

protected:
    afx_msg void OnOrder(UINT id);
    afx_msg void OnUpdateOrder(CCmdUI* pCmdUI);
    afx_msg void OnAddLayer();
    afx_msg void OnUpdateAddLayer(CCmdUI* pCmdUI);
    afx_msg void OnDeleteLayer();
    afx_msg void OnUpdateDeleteLayer(CCmdUI* pCmdUI);
    afx_msg void OnLayerProperties();
    afx_msg void OnToggleFlag(UINT id);
    afx_msg void OnUpdateToggleFlag(CCmdUI* pCmdUI);
    afx_msg void OnViewAllLayers();
    afx_msg void OnUpdateViewAllLayers(CCmdUI* pCmdUI);
    afx_msg void OnEditAllLayers();
    afx_msg void OnUpdateEditAllLayers(CCmdUI* pCmdUI);
    afx_msg void OnMoveToLayer();
    afx_msg void OnMoveToActiveLayer();
    afx_msg void OnUpdateMoveTo(CCmdUI* pCmdUI);
    afx_msg void OnMoveForwardLayer();
    afx_msg void OnMoveBackLayer();
    afx_msg void OnUpdateMoveForwardLayer(CCmdUI* pCmdUI);
    afx_msg void OnUpdateMoveBackLayer(CCmdUI* pCmdUI);
    afx_msg void OnPaperTexture();
    afx_msg void OnAutoSelectLayer();
    afx_msg void OnUpdateAutoSelectLayer(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    // Makes the pane's layer the spread's current one; its index.
    int TakePaneLayer(CSpread& spread);
    // Records the layer's name, colour and flags, then sets its flag bit.
    void ChangeLayerFlag(CSpread& spread, int bit);
};
