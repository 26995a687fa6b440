/*
 * Adds three numbers and the tile inversion to the gradient key editor, and writes each accepted
 * change straight into the working copy before the preview is refreshed. Text is parsed on every
 * change, while leaving an edit only compares what it shows with the value in force. The flag
 * m_bShowing starts set and is cleared at the end of OnControlsReady, so text written by the
 * program is not taken as typing.
 */
#include "dialogs/fills/PlasmaDlgBase.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/fills/FillFractal.h>

#include <afxcmn.h>

#include <cwchar>

// The ranges run from 3007 to 4356 and so take in the grain's 4103, but also whatever other edit
// has an id between them; RangeOf sorts those out in the handlers.
BEGIN_MESSAGE_MAP(CPlasmaDlgBase, CGradientDlgBase)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_PLASMA_SEED, IDC_PLASMA_SIZE, &CPlasmaDlgBase::OnParameterChanged)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_PLASMA_SEED, IDC_PLASMA_SIZE, &CPlasmaDlgBase::OnParameterKillFocus)
    ON_BN_CLICKED(IDC_TILE_INVERTED, &CPlasmaDlgBase::OnTileInverted)
END_MESSAGE_MAP()

static_assert(CPlasmaDlgBase::kGrain.id == IDC_PLASMA_GRAIN && CPlasmaDlgBase::kSeed.id == IDC_PLASMA_SEED &&
              CPlasmaDlgBase::kSize.id == IDC_PLASMA_SIZE);

CPlasmaDlgBase::CPlasmaDlgBase(UINT templateId, const QuarnGDI::CFillFractal& fill, CVectrineDoc* pDoc, CWnd* pParent)
    : CGradientDlgBase(templateId, fill, pDoc, pParent)
{
}

// The cast relies on the working copy keeping the type of the fill given to the constructor, which
// takes nothing but a CFillFractal.
QuarnGDI::CFillFractal& CPlasmaDlgBase::Plasma() { return static_cast<QuarnGDI::CFillFractal&>(GetEditedFill()); }

CRect CPlasmaDlgBase::GetPreviewControlRect() const
{
    // A little more than one tile, so that its edges show.
    CRect rect = CGradientDlgBase::GetPreviewControlRect();
    // InflateRect moves each side outwards by the amount, so a 100 by 50 rectangle becomes 140 by
    // 70.
    rect.InflateRect(rect.Width() / 5, rect.Height() / 5);
    return rect;
}

const CPlasmaDlgBase::Range* CPlasmaDlgBase::RangeOf(UINT id)
{
    for (const Range* pRange : { &kGrain, &kSeed, &kSize })
        if (pRange->id == id)
            return pRange;
    return nullptr;
}

int CPlasmaDlgBase::ValueOf(UINT id)
{
    // An id that is neither grain nor seed counts as size, so callers must pass one of the three.
    switch (id) {
    case IDC_PLASMA_GRAIN: return Plasma().GetGrain();
    case IDC_PLASMA_SEED: return Plasma().GetSeed();
    default: return Plasma().GetResolution();
    }
}

void CPlasmaDlgBase::SetValue(UINT id, int value)
{
    switch (id) {
    case IDC_PLASMA_GRAIN: Plasma().SetGrain(value); break;
    case IDC_PLASMA_SEED: Plasma().SetSeed(value); break;
    default: Plasma().SetResolution(value); break;
    }
}

void CPlasmaDlgBase::ShowValue(UINT id)
{
    // The earlier state is put back rather than cleared, so calls from OnControlsReady leave the
    // flag set until all controls are filled.
    const bool showing = m_bShowing;
    m_bShowing = true;
    SetDlgItemInt(static_cast<int>(id), static_cast<UINT>(ValueOf(id)), TRUE);
    m_bShowing = showing;
}

void CPlasmaDlgBase::OnControlsReady()
{
    CGradientDlgBase::OnControlsReady();
    const std::pair<const Range*, UINT> spins[] = {
        { &kGrain, IDC_PLASMA_GRAIN_SPIN }, { &kSeed, IDC_PLASMA_SEED_SPIN }, { &kSize, IDC_PLASMA_SIZE_SPIN }
    };
    for (const auto& [pRange, spin] : spins) {
        ShowValue(pRange->id);
        // Each up-down stops where its edit does.
        SendDlgItemMessage(static_cast<int>(spin), UDM_SETRANGE32, static_cast<WPARAM>(pRange->low),
                           static_cast<LPARAM>(pRange->high));
        SendDlgItemMessage(static_cast<int>(spin), UDM_SETPOS32, 0, ValueOf(pRange->id));
    }
    CheckDlgButton(IDC_TILE_INVERTED, Plasma().IsTileInverted() ? BST_CHECKED : BST_UNCHECKED);
    m_bShowing = false;
}

void CPlasmaDlgBase::OnParameterChanged(UINT id)
{
    const Range* pRange = RangeOf(id);
    if (m_bShowing || pRange == nullptr || GetDlgItem(static_cast<int>(id)) == nullptr)
        return;
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    text.Trim();
    wchar_t* pEnd = nullptr;
    const double value = std::wcstod(text, &pEnd);
    // The whole text must be a number, so "12x" is refused. The range test is negated so that NaN,
    // which fails both comparisons, is refused too.
    if (text.IsEmpty() || pEnd == nullptr || *pEnd != L'\0' || !(value >= pRange->low && value <= pRange->high))
        return;
    // A fraction is cut off: 12.7 typed as the grain sets 12.
    SetValue(id, static_cast<int>(value));
    RefreshPreview();
}

void CPlasmaDlgBase::OnParameterKillFocus(UINT id)
{
    if (RangeOf(id) == nullptr)
        return;
    // What was not taken shows the value in force again.
    BOOL ok = FALSE;
    // Typing 5000 as the size takes 500 on the way and refuses the last digit, so leaving the edit
    // shows 500.
    const int shown = static_cast<int>(GetDlgItemInt(static_cast<int>(id), &ok, TRUE));
    if (!ok || shown != ValueOf(id)) {
        ShowValue(id);
        RefreshPreview();
    }
}

void CPlasmaDlgBase::OnTileInverted()
{
    Plasma().SetTileInverted(IsDlgButtonChecked(IDC_TILE_INVERTED) == BST_CHECKED);
    RefreshPreview();
}
