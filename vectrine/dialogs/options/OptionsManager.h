// OptionsManager: the modal "Options" dialog. A tree beside the pages picks
// one of eight option pages to show; OK hands every page its OK and the
// opener then applies what the pages hold: to the preferences, the view's
// snap grid and the document (its drawing scale, and its connector
// distances as one undoable change). The dialog keeps a working copy of the
// drawing scale that the Layout, Snapping and Drawing Scale pages share.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "model/document/DrawingScale.h"

#include <afxcmn.h>

#include <memory>
#include <vector>

class CConnectorMan;
class CDrawingScalePg;
class CEaseOfUsePg;
class CGeneralPg;
class CLayoutPg;
class COptionsAutoUpdatePg;
class CPreferences;
class CSnapGrid;
class CSnappingPg;
class CStudioOptionPage;
class CVectrineDoc;
class CVectrineView;
class CViewQualityPg;
class OptionsManagerPage;

class OptionsManager : public CAnsweredDialog
{
public:
    // The page last selected in any Options dialog; 0 asks for it.
    static UINT s_lastPageId;

    OptionsManager(CVectrineView* pView, UINT firstPageId, CWnd* pParent = nullptr);
    ~OptionsManager() override;

    void SetupPages(CPreferences& preferences, const CDrawingScale& scale, const CConnectorMan& connectors,
                    const CSnapGrid& grid);
    void ApplyChanges(CVectrineDoc* pDoc, CVectrineView* pView, CPreferences& preferences,
                      CConnectorMan& connectors);

    OptionsManagerPage* FindPage(UINT id) const;
    const CDrawingScale& GetDrawingScale() const { return m_scale; }
    // Normalised: the page distance becomes 1.
    void SetDrawingScale(const CDrawingScale& scale);
    CVectrineDoc* GetDocument() const;

    // The page on show; selecting another is what a click on its tree item
    // does (false when a page refused the change).
    OptionsManagerPage* GetCurrentPage() const { return m_pCurrent; }
    bool SelectPage(UINT id);

    CGeneralPg& General() const { return *m_pGeneral; }
    CViewQualityPg& ViewQuality() const { return *m_pViewQuality; }
    CLayoutPg& Layout() const { return *m_pLayout; }
    CEaseOfUsePg& EaseOfUse() const { return *m_pEaseOfUse; }
    CSnappingPg& Snapping() const { return *m_pSnapping; }
    CDrawingScalePg& DrawingScale() const { return *m_pDrawingScale; }
    CStudioOptionPage& Studio() const { return *m_pStudio; }
    COptionsAutoUpdatePg& AutoUpdate() const { return *m_pAutoUpdate; }

    // The title strip's colour at column x of a strip width wide: the
    // button shadow at the left, stepping towards the button face.
    static COLORREF StripColour(int x, int width, COLORREF left, COLORREF right);

protected:
    void OnControlsReady() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnSelChanging(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnHelp();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void AddPage(OptionsManagerPage* pPage, HTREEITEM root, const CRect& area);
    // The page of a tree item.
    OptionsManagerPage* PageOf(HTREEITEM item) const;

    CVectrineView* m_pView;
    UINT m_nFirstPage;
    CDrawingScale m_scale;
    CTreeCtrl m_tree;
    std::vector<std::unique_ptr<OptionsManagerPage>> m_pages;
    OptionsManagerPage* m_pCurrent { nullptr };
    CGeneralPg* m_pGeneral;
    CViewQualityPg* m_pViewQuality;
    CLayoutPg* m_pLayout;
    CEaseOfUsePg* m_pEaseOfUse;
    CSnappingPg* m_pSnapping;
    CDrawingScalePg* m_pDrawingScale;
    CStudioOptionPage* m_pStudio;
    COptionsAutoUpdatePg* m_pAutoUpdate;
};

// The openers' one way: the dialog for the active view at the page; on OK
// the changes are applied and, when asked, the settings saved as defaults
// (if the user saves on exit). True on OK.
bool RunOptionsDialog(CVectrineView* pView, UINT firstPageId, bool saveDefaults);
