// The file name dialogs. The dialog is a window of ours (the parent of an
// explorer-style hook's child dialog, answering its CDM_ questions) that
// keeps the folder, the selection and the type, sends the CDN_ notifications
// and checks the names on OK. With a display it shows Qt's file dialog inside
// that window, with the child dialog below the file list; a test drives the
// same window through the answer of vncommdlg.h.
#include "CommonDialogs.h"
#include <user/Modal.h>
#include <vncommdlg.h>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <vnpath.h>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <shlobj.h>
#include <sys/stat.h>

using namespace vn::user;

namespace {

// A hook takes the place of the whole dialog: Run returns its result unchanged and makes no
// window. An answer leaves the dialog's own window and checks in place and only supplies the
// choices. When both are set, the hook goes first.
std::atomic<VN_FILEDIALOG_HOOK> g_fileDialogHook { nullptr };
std::atomic<VN_FILEDIALOG_ANSWER> g_fileDialogAnswer { nullptr };
const wchar_t kFileDialogClassName[] = L"VnFileDialog";
// The type combo box (cmb1) and the name field (edt1) as the program asks
// them: windows of the dialog answering for its type and typed name.
const wchar_t kFileDialogPartClassName[] = L"VnFileDialogPart";
// FileDialogPartProc tells its two windows apart by this id alone; a part with another id is
// treated as the name field.
constexpr int kTypeComboId = 0x0470;
constexpr int kNameEditId = 0x0480;

// One entry of the type list. With name "Drawings" and patterns *.vec and *.vex, QtFilter gives
// "Drawings (*.vec *.vex)"; the same text later leads from Qt's filterSelected signal back to the
// entry's index.
struct Filter {
    QString name;
    QStringList patterns;         // "*.vec"
    QString QtFilter() const { return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' '))); }
};

// "Drawings\0*.vec;*.vex\0All\0*.*\0\0"
std::vector<Filter> ParseFilters(LPCWSTR filter)
{
    std::vector<Filter> filters;
    if (!filter)
        return filters;
    // Each round takes two strings, a name and its patterns. An empty string where a name should
    // start ends the list, so the caller's text must end in two nulls.
    for (LPCWSTR p = filter; *p;) {
        Filter f;
        f.name = QString::fromWCharArray(p);
        p += wcslen(p) + 1;
        // A last name with no pattern string after it is dropped, so each stored filter had a
        // non-empty pattern string.
        if (!*p)
            break;
        for (const QString &pattern : QString::fromWCharArray(p).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            f.patterns << pattern.trimmed();
        p += wcslen(p) + 1;
        filters.push_back(std::move(f));
    }
    return filters;
}

// Paths as the program sees them ("C:\\folder\\name"); the file system is
// asked through their native form.
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A leading separator is enough, and so is a drive letter with its colon: "\folder", "C:\folder"
// and "C:name" all count as absolute and are not joined to the current folder.
bool IsAbsolute(const std::wstring &path)
{
    return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

// A root such as "C:\" already ends in its separator, so joining "a.vec" gives "C:\a.vec" and not
// a doubled one. An empty folder leaves the name relative.
std::wstring Join(const std::wstring &folder, const std::wstring &name)
{
    if (folder.empty() || IsSeparator(folder.back()))
        return folder + name;
    return folder + L'\\' + name;
}

std::wstring FromNative(const QString &path) { return VnFromNativePath(path.toUtf8().toStdString()); }
QString ToNative(const std::wstring &path) { return QString::fromUtf8(VnToNativePath(path)); }

size_t LastSeparator(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash;
}

// The separator stays only when it is the root's: "C:\a.vec" gives "C:\", "\a.vec" gives "\", but
// "C:\d\a.vec" gives "C:\d". A bare name gives an empty string.
std::wstring FolderOf(const std::wstring &path)
{
    const size_t slash = LastSeparator(path);
    if (slash == std::wstring::npos)
        return std::wstring();
    return slash == 0 || (slash == 2 && path[1] == L':') ? path.substr(0, slash + 1) : path.substr(0, slash);
}

// A path ending in a separator has an empty name; Select and GetFileTitleW refuse such a path on
// that ground.
std::wstring NameOf(const std::wstring &path)
{
    const size_t slash = LastSeparator(path);
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Expects a bare name, since a dot in a folder's name would count too. "a.vec" has an extension;
// ".vec" and "a." have none, so both can still get the default one.
bool HasExtension(const std::wstring &name)
{
    const size_t dot = name.find_last_of(L'.');
    return dot != std::wstring::npos && dot > 0 && dot + 1 < name.size();
}

// Succeeds for folders as well as files, so Exists also reports a folder of the given name. A path
// with no native form counts as absent.
bool Stat(const std::wstring &path, struct stat &st)
{
    const std::string native = VnToNativePath(path);
    return !native.empty() && ::stat(native.c_str(), &st) == 0;
}

bool Exists(const std::wstring &path)
{
    struct stat st;
    return Stat(path, st);
}

class EmbeddedFileDialog;
struct Session;

// What the program asks of the dialog's shell view: going to a folder.
class ShellBrowser final : public IShellBrowser {
public:
    explicit ShellBrowser(Session &session) : m_session(session) {}
    HRESULT STDMETHODCALLTYPE BrowseObject(PCIDLIST_ABSOLUTE pidl, UINT wFlags) override;

private:
    Session &m_session;
};

// The state of one dialog. It lives on Run's stack and the window's GWLP_USERDATA points to it, so
// it is reachable only while Run is active. The window messages, the Qt signals and the
// VnFileDialog functions all change it through the same few functions below.
struct Session {
    LPOPENFILENAMEW ofn { nullptr };
    bool open { true };
    HWND dialog { nullptr };
    HWND child { nullptr };
    std::vector<Filter> filters;
    // Counts from one, as nFilterIndex does. It is within the filters whenever there are some, and
    // stays 1 when there are none, so code that indexes the list must check for an empty one.
    DWORD filterIndex { 1 };
    std::wstring defExt;
    std::wstring folder;
    std::vector<std::wstring> names;      // file names in folder
    // Kept apart from the Qt dialog because the hook's child can send texts while it is being
    // created, before that dialog exists. Run applies them later, and VnFileDialogControlText
    // reads them when there is no display.
    std::map<int, std::wstring> controlText;
    std::set<int> hidden;
    // Once set, the modal loop ends and the VnFileDialog functions refuse further changes. The
    // value of ok has a meaning only after this is true.
    bool done { false };
    bool ok { false };
    DWORD error { 0 };
    // Null when an answer drives the dialog, and until Run has built the Qt part, so each use
    // checks it first.
    EmbeddedFileDialog *qt { nullptr };
    // Holds a reference to this very session, so a copied or moved session would have a browser
    // that still points to the old one.
    ShellBrowser browser { *this };

    bool Multi() const { return (ofn->Flags & OFN_ALLOWMULTISELECT) != 0; }
    std::wstring Title() const
    {
        if (ofn->lpstrTitle)
            return ofn->lpstrTitle;
        return open ? L"Open" : L"Save As";
    }
};

// The class name is checked before the user data is read, because another window's user data would
// be taken for a Session pointer. The result is also null after Run has detached the session from
// its window.
Session *SessionOf(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    wchar_t name[32] {};
    GetClassNameW(hwnd, name, 32);
    if (wcscmp(name, kFileDialogClassName) != 0)
        return nullptr;
    return reinterpret_cast<Session *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Sends a CDN_ notification to the hook's child dialog; its answer is the
// child's DWLP_MSGRESULT.
LRESULT Notify(Session &s, UINT code, LPWSTR file = nullptr)
{
    if (!s.child || !IsWindow(s.child))
        return 0;
    OFNOTIFYW notify {};
    notify.hdr.hwndFrom = s.dialog;
    notify.hdr.idFrom = 0;
    notify.hdr.code = code;
    notify.lpOFN = s.ofn;
    notify.pszFile = file;
    // Cleared first, because a handler that sets no result would otherwise leave the answer to an
    // earlier notification to be read as its own.
    SetWindowLongPtrW(s.child, DWLP_MSGRESULT, 0);
    const LRESULT sent = SendMessageW(s.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    // The handler may have destroyed the child; then there is no window left to read a result
    // from, and the value of the send has to do.
    if (!IsWindow(s.child))
        return sent;
    const LRESULT result = GetWindowLongPtrW(s.child, DWLP_MSGRESULT);
    return result ? result : sent;
}

// The names as the dialog shows them: one name, or each quoted.
std::wstring ShownNames(const Session &s)
{
    // One name is shown bare, as a.vec; two are shown as "a.vec" "b.vec". With no names the text
    // is empty.
    if (s.names.size() == 1)
        return s.names.front();
    std::wstring shown;
    for (const std::wstring &name : s.names) {
        if (!shown.empty())
            shown += L' ';
        shown += L'"' + name + L'"';
    }
    return shown;
}

// Copies text into a CDM_ caller's buffer; the answer is the length it needs.
LRESULT CopyOut(const std::wstring &text, WPARAM cch, LPARAM buffer)
{
    auto *out = reinterpret_cast<LPWSTR>(buffer);
    // A short buffer gets a cut text that still ends in a null: "a.vec" into 5 characters stores
    // "a.ve" and answers 6. A null buffer or zero size only measures.
    if (out && cch > 0) {
        const size_t n = std::min<size_t>(text.size(), cch - 1);
        wmemcpy(out, text.data(), n);
        out[n] = 0;
    }
    return static_cast<LRESULT>(text.size() + 1);
}

bool SetFolder(Session &s, const std::wstring &folder, bool notify)
{
    // A relative folder is resolved against the current one before it is put in canonical form, so
    // the comparison below sees the same spelling for the same folder.
    const std::wstring canonical = CanonicalPath(IsAbsolute(folder) ? folder : Join(s.folder, folder));
    if (canonical.empty() || !IsFolderPath(canonical))
        return false;
    // Going to the current folder succeeds without clearing the names or notifying. This also ends
    // the echo when the Qt dialog is set to a folder the session already has.
    if (canonical == s.folder)
        return true;
    // The folder is stored before the notification, so a handler that asks CDM_GETFOLDERPATH gets
    // the new one. The names go because they were relative to the old folder.
    s.folder = canonical;
    s.names.clear();
    if (notify)
        Notify(s, CDN_FOLDERCHANGE);
    return true;
}

// Names relative to the folder or absolute; several must share a folder, as
// a selection in one file list does.
bool Select(Session &s, const std::vector<std::wstring> &names, bool notify)
{
    // Everything is checked on local copies, so a refused list leaves folder and selection as they
    // were. An empty list is accepted and clears the selection.
    if (names.size() > 1 && !s.Multi())
        return false;
    std::vector<std::wstring> chosen;
    std::wstring folder = s.folder;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::wstring path = CanonicalPath(IsAbsolute(names[i]) ? names[i] : Join(s.folder, names[i]));
        const std::wstring name = NameOf(path);
        if (path.empty() || name.empty())
            return false;
        // The first name decides the folder and the rest must match it: C:\d\a.vec with C:\d\b.vec
        // passes, C:\d\a.vec with C:\e\b.vec is refused.
        if (i == 0)
            folder = FolderOf(path);
        else if (FolderOf(path) != folder)
            return false;
        chosen.push_back(name);
    }
    // This must come before the names are stored, since SetFolder clears them. The program
    // therefore hears CDN_FOLDERCHANGE before CDN_SELCHANGE.
    if (folder != s.folder && !SetFolder(s, folder, notify))
        return false;
    s.names = std::move(chosen);
    if (notify)
        Notify(s, CDN_SELCHANGE);
    return true;
}

bool SetType(Session &s, DWORD index, bool notify)
{
    if (index < 1 || index > s.filters.size())
        return false;
    s.filterIndex = index;
    // Written to the caller's structure at once, not just on OK, so a CDN_TYPECHANGE handler can
    // read the new type from lpOFN.
    s.ofn->nFilterIndex = index;
    if (notify)
        Notify(s, CDN_TYPECHANGE);
    return true;
}

// A name without an extension gets the default one: the chosen type's when
// it names one, else lpstrDefExt's (only when the caller gave one).
std::wstring WithDefaultExtension(const Session &s, const std::wstring &name)
{
    // The caller's pointer decides whether an extension is added at all. CDM_SETDEFEXT changes
    // only the session's copy, so it has no effect here if lpstrDefExt was null.
    if (!s.ofn->lpstrDefExt || HasExtension(name))
        return name;
    std::wstring ext = s.defExt;
    if (s.filterIndex >= 1 && s.filterIndex <= s.filters.size()) {
        const QStringList &patterns = s.filters[s.filterIndex - 1].patterns;
        if (!patterns.isEmpty()) {
            const QString first = patterns.front();
            // Only a plain first pattern names an extension: "*.vec" turns "plan" into "plan.vec".
            // In "*.*" the second star rules it out, and the default extension is used.
            if (first.startsWith(QLatin1String("*.")) && first.indexOf(QLatin1Char('*'), 2) < 0
                && !first.contains(QLatin1Char('?')))
                ext = first.mid(2).toStdWString();
        }
    }
    if (ext.empty())
        return name;
    return name + L'.' + ext;
}

int Ask(const Session &s, const std::wstring &text, UINT type)
{
    return MessageBoxW(s.dialog, text.c_str(), s.Title().c_str(), type);
}

// Writes the chosen names into the caller's structure, as the caller reads
// them at CDN_FILEOK and after the dialog.
bool WriteResult(Session &s, const std::vector<std::wstring> &names)
{
    OPENFILENAMEW &ofn = *s.ofn;
    const std::wstring &folder = s.folder;
    std::vector<wchar_t> out;
    // A single name is written as one full path. For C:\d\a.vec the last separator is at 4 and the
    // dot at 6, so nFileOffset is 5 and nFileExtension 7. With multiple selection allowed, a
    // second null ends the list.
    if (names.size() == 1) {
        const std::wstring path = Join(s.folder, names.front());
        out.assign(path.begin(), path.end());
        out.push_back(0);
        if (s.Multi())
            out.push_back(0);
        const size_t slash = LastSeparator(path);
        ofn.nFileOffset = static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
        const size_t dot = path.find_last_of(L'.');
        // A dot before the file name belongs to a folder, as in C:\d.old\plan, and must not be
        // reported as the start of an extension.
        ofn.nFileExtension = static_cast<WORD>(dot == std::wstring::npos || dot < ofn.nFileOffset ? 0 : dot + 1);
    } else {
        // Several names are written as the folder, then each name, each with its null, and one
        // more null at the end. For C:\d the first name starts at 5, just past the folder's null.
        out.assign(folder.begin(), folder.end());
        out.push_back(0);
        ofn.nFileOffset = static_cast<WORD>(folder.size() + 1);
        ofn.nFileExtension = 0;
        for (const std::wstring &name : names) {
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(0);
        }
        out.push_back(0);
    }
    // The size counts characters and includes the closing nulls. The buffer is never filled in
    // part: either the whole result fits or just the needed size is stored.
    if (out.size() > ofn.nMaxFile) {
        // The caller learns the size it needs from the first two bytes.
        if (ofn.nMaxFile >= 1)
            ofn.lpstrFile[0] = static_cast<wchar_t>(std::min<size_t>(out.size(), 0xFFFF));
        s.error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    wmemcpy(ofn.lpstrFile, out.data(), out.size());
    // The title is a convenience beside the full path, so a small buffer cuts it and does not fail
    // the dialog. For several names it is left untouched.
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0 && names.size() == 1) {
        const std::wstring &title = names.front();
        const size_t n = std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1);
        wmemcpy(ofn.lpstrFileTitle, title.data(), n);
        ofn.lpstrFileTitle[n] = 0;
    }
    // Cleared first, because the caller may pass the same structure again with the flag still set
    // from an earlier run.
    ofn.Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (ofn.lpstrDefExt && names.size() == 1) {
        const std::wstring &name = names.front();
        const size_t dot = name.find_last_of(L'.');
        // Compared with the caller's own lpstrDefExt, ignoring case, so "plan.VEC" matches "vec".
        // The missing extension is tested first, because without a dot the position would not be
        // usable.
        if (!HasExtension(name) || wcscasecmp(name.c_str() + dot + 1, ofn.lpstrDefExt) != 0)
            ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    }
    ofn.nFilterIndex = s.filterIndex;
    return true;
}

// Only records the outcome; Run destroys the window afterwards. The empty message posted to this
// thread wakes a waiting modal loop so that it looks at done again.
void Finish(Session &s, bool ok)
{
    s.done = true;
    s.ok = ok;
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

// OK: the checks a person meets, then the hook's word.
bool PressOK(Session &s)
{
    // A second OK after the end repeats the first outcome, without new questions or another
    // CDN_FILEOK.
    if (s.done)
        return s.ok;
    if (s.names.empty())
        return false;
    // A single name that is a folder is entered and the dialog stays open. This is tested before
    // the default extension is added, or "parts" would be looked up as "parts.vec".
    if (s.names.size() == 1 && IsFolderPath(Join(s.folder, s.names.front()))) {
        SetFolder(s, Join(s.folder, s.names.front()), true);
        return false;
    }
    // The completed names are kept apart from the session's, so after a refusal the name field's
    // text is still what was chosen, without the added extension.
    std::vector<std::wstring> names;
    for (const std::wstring &name : s.names)
        names.push_back(WithDefaultExtension(s, name));
    const DWORD flags = s.ofn->Flags;
    // OFN_NOVALIDATE skips all the questions below, the one about overwriting included.
    if (!(flags & OFN_NOVALIDATE)) {
        if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolderPath(s.folder)) {
            Ask(s, s.folder + L"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
            return false;
        }
        // The names are checked in order and the first refusal ends the attempt with the dialog
        // still open. Nothing has been written to the caller's structure by then.
        for (const std::wstring &name : names) {
            const bool exists = Exists(Join(s.folder, name));
            if (s.open && (flags & OFN_FILEMUSTEXIST) && !exists) {
                Ask(s, name + L"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
                return false;
            }
            if (s.open && (flags & OFN_CREATEPROMPT) && !exists
                && Ask(s, name + L"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
            if (!s.open && (flags & OFN_OVERWRITEPROMPT) && exists
                && Ask(s, name + L" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
                return false;
        }
    }
    // A buffer that is too small ends the dialog as failed, with the error for Run to report. The
    // result has to be written before CDN_FILEOK, because the hook reads it from the structure.
    if (!WriteResult(s, names)) {
        Finish(s, false);
        return false;
    }
    if (Notify(s, CDN_FILEOK) != 0)
        return false;       // the hook keeps the dialog open
    Finish(s, true);
    return true;
}

// ---------------------------------------------------------------------------
// Qt's file dialog inside the window

class EmbeddedFileDialog final : public QFileDialog {
public:
    EmbeddedFileDialog(Session &session, QWidget *parent) : QFileDialog(parent), m_session(session)
    {
        // A part of the window, not a window of its own.
        setWindowFlags(Qt::Widget);
        // A native dialog would be a window of the platform's own and could not sit inside this
        // one.
        setOption(QFileDialog::DontUseNativeDialog, true);
        // PressOK asks about overwriting itself, and just when the caller set OFN_OVERWRITEPROMPT;
        // Qt's own question would come on top of it.
        setOption(QFileDialog::DontConfirmOverwrite, true);
        // The caller's type names usually carry their patterns already
        // ("Drawings (*.vnd)"); they are shown as given, as the caller wrote them.
        setOption(QFileDialog::HideNameFilterDetails, true);
        setAcceptMode(session.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        setFileMode(session.open && session.Multi() ? QFileDialog::ExistingFiles
                    : session.open && (session.ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
        QStringList qtFilters;
        for (const Filter &f : session.filters)
            qtFilters << f.QtFilter();
        if (!qtFilters.isEmpty()) {
            setNameFilters(qtFilters);
            selectNameFilter(qtFilters[static_cast<int>(session.filterIndex - 1)]);
        }
        // Folder, type and name are set before the signals are connected, so filling in the
        // starting state sends the program no notifications.
        setDirectory(ToNative(session.folder));
        if (session.names.size() == 1)
            selectFile(QString::fromStdWString(session.names.front()));
        connect(this, &QFileDialog::currentChanged, this, [this](const QString &path) {
            if (!m_syncing && !path.isEmpty())
                Select(m_session, { FromNative(path) }, true);
        });
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString &dir) {
            if (!m_syncing)
                SetFolder(m_session, FromNative(dir), true);
        });
        connect(this, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            const int index = nameFilters().indexOf(filter);
            if (!m_syncing && index >= 0)
                SetType(m_session, static_cast<DWORD>(index + 1), true);
        });
    }

    // Sets the texts for which Qt's dialog has a label. Other ids change nothing on the screen but
    // remain readable in controlText.
    void ShowControlText(int id, const QString &text)
    {
        switch (id) {
        case IDOK: setLabelText(QFileDialog::Accept, text); break;
        case IDCANCEL: setLabelText(QFileDialog::Reject, text); break;
        case 0x0442: setLabelText(QFileDialog::FileName, text); break;
        case 0x0441: setLabelText(QFileDialog::FileType, text); break;
        case 0x0443: setLabelText(QFileDialog::LookIn, text); break;
        default: break;
        }
    }

    // Does not call the base class, which would close the Qt part by its own rules. PressOK
    // decides instead, and the dialog stays usable unless the session is done.
    void accept() override
    {
        std::vector<std::wstring> names;
        for (const QString &file : selectedFiles())
            names.push_back(FromNative(file));
        m_syncing = true;
        const bool selected = !names.empty() && Select(m_session, names, false);
        m_syncing = false;
        // Taken after Select, which may itself change the folder. A difference later means that
        // PressOK entered a folder or a handler moved the dialog during it.
        const std::wstring folderBefore = m_session.folder;
        if (selected)
            PressOK(m_session);
        if (!m_session.done) {
            setDirectory(ToNative(m_session.folder));
            // A folder's name entered the folder: the name is used up.
            if (m_session.folder != folderBefore)
                ClearName();
        }
    }

    void reject() override { Finish(m_session, false); }

    // The window of ours around it has the focus: the keys go to the name field.
    void TakeFocus()
    {
        // Finds the name field by the object name it has in Qt's own dialog. If it is missing or
        // hidden, the dialog itself takes the keys.
        QWidget *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (field && field->isVisible())
            field->setFocus(Qt::ActiveWindowFocusReason);
        else
            setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    void ClearName()
    {
        QLineEdit *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field)
            return;
        field->clear();
        QCompleter *completer = field->completer();
        if (!completer || !completer->popup())
            return;
        completer->popup()->hide();
        // The completer offers the new folder's names once they are read, by
        // then for an empty field: nobody asked for them.
        if (auto *model = qobject_cast<QFileSystemModel *>(completer->model())) {
            // The handler has to disconnect itself after its first run, but the connection exists
            // only once connect returns. The shared pointer is captured first and filled
            // afterwards, so both sides see the same value.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(model, &QFileSystemModel::directoryLoaded, this, [field, completer, connection] {
                // If something was typed while the folder was being read, the suggestions are
                // wanted and stay.
                if (field->text().isEmpty())
                    completer->popup()->hide();
                QObject::disconnect(*connection);
            });
        }
    }

    Session &m_session;
    // True while accept hands over its selection; the handlers of the three signals above do
    // nothing meanwhile, so the program is not notified of it twice.
    bool m_syncing { false };
};

// ---------------------------------------------------------------------------
// The window

HRESULT STDMETHODCALLTYPE ShellBrowser::BrowseObject(PCIDLIST_ABSOLUTE pidl, UINT)
{
    wchar_t path[MAX_PATH] {};
    if (!pidl || !SHGetPathFromIDListW(pidl, path) || m_session.done)
        return E_INVALIDARG;
    // The typed name stays in the name field, as it does when the user
    // changes folders.
    const std::vector<std::wstring> typed = m_session.names;
    if (!SetFolder(m_session, path, true))
        return E_FAIL;
    // SetFolder cleared the names, so they are put back once it returns. During CDN_FOLDERCHANGE
    // the handler therefore still sees an empty selection.
    m_session.names = typed;
    if (m_session.qt)
        m_session.qt->setDirectory(ToNative(m_session.folder));
    return S_OK;
}

LRESULT CALLBACK FileDialogPartProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The parts keep no state of their own and find the session through their parent. Once Run has
    // detached it, they behave as plain windows.
    Session *s = SessionOf(GetParent(hwnd));
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (GetDlgCtrlID(hwnd) == kTypeComboId) {
        switch (message) {
        case CB_GETCOUNT: return static_cast<LRESULT>(s->filters.size());
        // The combo box counts from zero and filterIndex from one, so type 1 is answered as 0.
        case CB_GETCURSEL: return s->filters.empty() ? CB_ERR : static_cast<LRESULT>(s->filterIndex) - 1;
        case CB_GETLBTEXTLEN:
        case CB_GETLBTEXT: {
            if (wParam >= s->filters.size())
                return CB_ERR;
            const std::wstring name = s->filters[wParam].name.toStdWString();
            if (message == CB_GETLBTEXTLEN)
                return static_cast<LRESULT>(name.size());
            // The message carries no buffer size, so the caller must have room for the length from
            // CB_GETLBTEXTLEN plus one for the null.
            if (lParam)
                wmemcpy(reinterpret_cast<LPWSTR>(lParam), name.c_str(), name.size() + 1);
            return static_cast<LRESULT>(name.size());
        }
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    switch (message) {
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ShownNames(*s).size());
    case WM_GETTEXT: return wParam > 0 ? CopyOut(ShownNames(*s), wParam, lParam) - 1 : 0;
    case WM_SETTEXT: {
        // The program rewrites the typed name (its extension following the
        // type): the name field shows it, nothing is selected anew.
        const std::wstring name = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        // The text becomes the single selected name as it stands, without a look at the folder or
        // a CDN_SELCHANGE. An empty text leaves no selection, and OK then does nothing.
        s->names.clear();
        if (!name.empty())
            s->names.push_back(name);
        if (s->qt)
            s->qt->selectFile(QString::fromStdWString(name));
        return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK FileDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Session *s = reinterpret_cast<Session *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The pointer is missing while the window is being created and again while Run destroys it;
    // messages at those times get the default handling.
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case CDM_GETSPEC: return CopyOut(ShownNames(*s), wParam, lParam);
    case CDM_GETFOLDERPATH: return CopyOut(s->folder, wParam, lParam);
    case CDM_GETFILEPATH: {
        std::wstring path = s->folder;
        // Several names follow the folder as one quoted list, such as C:\d\"a.vec" "b.vec". With
        // no selection the answer is the folder alone.
        if (!s->names.empty())
            path = s->names.size() == 1 ? Join(s->folder, s->names.front()) : Join(path, ShownNames(*s));
        return CopyOut(path, wParam, lParam);
    }
    case CDM_SETCONTROLTEXT: {
        const std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        s->controlText[static_cast<int>(wParam)] = text;
        if (s->qt)
            s->qt->ShowControlText(static_cast<int>(wParam), QString::fromStdWString(text));
        return 0;
    }
    case CDM_HIDECONTROL: s->hidden.insert(static_cast<int>(wParam)); return 0;
    case CDM_SETDEFEXT: s->defExt = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L""; return 0;
    // The pointer leads into the session itself, so it is valid only until the dialog ends.
    case VN_FILEDIALOG_GETSHELLBROWSER: return reinterpret_cast<LRESULT>(static_cast<IShellBrowser *>(&s->browser));
    case WM_COMMAND:
        // The result of PressOK is passed back as the message's answer, which VnFileDialogOK
        // relies on.
        if (LOWORD(wParam) == IDOK)
            return PressOK(*s);
        if (LOWORD(wParam) == IDCANCEL)
            Finish(*s, false);
        return 0;
    // The default handling would destroy the window here; Finish records a cancel and leaves that
    // to Run.
    case WM_CLOSE: Finish(*s, false); return 0;
    case WM_SETFOCUS:
        if (s->qt)
            s->qt->TakeFocus();
        return 0;
    case WM_KEYDOWN:
        // Escape where no field of the dialog has the focus still cancels it.
        if (wParam == VK_ESCAPE) {
            Finish(*s, false);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterFileDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSystemClass(kFileDialogClassName, &FileDialogProc, 0, 0, LoadCursorW(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr);
        RegisterSystemClass(kFileDialogPartClassName, &FileDialogPartProc, 0, 0, nullptr, nullptr, nullptr);
    });
}

std::wstring InitialFolder(const OPENFILENAMEW &ofn)
{
    // An absolute lpstrFile wins over lpstrInitialDir, and the current directory is the last
    // resort. A folder that does not exist is passed over for the next choice. A relative
    // lpstrFile gives only the name, not the folder.
    if (ofn.lpstrFile[0] && IsAbsolute(ofn.lpstrFile)) {
        const std::wstring folder = CanonicalPath(FolderOf(ofn.lpstrFile));
        if (!folder.empty() && IsFolderPath(folder))
            return folder;
    }
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir) {
        const std::wstring folder = CanonicalPath(ofn.lpstrInitialDir);
        if (!folder.empty() && IsFolderPath(folder))
            return folder;
    }
    return CanonicalPath(L".");
}

BOOL Run(LPOPENFILENAMEW ofn, BOOL open)
{
    SetCommDlgError(0);
    // Shorter structures that end just before pvReserved are accepted; nothing from that field on
    // is read here.
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetCommDlgError(FNERR_INVALIDFILENAME);
        return FALSE;
    }
    if (VN_FILEDIALOG_HOOK hook = g_fileDialogHook.load())
        return hook(ofn, open);
    const VN_FILEDIALOG_ANSWER answer = g_fileDialogAnswer.load();
    const bool shown = !answer && EnsureGuiApplication() && VnHasDisplay();
    // With neither an answer nor a display the result is the same as a cancel: FALSE with the
    // error left at zero.
    if (!answer && !shown)
        return FALSE;
    EnsureInitialized();
    RegisterFileDialogClass();

    Session s;
    s.ofn = ofn;
    s.open = open != FALSE;
    s.filters = ParseFilters(ofn->lpstrFilter);
    // Zero or an index past the list leaves the first type chosen.
    if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= s.filters.size())
        s.filterIndex = ofn->nFilterIndex;
    s.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
    s.folder = InitialFolder(*ofn);
    if (ofn->lpstrFile[0]) {
        const std::wstring name = NameOf(ofn->lpstrFile);
        if (!name.empty())
            s.names.push_back(name);
    }

    const std::wstring title = s.Title();
    s.dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, kFileDialogClassName, title.c_str(),
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               640, 420, ofn->hwndOwner, nullptr, nullptr, nullptr);
    if (!s.dialog) {
        SetCommDlgError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // Must come before the parts and the hook's child are made: the child may send CDM_ messages
    // while it is being set up, and they need the session.
    SetWindowLongPtrW(s.dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s));
    // The type and name as controls of the dialog; the file list shows them.
    for (const int id : { kTypeComboId, kNameEditId })
        CreateWindowExW(0, kFileDialogPartClassName, L"", WS_CHILD, 0, 0, 0, 0, s.dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);

    // The hook's child dialog: from the caller's template, or empty.
    if (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
        DWORD error = 0;
        const DLGPROC proc = (ofn->Flags & OFN_ENABLEHOOK) ? reinterpret_cast<DLGPROC>(ofn->lpfnHook) : nullptr;
        if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook)
            error = CDERR_NOHOOK;
        else if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE)
            s.child = CreateHookChild(reinterpret_cast<LPCDLGTEMPLATE>(ofn->hInstance), nullptr, s.dialog, proc,
                                      reinterpret_cast<LPARAM>(ofn), error);
        else if (ofn->Flags & OFN_ENABLETEMPLATE)
            s.child = CreateHookChildFromResource(ofn->hInstance, ofn->lpTemplateName, s.dialog, proc,
                                                  reinterpret_cast<LPARAM>(ofn), error);
        else
            s.child = CreateHookChild(nullptr, nullptr, s.dialog, proc, reinterpret_cast<LPARAM>(ofn), error);
        // With the flags set, a child that cannot be made fails the whole dialog. The window made
        // above is destroyed first, and the specific error is reported if there is one.
        if (!s.child) {
            DestroyWindow(s.dialog);
            SetCommDlgError(error ? error : CDERR_DIALOGFAILURE);
            return FALSE;
        }
    }

    if (shown) {
        QWidget *host = WidgetOf(s.dialog);
        EmbeddedFileDialog *qt = host ? new EmbeddedFileDialog(s, host) : nullptr;
        s.qt = qt;
        if (qt) {
            RECT insets {};
            RECT window {};
            GetWindowRect(s.dialog, &window);
            POINT origin { 0, 0 };
            ClientToScreen(s.dialog, &origin);
            // The host widget covers the window with its frame, so the Qt part is moved by the
            // distance from the window's corner to its client area.
            insets.left = origin.x - window.left;
            insets.top = origin.y - window.top;
            const QSize hint = qt->sizeHint().expandedTo(QSize(560, 380));
            RECT childRect {};
            if (s.child)
                GetWindowRect(s.child, &childRect);
            // The template's controls go below the file list and its buttons.
            const int width = std::max<int>(hint.width(), childRect.right - childRect.left);
            const int childHeight = childRect.bottom - childRect.top;
            qt->setGeometry(insets.left, insets.top, width, hint.height());
            if (s.child)
                SetWindowPos(s.child, nullptr, 0, hint.height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The client area holds both parts, one above the other. With a hint of 560 by 380 and
            // a child of 600 by 90, the width is 600, the child starts at 380 and the height is
            // 470. Without a child its size counts as zero.
            RECT frame { 0, 0, width, hint.height() + childHeight };
            AdjustWindowRectEx(&frame, GetWindowLongW(s.dialog, GWL_STYLE), FALSE, GetWindowLongW(s.dialog, GWL_EXSTYLE));
            SetWindowPos(s.dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Shows the texts the hook's child set while it was being created, when there was no
            // Qt part to take them.
            for (const auto &[id, text] : s.controlText)
                qt->ShowControlText(id, QString::fromStdWString(text));
            qt->show();
        }
    }
    if (s.child)
        ShowWindow(s.child, SW_SHOWNA);
    // The starting folder was stored directly, without SetFolder, so its CDN_FOLDERCHANGE is sent
    // by hand here, after CDN_INITDONE has told the hook that the dialog is complete.
    Notify(s, CDN_INITDONE);
    Notify(s, CDN_FOLDERCHANGE);

    // The answer makes its choices in this one call and no modal loop runs. If it returns without
    // a successful OK, the result is FALSE.
    if (answer) {
        answer(s.dialog, ofn, open);
    } else if (!s.done) {
        ShowWindow(s.dialog, SW_SHOW);
        // The name field starts with the keys, not a control of the hook's
        // child dialog (which took the focus when it was made); the focus
        // comes back here when a message box over the dialog closes.
        if (s.child)
            SetFocus(s.dialog);
        // The loop also ends if the window is destroyed from elsewhere; done is then still false
        // and the result counts as a cancel.
        RunModalLoopUntil(ofn->hwndOwner, MSGF_DIALOGBOX, [&] { return s.done || !IsWindow(s.dialog); });
    }
    const bool ok = s.done && s.ok;
    if (s.error)
        SetCommDlgError(s.error);
    if (IsWindow(s.dialog)) {
        // The session is detached before the window goes, so messages sent during its destruction
        // find no session and cannot change the outcome.
        SetWindowLongPtrW(s.dialog, GWLP_USERDATA, 0);
        s.qt = nullptr;
        DestroyWindow(s.dialog);
    }
    return ok ? TRUE : FALSE;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, TRUE); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return Run(lpofn, FALSE); }

// Answers 0 on success, -1 for a path without a name, or the size needed when the buffer is
// missing or too small: "C:\d\a.vec" needs 6, with the null. Nothing is copied in that last case.
short GetFileTitleW(LPCWSTR lpszFile, LPWSTR Buf, WORD cchSize)
{
    if (!lpszFile || !*lpszFile)
        return -1;
    const std::wstring title = NameOf(lpszFile);
    if (title.empty())
        return -1;
    if (!Buf || cchSize < title.size() + 1)
        return static_cast<short>(title.size() + 1);
    wmemcpy(Buf, title.c_str(), title.size() + 1);
    return 0;
}

// Returns the previous hook, so a caller can put it back afterwards; null switches the hook off.
// The answer below works the same way.
VN_FILEDIALOG_HOOK VnSetFileDialogHook(VN_FILEDIALOG_HOOK pfnHook) { return g_fileDialogHook.exchange(pfnHook); }
VN_FILEDIALOG_ANSWER VnSetFileDialogAnswer(VN_FILEDIALOG_ANSWER pfnAnswer) { return g_fileDialogAnswer.exchange(pfnAnswer); }

BOOL VnFileDialogSetFolder(HWND hwndDialog, LPCWSTR lpszFolder)
{
    Session *s = SessionOf(hwndDialog);
    return s && lpszFolder && !s->done && SetFolder(*s, lpszFolder, true);
}

BOOL VnFileDialogSelect(HWND hwndDialog, const LPCWSTR *lpszNames, int nCount)
{
    Session *s = SessionOf(hwndDialog);
    // A count of zero is valid even without an array and clears the selection. A null entry
    // further on refuses the whole list before anything has changed.
    if (!s || s->done || nCount < 0 || (nCount > 0 && !lpszNames))
        return FALSE;
    std::vector<std::wstring> names;
    for (int i = 0; i < nCount; ++i) {
        if (!lpszNames[i])
            return FALSE;
        names.emplace_back(lpszNames[i]);
    }
    return Select(*s, names, true);
}

BOOL VnFileDialogSetType(HWND hwndDialog, DWORD nFilterIndex)
{
    Session *s = SessionOf(hwndDialog);
    return s && !s->done && SetType(*s, nFilterIndex, true);
}

BOOL VnFileDialogOK(HWND hwndDialog)
{
    Session *s = SessionOf(hwndDialog);
    // Sends the same command as the OK button, so all the checks, questions and the hook's
    // CDN_FILEOK take part. FALSE can also mean that the dialog is still open, for instance after
    // entering a folder.
    return s && SendMessageW(hwndDialog, WM_COMMAND, IDOK, 0) != 0 && s->done && s->ok;
}

void VnFileDialogCancel(HWND hwndDialog)
{
    if (SessionOf(hwndDialog))
        SendMessageW(hwndDialog, WM_COMMAND, IDCANCEL, 0);
}

LPCWSTR VnFileDialogControlText(HWND hwndDialog, int nID)
{
    Session *s = SessionOf(hwndDialog);
    if (!s)
        return nullptr;
    auto it = s->controlText.find(nID);
    // The text belongs to the session: the pointer holds until the control's text is set again or
    // the dialog ends. Null means that no text was ever set, which differs from an empty one.
    return it == s->controlText.end() ? nullptr : it->second.c_str();
}

BOOL VnFileDialogControlHidden(HWND hwndDialog, int nID)
{
    Session *s = SessionOf(hwndDialog);
    return s && s->hidden.count(nID) != 0;
}

HWND VnFileDialogChild(HWND hwndDialog)
{
    Session *s = SessionOf(hwndDialog);
    return s ? s->child : nullptr;
}
