/*
 * Reads a page's caption from its dialog template at construction, so that title and description
 * are known before a window exists, and later creates the page as a child of its host.
 */
#include <QUI/PageDlg.h>

#include <vnresformat.h>

IMPLEMENT_DYNAMIC(QUIPageDlg, CDialog)

QUIPageDlg::QUIPageDlg(UINT templateId, CWnd* pParent) : CDialog(templateId, pParent), m_nId(templateId)
{
    const HINSTANCE module = AfxGetResourceHandle();
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    if (resource == nullptr)
        return;
    const HGLOBAL loaded = ::LoadResource(module, resource);
    const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    VnRes::DialogTemplate dialog;
    if (data != nullptr && VnRes::ParseDialogTemplate(data, ::SizeofResource(module, resource), dialog))
        SplitCaption(CString(dialog.title.c_str()), m_strTitle, m_strDescription);
}

void QUIPageDlg::SplitCaption(const CString& caption, CString& title, CString& description)
{
    const int feed = caption.Find(L'\n');
    // "Fonts\nPick one" gives the title "Fonts" and the description "Pick one"; plain "Fonts" is
    // used for both.
    if (feed < 0) {
        title = caption;
        description = caption;
        return;
    }
    title = caption.Left(feed);
    description = caption.Mid(feed + 1);
}

BOOL QUIPageDlg::CreatePage(CWnd* pHost)
{
    if (!Create(m_nId, pHost))
        return FALSE;
    // The page loses its visible style here along with the caption, so the caller has to show it.
    ModifyStyle(WS_CAPTION | WS_VISIBLE, WS_CHILD);
    return TRUE;
}
