// The file name dialogs over Qt's file dialog, run in a modal loop so other
// windows keep painting.
#include "Window.h"
#include "Modal.h"
#include <commdlg.h>
#include <QFileDialog>
#include <atomic>

namespace {

// Atomic, because a hook may be set on one thread while another opens a dialog; the setter's
// exchange hands back the hook it replaces.
std::atomic<VN_FILEDIALOG_HOOK> g_fileDialogHook { nullptr };
thread_local DWORD t_lastError = 0;

// "Drawings\0*.vec;*.vex\0All\0*.*\0\0" as Qt's "Drawings (*.vec *.vex)" filters.
QStringList Filters(LPCWSTR filter)
{
    QStringList filters;
    if (!filter)
        return filters;
    // The list alternates name and pattern, and an empty string ends it. A name with no pattern
    // after it is dropped.
    for (LPCWSTR p = filter; *p;) {
        const QString name = QString::fromWCharArray(p);
        p += wcslen(p) + 1;
        if (!*p)
            break;
        QString pattern = QString::fromWCharArray(p);
        p += wcslen(p) + 1;
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(name, pattern);
    }
    return filters;
}

BOOL Run(LPOPENFILENAMEW ofn, BOOL open)
{
    // Cleared before any check, so that a cancelled dialog leaves 0 and can be told from a
    // failure.
    t_lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_lastError = FNERR_INVALIDFILENAME;
        return FALSE;
    }
    // A hook takes the place of the whole dialog, so it works without a display and its result is
    // returned as it is.
    if (VN_FILEDIALOG_HOOK hook = g_fileDialogHook.load())
        return hook(ofn, open);
    if (!vn::user::EnsureGuiApplication() || !VnHasDisplay())
        return FALSE;
    QFileDialog dialog(ofn->hwndOwner ? vn::user::WidgetOf(GetAncestor(ofn->hwndOwner, GA_ROOT)) : nullptr);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? ((ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile)
                            : QFileDialog::AnyFile);
    if (ofn->lpstrTitle)
        dialog.setWindowTitle(QString::fromWCharArray(ofn->lpstrTitle));
    if (ofn->lpstrInitialDir)
        dialog.setDirectory(QString::fromWCharArray(ofn->lpstrInitialDir));
    const QStringList filters = Filters(ofn->lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // nFilterIndex counts from 1, and 0 or a number past the list leaves Qt's own choice. The
        // index is written back the same way after the dialog.
        if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= static_cast<DWORD>(filters.size()))
            dialog.selectNameFilter(filters[static_cast<int>(ofn->nFilterIndex - 1)]);
    }
    if (ofn->lpstrDefExt)
        dialog.setDefaultSuffix(QString::fromWCharArray(ofn->lpstrDefExt));
    if (ofn->lpstrFile[0])
        dialog.selectFile(QString::fromWCharArray(ofn->lpstrFile));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn->Flags & OFN_OVERWRITEPROMPT));
    // Closing the dialog may leave no message in the queue, so the handler posts an empty one to
    // this thread to make a waiting loop test its condition again.
    bool done = false;
    QObject::connect(&dialog, &QDialog::finished, [&done](int) {
        done = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);
    });
    dialog.setModal(true);
    dialog.show();
    vn::user::RunModalLoopUntil(ofn->hwndOwner, MSGF_DIALOGBOX, [&] { return done || !dialog.isVisible(); });
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    const std::wstring chosen = dialog.selectedFiles().front().toStdWString();
    // The terminator needs room too: a path of 259 characters just fits a buffer of 260. On
    // failure the caller's buffer stays as it was.
    if (chosen.size() + 1 > ofn->nMaxFile) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    wmemcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    const size_t slash = chosen.find_last_of(L'/');
    ofn->nFileOffset = static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
    const size_t dot = chosen.find_last_of(L'.');
    // Both offsets count characters from the start of the path. For /home/a/plan.vec the last
    // slash is at 7 and the dot at 12, giving 8 and 13. A dot before the file name belongs to a
    // folder and counts as no extension.
    ofn->nFileExtension = static_cast<WORD>(dot == std::wstring::npos || dot < ofn->nFileOffset ? 0 : dot + 1);
    const int filterIndex = filters.indexOf(dialog.selectedNameFilter());
    if (filterIndex >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(filterIndex + 1);
    return TRUE;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, TRUE); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, FALSE); }
DWORD CommDlgExtendedError() { return t_lastError; }
VN_FILEDIALOG_HOOK VnSetFileDialogHook(VN_FILEDIALOG_HOOK pfnHook) { return g_fileDialogHook.exchange(pfnHook); }
