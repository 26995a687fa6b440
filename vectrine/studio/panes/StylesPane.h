// StylesPane: the Effects pane: instant effect styles (named sets of layer
// effects with a preview), by category. A category is one styles table file
// below the user's effects folder, in a tree of folders; a tree combo
// chooses it and a grid shows its styles after a first "None". A click on a
// style applies it to the selection, a style dragged onto an object applies
// it there, "None" removes the layer effects. The selected object's layer
// effects can be added to the category shown as a new style.
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QUI/TreeComboBox.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <afxcmn.h>

#include <memory>

class CInstantEffect;
class CInstantEffectsTable;
namespace Raster {
class CLayerEffects;
}

class StylesPane : public VNDockPane
{
    DECLARE_DYNCREATE(StylesPane)
public:
    StylesPane();
    ~StylesPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 131; }
    UINT GetTabCommandID() const override;
    HMENU GetContextMenu() override;

    // Asks a name and adds the effects to the category shown as a new style;
    // without a category, says so and changes nothing. False when nothing was added.
    bool AddStyleFromEffects(const Raster::CLayerEffects& effects);

    CInstantEffectsTable* GetTable() const { return m_pTable.get(); }
    QUITreeComboBox& GetTree() { return m_tree; }
    QuarnUiGdi::CGridCtrl& GetGrid() { return m_grid; }
    int GetCellSize() const { return m_cellSize; }
    void SetContextIndex(int index) { m_contextIndex = index; }

    HTREEITEM GetCurrentItem() const;
    CString GetRelativePath(HTREEITEM item) const;
    CString GetItemFolderPath(HTREEITEM item) const;
    HTREEITEM FindItemByText(LPCTSTR text, HTREEITEM start = TVI_ROOT) const;
    bool IsFolderItem(HTREEITEM item) const;

    void RefillTree(bool select);
    void OnCategoryChanged();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnViewSize(UINT commandId);
    afx_msg void OnAddCategory();
    afx_msg void OnAddFolder();
    afx_msg void OnRenameCategory();
    afx_msg void OnDeleteCategory();
    afx_msg void OnDeleteStyle();
    afx_msg void OnRenameStyle();
    afx_msg void OnTreeSelChange();
    afx_msg void OnCategoryMenu(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnStyleClick(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnStyleDragCursor(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnStyleDrop(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnStyleMenu(NMHDR* pHeader, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    enum Image { ImageCategory = 0, ImageFolder = 1 };

    void UpdateGridLayout();
    void FillTree(HTREEITEM parent, const CString& relativePath);
    void SelectFirstCategory();
    void LoadTable(HTREEITEM item);
    // The loaded table goes without being saved.
    void ForgetTable();
    void FillGrid();
    void FocusView();
    // The effects of the style of a grid cell (null for "None" or no cell).
    const Raster::CLayerEffects* EffectsOfCell(int index) const;
    // The table's entry of a grid cell; -1 for "None" or no cell.
    int EntryOfCell(int index) const;

    int m_cellSize { -1 };
    int m_contextIndex { -1 };
    std::unique_ptr<CInstantEffect> m_pNoneEffect;
    std::unique_ptr<CInstantEffectsTable> m_pTable;
    QuarnUiGdi::CGridCtrl m_grid;
    CImageList m_images;
    QUITreeComboBox m_tree;
    bool m_showNone { true };
};
