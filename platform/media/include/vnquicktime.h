// Not the platform: hooks of the QuickTime calls for tests and automation.
#pragma once
#include "QuickTimeComponents.h"

// How the calls were entered: every call counts once per outermost entry;
// overlaps counts entries made while another thread was inside.
struct VnQuickTimeProbe {
    SInt64 entries;
    SInt64 overlaps;
};
VnQuickTimeProbe VnGetQuickTimeProbe();
void VnResetQuickTimeProbe();

// The answer of the media layer's settings dialogs (image codec quality,
// movie exporter settings). The answer sees the dialog's window, changes its
// controls as a person would and returns IDOK or IDCANCEL. Without an answer
// and without a display the dialog is cancelled at once.
typedef int (*VN_QTDIALOG_ANSWER)(void *hwndDialog);
VN_QTDIALOG_ANSWER VnSetQuickTimeDialogAnswer(VN_QTDIALOG_ANSWER answer);
