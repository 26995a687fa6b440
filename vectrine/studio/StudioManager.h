// The studio panes of the main frame: which are showing, showing them again
// as they were, hiding them all, and keeping their layout.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

class CVectrineDoc;
class CVectrineView;
class FillPane;
class LayersPane;

class CStudioManager
{
public:
    CStudioManager();
    ~CStudioManager();
    CStudioManager(const CStudioManager&) = delete;
    CStudioManager& operator=(const CStudioManager&) = delete;

    // Takes a pane (a window the manager does not own) under management; its
    // name keys its saved state.
    void AddPane(CWnd* pPane, LPCTSTR name);
    // Makes the panes the studio owns (the Layers pane), hidden, and takes
    // them under management; the Layers pane keeps no saved layout.
    void CreatePanes(CWnd* pFrame);
    // The Layers pane, or null when the pane list holds none.
    LayersPane* GetLayersPane() const;
    // The Swatches pane, or null when the pane list holds none.
    FillPane* GetFillPane() const;
    void RemovePane(CWnd* pPane);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }

    bool AnyPaneVisible() const;
    // Shows each pane that was visible when they were last hidden, or hides
    // all of them (remembering which were showing).
    void ShowPanes(bool show);
    // Keeps which panes show in the user's registry.
    void SaveLayout() const;
    // Reads what SaveLayout kept, for the next ShowPanes(true).
    void LoadLayout();

    // The document and view the panes follow (null when none is active).
    void SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView);
    CVectrineDoc* GetActiveDocument() const { return m_pActiveDoc; }
    CVectrineView* GetActiveView() const { return m_pActiveView; }
    // Forgets a view that goes away.
    void ReleaseView(const CVectrineView* pView);
    // Every update hint of the active document, for the panes.
    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint);

private:
    struct Pane {
        CWnd* pWnd;
        CString name;
        bool wasVisible;
    };
    std::vector<Pane> m_panes;
    std::unique_ptr<LayersPane> m_pLayersPane;
    bool m_hidden { false };
    CVectrineDoc* m_pActiveDoc { nullptr };
    CVectrineView* m_pActiveView { nullptr };
};

// The main frame's studio manager; null without a main frame.
CStudioManager* GetStudioManager();
