/*
 * Shows a file's size and estimates its download time for the connection speed picked in a list.
 * The dialog fills the list once, and each change of the selection runs Seconds and then TimeText
 * on the fixed file size.
 */
#include "importexport/export/DLTimeDlg.h"

#include "Vectrine/ExportRes.h"

#include <Common/ResString.h>

namespace {

// In kilobits per second, in the order of the name strings from IDS_DLTIME_SPEED_FIRST: the list
// position indexes both.
constexpr float kSpeeds[CDLTimeDlg::kSpeedCount] = { 14.4f, 28.8f, 33.6f, 56.0f, 128.0f, 512.0f, 1500.0f };

} // namespace

BEGIN_MESSAGE_MAP(CDLTimeDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_DLTIME_MODEM, &CDLTimeDlg::OnSpeedChange)
END_MESSAGE_MAP()

CDLTimeDlg::CDLTimeDlg(int fileBytes, CWnd* pParent) : CDialog(IDD_DOWNLOAD_TIME, pParent), m_fileBytes(fileBytes) {}

CString CDLTimeDlg::SizeText(int fileBytes)
{
    CString text;
    if (fileBytes < 1048576)
        text.Format(L"%.1f KB", fileBytes / 1024.0);
    else
        text.Format(L"%.1f MB", fileBytes / 1048576.0);
    return text;
}

// A kilobit is 125 bytes, so 56.0 gives 7000 bytes a second and a file of 700000 bytes takes 100
// seconds. An entry out of range, such as CB_ERR for no selection, gives 0.
int CDLTimeDlg::Seconds(int fileBytes, int speedEntry)
{
    if (speedEntry < 0 || speedEntry >= kSpeedCount)
        return 0;
    const float bytesPerSecond = kSpeeds[speedEntry] * 125.0f;
    return static_cast<int>(float(fileBytes) / bytesPerSecond);
}

// Minutes are written even when zero once there are hours: 7205 gives "2 Hour 0 min 5 sec. ".
CString CDLTimeDlg::TimeText(int seconds)
{
    int minutes = 0;
    int hours = 0;
    if (seconds > 60) {
        minutes = seconds / 60;
        seconds %= 60;
    }
    if (minutes > 60) {
        hours = minutes / 60;
        minutes %= 60;
    }
    if (hours == 0 && minutes == 0 && seconds == 0)
        return L"Less than 1 sec.";
    CString text;
    CString piece;
    if (hours != 0) {
        piece.Format(L"%d %s ", hours, L"Hour");
        text += piece;
    }
    if (minutes != 0 || hours != 0) {
        piece.Format(L"%d %s ", minutes, L"min");
        text += piece;
    }
    piece.Format(L"%d %s ", seconds, L"sec.");
    text += piece;
    return text;
}

BOOL CDLTimeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int i = 0; i < kSpeedCount; ++i) {
        const QCResString name(IDS_DLTIME_SPEED_FIRST + i);
        SendDlgItemMessage(IDC_DLTIME_MODEM, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    }
    SendDlgItemMessage(IDC_DLTIME_MODEM, CB_SETCURSEL, 3);
    SetDlgItemText(IDC_DLTIME_SIZE, SizeText(m_fileBytes));
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the first time is filled in by hand.
    OnSpeedChange();
    return TRUE;
}

void CDLTimeDlg::OnSpeedChange()
{
    const int entry = static_cast<int>(SendDlgItemMessage(IDC_DLTIME_MODEM, CB_GETCURSEL));
    SetDlgItemText(IDC_DLTIME_TIME, TimeText(Seconds(m_fileBytes, entry)));
}
