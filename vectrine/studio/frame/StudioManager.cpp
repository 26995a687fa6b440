/*
 * Creates the studio's panes by class name, places them in the dock farm and passes document, view
 * and scale changes on to them. m_panes owns the panes and is indexed by StudioPaneIndex; a pane
 * that could not be made leaves a null in its place, so loops over the list test for null. A
 * layout is built in a fixed order: panes are detached, the fields are rebuilt, sheds are filled
 * by loading or by the default plan, then the farm and the frame are laid out again. A failed load
 * ends in the default layout.
 */
#include "studio/frame/StudioManager.h"

#include "app/MainFrame.h"
#include "studio/layers/LayersPane.h"
#include "studio/panes/TransformPane.h"

#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <QUI/Dock/Field.h>
#include <QUI/Dock/LimitShed.h>
#include <QUI/Dock/Paddock.h>
#include <QUI/Dock/Renderer.h>

#include <algorithm>

namespace {

// The panes' classes in list order, made by name, and their collapse order.
constexpr const char* kPaneClasses[StudioPaneCount] = {
    "ColourPane", "LinePane",  "NavigatorPane", "LayersPane", "FillPane",     "OpacityPane",  "StylesPane",
    "GalleryPane", "TransformPane", "BrushPane", "AlignPane", "PressurePane", "LineStylePane",
};
// Indexed by pane, not by rank: the Navigator, at index 2, gets 11, and Pressure, at index 11,
// gets 5. A change to StudioPaneIndex has to be made here and in kPaneClasses at the same
// position.
constexpr int kCollapseOrder[StudioPaneCount] = { 0, 1, 11, 8, 3, 4, 9, 10, 6, 2, 7, 5, 12 };

// The two fixed fields: the studio's column at the right, and one at the
// left that the user may fill.
constexpr unsigned kFixedRight = QUI::Dock::FieldFixed | QUI::Dock::FieldRight;
constexpr unsigned kFixedLeft = QUI::Dock::FieldFixed | QUI::Dock::FieldLeft;

} // namespace

CStudioManager::CStudioManager(CFrameWnd* pMainFrame) : m_pMainFrame(pMainFrame), m_farm(pMainFrame, true)
{
    GetLayoutPath();
}

CStudioManager::~CStudioManager()
{
    // The farm's sheds go before the panes they held.
    m_farm.InitFields();
    for (VNDockPane* pPane : m_panes)
        delete pPane;
    m_panes.clear();
}

// A path once found is kept. After a failed lookup the path stays empty, and the next call tries
// again.
const CString& CStudioManager::GetLayoutPath()
{
    if (m_layoutPath.IsEmpty()) {
        QCFileName file;
        if (QCAppUserFile::Instance().GetUserRegFile(L"Directories", L"DockFile", file, L"Studio.wtb", TRUE))
            m_layoutPath = static_cast<LPCTSTR>(file);
    }
    return m_layoutPath;
}

// InitFields drops the sheds, so panes that sit in one are detached before this is called, as
// ResetLayout and LoadLayout do. The order of the two AddFields calls matters, since the fixed
// fields are later fetched by index.
void CStudioManager::SetupFields()
{
    m_farm.SetFieldHeight(m_fieldSize);
    m_farm.InitFields();
    m_farm.AddFields(kFixedRight);
    m_farm.AddFields(kFixedLeft);
}

void CStudioManager::CreatePanes()
{
    SetupFields();
    // The list gets its full size first, so a pane that is skipped below does not shift the others
    // away from their indices.
    m_panes.assign(StudioPaneCount, nullptr);
    for (int i = 0; i < StudioPaneCount; ++i) {
        CRuntimeClass* pClass = CRuntimeClass::FromName(kPaneClasses[i]);
        // This test is what makes the static_cast below valid.
        if (!pClass || !pClass->IsDerivedFrom(RUNTIME_CLASS(VNDockPane)))
            continue;
        auto* pPane = static_cast<VNDockPane*>(pClass->CreateObject());
        if (!pPane)
            continue;
        if (!pPane->Create(m_pMainFrame)) {
            delete pPane;
            continue;
        }
        m_panes[i] = pPane;
        m_farm.RegisterPane(pPane);
        // A document and view may have been set before the panes existed, so a new pane is given
        // the current pair, which may be null.
        pPane->SetActiveView(m_pActiveDoc, m_pActiveView);
    }
    for (int i = 0; i < StudioPaneCount; ++i)
        if (m_panes[i])
            m_panes[i]->SetCollapseOrder(kCollapseOrder[i]);
    // Loading comes after the loop, when the panes that could be made are registered with the
    // farm.
    if (m_farm.Load(GetLayoutPath()))
        m_farm.UpdateLayout();
    else
        ResetLayout();
}

// Builds one shed for each plan in fixed field 0, from the enumerators listed. It neither detaches
// panes nor updates the layout: ResetLayout does the first before and the second after. Without a
// field 0 the fields are left rebuilt but empty.
void CStudioManager::ApplyDefaultLayout()
{
    SetupFields();
    QUI::Dock::Field* pField = m_farm.GetFixedField(0);
    if (!pField)
        return;
    struct ShedPlan
    {
        CSize size, best;
        std::vector<int> panes;
    };
    const ShedPlan plans[] = {
        { { 250, 154 }, { 250, 154 }, { StudioColour, StudioLine, StudioTransparency } },
        { { 250, 150 }, { 250, 250 }, { StudioBrushes, StudioSwatches, StudioEffects, StudioGallery } },
        { { 250, 150 }, { 250, 150 }, { StudioLayers, StudioNavigator, StudioTransform, StudioAlign } },
        { { 250, 150 }, { 250, 155 }, { StudioPressure, StudioLineStyles } },
    };
    QUI::Dock::Shed* pLast = nullptr;
    for (const ShedPlan& plan : plans) {
        QUI::Dock::Shed* pShed = m_farm.FactoryCreateShed();
        pField->GetPaddock().AddChild(pShed, nullptr, plan.size, false);
        for (int index : plan.panes)
            if (VNDockPane* pPane = GetPane(index))
                pShed->AddPane(pPane, nullptr, true);
        // The first pane of a plan comes to the front; GetPane gives null here if that pane was
        // not made.
        pShed->SetFrontPane(GetPane(plan.panes.front()), true);
        pShed->SetBestSize(plan.best);
        pLast = pShed;
    }
    // Line styles start hidden, but have already been added to a shed, so they have a place when
    // shown.
    if (VNDockPane* pLineStyles = GetPane(StudioLineStyles))
        pLineStyles->SetVisible(false, true, false);
    if (auto* pLimit = dynamic_cast<QUI::Dock::LimitShed*>(pLast))
        pLimit->SetExpanded(false);
    // Comes last, because a shed whose panes are all missing is empty, and that may be the one
    // pLast points to.
    m_farm.RemoveEmptySheds();
}

// Takes the panes out of their sheds before the fields are rebuilt. Hidden panes are made visible
// too, so the result does not depend on what the user had closed; ApplyDefaultLayout then hides
// the line styles again.
void CStudioManager::ResetLayout()
{
    if (QUI::Dock::Shed* pCurrent = m_farm.GetCurrentShed()) {
        pCurrent->SetFrontPane(nullptr, false);
        m_farm.SetCurrentShed(nullptr);
    }
    for (VNDockPane* pPane : m_panes) {
        if (!pPane)
            continue;
        // The shed has to let go of its front pane while the pane can still name its shed, so this
        // precedes Detach.
        if (QUI::Dock::Shed* pShed = pPane->GetShed())
            pShed->SetFrontPane(nullptr, false);
        pPane->SetVisible(true, true, false);
        pPane->Detach();
        pPane->ResetSize();
    }
    ApplyDefaultLayout();
    m_farm.UpdateLayout();
    RecalcFrame();
}

bool CStudioManager::LoadLayout(LPCTSTR path)
{
    for (VNDockPane* pPane : m_panes)
        if (pPane) {
            pPane->SetVisible(true, true, false);
            pPane->Detach();
        }
    SetupFields();
    // ResetLayout updates the farm and the frame itself, so the failure path can return at once.
    if (!m_farm.Load(path ? CString(path) : GetLayoutPath())) {
        ResetLayout();
        return false;
    }
    m_farm.UpdateLayout();
    RecalcFrame();
    return true;
}

void CStudioManager::SaveLayout(LPCTSTR path)
{
    // With the whole studio hidden nothing is written, so the file keeps the last arrangement in
    // which a pane was visible.
    if (AnyPaneVisible())
        m_farm.Save(path ? CString(path) : GetLayoutPath());
}

bool CStudioManager::AnyPaneVisible() const
{
    return std::any_of(m_panes.begin(), m_panes.end(), [](const VNDockPane* pPane) { return pPane && pPane->IsVisible(); });
}

void CStudioManager::ShowPanes(bool show)
{
    for (VNDockPane* pPane : m_panes)
        if (pPane)
            pPane->SetVisible(show && pPane->GetRememberedVisible(), false, false);
    m_farm.UpdateLayout();
    RecalcFrame();
}

// The 3 pixels are slack above the height ToggleTabs sets: with a header of 20, a field of 22
// counts as hidden and one of 23 does not. The first field decides for both.
bool CStudioManager::AreTabsHidden() const
{
    QUI::Dock::Field* pField = m_farm.GetFixedField(0);
    auto& farm = const_cast<VNDockFarm&>(m_farm);
    return pField && pField->GetHeight() < farm.GetRenderer().GetHeaderHeight() + 3;
}

void CStudioManager::ToggleTabs()
{
    const int header = m_farm.GetRenderer().GetHeaderHeight();
    QUI::Dock::Field* pField0 = m_farm.GetFixedField(0);
    QUI::Dock::Field* pField1 = m_farm.GetFixedField(1);
    if (!pField0 || !pField1)
        return;
    if (AreTabsHidden()) {
        // -1 means no height has been saved, as when the field was already shallow before the
        // first toggle; the standard field size of 250 is used then.
        if (m_savedHeight0 == -1)
            m_savedHeight0 = m_fieldSize;
        pField0->SetHeight(m_savedHeight0, true);
        if (m_savedHeight1 == -1)
            m_savedHeight1 = m_fieldSize;
        pField1->SetHeight(m_savedHeight1, true);
    } else {
        // Both heights are read before their field is shrunk, since the shrunk height would be
        // useless for restoring.
        m_savedHeight0 = pField0->GetHeight();
        pField0->SetHeight(header, true);
        m_savedHeight1 = pField1->GetHeight();
        pField1->SetHeight(header, true);
    }
}

void CStudioManager::ExpandShed(QUI::Dock::Shed* pShed)
{
    // Sheds of another kind, and null, fail the cast and are ignored.
    if (auto* pLimit = dynamic_cast<QUI::Dock::LimitShed*>(pShed))
        pLimit->Expand();
}

void CStudioManager::CollapseShed(QUI::Dock::Shed* pShed)
{
    if (auto* pLimit = dynamic_cast<QUI::Dock::LimitShed*>(pShed))
        pLimit->Collapse();
}

void CStudioManager::OnIdle() { m_farm.OnIdle(); }

void CStudioManager::RecalcLayout(CRect& rect) { m_farm.DoRecalcLayout(rect); }

void CStudioManager::RecalcFrame()
{
    // The frame may have no window yet, or no longer, when a layout is applied.
    if (m_pMainFrame && m_pMainFrame->GetSafeHwnd())
        m_pMainFrame->RecalcLayout(TRUE);
}

void CStudioManager::OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint)
{
    for (VNDockPane* pPane : m_panes)
        if (pPane)
            pPane->OnDocumentUpdate(pSender, hint, pHint);
    const auto bits = static_cast<unsigned long>(hint);
    // The panes have heard the hint by now. The farm is laid out again for a hint of 0, or one
    // with either of these bits: 0x801 does it, 1 does not.
    if (bits == 0 || (bits & 0x800) || (bits & 0x8000000))
        m_farm.UpdateLayout();
}

void CStudioManager::SetActiveView(CVectrineDoc* pDoc, CVectrineView* pView)
{
    // Stored before the panes are told, so a pane that asks the manager during the call gets the
    // new pair.
    m_pActiveDoc = pDoc;
    m_pActiveView = pView;
    for (VNDockPane* pPane : m_panes)
        if (pPane)
            pPane->SetActiveView(pDoc, pView);
}

void CStudioManager::ReleaseView(const CVectrineView* pView)
{
    // A view that is not the active one can go without disturbing the panes. For the active one
    // the document is dropped along with it.
    if (pView != nullptr && pView == m_pActiveView)
        SetActiveView(nullptr, nullptr);
}

void CStudioManager::ShowTransformFeedback(const CSelectionBox& box)
{
    if (auto* pTransform = dynamic_cast<TransformPane*>(GetPane(StudioTransform)))
        pTransform->ShowFeedback(box);
}

void CStudioManager::UpdateNavigator(CVectrineView* pView)
{
    // Sends hint 1 to the Navigator alone, past OnDocumentUpdate, so the other panes and the
    // farm's layout are left untouched.
    if (VNDockPane* pPane = GetPane(StudioNavigator))
        pPane->OnDocumentUpdate(reinterpret_cast<CView*>(pView), 1, nullptr);
}

void CStudioManager::SetDrawingScale(DrawingScaleUnit scale)
{
    for (VNDockPane* pPane : m_panes)
        if (pPane)
            pPane->SetDrawingScale(scale);
}

bool CStudioManager::GetStatusText(CString& text, CObject* pFeedback)
{
    QUI::Dock::Shed* pShed = m_farm.GetCurrentShed();
    if (!pShed || !pShed->GetSafeHwnd())
        return false;
    // Only the front pane of the current shed is asked. False means there is no such pane with a
    // window, or that it has no text to give.
    auto* pPane = dynamic_cast<VNDockPane*>(pShed->GetFrontPane());
    return pPane && pPane->GetSafeHwnd() && pPane->GetStatusText(text, pFeedback);
}

VNDockPane* CStudioManager::GetPane(int index) const
{
    // The list is empty until CreatePanes runs, so this also gives null for valid indices before
    // then.
    return index >= 0 && index < static_cast<int>(m_panes.size()) ? m_panes[index] : nullptr;
}

VNDockPane* CStudioManager::GetPaneOfTabCommand(UINT commandId) const
{
    for (VNDockPane* pPane : m_panes)
        if (pPane && pPane->GetTabCommandID() == commandId)
            return pPane;
    return nullptr;
}

LayersPane* CStudioManager::GetLayersPane() const { return dynamic_cast<LayersPane*>(GetPane(StudioLayers)); }

CStudioManager* GetStudioManager()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return pFrame != nullptr ? &pFrame->GetStudioManager() : nullptr;
}
