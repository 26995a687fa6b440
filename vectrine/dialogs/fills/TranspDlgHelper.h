// CTranspDlgHelper: completes a key editor (Base, a gradient or plasma
// editor) for transparencies, whose keys carry only a level (a mono colour,
// 255 opaque): a slider over the levels and an edit of the opacity in per
// cent.
#pragma once

#include "studio/editors/GradientNotificationReceiver.h"
#include "dialogs/fills/HelperMessageMap.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/MonoColour.h>

#include <afxcmn.h>

#include <cmath>
#include <utility>

// The opacity in per cent of a level, and the level of a percentage, each
// rounded to the nearest with halves upward.
inline int LevelToPercent(int level) { return static_cast<int>(std::floor(level * 100 * (1.0 / 255) + 0.5)); }
inline int PercentToLevel(int percent) { return static_cast<int>(std::floor(percent * 255 * 0.01 + 0.5)); }

template <class Base, class Fill>
class CTranspDlgHelper : public Base
{
public:
    template <class... Args>
    explicit CTranspDlgHelper(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }

    void NotifyChanged()
    {
        this->OnGradientNotification(GradientNotificationReceiver::SelectionChanged, 0);
        this->OnGradientNotification(GradientNotificationReceiver::GradientChanged, 0);
    }

    void OnGradientNotification(int code, int senderId) override
    {
        Base::OnGradientNotification(code, senderId);
        if (code != GradientNotificationReceiver::SelectionChanged && code != GradientNotificationReceiver::ColourChanged)
            return;
        const QuarnGDI::CColourIntPair* pKey = this->GetModel().GetSelectedColourKey();
        if (pKey == nullptr || pKey->GetColour() == nullptr || m_edit.GetSafeHwnd() == nullptr)
            return;
        const int level = static_cast<int>(pKey->GetColour()->GetRGB() & 0xFF);
        if (senderId != IDC_KEY_LEVEL_SLIDER)
            m_slider.SetPos(level);
        if (senderId != IDC_KEY_LEVEL_EDIT)
            WriteEdit(level);
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        Base::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_KEY_LEVEL_EDIT, m_edit);
        DDX_Control(pDX, IDC_KEY_LEVEL_SPIN, m_spin);
        DDX_Control(pDX, IDC_KEY_LEVEL_SLIDER, m_slider);
    }

    void OnControlsReady() override
    {
        this->SetTransparencyMode(true);
        Base::OnControlsReady();
        m_spin.SetRange(0, 100);
        m_slider.SetRange(0, 255);
        NotifyChanged();
    }

    afx_msg void OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
    {
        if (pScrollBar == nullptr || pScrollBar->GetDlgCtrlID() != IDC_KEY_LEVEL_SLIDER)
            return;
        this->SetSelectedKeyColour(IDC_KEY_LEVEL_SLIDER, QuarnGDI::CMonoColour(m_slider.GetPos()));
    }

    afx_msg void OnEditChanged()
    {
        if (m_bWriting || m_edit.GetSafeHwnd() == nullptr || m_edit.GetWindowTextLength() == 0)
            return;
        BOOL ok = FALSE;
        const int percent = static_cast<int>(this->GetDlgItemInt(IDC_KEY_LEVEL_EDIT, &ok, FALSE));
        if (ok)
            this->SetSelectedKeyColour(IDC_KEY_LEVEL_EDIT, QuarnGDI::CMonoColour(PercentToLevel(percent)));
    }

    afx_msg void OnEditKillFocus()
    {
        // An emptied edit shows the key's level again.
        const QuarnGDI::CColourIntPair* pKey = this->GetModel().GetSelectedColourKey();
        if (m_edit.GetSafeHwnd() != nullptr && m_edit.GetWindowTextLength() == 0 && pKey != nullptr &&
            pKey->GetColour() != nullptr)
            WriteEdit(static_cast<int>(pKey->GetColour()->GetRGB() & 0xFF));
    }

    DECLARE_MESSAGE_MAP()

private:
    void WriteEdit(int level)
    {
        m_bWriting = true;
        this->SetDlgItemInt(IDC_KEY_LEVEL_EDIT, static_cast<UINT>(LevelToPercent(level)), FALSE);
        m_bWriting = false;
    }

    CEdit m_edit;
    CSpinButtonCtrl m_spin;
    CSliderCtrl m_slider;
    // Set while the program writes the edit, whose change is then no edit.
    bool m_bWriting { false };
};

VN_BEGIN_EDITOR_HELPER_MAP(CTranspDlgHelper)
    ON_WM_HSCROLL()
    ON_EN_CHANGE(IDC_KEY_LEVEL_EDIT, &ThisClass::OnEditChanged)
    ON_EN_KILLFOCUS(IDC_KEY_LEVEL_EDIT, &ThisClass::OnEditKillFocus)
END_MESSAGE_MAP()
