// The settings dialogs of the image codecs and of the movie exporter, over
// the dialog manager. The QuickTime calls load them from here when they are
// asked to show one (the media layer itself shows no windows). A test answers
// them through VnSetQuickTimeDialogAnswer.
#include <ImageCompression.h>
#include <Sound.h>
#include "DialogTemplate.h"
#include <vnquicktime.h>
#include <vnquicktimedialogs.h>
#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>
#include <vntext.h>
#include <atomic>

namespace {
using TemplateWords = vn::media::DialogTemplate;
// Null means the user answers. Atomic, so that it can be changed while another thread is opening a
// dialog.
std::atomic<VN_QTDIALOG_ANSWER> g_answer{nullptr};

enum : int { IDC_QUALITY = 101, IDC_HEADER_FIRST = 201, IDC_MONO = 301, IDC_STEREO = 302, IDC_RATE = 303 };

enum class Kind { Quality, Export, Sound };

// What a dialog opens with and, after OK, what it returns; each kind uses its own fields. It lives
// on the stack of the calling function, which the modal loop keeps in place until the dialog ends.
struct DialogState {
    Kind kind;
    CodecQ value = 0;
    bool headerFirst = true;
    UInt32 rate = 0;
    SInt16 channels = 1;
};

void ReadControls(HWND hwnd, DialogState &s)
{
    if (s.kind == Kind::Sound) {
        BOOL ok = FALSE;
        // ok turns false for an empty field or a number too large, and the opening rate stays.
        UINT rate = GetDlgItemInt(hwnd, IDC_RATE, &ok, FALSE);
        // A rate out of range keeps the one the dialog opened with.
        if (ok && rate >= 1000 && rate <= kMaxSoundRateHz)
            s.rate = rate;
        s.channels = IsDlgButtonChecked(hwnd, IDC_STEREO) == BST_CHECKED ? 2 : 1;
    } else if (s.kind == Kind::Quality) {
        BOOL ok = FALSE;
        UINT percent = GetDlgItemInt(hwnd, IDC_QUALITY, &ok, FALSE);
        // An empty field keeps the opening quality. Limiting the percentage to 100 first also
        // keeps the product small. With a maximum of 1023, 50 becomes 511.
        if (ok)
            s.value = CodecQ(std::min<UINT>(percent, 100) * codecMaxQuality / 100);
    } else {
        s.headerFirst = IsDlgButtonChecked(hwnd, IDC_HEADER_FIRST) == BST_CHECKED;
    }
}

// Serves all three dialogs; the kind in the state decides which controls are touched. The state's
// address arrives with WM_INITDIALOG and is kept in the window for later messages.
INT_PTR CALLBACK SettingsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *s = reinterpret_cast<DialogState *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<DialogState *>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        if (s->kind == Kind::Quality) {
            // Adding half the maximum rounds to the nearest percent and makes up for the rounding
            // down in ReadControls: with a maximum of 1023, 511 shows as 50, where plain division
            // would give 49.
            SetDlgItemInt(hwnd, IDC_QUALITY, (s->value * 100 + codecMaxQuality / 2) / codecMaxQuality, FALSE);
        } else if (s->kind == Kind::Sound) {
            SetDlgItemInt(hwnd, IDC_RATE, s->rate, FALSE);
            CheckDlgButton(hwnd, s->channels == 2 ? IDC_STEREO : IDC_MONO, BST_CHECKED);
        } else {
            CheckDlgButton(hwnd, IDC_HEADER_FIRST, s->headerFirst ? BST_CHECKED : BST_UNCHECKED);
        }
        // Runs after the controls are filled, so the answer can read or change them through the
        // window. The pointer is loaded once, so a change in between cannot leave a null call.
        // Ending the dialog here closes it before it is shown.
        if (VN_QTDIALOG_ANSWER answer = g_answer.load()) {
            int result = answer(hwnd);
            if (result == IDOK)
                ReadControls(hwnd, *s);
            EndDialog(hwnd, result == IDOK ? IDOK : IDCANCEL);
        }
        return TRUE;
    }
    case WM_COMMAND:
        // Enter, Escape and the close box reach this too, as the dialog manager turns them into
        // IDOK or IDCANCEL.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            if (LOWORD(wParam) == IDOK)
                ReadControls(hwnd, *s);
            EndDialog(hwnd, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

bool Run(const TemplateWords &tpl, DialogState &state)
{
    // Nobody to answer: cancelled at once rather than waiting.
    if (!g_answer.load() && !VnHasDisplay())
        return false;
    // A dialog that can't be created returns 0 or -1, not IDOK, and so counts as cancelled.
    return DialogBoxIndirectParamW(nullptr, tpl.Data(), nullptr, &SettingsProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}
} // namespace

// quality must not be null, and is written on OK alone. A null or empty codecName gives the
// general caption.
extern "C" BOOL VnQuickTimeQualityDialog(UInt32 *quality, const char *codecName)
{
    const std::string name = codecName ? codecName : "";
    TemplateWords t(180, 64, VnUtf8ToWide(name.empty() ? std::string("Compression Settings") : name + " Settings"));
    // The label has to come directly before the edit field: its mnemonic moves the focus to the
    // next control that can take it.
    t.Add(0x0082, SS_LEFT, 7, 10, 60, 8, -1, L"&Quality (%):");
    t.Add(0x0081, ES_NUMBER | WS_BORDER | WS_TABSTOP, 70, 8, 40, 12, IDC_QUALITY, L"");
    t.Add(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 68, 42, 50, 14, IDOK, L"OK");
    t.Add(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 123, 42, 50, 14, IDCANCEL, L"Cancel");
    DialogState s{Kind::Quality, *quality};
    if (!Run(t, s))
        return FALSE;
    *quality = s.value;
    return TRUE;
}

extern "C" BOOL VnQuickTimeExportDialog(BOOL *headerFirst)
{
    TemplateWords t(200, 58, L"Hinted Movie Settings");
    // An automatic check box toggles itself, so the procedure needs no code for its clicks.
    t.Add(0x0080, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 10, 186, 10, IDC_HEADER_FIRST, L"Put the movie &header before its data");
    t.Add(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 88, 36, 50, 14, IDOK, L"OK");
    t.Add(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 143, 36, 50, 14, IDCANCEL, L"Cancel");
    DialogState s{Kind::Export, 0, *headerFirst != FALSE};
    if (!Run(t, s))
        return FALSE;
    *headerFirst = s.headerFirst;
    return TRUE;
}

// Both number pointers are read and must be valid; they are written together on OK and left alone
// on cancel.
extern "C" BOOL VnQuickTimeSoundDialog(UInt32 *rateHz, SInt16 *channels, const char *formatName)
{
    const std::string name = formatName ? formatName : "";
    TemplateWords t(190, 84, VnUtf8ToWide(name.empty() ? std::string("Sound Settings") : name + " Settings"));
    t.Add(0x0082, SS_LEFT, 7, 10, 60, 8, -1, L"&Rate (Hz):");
    t.Add(0x0081, ES_NUMBER | WS_BORDER | WS_TABSTOP, 70, 8, 50, 12, IDC_RATE, L"");
    // WS_GROUP starts the group here and Stereo joins it by not having the style, so checking one
    // clears the other.
    t.Add(0x0080, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 28, 60, 10, IDC_MONO, L"&Mono");
    t.Add(0x0080, BS_AUTORADIOBUTTON, 70, 28, 60, 10, IDC_STEREO, L"&Stereo");
    t.Add(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 78, 62, 50, 14, IDOK, L"OK");
    t.Add(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 133, 62, 50, 14, IDCANCEL, L"Cancel");
    DialogState s{Kind::Sound};
    s.rate = *rateHz;
    // Any count but 2 opens as Mono.
    s.channels = *channels == 2 ? 2 : 1;
    if (!Run(t, s))
        return FALSE;
    *rateHz = s.rate;
    *channels = s.channels;
    return TRUE;
}

// Returns the answer it replaces, so a test can put it back afterwards; null hands the dialogs
// back to the user.
VN_QTDIALOG_ANSWER VnSetQuickTimeDialogAnswer(VN_QTDIALOG_ANSWER answer)
{
    return g_answer.exchange(answer);
}
