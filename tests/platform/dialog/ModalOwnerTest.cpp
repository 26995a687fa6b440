// A modal window runs with its owner disabled, as on Windows: the owner takes
// no input, while the modal window itself stays enabled and takes keys. The
// common dialog and the message box are shown only where there is a display;
// CTest runs these cases again on a private X server.
#include "resource.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <string>

namespace modalowner {
namespace {

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

QWidget *WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget *widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    return nullptr;
}

// The shown top-level widget that is not the owner's: the modal window.
QWidget *ModalWidget(QWidget *ownerWidget)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != ownerWidget && top->isVisible() && top->parentWidget() == ownerWidget)
            return top;
    return nullptr;
}

void Click(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

void PressEscape(QWidget *window)
{
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// What the modal window and its owner looked like while it ran.
struct Seen {
    bool looked { false };
    bool ownerEnabled { true };
    bool modalEnabled { false };       // IsWindowEnabled, for a window of ours
    bool modalWidgetEnabled { false }; // QWidget::isEnabled
    int ownerCommands { 0 };           // WM_COMMAND the owner's OK button sent
};

HWND g_owner = nullptr;
Seen g_seen;
std::function<void()> g_giveUp;

INT_PTR CALLBACK OwnerProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        ++g_seen.ownerCommands;
    return message == WM_INITDIALOG;
}

// Once the modal window is up: look at both, click the owner's button, then
// press Escape in the modal window, which should end it.
void CALLBACK LookAndEscape(HWND, UINT, UINT_PTR timer, DWORD)
{
    QWidget *ownerWidget = WidgetOf(g_owner);
    QWidget *modal = ModalWidget(ownerWidget);
    if (!modal)
        return;
    KillTimer(nullptr, timer);
    g_seen.looked = true;
    g_seen.ownerEnabled = IsWindowEnabled(g_owner) != FALSE;
    g_seen.modalWidgetEnabled = modal->isEnabled();
    const QVariant hwnd = modal->property("vn_hwnd");
    g_seen.modalEnabled = hwnd.isValid() ? IsWindowEnabled(reinterpret_cast<HWND>(hwnd.value<quintptr>())) != FALSE
                                         : modal->isEnabled();
    Click(WidgetOf(GetDlgItem(g_owner, IDOK)));
    PressEscape(modal);
}

// Ends a modal window that Escape did not end, so that a failing test ends.
void CALLBACK GiveUp(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (g_giveUp)
        g_giveUp();
}

INT_PTR CALLBACK ModalProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        g_giveUp = [hDlg] { EndDialog(hDlg, -2); };
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

struct ModalCase {
    const char *name;
    bool needsDisplay;
    std::function<INT_PTR(HWND owner)> run;
    INT_PTR escapeAnswer;
};

const ModalCase kCases[] = {
    { "template dialog", false,
      [](HWND owner) { return DialogBoxParamW(Module(), MAKEINTRESOURCEW(IDD_NAVIGATE), owner, &ModalProc, 0); },
      IDCANCEL },
    { "colour dialog", true,
      [](HWND owner) -> INT_PTR {
          COLORREF custom[16] = {};
          CHOOSECOLORW cc {};
          cc.lStructSize = sizeof(cc);
          cc.hwndOwner = owner;
          cc.lpCustColors = custom;
          g_giveUp = [owner] {
              if (QWidget *modal = ModalWidget(WidgetOf(owner)))
                  modal->hide();
          };
          return ChooseColorW(&cc) ? IDOK : IDCANCEL;
      },
      IDCANCEL },
    { "message box", true,
      [](HWND owner) -> INT_PTR {
          g_giveUp = [owner] {
              if (QWidget *modal = ModalWidget(WidgetOf(owner)))
                  modal->hide();
          };
          return MessageBoxW(owner, L"Go on?", L"Question", MB_OKCANCEL);
      },
      IDCANCEL },
};

} // namespace
} // namespace modalowner

using modalowner::g_owner;
using modalowner::g_seen;
using modalowner::g_giveUp;
using modalowner::kCases;
using modalowner::ModalCase;
using modalowner::WidgetOf;
using modalowner::LookAndEscape;
using modalowner::GiveUp;
using modalowner::Click;

TEST(ModalOwner, ModalWindowsTakeKeysWhileTheirOwnerIsDisabledAndRefusesClicks)
{
    for (const ModalCase &c : kCases) {
        SCOPED_TRACE(c.name);
        g_owner = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CENTERED), nullptr, &modalowner::OwnerProc, 0);
        ASSERT_NE(g_owner, nullptr);
        ShowWindow(g_owner, SW_SHOW);
        SetActiveWindow(g_owner);
        HWND button = GetDlgItem(g_owner, IDOK);
        SetFocus(button);
        if (c.needsDisplay && QGuiApplication::platformName() == QLatin1String("offscreen")) {
            DestroyWindow(g_owner);
            continue;  // shown only on a display: the X server run covers it
        }
        g_seen = {};
        g_giveUp = nullptr;
        SetTimer(nullptr, 0, 20, &LookAndEscape);
        const UINT_PTR giveUp = SetTimer(nullptr, 0, 10000, &GiveUp);
        const INT_PTR answer = c.run(g_owner);
        KillTimer(nullptr, giveUp);

        EXPECT_TRUE(g_seen.looked);
        EXPECT_FALSE(g_seen.ownerEnabled);
        EXPECT_TRUE(g_seen.modalEnabled);
        EXPECT_TRUE(g_seen.modalWidgetEnabled);
        EXPECT_EQ(g_seen.ownerCommands, 0) << "a click on the disabled owner reached it";
        EXPECT_EQ(answer, c.escapeAnswer) << "Escape did not end the modal window";
        EXPECT_TRUE(IsWindowEnabled(g_owner));
        EXPECT_TRUE(WidgetOf(g_owner)->isEnabled());
        EXPECT_EQ(GetFocus(), button) << "the focus did not come back";

        // Enabled again, the owner takes the same click.
        Click(WidgetOf(button));
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageW(&msg);
        EXPECT_EQ(g_seen.ownerCommands, 1);
        DestroyWindow(g_owner);
    }
}
