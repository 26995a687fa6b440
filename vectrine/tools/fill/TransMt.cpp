/*
 * Runs the transparency tool on top of the shared fill editors, reading and writing each object's
 * transparency in place of its fill. A kind picked in the box becomes a new transparency applied
 * through the current editor, while the sliders convert percent to a level and set it on one key.
 * The update handlers go the other way, from the selection and editor back to the controls. A drag
 * on an object without a gradient starts from CreateDefaultFill, which lays down a gradient of no
 * length for the drag to stretch.
 */
#include "tools/fill/TransMt.h"

#include "Vectrine/FillToolsRes.h"
#include "Vectrine/FillsRes.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/undo/DocEditScope.h"
#include "tools/fill/FillSubMt.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <QUI/SpinEditSlider.h>
#include <QuarnGDI/colour/MonoColour.h>
#include "model/bitmaps/BitmapCategoryTable.h"
#include "model/bitmaps/TransparencySharedBitmap.h"

#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/transparency/TransparencyConical.h>
#include <QuarnGDI/transparency/TransparencyEllipse.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFourPoint.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyRadial.h>
#include <QuarnGDI/transparency/TransparencySquare.h>
#include <QuarnGDI/transparency/TransparencyThreePoint.h>

IMPLEMENT_DYNCREATE(CTransMt, CFillTransMt)

namespace {

// A new transparency of the kind unless the present one is of it already.
template <class T>
bool MakeUnlessAlready(const QuarnGDI::CFill& present, std::unique_ptr<QuarnGDI::CFill>& out)
{
    // False leaves out untouched, so picking the kind already in use changes nothing and keeps its
    // keys and controls.
    if (dynamic_cast<const T*>(&present) != nullptr)
        return false;
    out = std::make_unique<T>();
    return true;
}

} // namespace

// Slider, spin buttons and edit field send separate codes, and all three lead to one handler per
// control, so a level is taken the same way however it was entered.
BEGIN_MESSAGE_MAP(CTransMt, CFillTransMt)
    ON_UPDATE_COMMAND_UI(ID_FILL_TYPES, &CTransMt::OnUpdateKinds)
    ON_CBN_SELENDOK(ID_FILL_TYPES, &CTransMt::OnKindPicked)
    ON_UPDATE_COMMAND_UI(ID_TRANS_OPACITY, &CTransMt::OnUpdateLevelSlider)
    ON_UPDATE_COMMAND_UI(ID_TRANS_FROM, &CTransMt::OnUpdateLevelSlider)
    ON_UPDATE_COMMAND_UI(ID_TRANS_TO, &CTransMt::OnUpdateLevelSlider)
    ON_CONTROL(QUI_SES_SLIDER, ID_TRANS_OPACITY, &CTransMt::OnOpacitySlider)
    ON_CONTROL(QUI_SES_SPIN, ID_TRANS_OPACITY, &CTransMt::OnOpacitySlider)
    ON_CONTROL(QUI_SES_EDIT, ID_TRANS_OPACITY, &CTransMt::OnOpacitySlider)
    ON_CONTROL(QUI_SES_SLIDER, ID_TRANS_FROM, &CTransMt::OnFromSlider)
    ON_CONTROL(QUI_SES_SPIN, ID_TRANS_FROM, &CTransMt::OnFromSlider)
    ON_CONTROL(QUI_SES_EDIT, ID_TRANS_FROM, &CTransMt::OnFromSlider)
    ON_CONTROL(QUI_SES_SLIDER, ID_TRANS_TO, &CTransMt::OnToSlider)
    ON_CONTROL(QUI_SES_SPIN, ID_TRANS_TO, &CTransMt::OnToSlider)
    ON_CONTROL(QUI_SES_EDIT, ID_TRANS_TO, &CTransMt::OnToSlider)
END_MESSAGE_MAP()

const QuarnGDI::CFill* CTransMt::GetObjectFill(const CFilledDo& object) const { return &object.GetTransparency(); }

// Gives the index of the kind box's entry, or -1 for a null fill or a kind the box does not list.
// No transparency at all counts as solid, and elliptical and radial ones share one entry.
int CTransMt::KindOfTransparency(const QuarnGDI::CFill* pFill)
{
    using namespace QuarnGDI;
    if (pFill == nullptr)
        return -1;
    if (pFill->IsNone() || pFill->IsSolid())
        return KindSolid;
    if (dynamic_cast<const CFillLinear*>(pFill) != nullptr)
        return KindLinear;
    if (dynamic_cast<const CFillConical*>(pFill) != nullptr)
        return KindConical;
    if (dynamic_cast<const CFillEllipse*>(pFill) != nullptr || dynamic_cast<const CFillRadial*>(pFill) != nullptr)
        return KindEllipse;
    if (dynamic_cast<const CFillSquare*>(pFill) != nullptr)
        return KindSquare;
    if (dynamic_cast<const CFillThreeColour*>(pFill) != nullptr)
        return KindThreePoint;
    if (dynamic_cast<const CFillFourColour*>(pFill) != nullptr)
        return KindFourPoint;
    if (dynamic_cast<const CFillFractal*>(pFill) != nullptr)
        return KindPlasma;
    if (dynamic_cast<const CFillBitmap*>(pFill) != nullptr)
        return KindBitmap;
    return -1;
}

// Gives the selected objects a linear transparency that begins and ends at the last pointer
// position. Without a document or a selection it does nothing.
void CTransMt::CreateDefaultFill()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    QuarnGDI::CTransparencyLinear linear;
    CPoint start = m_pView->WindowToLayout(m_ptLastPointer);
    // The pointer is in window pixels but controls are in spread coordinates, so it goes through
    // layout and then the transform of the selection's spread.
    m_pView->GetLayoutToSpreadTransform(pSelection->GetSpreadIndex()).ApplyTo(start);
    linear.SetControls(Q2DDblPoint(start.x, start.y), Q2DDblPoint(start.x, start.y));
    linear.Clear();
    // The keys sit at the two ends, 0 and 10000, with level 255 at the start and 0 at the end.
    linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(255), 0));
    linear.Add(QuarnGDI::CColourIntPair(QuarnGDI::CMonoColour(0), 10000));
    // Not recorded by itself: the drag that lays it out records the change.
    std::unique_ptr<QuarnGDI::CFill> original;
    // Cloned before the loop below overwrites it, because the reference from GetTransparency would
    // then show the new gradient.
    if (CFilledDo* pFirst = FindFirstFilledDo(*pSelection))
        original.reset(pFirst->GetTransparency().Clone());
    CDocEditScope scope(*m_pDoc);
    for (const CBaseDoPtr& object : pSelection->GetObjects())
        if (object)
            object->SetTransparency(linear);
    // The editor is set up for the gradient first; the earlier transparency is then handed to it
    // as the original, so the drag's record starts from what the object had before.
    SetEditedFill(linear);
    if (original)
        GetEditor()->SetOriginalFill(*original);
}

// Replaces the selection's transparency with a default one of the given kind. The first filled
// object alone decides whether the kind is already in use. An index outside 0 to KindCount - 1 is
// ignored, which covers the -1 of a box with no choice.
void CTransMt::PickKind(int kind)
{
    using namespace QuarnGDI;
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CFilledDo* pObject = pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
    if (pObject == nullptr || kind < 0 || kind >= KindCount)
        return;
    const CFill& present = pObject->GetTransparency();
    std::unique_ptr<CFill> fill;
    bool made = false;
    switch (kind) {
    // The assignment runs only when the present transparency is not solid; the pointer it yields
    // then tests as true.
    case KindSolid: made = !present.IsSolid() && (fill = std::make_unique<CTransparencyFlat>()); break;
    case KindLinear: made = MakeUnlessAlready<CTransparencyLinear>(present, fill); break;
    case KindConical: made = MakeUnlessAlready<CTransparencyConical>(present, fill); break;
    case KindEllipse: made = MakeUnlessAlready<CTransparencyEllipse>(present, fill); break;
    case KindSquare: made = MakeUnlessAlready<CTransparencySquare>(present, fill); break;
    case KindThreePoint: made = MakeUnlessAlready<CTransparencyThreePoint>(present, fill); break;
    case KindFourPoint: made = MakeUnlessAlready<CTransparencyFourPoint>(present, fill); break;
    case KindPlasma: made = MakeUnlessAlready<CTransparencyFractal>(present, fill); break;
    case KindBitmap: {
        if (dynamic_cast<const CTransparencyBitmap*>(&present) != nullptr)
            break;
        // The first picture of the current category that makes one.
        const CBitmapCategoryTable& table = CBitmapCategoryTable::Instance();
        const int category = table.GetCurrentTransparencyCategory();
        // Entries that yield null are passed over, and the loop stops at the first that yields a
        // transparency. If the category is out of range the body never runs and made stays false.
        for (int n = 0; category >= 0 && category < table.GetCount() && n < table.GetBitmapCount(category) && !made; ++n) {
            fill.reset(table.CreateTransparency(category, n));
            made = fill != nullptr;
        }
        break;
    }
    default:
        break;
    }
    if (!made)
        return;
    // A new transparency has no place on the object yet, so it gets the default control rectangle
    // before it is applied.
    fill->SetDefaultControls(QuarnGDI::CFill::GetDefaultControlRect());
    if (CFillSubMt* pEditor = GetEditor())
        pEditor->ApplyTransparencyToSelection(*fill);
}

void CTransMt::SetOpacityPercent(double percent)
{
    // Key -1 stands for the selected key, the one GetOpacityPercent reads back.
    if (CFillSubMt* pEditor = GetEditor())
        pEditor->SetLevel(PercentToLevel(percent), -1);
}

int CTransMt::GetOpacityPercent() const
{
    const CFillSubMt* pEditor = GetEditor();
    const int level = pEditor != nullptr ? pEditor->GetLevel(-1) : -1;
    // -1 tells the caller that there is no level to show, either for want of an editor or because
    // the editor reports none.
    return level < 0 ? -1 : LevelToPercent(level);
}

void CTransMt::FillContextToolbarIds()
{
    for (UINT id : { UINT(ID_FORMAT_TRANSPARENCY), 0u, UINT(ID_FILL_TYPES) })
        AddContextToolbarId(id);
    CFillTransMt::FillContextToolbarIds();
}

// --- the level sliders ----------------------------------------------------------------

int CTransMt::SliderKey(UINT id) const
{
    const CFillSubMt* pEditor = GetEditor();
    if (id == ID_TRANS_FROM)
        return 0;
    if (id == ID_TRANS_TO)
        return pEditor != nullptr ? pEditor->GetKeyCount() - 1 : -1;
    return -1;
}

void CTransMt::OnUpdateLevelSlider(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    const CFillSubMt* pEditor = GetEditor();
    // What the user is typing is left alone.
    if (pSlider == nullptr || pSlider->HasEditFocus() || pEditor == nullptr)
        return;
    const int level = pEditor->GetLevel(SliderKey(pCmdUI->m_nID));
    // With no level to show, the slider rests at 100, fully opaque.
    pSlider->SetValue(level < 0 ? 100 : LevelToPercent(level));
}

// The control notifications carry no value, so the slider is looked up by its id under the main
// window and read there. If the slider or the editor is missing, nothing is set.
void CTransMt::TakeSlider(UINT id)
{
    CWnd* pMain = AfxGetMainWnd();
    // FALSE also admits temporary window wrappers; these are not QUISpinEditSlider objects, so the
    // cast turns them into null.
    auto* pSlider = pMain != nullptr && pMain->GetSafeHwnd() != nullptr
                        ? dynamic_cast<QUISpinEditSlider*>(pMain->GetDescendantWindow(static_cast<int>(id), FALSE))
                        : nullptr;
    CFillSubMt* pEditor = GetEditor();
    if (pSlider != nullptr && pEditor != nullptr)
        pEditor->SetLevel(PercentToLevel(pSlider->GetValue()), SliderKey(id));
}

void CTransMt::OnOpacitySlider() { TakeSlider(ID_TRANS_OPACITY); }
void CTransMt::OnFromSlider() { TakeSlider(ID_TRANS_FROM); }
void CTransMt::OnToSlider() { TakeSlider(ID_TRANS_TO); }

void CTransMt::OnUpdateKinds(CCmdUI* pCmdUI)
{
    CComboBox* pBox = FindKindBox();
    pCmdUI->Enable(pBox != nullptr);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    CFilledDo* pObject = pSelection != nullptr ? FindFirstFilledDo(*pSelection) : nullptr;
    // Without a filled object the kind is -1, so no entry matches. The entries start at
    // IDS_TRANS_KIND_FIRST and must follow the order of Kind, because OnKindPicked uses the box
    // index as the kind.
    if (pBox != nullptr)
        ShowKind(*pBox, IDS_TRANS_KIND_FIRST, KindCount, pObject != nullptr ? KindOfTransparency(&pObject->GetTransparency()) : -1);
}

void CTransMt::OnKindPicked()
{
    if (CComboBox* pBox = FindKindBox())
        PickKind(pBox->GetCurSel());
}
