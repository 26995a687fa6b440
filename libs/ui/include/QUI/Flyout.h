// QUIFlyout: a window that flies out beside a button (a grid of swatches, a
// few choices) and closes again on its own: after a command of its content,
// on Escape, on a click outside it, or on a click inside that its owner
// says ends it (the click query, ClickQueryMessage with the point in screen
// coordinates: 1 ends, 0 keeps it open). TrackFlyout shows it and returns
// when it has closed.
#pragma once

#include <afxwin.h>

#include <functional>

class QUIFlyout : public CWnd
{
    DECLARE_DYNAMIC(QUIFlyout)
public:
    static constexpr UINT ClickQueryMessage = WM_USER + 267;

    // closeOnCommand: a command of the content closes the flyout; shadow:
    // a drop shadow under it.
    QUIFlyout(bool closeOnCommand = true, bool shadow = true);
    ~QUIFlyout() override;

    // Makes the window at x, y (screen) with the flyout's size; the
    // content is the subclass's, made here.
    virtual BOOL Flyout(int x, int y, CWnd* pParent);
    // Flyout, then runs until the flyout has closed. False when it could
    // not be shown.
    BOOL TrackFlyout(int x, int y, CWnd* pParent);
    void Close();
    bool IsTracking() const { return m_tracking; }

    // A scripted answer runs once the flyout is shown, in place of the
    // user (tests); the flyout closes after it unless it closed already.
    using Answer = std::function<void(QUIFlyout&)>;
    static void SetAnswer(Answer answer);

protected:
    // The window's size; the base's is 100 x 100.
    virtual CSize GetFlyoutSize() const { return CSize(100, 100); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool m_closeOnCommand;
    bool m_shadow;
    bool m_tracking { false };
};
