// A row of hot buttons of equal width built from a static description (a
// bitmap strip with normal, hot and disabled images, and a table of commands),
// and the capture controls built on it. The bar owns its buttons; with an
// owner set it hands every button command to the owner's window.
#pragma once

#include <QUI/HotButton.h>

#include <afxtempl.h>
#include <afxwin.h>

namespace QuarnAV::UI {

// The rectangle of the parent's placeholder control id, in the parent's
// client coordinates; the placeholder is destroyed. Empty when it is missing.
CRect DestroyStaticAndGetRect(CWnd* parent, UINT id);

class CButtonBar : public CWnd
{
    DECLARE_DYNAMIC(CButtonBar)
public:
    struct tagButton
    {
        UINT command;
        int image;
        UINT text;       // string id, 0 for none
        UINT styleFlag;  // only the low byte is used
    };
    struct tagBar
    {
        UINT bitmap;
        int count;
        int imageWidth;
        const tagButton* buttons;
        int hotOffset;
        int disabledOffset;
    };

    CButtonBar() = default;
    ~CButtonBar() override;
    CButtonBar(const CButtonBar&) = delete;
    CButtonBar& operator=(const CButtonBar&) = delete;

    // rect null: the parent's placeholder control id gives the place. fit
    // makes the width a whole number of slots no narrower than the images.
    BOOL Create(UINT id, const tagBar& bar, CWnd* parent, const RECT* rect, bool fit);

    CSize GetBestSize(CSize size, bool unlimitedWidth) const;

    void EnableButtons(bool enable);
    void EnableButton(UINT id, bool enable);
    bool IsButtonPressed(UINT id) const;
    void SetButtonPressed(UINT id, bool pressed);
    void SetButtonsPressed(bool pressed);
    void SetButtonImage(UINT id, UINT image);

    CWnd* GetOwner() const { return m_owner; }
    void SetOwner(CWnd* owner) { m_owner = owner; }

    int GetButtonCount() const { return m_count; }
    QUIHotButton* GetButton(int index) const;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    virtual QUIHotButton* CreateButton(bool styleFlag) const;
    int FindButtonIndexFromId(UINT id) const;
    void DeleteButtons();

    afx_msg int OnCreate(LPCREATESTRUCT create);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void SetPressed(int index, bool pressed);

    UINT m_bitmap { 0 };
    int m_count { 0 };
    int m_imageWidth { 0 };
    tagButton* m_table { nullptr };
    int m_hotOffset { 0 };
    int m_disabledOffset { 0 };
    int m_measuredWidth { 0 };
    int m_measuredHeight { 0 };
    CImageList m_images;
    CTypedPtrArray<CPtrArray, QUIHotButton*> m_buttons;
    CWnd* m_owner { nullptr };
};

// Standby, Capture and Stop of the capture tabs.
class CCaptureControls : public CButtonBar
{
    DECLARE_DYNAMIC(CCaptureControls)
public:
    BOOL Create(UINT id, CWnd* parent, const RECT* rect, bool fit);

    static const tagBar& Description();
};

} // namespace QuarnAV::UI
