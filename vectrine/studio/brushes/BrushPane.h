// BrushPane: the studio's Brushes tab. A category combo chooses what the
// grid lists: "Document" (the brushes the active document's objects use),
// "Global" (the whole brush library) or one of the library's category
// folders (its brushes and those of its sub-categories). Choosing a brush
// applies it to the selection, or to the defaults' brush line style, through
// the line command target. The grid's menu adds, copies, edits and deletes
// brushes through Brush Edit; the combo's menu adds, renames and deletes
// categories. The line command target routes both menus' commands here.
#pragma once

#include "studio/brushes/BrushCategories.h"
#include "studio/frame/VNDockPane.h"

#include <QUI/TreeComboBox.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnUiGdi/GridCtrl.h>

class CVectrineDoc;
class CVectrineView;

// The brush grid: one brush a row. A release without a press in the grid
// (the mouse-up after a double click that opened a dialog) chooses nothing;
// a double click and a right click tell the parent.
class BrushPaneGridCtrl : public QuarnUiGdi::CGridCtrl
{
public:
    enum : UINT { DoubleClicked = 4 };

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool m_pressedHere { false };
};

class BrushPane : public VNDockPane
{
    DECLARE_DYNCREATE(BrushPane)
public:
    BrushPane();
    ~BrushPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 129; }
    UINT GetTabCommandID() const override;

    BrushPaneGridCtrl& GetGrid() { return m_grid; }
    QUITreeComboBox& GetCategoryCombo() { return m_combo; }
    const BrushCategoryList& GetCategories() const { return m_categories; }
    // The selected category; with dropped, the open list's caret item.
    BrushCategoryEntry* GetSelectedCategory(bool dropped) const;
    // Chooses the category of that folder (empty: "Document") and lists it;
    // false when the tree has no such category.
    bool SelectCategory(const CString& path);

    void FillGrid(const CString& categoryPath);
    void SelectFromSelection();
    void RefreshGrid();
    void RefreshDocumentCategory();
    void ShowLibraryRoot();
    void RebuildCategoryTree();
    // The brush of a grid cell; null when none.
    QuarnGDI::CStroke_Brush* GetBrushAt(int index) const;

    // The grid cell the grid menu's commands act on; -1 for none.
    int GetMenuItem() const { return m_menuItem; }
    void SetMenuItem(int item) { m_menuItem = item; }
    // The two menus as they are shown (the caller destroys them).
    HMENU BuildGridMenu();
    HMENU BuildCategoryMenu();

    // The menus' commands.
    void EditBrush(QuarnGDI::CStroke_Brush* pSource, bool existing);
    void AddBrush();
    void EditCurrentBrush();
    void CopyBrush();
    void DeleteBrush();
    void AddCategory();
    void RenameCategory();
    void DeleteCategory();
    // Their enabling.
    bool CanEditBrush() const { return m_menuItem != -1; }
    bool CanDeleteBrush() const;
    bool CanAddBrush() const;
    bool CanAddCategory() const;
    bool CanChangeCategory() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void OnBrushChosen();
    void ClearCategories() { m_categories.clear(); }
    void FocusView();

    BrushPaneGridCtrl m_grid;
    QUITreeComboBox m_combo;
    CImageList m_treeImages;
    BrushCategoryList m_categories;
    int m_menuItem { -1 };
};

// An edited brush takes the place of the document's brush of the source's
// identity: in the defaults' brush line style, in every object that uses it
// and in the document's brush table; the document is marked modified when
// an object changed, and the view redrawn. True when the defaults changed.
bool ReplaceDocumentBrush(CVectrineDoc* pDoc, CVectrineView* pView, const QuarnGDI::CStroke_Brush& source,
                          const QuarnGDI::CStroke_Brush& edited);
// The settings Brush Edit leaves behind made ready to store: the typed name
// as label, no second file name, and three repeat areas that only stretch
// the whole texture removed.
void PrepareEditedBrush(QuarnGDI::CStroke_Brush& brush, const CString& name);
// A new brush from Brush Edit written to a file of its own in the category
// (its label, or "Temp", as title, made unique) and added to the library.
// False, with a message, when it cannot be written: nothing is added then.
bool StoreNewBrush(QuarnGDI::CStroke_Brush& brush, const CString& categoryPath);
// The Brushes pane of the main frame's studio, when there is one.
BrushPane* GetBrushPane();
