// ChooseColor over Qt's colour dialog. The 16 custom colours travel with the
// caller's array both ways, so colours a person adds are kept for next time.
#include "CommonDialogs.h"
#include <user/Modal.h>
#include <vncommdlg.h>
#include <QColorDialog>
#include <atomic>

using namespace vn::user;

namespace {

// Runs a colour choice on one VNCOLORANSWER record: ChooseColorW fills it from the caller's
// structure, then either the installed answer function or Show edits it, and the results are
// copied back. The answer function comes first, so with one installed neither a Qt application nor
// a display is asked for. That function is the state calls share here, held in an atomic so it can
// be swapped while another thread opens a dialog.
std::atomic<VN_CHOOSECOLOR_ANSWER> g_colorAnswer { nullptr };

QColor ToQt(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQt(const QColor &c) { return RGB(c.red(), c.green(), c.blue()); }

bool Show(HWND owner, VNCOLORANSWER &answer)
{
    QWidget *parent = owner ? WidgetOf(GetAncestor(owner, GA_ROOT)) : nullptr;
    // Qt keeps its custom colours per process, not per dialog, so they are loaded before the
    // dialog is built and read back once it closes.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQt(answer.custColors[i]));
    QColorDialog dialog(ToQt(answer.rgbResult), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        // The empty message gives the thread's queue something to deliver, so a loop waiting for
        // input wakes and tests done again.
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    dialog.setModal(true);
    dialog.show();
    RunModalLoopUntil(owner, MSGF_DIALOGBOX, [&] { return done || !dialog.isVisible(); });
    for (int i = 0; i < 16; ++i)
        answer.custColors[i] = FromQt(QColorDialog::customColor(i));
    if (dialog.result() != QDialog::Accepted)
        return false;
    answer.rgbResult = FromQt(dialog.selectedColor());
    return true;
}

} // namespace

BOOL ChooseColorW(LPCHOOSECOLORW lpcc)
{
    SetCommDlgError(0);
    if (!lpcc || lpcc->lStructSize < sizeof(CHOOSECOLORW)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((lpcc->Flags & CC_ENABLEHOOK) && !lpcc->lpfnHook) {
        SetCommDlgError(CDERR_NOHOOK);
        return FALSE;
    }
    VNCOLORANSWER answer {};
    answer.Flags = lpcc->Flags;
    // The mask drops the top byte, which is no part of an RGB value: 0x01123456 becomes
    // 0x00123456.
    answer.rgbResult = (lpcc->Flags & CC_RGBINIT) ? (lpcc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    for (int i = 0; i < 16; ++i)
        answer.custColors[i] = lpcc->lpCustColors ? (lpcc->lpCustColors[i] & 0x00FFFFFF) : RGB(255, 255, 255);
    bool ok;
    if (VN_CHOOSECOLOR_ANSWER answerer = g_colorAnswer.load())
        ok = answerer(&answer) != FALSE;
    else if (EnsureGuiApplication() && VnHasDisplay())
        ok = Show(lpcc->hwndOwner, answer);
    else
        return FALSE;
    // The custom colours go back before ok is tested, so they are kept even when the dialog is
    // cancelled; rgbResult changes only on success.
    if (lpcc->lpCustColors)
        for (int i = 0; i < 16; ++i)
            lpcc->lpCustColors[i] = answer.custColors[i] & 0x00FFFFFF;
    if (!ok)
        return FALSE;
    lpcc->rgbResult = answer.rgbResult & 0x00FFFFFF;
    return TRUE;
}

VN_CHOOSECOLOR_ANSWER VnSetChooseColorAnswer(VN_CHOOSECOLOR_ANSWER pfnAnswer) { return g_colorAnswer.exchange(pfnAnswer); }
