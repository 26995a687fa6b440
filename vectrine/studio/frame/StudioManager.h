// CStudioManager: the docked studio of the main frame. It makes the
// thirteen panes, arranges them in the frame's dock farm, restores and saves
// their arrangement (the layout file named by "DockFile", and workspaces the
// user saves), shows and hides them, and is the way the frame, the views
// and the command targets reach the panes.
#pragma once

#include "studio/frame/VNDockFarm.h"
#include "studio/frame/VNDockPane.h"

#include <afxwin.h>

#include <vector>

class CFrameWnd;
class CVectrineDoc;
class CVectrineView;
struct CSelectionBox;
class LayersPane;

// The panes' places in the studio manager's list.
enum StudioPaneIndex {
    StudioColour,
    StudioLine,
    StudioNavigator,
    StudioLayers,
    StudioSwatches,
    StudioTransparency,
    StudioEffects,
    StudioGallery,
    StudioTransform,
    StudioBrushes,
    StudioAlign,
    StudioPressure,
    StudioLineStyles,
    StudioPaneCount
};

class CStudioManager
{
public:
    explicit CStudioManager(CFrameWnd* pMainFrame);
    ~CStudioManager();
    CStudioManager(const CStudioManager&) = delete;
    CStudioManager& operator=(const CStudioManager&) = delete;

    // Makes the panes (a pane whose class the program lacks stays null),
    // then restores the saved layout, else the default one.
    void CreatePanes();

    void SetupFields();
    void ApplyDefaultLayout();
    void ResetLayout();
    // From the path, or the default layout file; a file the farm refuses
    // gives the default layout. False then.
    bool LoadLayout(LPCTSTR path = nullptr);
    // To the path, or the default layout file, while any pane shows.
    void SaveLayout(LPCTSTR path = nullptr);
    const CString& GetLayoutPath();

    bool AnyPaneVisible() const;
    // Hides every pane, or shows each as it was before (its remembered
    // visibility).
    void ShowPanes(bool show);
    // The studio tabs are hidden while the first fixed field is no deeper
    // than a tab strip; toggling keeps both fixed fields' depths to return to.
    bool AreTabsHidden() const;
    void ToggleTabs();
    void ExpandShed(QUI::Dock::Shed* pShed);
    void CollapseShed(QUI::Dock::Shed* pShed);
    void OnIdle();
    // Takes the farm's room from the frame's client rectangle first.
    void RecalcLayout(CRect& rect);

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint);
    void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView);
    CVectrineDoc* GetActiveDocument() const { return m_pActiveDoc; }
    CVectrineView* GetActiveView() const { return m_pActiveView; }
    // Forgets a view that goes away.
    void ReleaseView(const CVectrineView* pView);
    void UpdateNavigator(CVectrineView* pView);
    // The view's selection box, for the Transform pane to show.
    void ShowTransformFeedback(const CSelectionBox& box);
    void SetDrawingScale(DrawingScaleUnit scale);
    bool GetStatusText(CString& text, CObject* pFeedback);

    // The pane at the index, null when the program has none there.
    VNDockPane* GetPane(int index) const;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    // The pane whose tab the command shows and hides, or null.
    VNDockPane* GetPaneOfTabCommand(UINT commandId) const;
    LayersPane* GetLayersPane() const;
    VNDockFarm& GetFarm() { return m_farm; }
    CFrameWnd* GetMainFrame() const { return m_pMainFrame; }

private:
    void RecalcFrame();

    CFrameWnd* m_pMainFrame;
    int m_savedHeight0 { -1 };
    int m_savedHeight1 { -1 };
    int m_fieldSize { 250 };
    VNDockFarm m_farm;
    std::vector<VNDockPane*> m_panes;
    CString m_layoutPath;
    CVectrineDoc* m_pActiveDoc { nullptr };
    CVectrineView* m_pActiveView { nullptr };
};

// The main frame's studio manager; null without a main frame.
CStudioManager* GetStudioManager();
