// GalleryPane: the Gallery pane: the user's portfolio of designs. A category
// is a drawing of the program's own whose first spread holds one layer per
// design, named as the design; categories lie in two folder trees, the
// built-in gallery (read only) and the user's own under "My Designs". A tree
// combo chooses the category, a grid shows its designs as thumbnails. The
// view's selection dropped on the grid becomes a design; a thumbnail dragged
// into a drawing copies the design's objects there.
//
// The loaded category is saved after each change of its designs; a save
// that fails is reported, and the file stays as it was.
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QUI/TreeComboBox.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <afxcmn.h>
#include <afxdocview.h>

#include <memory>

class CGalleryDropTarget;
class CLayer;

class GalleryPane : public VNDockPane
{
    DECLARE_DYNCREATE(GalleryPane)
public:
    GalleryPane();
    ~GalleryPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 133; }
    UINT GetTabCommandID() const override;
    void OnPaneActivate(int reason) override;
    HMENU GetContextMenu() override;

    // 0, or MF_GRAYED for Delete and Rename Category/Folder when the current
    // item may not be changed.
    UINT GetMenuState(UINT commandId);
    // A drop of the view's selection may land here.
    bool CanAcceptDrop();
    // The view's selection becomes a design of the loaded category.
    void AddDesignFromSelection();

    // The category shown, for those who look (empty when none).
    const CString& GetCategoryPath() const { return m_categoryPath; }
    CVectrineDoc* GetCategory() const { return m_pCategory; }
    const CString& GetSelectionLocation() const { return m_selectionLocation; }
    const CString& GetBuiltinRoot() const { return m_builtinRoot; }
    const CString& GetUserRoot() const { return m_userRoot; }
    QUITreeComboBox& GetTree() { return m_tree; }
    QuarnUiGdi::CGridCtrl& GetGrid() { return m_grid; }
    HTREEITEM GetGalleryRoot() const { return m_galleryRoot; }
    HTREEITEM GetMyDesignsRoot() const { return m_myDesignsRoot; }
    int GetCellSize() const { return m_cellSize; }

    // The tree's items (see the category tree's rules).
    HTREEITEM GetCurrentItem() const;
    bool IsUserItem(HTREEITEM item = nullptr) const;
    bool CanEditItem(HTREEITEM item) const;
    CString GetFolderPath(HTREEITEM item) const;
    CString GetItemPath(HTREEITEM item, bool withFile) const;
    CString GetSelectionLocationOf(HTREEITEM item) const;
    HTREEITEM FindChildItem(HTREEITEM parent, LPCTSTR text) const;
    // The path string of a category item or the "My Designs" root; null otherwise.
    const CString* GetPathString(HTREEITEM item) const;

    void FillCategoryTree(bool restore);
    // Goes to the remembered location (the tree read again), as at creation.
    void ShowLocation(const CString& location);
    void OnCategoryChanged();
    // Begins dragging the design of the grid's cell out of the pane.
    void BeginDesignDrag(int cell);
    // The design and category commands act on this cell of the grid.
    void SetContextIndex(int index) { m_contextIndex = index; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnAddCategory();
    afx_msg void OnAddFolder();
    afx_msg void OnDeleteCategory();
    afx_msg void OnRenameCategory();
    afx_msg void OnDeleteDesign();
    afx_msg void OnRenameDesign();
    afx_msg void OnViewSize(UINT commandId);
    afx_msg void OnTreeSelChange();
    afx_msg void OnCategoryMenu(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnGridClick(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR* pHeader, LRESULT* pResult);
    afx_msg void OnDesignMenu(NMHDR* pHeader, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    enum Image { ImageFolder = 0, ImageCategory = 1, ImageRoot = 2 };
    static constexpr LPCTSTR kCategoryExtension = L".vnd";

    static CString WithSeparator(CString folder);
    static CString WithoutSeparator(CString folder);
    // Inside the root (not the root itself), nothing of it climbing out.
    static bool IsInsideRoot(const CString& path, const CString& root);
    // The message with its one argument, as a warning.
    static void ShowMessage(UINT id, const CString& argument);

    void UpdateGridLayout();
    void ClearItemData();
    void ClearItemData(HTREEITEM first);
    void AddFolderItems(const CString& folder, HTREEITEM parent);
    HTREEITEM InsertItem(const CString& text, int image, const CString* path, HTREEITEM parent);
    HTREEITEM GetParentForNewItem(HTREEITEM item) const;
    HTREEITEM FindFirstCategoryItem(HTREEITEM item);
    void LoadCategory(const CString& path);
    void CloseCategory();
    // false when the save failed (reported; the file is as it was).
    bool SaveCategory();
    void CreateCategory(const CString& folder, const CString& name, HTREEITEM parent);
    void AddDesignCell(CLayer* pLayer);
    void EmptyGrid(bool disable);
    void FocusView();
    CLayer* GetContextLayer() const;
    CString DefaultCategoryPath() const;

    int m_contextIndex { -1 };
    int m_cellSize { 96 };
    CString m_builtinRoot;
    CString m_userRoot;
    CString m_categoryPath;
    CString m_selectionLocation;
    CVectrineDoc* m_pCategory { nullptr };
    QUITreeComboBox m_tree;
    std::unique_ptr<CGalleryDropTarget> m_pDropTarget;
    std::unique_ptr<CMultiDocTemplate> m_pDocTemplate;
    QuarnUiGdi::CGridCtrl m_grid;
    HTREEITEM m_galleryRoot { nullptr };
    HTREEITEM m_myDesignsRoot { nullptr };
    CImageList m_images;
};
