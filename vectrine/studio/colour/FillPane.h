// FillPane: the studio's Swatches tab. Its grid offers the document palette,
// the colours of a palette file, the gradients of a fill gallery (one per
// gradient kind) or the pictures of a bitmap category, always after a none
// swatch. A click applies a swatch to the selection (or the defaults), a
// swatch dropped on the drawing applies to the object there; both go to the
// main window as studio notifications. It also keeps the colours applied
// from the Colour pane in the document palette ("Auto Add Palette").
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QuarnUiGdi/ColourDisplayCtrl.h>
#include <QuarnUiGdi/FlexiDlgButton.h>
#include <QuarnUiGdi/GridCtrl.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxwin.h>

#include <memory>

class CColourTableVn;
class CFillTableBase;

class FillPane : public VNDockPane
{
    DECLARE_DYNCREATE(FillPane)
public:
    enum : UINT {
        IdGrid = 1090, IdDisplay = 33042,
        IdDocument = 200, IdPalettes = 32346, IdGradient = 32347, IdBitmap = 32348,
        IdPaletteFirst = 2024, IdBitmapCategoryFirst = 2124, MaxListed = 51,
        IdSmallSwatch = 1859, IdLargeSwatch = 2037, IdListView = 2038,
    };
    enum Category { CategoryDocument, CategoryPalettes, CategoryGradient, CategoryBitmap };

    FillPane();
    ~FillPane() override;

    void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView) override;
    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 136; }
    UINT GetTabCommandID() const override;
    HMENU GetContextMenu() override;

    // Keeps a used colour in the document palette: see the .cpp.
    void AutoAddColour(const QuarnGDI::CFill* pFill, bool keep);
    // Selects the swatch of the fill (none clears the selection).
    void SelectFill(const QuarnGDI::CFill* pFill);
    void SelectForTarget(int target);

    Category GetCategory() const { return m_category; }
    int GetPaletteIndex() const { return m_paletteIndex; }
    // The gradient gallery shown by its command (1883 ... 1889, 1750, 1751).
    void ShowGradientKind(UINT command);
    QuarnUiGdi::CGridCtrl& GetGrid() { return m_grid; }
    QuarnUiGdi::ColourDisplayCtrl& GetDisplay() { return m_display; }
    QuarnUiGdi::FlexiDlgButton& GetCategoryButton(Category category);
    void FillGrid();
    // Tells every pane and view, in a command group of the document, that
    // the colours and galleries changed.
    void NotifyColours();
    // The options of the swatch at the grid's item (the none swatch is 0);
    // the caller destroys the menu (FillPaneOptions.cpp).
    HMENU BuildOptionsMenu(int item);
    int GetContextIndex() const { return m_contextIndex; }
    // The name offered to a new entry of the gallery shown: the kind's name
    // and the first number from the grid's count the gallery has no title of.
    CString UniqueEntryName() const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void PressCategory(Category category);
    // The menu of the palettes, gradient or bitmap button's menu part: the
    // palette files, the gradient kinds or the bitmap categories.
    void ShowCategoryMenu(Category category);
    void ShowPalette(int index);
    void ShowBitmapCategory(int index);
    int CellSize() const;
    void SetViewMode(UINT command);
    void ApplySwatch();
    LRESULT DragSwatch();
    void DropSwatch();
    // The picture fill of a bitmap cell (the caller owns it); null, and the
    // failure shown when asked, when the picture cannot be loaded.
    QuarnGDI::CFill* LoadPictureFill(int item, bool report);
    const CColourTableVn* ShownTable() const;
    void FocusView();
    // The options menu and its commands (FillPaneOptions.cpp).
    bool OnOptionsCommand(UINT id);
    void EditGalleryEntry(bool add);
    const CColourTableVn* ContextTable() const;
    // The palette files and bitmap categories (FillPaneFiles.cpp).
    bool OnFileCommand(UINT id);
    void AddNewPalette();
    void DeletePalette();
    void AddBitmapCategory();
    void DeleteBitmapCategory();

    int m_bitmapCategory { 0 };
    int m_contextIndex { -1 };
    int m_paletteIndex { -1 };
    bool m_keepAutoAdded { true };
    // The document palette entry this pane appended last; only it is ever
    // replaced by the next automatic addition (the table owns it).
    const QuarnGDI::CColour* m_pAutoAdded { nullptr };
    std::unique_ptr<QuarnGDI::CColour> m_pAutoAddedCopy;
    CFillTableBase* m_pGallery { nullptr };
    UINT m_gradientKind { 1883 };
    Category m_category { CategoryDocument };
    QuarnUiGdi::CGridCtrl m_grid;
    // The category buttons' images, a strip of 16 x 16 cells.
    CBitmap m_images;
    QuarnUiGdi::FlexiDlgButton m_document { QuarnUiGdi::FlexiDlgButton::TypeImage };
    QuarnUiGdi::FlexiDlgButton m_palettes { QuarnUiGdi::FlexiDlgButton::TypeMenu };
    QuarnUiGdi::FlexiDlgButton m_gradient { QuarnUiGdi::FlexiDlgButton::TypeMenu };
    QuarnUiGdi::FlexiDlgButton m_bitmap { QuarnUiGdi::FlexiDlgButton::TypeMenu };
    QuarnUiGdi::ColourDisplayCtrl m_display;
};
