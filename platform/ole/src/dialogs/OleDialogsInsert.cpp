// Insert Object: the insertable classes (HKEY_CLASSES_ROOT\CLSID\{...}
// with an "Insertable" key) that this process can create, by their user
// type names; or a file.
#include "OleDialogs.h"
#include <afxdlgs.h>
#include <algorithm>
#include <atomic>
#include <cwctype>

using namespace oleimpl;

namespace insertdlg {

// Shows the Insert Object dialog and reports the chosen class or file in the caller's structure.
// OleUIInsertObjectW checks the structure, fills an InsertState from the registry and the caller's
// flags, and lets either an installed callback or the dialog change that state; the choice is
// copied back only when the outcome is OLEUI_OK. In the dialog, messages change the state and
// UpdateControls brings the window in line with it. The class list stays fixed once it has been
// read, which is why a selection can be a plain index into it.
constexpr int kNoId = -1;

// While this is set, OleUIInsertObjectW asks the callback and opens no window. It is atomic
// because it is process-wide and may be exchanged while another thread loads it.
std::atomic<VN_INSERTOBJECT_ANSWER> g_insertAnswer { nullptr };

struct InsertableClass {
    CLSID clsid;
    std::wstring name;
};

bool KeyExists(const std::wstring &path)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    RegCloseKey(hKey);
    return true;
}

// Empty stands for every failure alike: a missing key, a missing value, another type than REG_SZ,
// or a text too long for the buffer. The size passed leaves out one character of the zeroed
// buffer, so the text is terminated even if the stored value is not.
std::wstring DefaultValue(const std::wstring &path)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return {};
    wchar_t sz[256] {};
    DWORD cb = sizeof(sz) - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS st = RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(sz), &cb);
    RegCloseKey(hKey);
    return st == ERROR_SUCCESS && type == REG_SZ ? std::wstring(sz) : std::wstring();
}

// Names that differ only in case compare as equal, and the stable sort then leaves them in the
// order the registry gave them.
bool LessNoCase(const InsertableClass &a, const InsertableClass &b)
{
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](wchar_t x, wchar_t y) { return std::towlower(x) < std::towlower(y); });
}

// The classes registered as insertable that a class object of this process
// stands behind, without the excluded ones, by name.
std::vector<InsertableClass> InsertableClasses(const OLEUIINSERTOBJECTW &io)
{
    std::vector<InsertableClass> classes;
    HKEY hClsid = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &hClsid) != ERROR_SUCCESS) return classes;
    for (DWORD i = 0;; ++i) {
        wchar_t sz[64];
        DWORD cch = 64;
        const LSTATUS st = RegEnumKeyExW(hClsid, i, sz, &cch, nullptr, nullptr, nullptr, nullptr);
        if (st == ERROR_NO_MORE_ITEMS) break;
        if (st != ERROR_SUCCESS) continue;
        CLSID clsid;
        // A CLSID in braces is 38 characters long; other subkeys of CLSID are passed over.
        if (cch != 38 || FAILED(CLSIDFromString(sz, &clsid))) continue;
        const std::wstring key = std::wstring(L"CLSID\\") + sz;
        const std::wstring progId = DefaultValue(key + L"\\ProgID");
        // The mark may sit under the class or under its ProgID. With the ProgID "Sample.Doc.1",
        // either CLSID\{...}\Insertable or Sample.Doc.1\Insertable is enough.
        if (!KeyExists(key + L"\\Insertable") && (progId.empty() || !KeyExists(progId + L"\\Insertable"))) continue;
        bool excluded = false;
        for (UINT n = 0; io.lpClsidExclude && n < io.cClsidExclude; ++n) excluded |= io.lpClsidExclude[n] == clsid;
        if (excluded) continue;
        // The user type name is preferred, then the ProgID; a class with neither would be a blank
        // line in the list and is left out.
        std::wstring name = DefaultValue(key);
        if (name.empty()) name = progId;
        if (name.empty()) continue;
        // The factory is asked for only to learn whether the class can be reached, and is released
        // at once. This comes last because it may load or start a server, which the cheaper tests
        // above spare for classes that are out anyway.
        IClassFactory *pFactory = nullptr;
        if (FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                    reinterpret_cast<void **>(&pFactory))) || pFactory == nullptr)
            continue;
        pFactory->Release();
        classes.push_back({ clsid, name });
    }
    RegCloseKey(hClsid);
    std::stable_sort(classes.begin(), classes.end(), LessNoCase);
    return classes;
}

// Shared by the dialog procedure and Answer for one run. It lives on the stack of
// OleUIInsertObjectW, which is enough because the dialog is modal.
struct InsertState {
    LPOLEUIINSERTOBJECTW io;
    std::vector<InsertableClass> classes;
    bool fromFile = false;
    bool link = false;
    int selected = -1;        // an index into classes
    std::wstring file;
};

bool LinkAllowed(const InsertState &st) { return !(st.io->dwFlags & IOF_DISABLELINK); }

// Brings the visible controls, the result text and the OK button in line with the state. In file
// mode it also works the other way and reads the path from the edit field into st.file, so the
// field must hold the right text before this is called.
void UpdateControls(HWND hDlg, InsertState &st)
{
    CheckRadioButton(hDlg, IDC_IO_CREATENEW, IDC_IO_CREATEFROMFILE, st.fromFile ? IDC_IO_CREATEFROMFILE : IDC_IO_CREATENEW);
    ShowWindow(GetDlgItem(hDlg, IDC_IO_OBJECTTYPELIST), st.fromFile ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(hDlg, IDC_IO_FILETYPE), st.fromFile ? SW_HIDE : SW_SHOW);
    // The link box needs file mode and a caller that allows links; the label and the edit field
    // need file mode only.
    for (int id : { IDC_IO_FILE, IDC_IO_FILEDISPLAY, IDC_IO_LINKFILE })
        ShowWindow(GetDlgItem(hDlg, id), st.fromFile && (id != IDC_IO_LINKFILE || LinkAllowed(st)) ? SW_SHOW : SW_HIDE);
    std::wstring result;
    bool ok;
    if (st.fromFile) {
        wchar_t sz[MAX_PATH] {};
        GetDlgItemTextW(hDlg, IDC_IO_FILEDISPLAY, sz, MAX_PATH);
        st.file = sz;
        ok = !st.file.empty();
        result = st.link ? L"Inserts a picture of the file contents into your document, linked to the file."
                         : L"Inserts the contents of the file as an object into your document.";
    } else {
        ok = st.selected >= 0;
        if (ok) result = L"Inserts a new " + st.classes[st.selected].name + L" object into your document.";
    }
    SetDlgItemTextW(hDlg, IDC_IO_RESULTTEXT, result.c_str());
    EnableWindow(GetDlgItem(hDlg, IDOK), ok);
}

// Built on the first call and kept, so the pointer from Data stays usable for later runs. The list
// and the file controls lie over the same area, and UpdateControls shows one set at a time. The
// second radio button has no WS_GROUP, which keeps it in one group with the first.
const DialogTemplateWriter &InsertTemplate()
{
    static const DialogTemplateWriter tpl = [] {
        DialogTemplateWriter t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 294, 150, L"Insert Object");
        using W = DialogTemplateWriter;
        t.Add(W::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 6, 20, 64, 10, IDC_IO_CREATENEW, L"Create &New");
        t.Add(W::Button, BS_AUTORADIOBUTTON, 6, 36, 64, 10, IDC_IO_CREATEFROMFILE, L"Create from &File");
        t.Add(W::Static, SS_LEFT, 76, 6, 80, 8, IDC_IO_FILETYPE, L"Object &Type:");
        t.Add(W::ListBox, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 76, 18, 154, 80, IDC_IO_OBJECTTYPELIST);
        t.Add(W::Static, SS_LEFT, 76, 20, 60, 8, IDC_IO_FILE, L"Fil&e:");
        t.Add(W::Edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 76, 32, 154, 12, IDC_IO_FILEDISPLAY);
        t.Add(W::Button, BS_AUTOCHECKBOX | WS_TABSTOP, 76, 50, 60, 10, IDC_IO_LINKFILE, L"&Link");
        t.Add(W::Static, SS_LEFT, 6, 106, 40, 8, kNoId, L"Result");
        // SS_NOPREFIX shows an ampersand in a class name as it is, where it would otherwise
        // underline the next letter.
        t.Add(W::Static, SS_LEFT | SS_NOPREFIX, 50, 106, 180, 36, IDC_IO_RESULTTEXT);
        t.Add(W::Button, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 238, 6, 50, 14, IDOK, L"OK");
        t.Add(W::Button, BS_PUSHBUTTON | WS_TABSTOP, 238, 24, 50, 14, IDCANCEL, L"Cancel");
        t.Add(W::Button, BS_PUSHBUTTON | WS_TABSTOP, 238, 50, 50, 14, IDC_IO_BROWSE, L"&Browse...");
        return t;
    }();
    return tpl;
}

void Browse(HWND hDlg, InsertState &st)
{
    wchar_t sz[MAX_PATH] {};
    GetDlgItemTextW(hDlg, IDC_IO_FILEDISPLAY, sz, MAX_PATH);
    CFileDialog dlg(TRUE, nullptr, sz, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, L"All Files (*.*)|*.*||",
                    CWnd::FromHandle(hDlg));
    dlg.m_ofn.lpstrTitle = L"Browse";
    // A cancelled file dialog leaves the path in the edit field as it was.
    if (dlg.DoModal() == IDOK) SetDlgItemTextW(hDlg, IDC_IO_FILEDISPLAY, dlg.GetPathName());
    UpdateControls(hDlg, st);
}

// The state pointer arrives with WM_INITDIALOG and is kept in DWLP_USER; messages that come
// earlier find null there and get the default handling. The caller's hook sees WM_INITDIALOG after
// the controls are filled, with the caller's structure as lParam, and its answer is ignored. For
// later messages a nonzero answer ends the handling.
INT_PTR CALLBACK InsertDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *st = reinterpret_cast<InsertState *>(GetWindowLongPtrW(hDlg, DWLP_USER));
    if (message == WM_INITDIALOG) {
        st = reinterpret_cast<InsertState *>(lParam);
        SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        if (st->io->lpszCaption) SetWindowTextW(hDlg, st->io->lpszCaption);
        HWND hList = GetDlgItem(hDlg, IDC_IO_OBJECTTYPELIST);
        for (size_t n = 0; n < st->classes.size(); ++n) {
            const auto pos = SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(st->classes[n].name.c_str()));
            SendMessageW(hList, LB_SETITEMDATA, static_cast<WPARAM>(pos), static_cast<LPARAM>(n));
        }
        // A class index serves as a list position here: the list box has no LBS_SORT, so the lines
        // stay in the order they were added. An index of -1 selects nothing.
        SendMessageW(hList, LB_SETCURSEL, static_cast<WPARAM>(st->selected), 0);
        // Has to come before UpdateControls, which in file mode would otherwise read the empty
        // field back over st->file.
        SetDlgItemTextW(hDlg, IDC_IO_FILEDISPLAY, st->file.c_str());
        CheckDlgButton(hDlg, IDC_IO_LINKFILE, st->link ? BST_CHECKED : BST_UNCHECKED);
        UpdateControls(hDlg, *st);
        SetFocus(GetDlgItem(hDlg, st->fromFile ? IDC_IO_FILEDISPLAY : IDC_IO_OBJECTTYPELIST));
        if (st->io->lpfnHook) st->io->lpfnHook(hDlg, message, wParam, reinterpret_cast<LPARAM>(st->io));
        // FALSE tells the dialog manager that the focus has been set already.
        return FALSE;
    }
    if (st == nullptr) return FALSE;
    if (st->io->lpfnHook && st->io->lpfnHook(hDlg, message, wParam, lParam)) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_IO_CREATENEW:
    case IDC_IO_CREATEFROMFILE:
        if (code == BN_CLICKED) {
            st->fromFile = id == IDC_IO_CREATEFROMFILE;
            UpdateControls(hDlg, *st);
        }
        return TRUE;
    case IDC_IO_LINKFILE:
        if (code == BN_CLICKED) {
            st->link = LinkAllowed(*st) && IsDlgButtonChecked(hDlg, IDC_IO_LINKFILE) == BST_CHECKED;
            UpdateControls(hDlg, *st);
        }
        return TRUE;
    case IDC_IO_FILEDISPLAY:
        if (code == EN_CHANGE) UpdateControls(hDlg, *st);
        return TRUE;
    case IDC_IO_BROWSE:
        if (code == BN_CLICKED) Browse(hDlg, *st);
        return TRUE;
    case IDC_IO_OBJECTTYPELIST:
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
            HWND hList = GetDlgItem(hDlg, IDC_IO_OBJECTTYPELIST);
            const auto pos = SendMessageW(hList, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL gives a negative value when no line is selected, and that becomes -1.
            st->selected = pos >= 0 ? static_cast<int>(SendMessageW(hList, LB_GETITEMDATA, static_cast<WPARAM>(pos), 0)) : -1;
            if (st->selected >= static_cast<int>(st->classes.size())) st->selected = -1;
            UpdateControls(hDlg, *st);
            if (code == LBN_DBLCLK && st->selected >= 0) EndDialog(hDlg, OLEUI_OK);
        }
        return TRUE;
    case IDOK:
        // Reads the path once more, so that the tests below work on what the field holds now.
        UpdateControls(hDlg, *st);
        if (st->fromFile) {
            // Returning without EndDialog keeps the dialog open for another try.
            if (st->file.empty()) return TRUE;
            if (GetFileAttributesW(st->file.c_str()) == INVALID_FILE_ATTRIBUTES) {
                MessageBoxW(hDlg, (L"The file \"" + st->file + L"\" cannot be found.").c_str(), L"Insert Object",
                            MB_OK | MB_ICONEXCLAMATION);
                return TRUE;
            }
        } else if (st->selected < 0) {
            return TRUE;
        }
        EndDialog(hDlg, OLEUI_OK);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, OLEUI_CANCEL);
        return TRUE;
    }
    return FALSE;
}

// Lets the callback choose in place of the user. It gets the classes and the preselected state,
// and a zero return means cancel. Its choice must be one the dialog could have given: an existing
// file, linked only where links are allowed, or a class from the list. Anything else also counts
// as cancel.
UINT Answer(VN_INSERTOBJECT_ANSWER answer, InsertState &st)
{
    std::vector<CLSID> ids;
    std::vector<LPCWSTR> names;
    for (const InsertableClass &c : st.classes) {
        ids.push_back(c.clsid);
        // These pointers lead into st.classes, so they hold for the callback only as long as that
        // vector is unchanged.
        names.push_back(c.name.c_str());
    }
    VNINSERTOBJECTANSWER a {};
    a.lpClasses = ids.data();
    a.lpszNames = names.data();
    a.cClasses = static_cast<int>(ids.size());
    a.clsid = st.selected >= 0 ? st.classes[st.selected].clsid : CLSID_NULL;
    a.fFromFile = st.fromFile;
    a.fLink = st.link;
    wcsncpy(a.szFile, st.file.c_str(), MAX_PATH - 1);
    if (!answer(st.io, &a)) return OLEUI_CANCEL;
    // The callback may have filled the whole buffer, so the end is set again before the text is
    // read.
    a.szFile[MAX_PATH - 1] = 0;
    st.fromFile = a.fFromFile != FALSE;
    if (st.fromFile) {
        if (a.fLink && !LinkAllowed(st)) return OLEUI_CANCEL;
        st.link = a.fLink != FALSE;
        st.file = a.szFile;
        if (st.file.empty() || GetFileAttributesW(st.file.c_str()) == INVALID_FILE_ATTRIBUTES) return OLEUI_CANCEL;
        return OLEUI_OK;
    }
    const auto it = std::find_if(st.classes.begin(), st.classes.end(), [&](const InsertableClass &c) { return c.clsid == a.clsid; });
    if (it == st.classes.end()) return OLEUI_CANCEL;
    st.selected = static_cast<int>(it - st.classes.begin());
    return OLEUI_OK;
}

} // namespace insertdlg

// The return value covers the dialog only. When the caller also asked for an object, its outcome
// is in lpio->sc, and OLEUI_OK can come with a failure there. Bad arguments are refused before the
// registry is read or a window opened.
STDAPI_(UINT) OleUIInsertObjectW(LPOLEUIINSERTOBJECTW lpio)
{
    if (lpio == nullptr) return OLEUI_ERR_STRUCTURENULL;
    if (lpio->cbStruct != sizeof(OLEUIINSERTOBJECTW)) return OLEUI_ERR_CBSTRUCTINCORRECT;
    if (lpio->hWndOwner && !IsWindow(lpio->hWndOwner)) return OLEUI_ERR_HWNDOWNERINVALID;
    if (lpio->lpszFile == nullptr || lpio->cchFile == 0) return OLEUI_IOERR_LPSZFILEINVALID;
    if (lpio->cchFile > MAX_PATH) return OLEUI_IOERR_CCHFILEINVALID;
    if (lpio->cClsidExclude > 0 && lpio->lpClsidExclude == nullptr) return OLEUI_IOERR_LPCLSIDEXCLUDEINVALID;
    if ((lpio->dwFlags & (IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_CREATELINKOBJECT)) && lpio->ppvObj == nullptr)
        return OLEUI_IOERR_PPVOBJINVALID;

    insertdlg::InsertState st;
    st.io = lpio;
    st.classes = insertdlg::InsertableClasses(*lpio);
    st.fromFile = (lpio->dwFlags & IOF_SELECTCREATEFROMFILE) != 0;
    st.link = st.fromFile && (lpio->dwFlags & IOF_CHECKLINK) && insertdlg::LinkAllowed(st);
    // The caller's text may lack an end. With cchFile = 260 this sets element 259, the last one.
    lpio->lpszFile[lpio->cchFile - 1] = 0;
    st.file = lpio->lpszFile;
    // The caller's clsid is preselected if it is in the list, otherwise the first class; with an
    // empty list the index stays -1.
    for (size_t n = 0; n < st.classes.size() && st.selected < 0; ++n)
        if (st.classes[n].clsid == lpio->clsid) st.selected = static_cast<int>(n);
    if (st.selected < 0 && !st.classes.empty()) st.selected = 0;

    UINT result;
    if (VN_INSERTOBJECT_ANSWER answer = insertdlg::g_insertAnswer.load()) {
        result = insertdlg::Answer(answer, st);
    } else if (CanShowDialog(lpio->lpfnHook)) {
        const INT_PTR r = DialogBoxIndirectParamW(nullptr, insertdlg::InsertTemplate().Data(), lpio->hWndOwner, insertdlg::InsertDlgProc,
                                                  reinterpret_cast<LPARAM>(&st));
        // DialogBoxIndirectParamW returns -1 when the dialog could not be created; other values
        // come from EndDialog.
        result = r == -1 ? OLEUI_ERR_DIALOGFAILURE : static_cast<UINT>(r);
    } else {
        result = OLEUI_CANCEL;
    }
    if (result != OLEUI_OK) return result;

    // The caller's selection flags are cleared first, or a run that began in file mode and ended
    // with a new object would report both.
    lpio->dwFlags &= ~(IOF_SELECTCREATENEW | IOF_SELECTCREATEFROMFILE | IOF_CHECKLINK | IOF_CHECKDISPLAYASICON);
    lpio->hMetaPict = nullptr;
    lpio->sc = S_OK;
    if (st.fromFile) {
        lpio->dwFlags |= IOF_SELECTCREATEFROMFILE | (st.link ? IOF_CHECKLINK : 0);
        wcsncpy(lpio->lpszFile, st.file.c_str(), lpio->cchFile - 1);
        lpio->lpszFile[lpio->cchFile - 1] = 0;
        lpio->clsid = CLSID_NULL;
        // Objects of files need their servers, which do not run here.
        if (lpio->dwFlags & (IOF_CREATEFILEOBJECT | IOF_CREATELINKOBJECT)) {
            *lpio->ppvObj = nullptr;
            lpio->sc = E_NOTIMPL;
        }
    } else {
        lpio->dwFlags |= IOF_SELECTCREATENEW;
        // Without a file, Answer and InsertDlgProc give OLEUI_OK only when a class is selected, so
        // the index is valid here.
        lpio->clsid = st.classes[st.selected].clsid;
        if (lpio->dwFlags & IOF_CREATENEWOBJECT)
            lpio->sc = CoCreateInstance(lpio->clsid, nullptr, CLSCTX_INPROC_SERVER, lpio->iid, lpio->ppvObj);
    }
    return OLEUI_OK;
}

// Returns the callback that was set before, so a caller can put it back; null brings the dialog
// back into use.
VN_INSERTOBJECT_ANSWER VnSetInsertObjectAnswer(VN_INSERTOBJECT_ANSWER pfnAnswer) { return insertdlg::g_insertAnswer.exchange(pfnAnswer); }
