/*
 * Keeps the list of studio panes and hands the active view and document updates on to those that
 * follow them. Panes are registered by pointer and not owned, except the Layers pane, which
 * CreatePanes makes. Each entry remembers whether its pane was visible, so that all panes can be
 * hidden and brought back, and named ones can be stored in the user's registry. LoadLayout reaches
 * only panes already added, and ShowPanes(true) then applies what it read.
 */
#include "studio/StudioManager.h"

#include "app/MainFrame.h"
#include "studio/LayersPane.h"
#include "studio/StudioPane.h"
#include "studio/colour/FillPane.h"

#include <Common/AppRegistry.h>

#include <algorithm>

namespace {

constexpr const wchar_t* kLayoutSection = L"Studio Layout";

} // namespace

CStudioManager::CStudioManager() = default;

CStudioManager::~CStudioManager()
{
    // Taken off the list before the pane is deleted, so that no entry points to it.
    if (m_pLayersPane)
        RemovePane(m_pLayersPane.get());
}

void CStudioManager::CreatePanes(CWnd* pFrame)
{
    // A second call does nothing. After a failed creation the pointer is still empty, so a later
    // call tries again.
    if (m_pLayersPane)
        return;
    auto pane = std::make_unique<LayersPane>();
    if (!pane->Create(pFrame))
        return;
    m_pLayersPane = std::move(pane);
    // Unnamed, so that no layout is kept for it: nothing shows it yet.
    AddPane(m_pLayersPane.get(), nullptr);
    // A view may have been activated before the pane existed, so it is given the remembered one.
    m_pLayersPane->SetActiveView(m_pActiveDoc, m_pActiveView);
}

// Searches the registered panes by class, so a pane that was not added is not found.
LayersPane* CStudioManager::GetLayersPane() const
{
    for (const Pane& pane : m_panes)
        if (auto* pLayers = dynamic_cast<LayersPane*>(pane.pWnd))
            return pLayers;
    return nullptr;
}

FillPane* CStudioManager::GetFillPane() const
{
    for (const Pane& pane : m_panes)
        if (auto* pFill = dynamic_cast<FillPane*>(pane.pWnd))
            return pFill;
    return nullptr;
}

void CStudioManager::AddPane(CWnd* pPane, LPCTSTR name)
{
    if (!pPane)
        return;
    // Adding a pane again replaces its entry, with the new name and its present visibility,
    // instead of listing it twice.
    RemovePane(pPane);
    m_panes.push_back({ pPane, name ? name : L"", pPane->GetSafeHwnd() && pPane->IsWindowVisible() });
}

// Only the entry goes; the window itself is left alone.
void CStudioManager::RemovePane(CWnd* pPane)
{
    m_panes.erase(std::remove_if(m_panes.begin(), m_panes.end(), [pPane](const Pane& pane) { return pane.pWnd == pPane; }),
                  m_panes.end());
}

bool CStudioManager::AnyPaneVisible() const
{
    return std::any_of(m_panes.begin(), m_panes.end(),
                       [](const Pane& pane) { return pane.pWnd->GetSafeHwnd() && pane.pWnd->IsWindowVisible(); });
}

void CStudioManager::ShowPanes(bool show)
{
    for (Pane& pane : m_panes) {
        if (!pane.pWnd->GetSafeHwnd())
            continue;
        if (show) {
            // Panes that were closed before the hiding stay closed. SW_SHOWNOACTIVATE leaves the
            // focus where it is.
            if (pane.wasVisible)
                pane.pWnd->ShowWindow(SW_SHOWNOACTIVATE);
        } else if (!m_hidden) {
            // Recorded on the first hide only. With A open and B closed, a second hide would note
            // both as closed, and A would not come back on show.
            pane.wasVisible = pane.pWnd->IsWindowVisible() != FALSE;
            pane.pWnd->ShowWindow(SW_HIDE);
        }
    }
    m_hidden = !show;
}

void CStudioManager::SaveLayout() const
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    for (const Pane& pane : m_panes) {
        if (pane.name.IsEmpty())
            continue;
        // While the panes are hidden their windows all report invisible, so the remembered state
        // is stored instead.
        const bool visible = m_hidden ? pane.wasVisible : (pane.pWnd->GetSafeHwnd() && pane.pWnd->IsWindowVisible());
        registry.SetBool(kLayoutSection, pane.name, visible);
    }
}

void CStudioManager::LoadLayout()
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // Changes the remembered state only; no window moves until ShowPanes(true). A ShowPanes(false)
    // in between would overwrite it unless the panes are already hidden.
    for (Pane& pane : m_panes)
        if (!pane.name.IsEmpty())
            pane.wasVisible = registry.GetBool(kLayoutSection, pane.name, pane.wasVisible);
}

void CStudioManager::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    // Remembered for CreatePanes and ReleaseView as well as passed on.
    m_pActiveDoc = pDoc;
    m_pActiveView = pView;
    for (const Pane& pane : m_panes)
        if (auto* pFollower = dynamic_cast<CStudioPane*>(pane.pWnd))
            pFollower->SetActiveView(pDoc, pView);
}

void CStudioManager::ReleaseView(const CVectrineView* pView)
{
    // The panes let go only of the active view; releasing another one changes nothing.
    if (pView != nullptr && pView == m_pActiveView)
        SetActiveView(nullptr, nullptr);
}

void CStudioManager::OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint)
{
    for (const Pane& pane : m_panes)
        if (auto* pFollower = dynamic_cast<CStudioPane*>(pane.pWnd))
            pFollower->OnDocumentUpdate(pSender, hint, pHint);
}

// Null while the main window is missing or is not a CMainFrame, so callers have to check.
CStudioManager* GetStudioManager()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return pFrame != nullptr ? &pFrame->GetStudioManager() : nullptr;
}
