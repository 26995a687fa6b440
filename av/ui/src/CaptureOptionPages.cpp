#include "AVUI/CaptureOptionPages.h"

#include "AVUI/CaptureTab.h"
#include "AVUI/Module.h"
#include "export/capture/CaptureManager.h"
#include "export/capture/CapturedMedia.h"
#include "export/capture/DXDeviceSelector.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Common/FileName.h>
#include <shlobj.h>

#include "CapturePagesRes.h"
#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

CString CapturePageName(UINT id)
{
    CResourceScope scope;
    return ResourceString(id);
}

// Writes the settings of the set's own kind into the manager's option set.
template <class Settings>
long InitialiseWith(CCaptureManager& manager, const Settings& settings)
{
    settings.SetOptions(manager.GetCaptureOptions());
    return manager.InitialiseCapturer();
}

} // namespace

// ---------------------------------------------------------------------------
// The page sets

CCaptureOptionPages::CCaptureOptionPages(CCaptureManager* manager) : m_manager(manager) {}

CGraphOptions* CCaptureOptionPages::GetOptions() const
{
    return m_manager ? m_manager->GetCaptureOptions() : nullptr;
}

bool CAviCaptureOptionPages::BuildPages()
{
    CCaptureManager* manager = m_manager.Get();
    AddPage(new CCaptureVideoQuickStartPage(*this, manager));
    AddPage(new CCaptureVideoPage(*this, manager));
    AddPage(new CCaptureAviVideoFormatPage(*this, manager));
    AddPage(new CCaptureVideoControlPage(*this, manager));
    AddPage(new CCaptureAudioPage(*this, manager));
    AddPage(new CCaptureAviAudioFormatPage(*this, manager));
    AddPage(new CCaptureAudioControlPage(*this, manager));
    AddPage(new CCaptureAviAdvancedPage(*this, manager));
    return true;
}

void CAviCaptureOptionPages::SetCaptureSettings(const CCaptureSettings& settings)
{
    static_cast<CCaptureSettings&>(m_settings) = settings;
}

long CAviCaptureOptionPages::CreateGraph()
{
    if (!m_manager)
        return E_FAIL;
    CString video = m_settings.GetVideoCaptureFilterName();
    CString audio = m_settings.GetAudioCaptureFilterName();
    bool hasAudio = false;
    bool isDV = false;
    if (video.IsEmpty())
        DX::CDXDeviceSelector::GetDefaultVideoCaptureDevice(video, hasAudio, isDV);
    else
        DX::CDXDeviceSelector::ValidateVideoCaptureDevice(video, hasAudio, isDV);
    if (audio.IsEmpty())
        DX::CDXDeviceSelector::GetDefaultAudioCaptureDevice(audio);
    else
        DX::CDXDeviceSelector::ValidateAudioCaptureDevice(audio);
    if (video.IsEmpty() && audio.IsEmpty())
        return 0;
    m_settings.SetVideoCaptureFilterName(video);
    if (!video.IsEmpty() && (hasAudio || isDV))
        audio = video;
    m_settings.SetAudioCaptureFilterName(audio);
    if (video.IsEmpty() || !isDV) {
        if (video.IsEmpty()) {
            m_settings.SetCaptureVideo(false);
            m_settings.SetPreviewVideo(false);
        }
        if (audio.IsEmpty()) {
            m_settings.SetCaptureAudio(false);
            m_settings.SetPreviewAudio(false);
        }
        m_manager->CreateAviCapturer();
    } else {
        m_settings.SetCaptureVideo(true);
        m_settings.SetPreviewVideo(true);
        m_settings.SetCaptureAudio(true);
        m_settings.SetPreviewAudio(true);
        m_manager->CreateDVCapturer();
    }
    return InitialiseWith(*m_manager, m_settings);
}

bool CAviCaptureOptionPages::DestroyGraph()
{
    if (m_manager)
        m_manager->ReleaseCapturer();
    return true;
}

bool CWavCaptureOptionPages::BuildPages()
{
    CCaptureManager* manager = m_manager.Get();
    AddPage(new CCaptureAudioQuickStartPage(*this, manager));
    AddPage(new CCaptureAudioPage(*this, manager));
    AddPage(new CCaptureAviAudioFormatPage(*this, manager));
    AddPage(new CCaptureAudioControlPage(*this, manager));
    AddPage(new CCaptureWavAdvancedPage(*this, manager));
    return true;
}

void CWavCaptureOptionPages::SetCaptureSettings(const CCaptureSettings& settings)
{
    static_cast<CCaptureSettings&>(m_settings) = settings;
}

long CWavCaptureOptionPages::CreateGraph()
{
    if (!m_manager)
        return E_FAIL;
    CString audio = m_settings.GetAudioCaptureFilterName();
    if (audio.IsEmpty())
        DX::CDXDeviceSelector::GetDefaultAudioCaptureDevice(audio);
    else
        DX::CDXDeviceSelector::ValidateAudioCaptureDevice(audio);
    if (audio.IsEmpty())
        return 0;
    m_settings.SetAudioCaptureFilterName(audio);
    m_manager->CreateWavCapturer();
    return InitialiseWith(*m_manager, m_settings);
}

bool CWavCaptureOptionPages::DestroyGraph()
{
    if (m_manager)
        m_manager->ReleaseCapturer();
    return true;
}

// ---------------------------------------------------------------------------
// Pages

CCapturePage::CCapturePage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CGraphOptionPage(pages), m_set(pages), m_manager(manager)
{
}

bool CCapturePage::IsCapturing() const
{
    CGraphOptions* options = GetOptions();
    bool capturing = false;
    if (options && options->Get(GO_Recording, capturing) < 0)
        capturing = false;
    return options && capturing;
}

BEGIN_MESSAGE_MAP(CCaptureDevicePage, CCapturePage)
    ON_BN_CLICKED(IDC_AVUI_CAP_SOURCE_PROPERTIES, &CCaptureDevicePage::OnSource)
    ON_BN_CLICKED(IDC_AVUI_CAP_FORMAT_PROPERTIES, &CCaptureDevicePage::OnFormat)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CAP_SOURCE_PROPERTIES, &CCaptureDevicePage::OnUpdateSource)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CAP_FORMAT_PROPERTIES, &CCaptureDevicePage::OnUpdateFormat)
END_MESSAGE_MAP()

CCaptureDevicePage::CCaptureDevicePage(CCaptureOptionPages& pages, CCaptureManager* manager, bool video)
    : CCapturePage(pages, manager), m_video(video)
{
}

void CCaptureDevicePage::OnSource()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_AVUI_DEVICE_PROPERTIES, m_video ? 1 : 0, 0);
}

void CCaptureDevicePage::OnFormat()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_AVUI_DEVICE_PROPERTIES, m_video ? 1 : 0, 1);
}

void CCaptureDevicePage::OnUpdateSource(CCmdUI* ui)
{
    ui->Enable(m_manager && m_manager->CanShowDeviceProperties(m_video, false));
}

void CCaptureDevicePage::OnUpdateFormat(CCmdUI* ui)
{
    ui->Enable(m_manager && m_manager->CanShowDeviceProperties(m_video, true));
}

CCaptureVideoPage::CCaptureVideoPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCaptureDevicePage(pages, manager, true),
      m_capture(*this, IDC_AVUI_CAP_CAPTURE_VIDEO, GO_IncludeVideo, manager, true),
      m_preview(*this, IDC_AVUI_CAP_PREVIEW_VIDEO, GO_PreviewVideo, manager, true),
      m_source(*this, IDC_AVUI_CAP_VIDEO_SOURCE, GO_VideoDevice, manager, true),
      m_standard(*this, IDC_AVUI_CAP_VIDEO_STANDARD, GO_VideoStandard, &AnalogVideoStandardText),
      m_input(*this, IDC_AVUI_CAP_VIDEO_INPUT, GO_VideoInput, &ConnectorTypeText)
{
    AddControl(&m_capture);
    AddControl(&m_preview);
    AddControl(&m_source);
    AddControl(&m_standard);
    AddControl(&m_input);
}

CString CCaptureVideoPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_VIDEO);
}

UINT CCaptureVideoPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_VIDEO;
}

CCaptureAviVideoFormatPage::CCaptureAviVideoFormatPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCapturePage(pages, manager), m_media(*this, IDC_AVUI_CAP_MEDIA, GO_OutputMediaId),
      m_standard(*this, IDC_AVUI_CAP_OUTPUT_STANDARD, GO_OutputStandard, &OutputStandardText),
      m_fourCC(*this, IDC_AVUI_CAP_FOURCC, GO_VideoFourCC, &FourCCText),
      m_codec(*this, IDC_AVUI_VIDEO_CODEC, GO_VideoCompressor),
      m_quality(*this, IDC_AVUI_QUALITY_EDIT, IDC_AVUI_QUALITY_SLIDER, GO_VideoQuality, 0.01, 2)
{
    AddControl(&m_media);
    AddControl(&m_standard);
    AddControl(&m_fourCC);
    AddControl(&m_codec);
    AddControl(&m_quality);
}

CString CCaptureAviVideoFormatPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_FORMAT);
}

UINT CCaptureAviVideoFormatPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_VIDEO_FORMAT;
}

CCaptureVideoControlPage::CCaptureVideoControlPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCapturePage(pages, manager),
      m_brightness(*this, IDC_AVUI_CAP_BRIGHTNESS_EDIT, IDC_AVUI_CAP_BRIGHTNESS_SLIDER, GO_Brightness),
      m_contrast(*this, IDC_AVUI_CAP_CONTRAST_EDIT, IDC_AVUI_CAP_CONTRAST_SLIDER, GO_Contrast),
      m_saturation(*this, IDC_AVUI_CAP_SATURATION_EDIT, IDC_AVUI_CAP_SATURATION_SLIDER, GO_Saturation)
{
    AddControl(&m_brightness);
    AddControl(&m_contrast);
    AddControl(&m_saturation);
}

CString CCaptureVideoControlPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_CONTROL);
}

UINT CCaptureVideoControlPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_VIDEO_CONTROL;
}

CCaptureAudioPage::CCaptureAudioPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCaptureDevicePage(pages, manager, false),
      m_capture(*this, IDC_AVUI_CAP_CAPTURE_AUDIO, GO_IncludeAudio, manager, false),
      m_preview(*this, IDC_AVUI_CAP_PREVIEW_AUDIO, GO_PreviewAudio, manager, false),
      m_source(*this, IDC_AVUI_CAP_AUDIO_SOURCE, GO_AudioDevice, manager, false),
      m_input(*this, IDC_AVUI_CAP_AUDIO_INPUT, GO_AudioInputSource)
{
    AddControl(&m_capture);
    AddControl(&m_preview);
    AddControl(&m_source);
    AddControl(&m_input);
}

CString CCaptureAudioPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_AUDIO);
}

UINT CCaptureAudioPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_AUDIO;
}

// The device's own format is free whatever codec is chosen.
CCaptureAviAudioFormatPage::CCaptureAviAudioFormatPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCapturePage(pages, manager), m_channels(*this, IDC_AVUI_CHANNELS, GO_DeviceAudioChannels, true),
      m_bits(*this, IDC_AVUI_BITS, GO_DeviceAudioBitdepth, true),
      m_sampling(*this, IDC_AVUI_SAMPLING, GO_DeviceAudioSamplingRate, true),
      m_codec(*this, IDC_AVUI_AUDIO_CODEC, GO_AudioCompressor)
{
    AddControl(&m_channels);
    AddControl(&m_bits);
    AddControl(&m_sampling);
    AddControl(&m_codec);
}

CString CCaptureAviAudioFormatPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_FORMAT);
}

UINT CCaptureAviAudioFormatPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_AUDIO_FORMAT;
}

CCaptureAudioControlPage::CCaptureAudioControlPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCapturePage(pages, manager), m_mono(*this, IDC_AVUI_CAP_MONO, GO_Mono),
      m_loudness(*this, IDC_AVUI_CAP_LOUDNESS, GO_Loudness),
      m_volume(*this, IDC_AVUI_CAP_VOLUME_EDIT, IDC_AVUI_CAP_VOLUME_SLIDER, GO_MixLevel, 0.01, 2),
      m_balance(*this, IDC_AVUI_CAP_BALANCE_EDIT, IDC_AVUI_CAP_BALANCE_SLIDER, GO_Pan, 0.01, 2),
      m_treble(*this, IDC_AVUI_CAP_TREBLE_EDIT, IDC_AVUI_CAP_TREBLE_SLIDER, GO_Treble, 0.01, 2),
      m_bass(*this, IDC_AVUI_CAP_BASS_EDIT, IDC_AVUI_CAP_BASS_SLIDER, GO_Bass, 0.01, 2)
{
    AddControl(&m_mono);
    AddControl(&m_loudness);
    AddControl(&m_volume);
    AddControl(&m_balance);
    AddControl(&m_treble);
    AddControl(&m_bass);
}

CString CCaptureAudioControlPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_CONTROL);
}

UINT CCaptureAudioControlPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_AUDIO_CONTROL;
}

BEGIN_MESSAGE_MAP(CCaptureWavAdvancedPage, CCapturePage)
    ON_BN_CLICKED(IDC_AVUI_CAP_CONFIGURE, &CCaptureWavAdvancedPage::OnConfigure)
END_MESSAGE_MAP()

CString CCaptureWavAdvancedPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_PAGE_ADVANCED);
}

UINT CCaptureWavAdvancedPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_WAV_ADVANCED;
}

void CCaptureWavAdvancedPage::OnConfigure()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_AVUI_CONFIG_CAPTURE_DEVICE, 0, 0);
}

CCaptureAviAdvancedPage::CCaptureAviAdvancedPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCaptureWavAdvancedPage(pages, manager), m_version1(*this, IDC_AVUI_VERSION1, GO_CompatibleAvi),
      m_interleave(*this, IDC_AVUI_INTERLEAVE_EDIT, IDC_AVUI_INTERLEAVE_SLIDER, GO_InterleaveRate)
{
    AddControl(&m_version1);
    AddControl(&m_interleave);
}

UINT CCaptureAviAdvancedPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_AVI_ADVANCED;
}

// ---------------------------------------------------------------------------
// Quick start

BEGIN_MESSAGE_MAP(CCaptureAudioQuickStartPage, CCapturePage)
    ON_BN_CLICKED(IDC_AVUI_CAP_BROWSE_FOLDER, &CCaptureAudioQuickStartPage::OnBrowseFolder)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CAP_BROWSE_FOLDER, &CCaptureAudioQuickStartPage::OnUpdateBrowseFolder)
END_MESSAGE_MAP()

CCaptureAudioQuickStartPage::CCaptureAudioQuickStartPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCapturePage(pages, manager),
      m_captureAudio(*this, IDC_AVUI_CAP_CAPTURE_AUDIO, GO_IncludeAudio, manager, false),
      m_audioSource(*this, IDC_AVUI_CAP_AUDIO_SOURCE, GO_AudioDevice, manager, false),
      m_audioInput(*this, IDC_AVUI_CAP_AUDIO_INPUT, GO_AudioInputSource), m_prefix(*this, IDC_AVUI_CAP_PREFIX)
{
    AddControl(&m_captureAudio);
    AddControl(&m_audioSource);
    AddControl(&m_audioInput);
    AddControl(&m_prefix);
}

CString CCaptureAudioQuickStartPage::GetPageName() const
{
    return CapturePageName(IDS_AVUI_BASIC_SETTINGS);
}

UINT CCaptureAudioQuickStartPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_AUDIO_QUICK;
}

BOOL CCaptureAudioQuickStartPage::OnInitDialog()
{
    if (auto* tab = dynamic_cast<CCaptureAVTabDialog*>(GetParent())) {
        m_media = tab->GetCapturedMedia();
        if (m_media)
            m_folder = m_media->GetPath();
    }
    const BOOL result = CCapturePage::OnInitDialog();
    UpdateNextFile();
    return result;
}

void CCaptureAudioQuickStartPage::DoDataExchange(CDataExchange* pDX)
{
    CCapturePage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AVUI_CAP_FOLDER, m_folder);
}

CString CCaptureAudioQuickStartPage::GetPrefix() const
{
    return m_media ? m_media->GetPrefix() : CString();
}

bool CCaptureAudioQuickStartPage::SetPrefix(const CString& prefix)
{
    if (!m_media)
        return false;
    if (prefix.CompareNoCase(m_media->GetPrefix()) == 0)
        return true;
    if (FAILED(m_media->SetPrefix(prefix)))
        return false;
    TakeNextCaptureFile();
    return true;
}

bool CCaptureAudioQuickStartPage::SetFolder(const CString& folder)
{
    m_folder = folder;
    if (GetSafeHwnd())
        SetDlgItemText(IDC_AVUI_CAP_FOLDER, m_folder);
    if (!m_media || FAILED(m_media->SetPath(folder)))
        return false;
    TakeNextCaptureFile();
    return true;
}

void CCaptureAudioQuickStartPage::TakeNextCaptureFile()
{
    CCapturedMedia* next = nullptr;
    if (m_media && SUCCEEDED(m_media->GetCapturedMedia(m_set.GetFileExtension(), &next)) && next) {
        if (CGraphOptions* options = GetOptions())
            options->Set(GO_FileName, next->GetPathName().GetString());
    }
    UpdateNextFile();
}

CString CCaptureAudioQuickStartPage::GetNextFileText() const
{
    CGraphOptions* options = GetOptions();
    CString path;
    if (!options || options->Get(GO_FileName, path) < 0)
        return CString();
    return QCFileName::GetTitle(path);
}

void CCaptureAudioQuickStartPage::OnGraphBuilt(long hr)
{
    CCapturePage::OnGraphBuilt(hr);
    UpdateNextFile();
}

void CCaptureAudioQuickStartPage::UpdateNextFile()
{
    if (GetSafeHwnd())
        SetDlgItemText(IDC_AVUI_CAP_NEXT_FILE, GetNextFileText());
}

void CCaptureAudioQuickStartPage::OnBrowseFolder()
{
    if (!UpdateData(TRUE))
        return;
    CResourceScope scope;
    const CString title = ResourceString(IDS_AVUI_BROWSE_FOLDER);
    BROWSEINFOW info {};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    if (!chosen)
        return;
    wchar_t path[MAX_PATH] {};
    const BOOL named = ::SHGetPathFromIDListW(chosen, path);
    ::CoTaskMemFree(chosen);
    if (named)
        SetFolder(path);
}

void CCaptureAudioQuickStartPage::OnUpdateBrowseFolder(CCmdUI* ui)
{
    ui->Enable(!IsCapturing());
}

BEGIN_MESSAGE_MAP(CCaptureVideoQuickStartPage, CCaptureAudioQuickStartPage)
    ON_BN_CLICKED(IDC_AVUI_CAP_SPLIT_BY_SCENE, &CCaptureVideoQuickStartPage::OnSplitByScene)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CAP_SPLIT_BY_SCENE, &CCaptureVideoQuickStartPage::OnUpdateSplitByScene)
END_MESSAGE_MAP()

CCaptureVideoQuickStartPage::CCaptureVideoQuickStartPage(CCaptureOptionPages& pages, CCaptureManager* manager)
    : CCaptureAudioQuickStartPage(pages, manager),
      m_captureVideo(*this, IDC_AVUI_CAP_CAPTURE_VIDEO, GO_IncludeVideo, manager, true),
      m_videoSource(*this, IDC_AVUI_CAP_VIDEO_SOURCE, GO_VideoDevice, manager, true),
      m_videoInput(*this, IDC_AVUI_CAP_VIDEO_INPUT, GO_VideoInput, &ConnectorTypeText)
{
    AddControl(&m_captureVideo);
    AddControl(&m_videoSource);
    AddControl(&m_videoInput);
}

UINT CCaptureVideoQuickStartPage::GetDialogID() const
{
    return IDD_AVUI_CAPTURE_VIDEO_QUICK;
}

BOOL CCaptureVideoQuickStartPage::OnInitDialog()
{
    m_splitByScene = m_manager && m_manager->GetSplitByShot() ? 1 : 0;
    return CCaptureAudioQuickStartPage::OnInitDialog();
}

void CCaptureVideoQuickStartPage::DoDataExchange(CDataExchange* pDX)
{
    CCaptureAudioQuickStartPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AVUI_CAP_SPLIT_BY_SCENE, m_splitByScene);
}

void CCaptureVideoQuickStartPage::OnGraphBuilt(long)
{
    UpdateNextFile();
    m_splitByScene = m_manager && m_manager->GetSplitByShot() ? 1 : 0;
    if (GetSafeHwnd())
        CheckDlgButton(IDC_AVUI_CAP_SPLIT_BY_SCENE, m_splitByScene ? BST_CHECKED : BST_UNCHECKED);
}

void CCaptureVideoQuickStartPage::OnSplitByScene()
{
    if (!UpdateData(TRUE))
        return;
    if (m_manager)
        m_manager->SetSplitByShot(m_splitByScene != 0);
}

void CCaptureVideoQuickStartPage::OnUpdateSplitByScene(CCmdUI* ui)
{
    ui->Enable(!IsCapturing() && m_manager && m_manager->IsCapturingDV());
}

} // namespace QuarnAV::UI
