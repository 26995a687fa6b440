// CFillDlgHelper: completes a key editor (Base, a gradient or plasma editor)
// for fills, whose keys carry a colour and a tint: a colour button for the
// selected key's colour, a tint edit for its tint and one for the tint of
// the whole fill.
#pragma once

#include "studio/editors/FillSwatchFlyout.h"
#include "studio/editors/GradientNotificationReceiver.h"
#include "dialogs/fills/HelperMessageMap.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPair.h>

#include <cmath>
#include <utility>

template <class Base, class Fill>
class CFillDlgHelper : public Base
{
public:
    template <class... Args>
    explicit CFillDlgHelper(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }

    // Tells the dialog's own receiver that the selection and the gradient
    // changed, so that every control shows the fill.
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
        if (pKey == nullptr || pKey->GetColour() == nullptr || !m_bInitialised)
            return;
        const COLORREF rgb = pKey->GetColour()->GetRGB();
        CString text;
        text.Format(L"%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        m_colourButton.SetWindowText(text);
        m_bWriting = true;
        this->SetDlgItemInt(IDC_KEY_TINT, static_cast<int>(std::lround(pKey->GetColour()->GetTint())), TRUE);
        m_bWriting = false;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        Base::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_KEY_COLOUR, m_colourButton);
        DDX_Control(pDX, IDC_KEY_TINT, m_keyTint);
        DDX_Control(pDX, IDC_FILL_TINT, m_fillTint);
    }

    void OnControlsReady() override
    {
        Base::OnControlsReady();
        m_bInitialised = true;
        NotifyChanged();
        m_bWriting = true;
        this->SetDlgItemInt(IDC_FILL_TINT, this->GetFillTint(), TRUE);
        m_bWriting = false;
    }

    // The document's colours fly out under the button, the key's own
    // chosen; a different colour chosen there becomes the key's.
    afx_msg void OnColourButton()
    {
        const QuarnGDI::CColourIntPair* pKey = this->GetModel().GetSelectedColourKey();
        if (pKey == nullptr)
            return;
        CRect button;
        m_colourButton.GetWindowRect(&button);
        FillSwatchFlyout flyout(this->GetDocument(), CRect(0, 0, kFlyoutWidth, kFlyoutHeight), false);
        flyout.SetOwner(this, pKey->GetColour() != nullptr ? pKey->GetColour()->Clone() : nullptr);
        flyout.TrackFlyout(button.right - kFlyoutWidth, button.bottom, this);
        const QuarnGDI::CColour* pChosen = flyout.GetChosenColour();
        pKey = this->GetModel().GetSelectedColourKey();
        if (pChosen != nullptr && pKey != nullptr && (pKey->GetColour() == nullptr || *pChosen != *pKey->GetColour()))
            this->SetSelectedKeyColour(IDC_KEY_COLOUR, *pChosen);
    }

    afx_msg void OnKeyTintChanged()
    {
        BOOL ok = FALSE;
        const int tint = static_cast<int>(this->GetDlgItemInt(IDC_KEY_TINT, &ok, TRUE));
        if (m_bInitialised && !m_bWriting && ok)
            this->ChangeKeyTint(IDC_KEY_TINT, tint);
    }

    afx_msg void OnFillTintChanged()
    {
        BOOL ok = FALSE;
        const int tint = static_cast<int>(this->GetDlgItemInt(IDC_FILL_TINT, &ok, TRUE));
        if (m_bInitialised && !m_bWriting && ok)
            this->SetFillTint(tint);
    }

    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kFlyoutWidth = 136;
    static constexpr int kFlyoutHeight = 138;

    CButton m_colourButton;
    CEdit m_keyTint;
    CEdit m_fillTint;
    bool m_bInitialised { false };
    // Set while the program writes the edits, whose change is then no edit.
    bool m_bWriting { false };
};

VN_BEGIN_EDITOR_HELPER_MAP(CFillDlgHelper)
    ON_BN_CLICKED(IDC_KEY_COLOUR, &ThisClass::OnColourButton)
    ON_EN_CHANGE(IDC_KEY_TINT, &ThisClass::OnKeyTintChanged)
    ON_EN_CHANGE(IDC_FILL_TINT, &ThisClass::OnFillTintChanged)
END_MESSAGE_MAP()
