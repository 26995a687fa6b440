#include "AVUI/CaptureBindings.h"

#include "AVUI/CaptureOptionPages.h"
#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "engine/formats/StandardVideoRender.h"
#include "export/capture/CaptureManager.h"
#include "export/dx/FourCC.h"
#include "export/options/GraphOptionIds.h"
#include "export/options/GraphOptions.h"

#include <Common/FileName.h>
#include <captureif.h>

#include "CapturePagesRes.h"
#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

constexpr long kPrefixTypingDelay = 1000;

int DeviceCount(CCaptureManager* manager, bool video)
{
    if (!manager)
        return 0;
    CStringList names;
    if (video)
        manager->GetVideoCaptureDevices(names);
    else
        manager->GetAudioCaptureDevices(names);
    return static_cast<int>(names.GetCount());
}

} // namespace

// ---------------------------------------------------------------------------
// Enumeration texts

CString AnalogVideoStandardText(long value)
{
    struct Name { long value; const wchar_t* text; };
    static const Name names[] = {
        { AnalogVideo_NTSC_M, L"NTSC M" },       { AnalogVideo_NTSC_M_J, L"NTSC M J" },
        { AnalogVideo_NTSC_433, L"NTSC 4.43" },  { AnalogVideo_PAL_B, L"PAL B" },
        { AnalogVideo_PAL_D, L"PAL D" },         { AnalogVideo_PAL_G, L"PAL G" },
        { AnalogVideo_PAL_H, L"PAL H" },         { AnalogVideo_PAL_I, L"PAL I" },
        { AnalogVideo_PAL_M, L"PAL M" },         { AnalogVideo_PAL_N, L"PAL N" },
        { AnalogVideo_PAL_60, L"PAL 60" },       { AnalogVideo_SECAM_B, L"SECAM B" },
        { AnalogVideo_SECAM_D, L"SECAM D" },     { AnalogVideo_SECAM_G, L"SECAM G" },
        { AnalogVideo_SECAM_H, L"SECAM H" },     { AnalogVideo_SECAM_K, L"SECAM K" },
        { AnalogVideo_SECAM_K1, L"SECAM K1" },   { AnalogVideo_SECAM_L, L"SECAM L" },
        { AnalogVideo_SECAM_L1, L"SECAM L1" },   { AnalogVideo_PAL_N_COMBO, L"PAL N Combo" },
    };
    for (const Name& name : names)
        if (name.value == value)
            return name.text;
    return CString();
}

CString ConnectorTypeText(long value)
{
    struct Name { long value; const wchar_t* text; };
    static const Name names[] = {
        { PhysConn_Video_Tuner, L"Tuner" },          { PhysConn_Video_Composite, L"Composite" },
        { PhysConn_Video_SVideo, L"S-Video" },       { PhysConn_Video_RGB, L"RGB" },
        { PhysConn_Video_YRYBY, L"Component" },      { PhysConn_Video_SerialDigital, L"Serial digital" },
        { PhysConn_Video_ParallelDigital, L"Parallel digital" }, { PhysConn_Video_SCSI, L"SCSI" },
        { PhysConn_Video_AUX, L"AUX" },              { PhysConn_Video_1394, L"1394" },
        { PhysConn_Video_USB, L"USB" },              { PhysConn_Video_VideoDecoder, L"Video decoder" },
        { PhysConn_Video_VideoEncoder, L"Video encoder" }, { PhysConn_Video_SCART, L"SCART" },
        { PhysConn_Video_Black, L"Black" },
    };
    for (const Name& name : names)
        if (name.value == value)
            return name.text;
    return CString();
}

CString OutputStandardText(long value)
{
    return TextFromEnum(static_cast<QuarnAnalogVideoStandardOutput>(value), 0);
}

CString FourCCText(long value)
{
    const CFourCC format(static_cast<QuarnFourCC>(value));
    if (value < 0 || value >= QuarnFourCC_Count || format.GetFourCC() == 0 && format.GetBpp() == 0) {
        CResourceScope scope;
        return ResourceString(IDS_AVUI_FOURCC_UNKNOWN);
    }
    CString text;
    const DWORD code = format.GetFourCC();
    if (code == 0 || code == 3) {
        text.Format(L"RGB %u", format.GetBpp());
        return text;
    }
    for (int i = 0; i < 4; ++i) {
        const wchar_t c = static_cast<wchar_t>((code >> (8 * i)) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : L'?';
    }
    return text;
}

// ---------------------------------------------------------------------------
// Capture switches and devices

CUpdateGraphControlCapture::CUpdateGraphControlCapture(CGraphOptionPage& page, UINT controlId, const GUID& option,
                                                       CCaptureManager* manager, bool video)
    : CUpdateGraphControlCheckBox(page, controlId, option), m_manager(manager), m_video(video)
{
}

void CUpdateGraphControlCapture::Enable(bool enable)
{
    const bool free = m_manager && !m_manager->IsCapturingDV() && DeviceCount(m_manager.Get(), m_video) > 0;
    CUpdateGraphControlCheckBox::Enable(enable && free);
}

CUpdateGraphControlCaptureFilterName::CUpdateGraphControlCaptureFilterName(CGraphOptionPage& page, UINT controlId,
                                                                           const GUID& option,
                                                                           CCaptureManager* manager, bool video)
    : CUpdateGraphControlComboString(page, controlId, option), m_manager(manager), m_video(video)
{
}

bool CUpdateGraphControlCaptureFilterName::FillList()
{
    m_combo.ResetContent();
    m_values.RemoveAll();
    if (!m_manager)
        return false;
    if (m_video)
        m_manager->GetVideoCaptureDevices(m_values);
    else
        m_manager->GetAudioCaptureDevices(m_values);
    if (m_values.IsEmpty())
        return false;
    int index = 0;
    for (POSITION at = m_values.GetHeadPosition(); at; ++index) {
        const int item = m_combo.AddString(m_values.GetNext(at));
        m_combo.SetItemData(item, static_cast<DWORD_PTR>(index));
    }
    CString current;
    CGraphOptions* options = Options();
    if (options)
        options->Get(m_option, current);
    const int found = current.IsEmpty() ? -1 : m_combo.FindStringExact(-1, current);
    m_combo.SetCurSel(found >= 0 ? found : 0);
    return true;
}

void CUpdateGraphControlCaptureFilterName::UpdateGraph()
{
    CGraphOptions* options = Options();
    const int item = m_combo.GetSafeHwnd() ? m_combo.GetCurSel() : -1;
    if (!options || item < 0)
        return;
    if (POSITION at = m_values.FindIndex(static_cast<INT_PTR>(m_combo.GetItemData(item))))
        options->Set(m_option, m_values.GetAt(at).GetString());
}

CString CUpdateGraphControlMediaId::FormatValue(long value)
{
    CString name = TextFromEnum(static_cast<QuarnOutputMediaId>(value), 0);
    CResourceScope scope;
    if (name.IsEmpty())
        name = ResourceString(IDS_AVUI_MEDIA_UNKNOWN);
    long standard = 0;
    CGraphOptions* options = Options();
    if (!options || options->Get(GO_OutputStandard, standard) < 0)
        return name;
    const tagVideoRender* render = GetStandardVideoRender(static_cast<QuarnAnalogVideoStandardOutput>(standard),
                                                          static_cast<QuarnOutputMediaId>(value));
    if (!render)
        return name;
    CString text;
    text.Format(ResourceString(IDS_AVUI_MEDIA_WITH_SIZE), name.GetString(), render->width, render->height);
    return text;
}

// ---------------------------------------------------------------------------
// The prefix

BEGIN_MESSAGE_MAP(CFileNameEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

void CFileNameEdit::OnChar(UINT character, UINT repeat, UINT flags)
{
    if (QCFileName::GetInvalidCharacters(false).Find(static_cast<wchar_t>(character)) >= 0)
        return;
    CEdit::OnChar(character, repeat, flags);
}

CUpdateCapturePrefix::CUpdateCapturePrefix(CCaptureAudioQuickStartPage& page, UINT controlId)
    : CUpdateGraphControl(page, controlId, GUID_NULL), m_quickStart(page)
{
}

void CUpdateCapturePrefix::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, m_id, m_edit);
}

void CUpdateCapturePrefix::UpdateControl()
{
    if (!m_edit.GetSafeHwnd())
        return;
    const CString prefix = m_quickStart.GetPrefix();
    CString shown;
    m_edit.GetWindowText(shown);
    if (shown != prefix)
        m_edit.SetWindowText(prefix);
    Enable(true);
}

void CUpdateCapturePrefix::UpdateGraph()
{
    if (!m_edit.GetSafeHwnd())
        return;
    CString typed;
    m_edit.GetWindowText(typed);
    if (m_quickStart.SetPrefix(typed))
        return;
    // Refused (or no list): the prefix in force stays, and shows again.
    if (typed != m_quickStart.GetPrefix()) {
        ::MessageBeep(MB_ICONWARNING);
        m_page.UpdateControl(*this);
    }
}

LRESULT CUpdateCapturePrefix::OnWindowProc(UINT message, WPARAM wParam, LPARAM)
{
    if (IsCommand(message, wParam, EN_CHANGE)) {
        m_page.Notify(kPrefixTypingDelay, this);
        return 1;
    }
    if (IsCommand(message, wParam, EN_KILLFOCUS) && m_page.IsUpdatePending()) {
        m_page.Refresh();
        return 1;
    }
    return 0;
}

void CUpdateCapturePrefix::Enable(bool enable)
{
    if (!m_edit.GetSafeHwnd())
        return;
    bool capturing = false;
    CGraphOptions* options = Options();
    if (!options || options->Get(GO_Recording, capturing) < 0)
        capturing = false;
    m_edit.EnableWindow(enable && !capturing);
}

} // namespace QuarnAV::UI
