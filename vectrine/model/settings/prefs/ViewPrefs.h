// How the drawing views look and help: snapping, the grid, rulers, guides,
// page hints, scroll bars, cursors and the screen's resolution. A change of
// what an open view shows goes to the preference listeners.
#pragma once

#include <afx.h>

class CViewPrefs
{
public:
    BOOL IsSnapping() const { return m_bSnapping; }
    BOOL IsSnapToGrid() const { return m_bSnapping && m_bSnapGrid; }
    BOOL IsSnapToGuides() const { return m_bSnapping && m_bSnapGuides; }
    BOOL IsSnapGrid() const { return m_bSnapGrid; }
    BOOL IsSnapGuides() const { return m_bSnapGuides; }
    BOOL IsShowRulers() const { return m_bShowRulers; }
    BOOL IsGridEnabled() const { return m_bGridEnabled; }
    BOOL IsGridBehind() const { return m_bGridBehind; }
    BOOL IsShowScrollbars() const { return m_bShowScrollbars; }
    BOOL IsShowGuides() const { return m_bShowGuides; }
    COLORREF GetGuidesColour() const { return static_cast<COLORREF>(m_nGuidesColour); }
    BOOL IsPageHints() const { return m_bPageHints; }
    BOOL IsDrawFilterEffects() const { return m_bDrawFilterEffects; }
    void SetSnapping(BOOL on);
    void SetSnapGrid(BOOL on);
    void SetSnapGuides(BOOL on);
    void SetShowRulers(BOOL on);
    void SetGridEnabled(BOOL on);
    void SetShowScrollbars(BOOL on);
    void SetShowGuides(BOOL on);
    void SetGuidesColour(COLORREF colour);
    void SetPageHints(BOOL on);
    void SetGridBehind(BOOL on);
    void SetDrawFilterEffects(BOOL on);

    BOOL IsHelpfulCursors() const { return m_bHelpfulCursors; }
    BOOL IsLockRulers() const { return m_bLockRulers; }
    BOOL IsLockGuides() const { return m_bLockGuides; }
    BOOL IsToolTips() const { return m_bToolTips; }
    void SetHelpfulCursors(BOOL on) { m_bHelpfulCursors = on; }
    void SetLockRulers(BOOL on) { m_bLockRulers = on; }
    void SetLockGuides(BOOL on) { m_bLockGuides = on; }

    int GetViewResolution() const { return m_nViewResolution; }
    void SetViewResolution(int dpi) { m_nViewResolution = dpi; }
    BOOL IsEffectsSmoothing() const { return m_bEffectsSmoothing; }
    void SetEffectsSmoothing(BOOL on) { m_bEffectsSmoothing = on; }
    const CString& GetScreen() const { return m_strScreen; }

private:
    friend class CPreferences;

    BOOL m_bShowScrollbars { TRUE };
    int m_nGuidesColour { 255 };
    BOOL m_bShowGuides { FALSE };
    BOOL m_bPageHints { FALSE };
    BOOL m_bHelpfulCursors { FALSE };
    BOOL m_bLockRulers { FALSE };
    BOOL m_bLockGuides { FALSE };
    BOOL m_bToolTips { FALSE };
    BOOL m_bDrawFilterEffects { FALSE };
    int m_nViewResolution { 96 };
    BOOL m_bEffectsSmoothing { TRUE };
    CString m_strScreen;
    BOOL m_bSnapping { FALSE };
    BOOL m_bSnapGrid { FALSE };
    BOOL m_bSnapGuides { FALSE };
    BOOL m_bGridEnabled { FALSE };
    BOOL m_bGridBehind { FALSE };
    BOOL m_bShowRulers { FALSE };
};
