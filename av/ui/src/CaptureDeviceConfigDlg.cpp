/*
 * Lets the user choose which pins a capture device uses for capture and preview, and stores the
 * choice. The video or audio button fills the device list, the device fills m_config through a
 * capture filter, m_config supplies the media types, and the media type decides what the two pin
 * combos show. Picking a pin writes back into m_config, and DoOK passes that on to the registry.
 * The pin combos own heap copies of pin records through their item data, so they must be emptied
 * with ResetPinCombo.
 */
#include "AVUI/CaptureDeviceConfigDlg.h"

#include "AVUI/Module.h"
#include "export/capture/CaptureManager.h"
#include "export/graph/DXCreateCaptureFilter.h"

#include <captureif.h>

#include "CapturePagesRes.h"
#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

using Config = DX::CCaptureDeviceConfig;

CString ConfigText(UINT id)
{
    CResourceScope scope;
    return ResourceString(id);
}

struct Roles
{
    Config::CapturePin capture, preview;
    Config::List captureList, previewList;
};

// Indexed directly by MediaType, so the rows must keep the order of its values. The NoPin row is
// for no media type; its lists go unused, as PopulatePinCombo tests for NoMedia first.
constexpr Roles kRoles[] = {
    { Config::NoPin, Config::NoPin, Config::VideoCaptureList, Config::VideoPreviewList },
    { Config::VideoCapture, Config::VideoPreview, Config::VideoCaptureList, Config::VideoPreviewList },
    { Config::AudioCapture, Config::AudioPreview, Config::AudioCaptureList, Config::AudioPreviewList },
    { Config::InterleavedCapture, Config::InterleavedPreview, Config::InterleavedCaptureList,
      Config::InterleavedPreviewList },
};

// The item index must be valid: for a bad one GetItemData returns CB_ERR, or -1, which would pass
// for a pointer.
DX::CCapturePinInfo* PinOf(CComboBox& combo, int item)
{
    return reinterpret_cast<DX::CCapturePinInfo*>(combo.GetItemData(item));
}

} // namespace

BEGIN_MESSAGE_MAP(CCaptureDeviceConfigDlg, CDialog)
    ON_BN_CLICKED(IDC_AVUI_CFG_VIDEO, &CCaptureDeviceConfigDlg::OnClickedVideo)
    ON_BN_CLICKED(IDC_AVUI_CFG_AUDIO, &CCaptureDeviceConfigDlg::OnClickedAudio)
    ON_BN_CLICKED(IDC_AVUI_CFG_AUTOMATIC, &CCaptureDeviceConfigDlg::OnAutomatic)
    ON_CBN_SELENDOK(IDC_AVUI_CFG_DEVICE, &CCaptureDeviceConfigDlg::OnSelectDevice)
    ON_CBN_SELENDOK(IDC_AVUI_CFG_MEDIA, &CCaptureDeviceConfigDlg::OnSelectMedia)
    ON_CBN_SELENDOK(IDC_AVUI_CFG_CAPTURE, &CCaptureDeviceConfigDlg::OnSelectCapture)
    ON_CBN_SELENDOK(IDC_AVUI_CFG_PREVIEW, &CCaptureDeviceConfigDlg::OnSelectPreview)
END_MESSAGE_MAP()

CCaptureDeviceConfigDlg::CCaptureDeviceConfigDlg(CCaptureManager* manager, CWnd* parent)
    : CDialog(IDD_AVUI_CAPTURE_DEVICE_CONFIG, parent), m_manager(manager)
{
}

CCaptureDeviceConfigDlg::~CCaptureDeviceConfigDlg()
{
    TidyUp();
}

INT_PTR CCaptureDeviceConfigDlg::DoModal()
{
    CResourceScope scope;
    return CDialog::DoModal();
}

void CCaptureDeviceConfigDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_CFG_VIDEO, m_video);
    DDX_Control(pDX, IDC_AVUI_CFG_AUDIO, m_audio);
    DDX_Control(pDX, IDC_AVUI_CFG_DEVICE, m_device);
    DDX_Control(pDX, IDC_AVUI_CFG_MEDIA, m_media);
    DDX_Control(pDX, IDC_AVUI_CFG_AUTOMATIC, m_automatic);
    DDX_Control(pDX, IDC_AVUI_CFG_CAPTURE, m_capture);
    DDX_Control(pDX, IDC_AVUI_CFG_PREVIEW, m_preview);
    DDX_Control(pDX, IDOK, m_ok);
}

// The video button is checked first, as PopulateDevice and CreateFilter read it to pick the kind
// of device. m_modified is cleared before DoSelectDevice, which sets the OK button from it.
BOOL CCaptureDeviceConfigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_video.SetCheck(BST_CHECKED);
    PopulateDevice();
    SelectFirstDevice();
    m_modified = false;
    DoSelectDevice();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Devices

bool CCaptureDeviceConfigDlg::IsVideo() const
{
    return m_video.GetSafeHwnd() && m_video.GetCheck() == BST_CHECKED;
}

void CCaptureDeviceConfigDlg::PopulateDevice()
{
    CStringList names;
    if (m_manager) {
        if (IsVideo())
            m_manager->GetVideoCaptureDevices(names);
        else
            m_manager->GetAudioCaptureDevices(names);
    }
    m_device.ResetContent();
    for (POSITION at = names.GetHeadPosition(); at;)
        m_device.AddString(names.GetNext(at));
    m_device.EnableWindow(!names.IsEmpty());
}

void CCaptureDeviceConfigDlg::SelectFirstDevice()
{
    m_device.SetCurSel(m_device.GetCount() > 0 ? 0 : -1);
}

void CCaptureDeviceConfigDlg::OnClickedVideo()
{
    PopulateDevice();
    SelectFirstDevice();
    m_modified = false;
    DoSelectDevice();
}

void CCaptureDeviceConfigDlg::OnClickedAudio()
{
    // The same steps serve both buttons, because the kind is taken from the check state and not
    // from the handler.
    OnClickedVideo();
}

void CCaptureDeviceConfigDlg::OnSelectDevice()
{
    m_modified = false;
    DoSelectDevice();
}

Kernel::CPtr<DX::CDXCreateCaptureFilter> CCaptureDeviceConfigDlg::CreateFilter() const
{
    const int item = m_device.GetCurSel();
    if (item < 0)
        return nullptr;
    CString name;
    m_device.GetLBText(item, name);
    if (IsVideo())
        return new DX::CDXCreateVideoCaptureFilter(name, m_manager);
    return new DX::CDXCreateAudioCaptureFilter(name);
}

// Loads the pin lists and the configuration of the selected device; SetConfigFromDevice runs only
// after the lists were read successfully. UpdateMediaTypes follows in any case, so the combos are
// rebuilt even with no device selected.
void CCaptureDeviceConfigDlg::DoSelectDevice()
{
    Kernel::CPtr<DX::CDXCreateCaptureFilter> filter = CreateFilter();
    m_ok.EnableWindow(m_modified);
    if (!filter)
        m_config.Reset();
    else if (SUCCEEDED(m_config.PopulateLists(filter.Get())))
        m_config.SetConfigFromDevice(filter.Get());
    UpdateMediaTypes();
}

// ---------------------------------------------------------------------------
// Media types and pins

CCaptureDeviceConfigDlg::MediaType CCaptureDeviceConfigDlg::GetCurrentMediaType() const
{
    const int item = m_media.GetSafeHwnd() ? m_media.GetCurSel() : -1;
    if (item < 0)
        return NoMedia;
    CString text;
    m_media.GetLBText(item, text);
    // The type is recognized by its text, so these must be the same strings that
    // PopulateMediaTypesCombo adds, and they must differ from one another.
    if (text == ConfigText(IDS_AVUI_MEDIA_VIDEO))
        return VideoMedia;
    if (text == ConfigText(IDS_AVUI_MEDIA_AUDIO))
        return AudioMedia;
    if (text == ConfigText(IDS_AVUI_MEDIA_INTERLEAVED))
        return InterleavedMedia;
    return NoMedia;
}

Config::CapturePin CCaptureDeviceConfigDlg::GetCapturePin() const
{
    return kRoles[GetCurrentMediaType()].capture;
}

Config::CapturePin CCaptureDeviceConfigDlg::GetPreviewPin() const
{
    return kRoles[GetCurrentMediaType()].preview;
}

Config::List CCaptureDeviceConfigDlg::GetCaptureList() const
{
    return kRoles[GetCurrentMediaType()].captureList;
}

Config::List CCaptureDeviceConfigDlg::GetPreviewList() const
{
    return kRoles[GetCurrentMediaType()].previewList;
}

int CCaptureDeviceConfigDlg::GetPinCount(Config::List list)
{
    const std::list<DX::CCapturePinInfo>* pins = m_config.GetList(list);
    return pins ? static_cast<int>(pins->size()) : 0;
}

// Offers a type only if the device has a pin for it in either list. Interleaved is added first, so
// in an unsorted combo it is the one UpdateMediaTypes selects.
void CCaptureDeviceConfigDlg::PopulateMediaTypesCombo()
{
    m_media.ResetContent();
    struct Kind { Config::List capture, preview; UINT text; };
    for (const Kind& kind : { Kind { Config::InterleavedCaptureList, Config::InterleavedPreviewList,
                                     IDS_AVUI_MEDIA_INTERLEAVED },
                              Kind { Config::VideoCaptureList, Config::VideoPreviewList, IDS_AVUI_MEDIA_VIDEO },
                              Kind { Config::AudioCaptureList, Config::AudioPreviewList, IDS_AVUI_MEDIA_AUDIO } })
        if (GetPinCount(kind.capture) + GetPinCount(kind.preview) > 0)
            m_media.AddString(ConfigText(kind.text));
    m_media.EnableWindow(m_media.GetCount() > 0 && m_config.IsManualConfig());
}

void CCaptureDeviceConfigDlg::UpdateMediaTypes()
{
    PopulateMediaTypesCombo();
    m_media.SetCurSel(m_media.GetCount() > 0 ? 0 : -1);
    m_automatic.EnableWindow(m_media.GetCount() > 0);
    m_automatic.SetCheck(m_config.IsManualConfig() ? BST_UNCHECKED : BST_CHECKED);
    // SetCurSel sends no notification, so the pin combos are brought up to date by hand.
    OnSelectMedia();
}

// Each combo leaves out the pin held by the other role, so that one pin is not offered for both.
// The exclusions come from m_config, which is why both lists can be filled before anything is
// selected.
void CCaptureDeviceConfigDlg::OnSelectMedia()
{
    PopulatePinCombo(m_capture, GetCaptureList(), GetPreviewPin());
    PopulatePinCombo(m_preview, GetPreviewList(), GetCapturePin());
    SelectPinComboItem(m_capture, GetCapturePin());
    SelectPinComboItem(m_preview, GetPreviewPin());
}

// Frees the pin copies before ResetContent drops the pointers to them. Without a window the items
// cannot be reached, so call it while the combo still exists.
void CCaptureDeviceConfigDlg::ResetPinCombo(CComboBox& combo)
{
    if (!combo.GetSafeHwnd())
        return;
    for (int i = 0; i < combo.GetCount(); ++i)
        delete PinOf(combo, i);
    combo.ResetContent();
}

void CCaptureDeviceConfigDlg::PopulatePinCombo(CComboBox& combo, Config::List list, Config::CapturePin excluded)
{
    ResetPinCombo(combo);
    std::list<DX::CCapturePinInfo> pins;
    if (GetCurrentMediaType() != NoMedia && m_config.GetAvailablePins(list, excluded, pins) && !pins.empty()) {
        for (const DX::CCapturePinInfo& pin : pins)
            AddPinComboItem(combo, pin);
        // An empty record serves as the choice of no pin; picking it makes SetPin overwrite the
        // role with an empty pin.
        AddPinComboItem(combo, DX::CCapturePinInfo());
    }
    combo.EnableWindow(combo.GetCount() > 0 && m_config.IsManualConfig());
}

void CCaptureDeviceConfigDlg::AddPinComboItem(CComboBox& combo, const DX::CCapturePinInfo& pin)
{
    CString text = pin.GetId();
    const GUID* category = pin.GetCategory();
    if (category && *category == PIN_CATEGORY_CAPTURE)
        text.Format(ConfigText(IDS_AVUI_PIN_CAPTURE), pin.GetId().GetString());
    else if (category && *category == PIN_CATEGORY_PREVIEW)
        text.Format(ConfigText(IDS_AVUI_PIN_PREVIEW), pin.GetId().GetString());
    if (text.IsEmpty())
        text = ConfigText(IDS_AVUI_NONE);
    const int item = combo.AddString(text);
    // The item needs its own copy because the list in PopulatePinCombo dies with that call. If
    // AddString failed, no item could hold the copy and ResetPinCombo would not find it to delete.
    if (item >= 0)
        combo.SetItemData(item, reinterpret_cast<DWORD_PTR>(new DX::CCapturePinInfo(pin)));
}

// Finds the entry by comparing pin records, not by position, as exclusions and sorting shift the
// items. With no role, no pin or no match the combo shows nothing.
void CCaptureDeviceConfigDlg::SelectPinComboItem(CComboBox& combo, Config::CapturePin role)
{
    combo.SetCurSel(-1);
    const DX::CCapturePinInfo* chosen = m_config.GetCapturePin(role);
    if (role == Config::NoPin || !chosen)
        return;
    for (int i = 0; i < combo.GetCount(); ++i)
        if (const DX::CCapturePinInfo* pin = PinOf(combo, i); pin && *pin == *chosen) {
            combo.SetCurSel(i);
            return;
        }
}

// Overwrites the record inside m_config through the returned pointer, so the choice counts there
// at once but reaches the registry only in DoOK.
void CCaptureDeviceConfigDlg::SetPin(CComboBox& combo, Config::CapturePin role)
{
    const int item = combo.GetCurSel();
    DX::CCapturePinInfo* target = m_config.GetCapturePin(role);
    if (item < 0 || !target)
        return;
    if (const DX::CCapturePinInfo* pin = PinOf(combo, item))
        *target = *pin;
}

// SetPin comes first, since the preview list is rebuilt without the pin just chosen. The rebuild
// also clears the preview selection, which is then restored from m_config.
void CCaptureDeviceConfigDlg::OnSelectCapture()
{
    SetPin(m_capture, GetCapturePin());
    PopulatePinCombo(m_preview, GetPreviewList(), GetCapturePin());
    SelectPinComboItem(m_preview, GetPreviewPin());
    m_modified = true;
    m_ok.EnableWindow(TRUE);
}

void CCaptureDeviceConfigDlg::OnSelectPreview()
{
    SetPin(m_preview, GetPreviewPin());
    PopulatePinCombo(m_capture, GetCaptureList(), GetPreviewPin());
    SelectPinComboItem(m_capture, GetCapturePin());
    m_modified = true;
    m_ok.EnableWindow(TRUE);
}

// Flips the mode. Going manual unlocks the combos but does not enable OK; picking a pin does.
// Going back to automatic asks first, because a yes stores the change right away and reloads from
// the device. A no puts both the flag and the check box back.
void CCaptureDeviceConfigDlg::OnAutomatic()
{
    m_config.SetManualConfig(!m_config.IsManualConfig());
    if (m_config.IsManualConfig()) {
        UpdateMediaTypes();
        return;
    }
    CResourceScope scope;
    if (AfxMessageBox(ResourceString(IDS_AVUI_REMOVE_CUSTOM_CONFIG), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        DoOK();
        DoSelectDevice();
    } else {
        m_config.SetManualConfig(true);
        m_automatic.SetCheck(BST_UNCHECKED);
    }
}

// ---------------------------------------------------------------------------
// Closing

void CCaptureDeviceConfigDlg::DoOK()
{
    // Nothing is stored unless the filter can be created; m_modified and the OK button then stay
    // as they were.
    Kernel::CPtr<DX::CDXCreateCaptureFilter> filter = CreateFilter();
    if (!filter || FAILED(filter->Create()))
        return;
    m_config.UpdateRegistry(filter.Get());
    m_modified = false;
    m_ok.EnableWindow(FALSE);
}

void CCaptureDeviceConfigDlg::OnOK()
{
    DoOK();
    CDialog::OnOK();
    // CDialog::OnOK only marks the dialog for closing, so the combos still exist and their pin
    // copies can be freed. After DoModal has returned, ResetPinCombo would find no windows. The
    // same holds for OnCancel.
    TidyUp();
}

void CCaptureDeviceConfigDlg::OnCancel()
{
    CDialog::OnCancel();
    TidyUp();
}

void CCaptureDeviceConfigDlg::TidyUp()
{
    ResetPinCombo(m_capture);
    ResetPinCombo(m_preview);
}

} // namespace QuarnAV::UI
