// A window on a document: what the preferences set for it, and the update
// hints it is sent.
#pragma once

#include <afxwin.h>

class CVectrineDoc;
struct PreferenceChange;

class CVectrineView : public CView
{
    DECLARE_DYNCREATE(CVectrineView)
public:
    // The view settings the preferences control.
    struct Settings {
        int snapping { 0 };
        bool rulers { true };
        bool grid { false };
        bool scrollBars { true };
        int guides { 1 };
        bool pageHints { true };
    };

    CVectrineDoc* GetDocument() const;

    // The settings a change of preferences sets, as the document passes it on.
    void ApplyPreferences(const PreferenceChange& change);
    const Settings& GetSettings() const { return m_settings; }
    // The hints the view was sent, for the panes that follow the view.
    unsigned GetLastHint() const { return m_lastHint; }

protected:
    CVectrineView();
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    Settings m_settings;
    unsigned m_lastHint { 0 };

    DECLARE_MESSAGE_MAP()
};

// The active child frame's view when it is a drawing view, else none.
CVectrineView* GetActiveVectrineView();
