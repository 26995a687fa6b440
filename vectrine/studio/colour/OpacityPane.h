// OpacityPane: the studio's Transparency tab. Its grid offers the flat
// transparencies of the transparency gallery (Solid), its gradient
// transparencies of one kind (Gradient, after a none swatch) or the pictures
// of a bitmap category as transparencies (Bitmap, after a none swatch). A
// click applies a swatch to the selection (or the defaults) and a swatch
// dropped on the drawing applies to the object there, both as studio
// notifications; the options menu adds, edits and deletes gallery entries
// through the transparency editors.
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QuarnUiGdi/FlexiDlgButton.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxwin.h>

#include <vector>

class OpacityPane : public VNDockPane
{
    DECLARE_DYNCREATE(OpacityPane)
public:
    enum : UINT {
        IdGrid = 161, IdSolid = 32346, IdGradient = 32347, IdBitmap = 32348,
        IdBitmapCategoryFirst = 2124, MaxListed = 51,
    };
    enum Category { CategorySolid, CategoryGradient, CategoryBitmap };

    OpacityPane();
    ~OpacityPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 138; }
    UINT GetTabCommandID() const override;
    HMENU GetContextMenu() override;

    Category GetCategory() const { return m_category; }
    QuarnUiGdi::CGridCtrl& GetGrid() { return m_grid; }
    void FillGrid();
    // The options of the grid's item; the caller destroys the menu.
    HMENU BuildOptionsMenu(int item);
    // The name offered to a new gradient entry of the kind shown.
    CString UniqueEntryName() const;
    // The transparency gallery's entry a grid item shows; -1 for none or a picture.
    int EntryOfItem(int item) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void Press(Category category, bool menuPart);
    void SizeGrid();
    // The category's cell size in the preferences (-1: the list view), so
    // that each category's view comes back in the next session.
    static int StoredCellSize(Category category);
    static void StoreCellSize(Category category, int size);
    int NoneOffset() const { return m_category == CategorySolid ? 0 : 1; }
    // A new transparency of the grid's current item (the caller owns it), or null.
    QuarnGDI::CFill* GetCellTransparency(bool report) const;
    void Apply(UINT code, bool focus);
    void AddEntry();
    void EditEntry();
    void DeleteEntry();
    void NotifyGallery();
    void SelectCurrent();

    Category m_category { CategorySolid };
    int m_bitmapCategory { 0 };
    int m_contextIndex { -1 };
    UINT m_gradientKind { 1883 };
    // The gallery entry of each grid item (-1: the none swatch or a picture).
    std::vector<int> m_entries;
    QuarnUiGdi::CGridCtrl m_grid;
    CBitmap m_images;
    QuarnUiGdi::FlexiDlgButton m_solid { QuarnUiGdi::FlexiDlgButton::TypeImage };
    QuarnUiGdi::FlexiDlgButton m_gradient { QuarnUiGdi::FlexiDlgButton::TypeMenu };
    QuarnUiGdi::FlexiDlgButton m_bitmap { QuarnUiGdi::FlexiDlgButton::TypeMenu };
};
