/*
 * Lets the user pick one of the resolutions the library reports for an image and one of four
 * colour formats. OnControlsReady fills the combo and stores each resolution's number as item
 * data; DoDataExchange turns the format into a button on the way in and reads both choices back on
 * the way out. The line selected at first is the library's current resolution, not m_nResolution.
 */
#include "dialogs/PcdOptionsDlg.h"

#include "Vectrine/PictureFiltersRes.h"
#include "model/base/LibraryLoader.h"

#include <afxwin.h>

#include <iterator>

namespace {

// The colour formats in the order of their buttons.
constexpr int kFormats[] = { 1, 2, 3, 4 };

} // namespace

CPcdOptionsDlg::CPcdOptionsDlg(CLibraryLoader& library, HPCD image, CWnd* pParent)
    : CAnsweredDialog(IDD_PHOTOCD_OPTIONS, pParent), m_library(library), m_image(image)
{
}

void CPcdOptionsDlg::OnControlsReady()
{
    // The combo is talked to by messages: the window the dialog hands out is
    // a plain window object.
    if (GetDlgItem(IDC_PHOTOCD_RESOLUTION) == nullptr)
        return;
    auto current = m_library.GetEntryAs<PCDgetResolution_t>("PCDgetResolution");
    auto offered = m_library.GetEntryAs<PCDgetCount_t>("PCDgetCount");
    auto list = m_library.GetEntryAs<PCDlistResolution_t>("PCDlistResolution");
    if (current == nullptr || offered == nullptr || list == nullptr)
        return;
    // Matches no bit number, so no line is selected if the library does not fill it in.
    int resolution = -1;
    current(m_image, &resolution);
    DWORD mask = 0;
    int count = 0;
    if (offered(m_image, &mask, &count) != PCD_OK)
        return;
    // One line per resolution the mask offers, until the count is reached.
    int listed = 0;
    // The bit number is the resolution number: mask 0x16 with count 3 lists resolutions 1, 2 and
    // 4, and with count 2 it stops after 1 and 2.
    for (int i = 0; i < 32 && listed < count; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        ++listed;
        LONG width = 0, height = 0;
        list(m_image, i, &width, &height);
        CString line;
        line.Format(L"%d x %d", int(width), int(height));
        const LRESULT item = SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_ADDSTRING, 0,
                                                reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(line)));
        // Both combo errors, CB_ERR and CB_ERRSPACE, are negative; such a line is left out but
        // still counts as listed.
        if (item < 0)
            continue;
        // The position of a line says nothing about its resolution once the mask has gaps, so the
        // number travels with the item.
        SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_SETITEMDATA, WPARAM(item), i);
        if (i == resolution)
            SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_SETCURSEL, WPARAM(item), 0);
    }
}

void CPcdOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        // A format that is not in the table shows as the first button. Format 3 becomes button 2,
        // and button 2 is read back as format 3.
        m_nFormatButton = 0;
        for (int i = 0; i < int(std::size(kFormats)); ++i)
            if (kFormats[i] == m_nFormat)
                m_nFormatButton = i;
    }
    DDX_Radio(pDX, IDC_PHOTOCD_TRUE_COLOUR, m_nFormatButton);
    if (!pDX->m_bSaveAndValidate)
        return;
    // DDX_Radio gives -1 when no button is checked, and m_nFormat then keeps its value.
    if (m_nFormatButton >= 0 && m_nFormatButton < int(std::size(kFormats)))
        m_nFormat = kFormats[m_nFormatButton];
    if (GetDlgItem(IDC_PHOTOCD_RESOLUTION) == nullptr)
        return;
    // With no line selected this is CB_ERR, and m_nResolution stays as it was.
    const LRESULT chosen = SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_GETCURSEL, 0, 0);
    if (chosen >= 0)
        m_nResolution = int(SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_GETITEMDATA, WPARAM(chosen), 0));
}
