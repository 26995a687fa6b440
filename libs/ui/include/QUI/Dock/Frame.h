// A floating frame: a small tool window of its own holding one shed, made
// when a tab is dropped outside the studio. It goes when its shed empties.
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

namespace QUI::Dock {

class Frame : public CWnd
{
    DECLARE_DYNAMIC(Frame)
public:
    explicit Frame(Farm& farm);
    ~Frame() override;

    // A popup owned by the farm's frame, at the rectangle (screen).
    BOOL Create(CWnd* pOwner, const CRect& rect);
    // Takes the shed into its client area.
    void SetShed(Shed* pShed);
    Shed* GetShed() const { return m_pShed; }
    void Arrange();

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    Farm& m_farm;
    Shed* m_pShed { nullptr };
};

} // namespace QUI::Dock
