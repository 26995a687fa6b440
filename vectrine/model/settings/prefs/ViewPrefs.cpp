#include "model/settings/prefs/ViewPrefs.h"

#include "model/settings/PreferenceChange.h"
#include "model/settings/PreferenceListener.h"

void CViewPrefs::SetSnapping(BOOL on)
{
    m_bSnapping = on;
    CPreferenceListeners::Notify({ .snapping = on });
}

void CViewPrefs::SetSnapGrid(BOOL on)
{
    m_bSnapGrid = on;
    CPreferenceListeners::Notify({ .snapping = m_bSnapping });
}

void CViewPrefs::SetSnapGuides(BOOL on)
{
    m_bSnapGuides = on;
    CPreferenceListeners::Notify({ .snapping = m_bSnapping });
}

void CViewPrefs::SetShowRulers(BOOL on)
{
    m_bShowRulers = on;
    CPreferenceListeners::Notify({ .rulers = on != FALSE });
}

void CViewPrefs::SetGridEnabled(BOOL on)
{
    m_bGridEnabled = on;
    CPreferenceListeners::Notify({ .grid = on != FALSE });
}

void CViewPrefs::SetShowScrollbars(BOOL on)
{
    m_bShowScrollbars = on;
    CPreferenceListeners::Notify({ .scrollBars = on != FALSE });
}

void CViewPrefs::SetShowGuides(BOOL on)
{
    m_bShowGuides = on;
    CPreferenceListeners::Notify({ .guides = on });
}

void CViewPrefs::SetGuidesColour(COLORREF colour)
{
    m_nGuidesColour = static_cast<int>(colour);
    CPreferenceListeners::Notify({ .guides = m_bShowGuides });
}

void CViewPrefs::SetPageHints(BOOL on)
{
    m_bPageHints = on;
    CPreferenceListeners::Notify({ .pageHints = on != FALSE });
}

void CViewPrefs::SetGridBehind(BOOL on)
{
    m_bGridBehind = on;
    CPreferenceListeners::Notify({ .redraw = true });
}

void CViewPrefs::SetDrawFilterEffects(BOOL on)
{
    if ((m_bDrawFilterEffects != FALSE) == (on != FALSE))
        return;
    m_bDrawFilterEffects = on;
    CPreferenceListeners::Notify({ .redraw = true, .redrawEffects = true });
}
