// CFillDlgHelper: completes a key editor (Base, a gradient or plasma editor)
// for fills, whose keys carry a colour and a tint: a colour button for the
// selected key's colour, a tint edit for its tint and one for the tint of
// the whole fill.
#pragma once

#include "dialogs/controls/EditUnit.h"
#include "studio/editors/FillSwatchFlyout.h"
#include "studio/editors/TintEditSpinCtrl.h"
#include "studio/editors/GradientNotificationReceiver.h"
#include "dialogs/fills/HelperMessageMap.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPair.h>

#include <cmath>
#include <memory>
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
        if (senderId != IDC_KEY_TINT)
            m_keyTint.SetTint(static_cast<int>(std::lround(pKey->GetColour()->GetTint())));
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        Base::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_KEY_COLOUR, m_colourButton);
        m_keyTint.Attach(pDX, IDC_KEY_TINT);
        m_fillTint.Attach(pDX, IDC_FILL_TINT);
    }

    // What is typed in a tint edit counts when OK is pressed from it.
    void CommitEdits() override
    {
        Base::CommitEdits();
        for (CTintEditSpinCtrl* pEdit : { &m_keyTint, &m_fillTint }) {
            CString text;
            pEdit->GetWindowText(text);
            if (text != CTintEditSpinCtrl::FormatTint(pEdit->GetTint()))
                pEdit->Commit();
        }
    }

    void OnControlsReady() override
    {
        Base::OnControlsReady();
        m_bInitialised = true;
        NotifyChanged();
        m_fillTint.SetTint(this->GetFillTint());
    }

    // The document's colours fly out under the button, the key's own
    // chosen; a different colour chosen there becomes the key's.
    afx_msg void OnColourButton()
    {
        const QuarnGDI::CColourIntPair* pKey = this->GetModel().GetSelectedColourKey();
        if (pKey == nullptr)
            return;
        const std::unique_ptr<QuarnGDI::CColour> chosen =
            ChooseColourUnder(m_colourButton, this, this->GetDocument(), pKey->GetColour());
        if (chosen && this->GetModel().GetSelectedColourKey() != nullptr)
            this->SetSelectedKeyColour(IDC_KEY_COLOUR, *chosen);
    }

    afx_msg void OnKeyTintChanged()
    {
        if (m_bInitialised)
            this->ChangeKeyTint(IDC_KEY_TINT, m_keyTint.GetTint());
    }

    afx_msg void OnFillTintChanged()
    {
        if (m_bInitialised)
            this->SetFillTint(m_fillTint.GetTint());
    }

    DECLARE_MESSAGE_MAP()

private:
    CButton m_colourButton;
    CTintEditSpinCtrl m_keyTint;
    CTintEditSpinCtrl m_fillTint;
    bool m_bInitialised { false };
};

VN_BEGIN_EDITOR_HELPER_MAP(CFillDlgHelper)
    ON_BN_CLICKED(IDC_KEY_COLOUR, &ThisClass::OnColourButton)
    ON_CONTROL(EUN_VALUECHANGED, IDC_KEY_TINT, &ThisClass::OnKeyTintChanged)
    ON_CONTROL(EUN_VALUECHANGED, IDC_FILL_TINT, &ThisClass::OnFillTintChanged)
END_MESSAGE_MAP()
