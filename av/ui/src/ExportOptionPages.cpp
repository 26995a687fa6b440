#include "AVUI/ExportOptionPages.h"

#include "AVUI/Module.h"
#include "export/options/GraphOptionIds.h"

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

constexpr UINT WM_AVUI_AUDIO_CODEC_CHANGED = WM_APP + 0x5E7;
constexpr UINT WM_AVUI_VIDEO_CODEC_CHANGED = WM_APP + 0x5E8;

CString PageName(UINT id)
{
    CResourceScope scope;
    return ResourceString(id);
}

} // namespace

bool CAviExportOptionPages::BuildPages()
{
    AddPage(new CExportAviVideoFormatPage(*this));
    AddPage(new CExportAviAudioFormatPage(*this));
    AddPage(new CExportAviAdvancedPage(*this));
    return true;
}

bool CWavExportOptionPages::BuildPages()
{
    AddPage(new CExportAviAudioFormatPage(*this));
    return true;
}

// ---------------------------------------------------------------------------
// Video details

BEGIN_MESSAGE_MAP(CExportAviVideoFormatPage, CGraphOptionPage)
    ON_MESSAGE(WM_AVUI_VIDEO_CODEC_CHANGED, &CExportAviVideoFormatPage::OnCodecChanged)
    ON_BN_CLICKED(IDC_AVUI_CODEC_PROPERTIES, &CExportAviVideoFormatPage::OnCodecProperties)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CODEC_PROPERTIES, &CExportAviVideoFormatPage::OnUpdateCodecProperties)
END_MESSAGE_MAP()

CExportAviVideoFormatPage::CExportAviVideoFormatPage(CExportOptionPages& pages)
    : CGraphOptionPage(pages), m_set(pages), m_size(*this, IDC_AVUI_WIDTH, IDC_AVUI_HEIGHT, GO_VideoSize),
      m_aspect(*this, IDC_AVUI_ASPECT, GO_PixelAspectRatio, 4), m_rate(*this, IDC_AVUI_FRAME_RATE, GO_FrameRate, 2),
      m_interlacing(*this, IDC_AVUI_INTERLACING, GO_Interlacing),
      m_codec(*this, IDC_AVUI_VIDEO_CODEC, GO_VideoCompressor),
      m_quality(*this, IDC_AVUI_QUALITY_EDIT, GO_VideoQuality, 2)
{
    AddControl(&m_size);
    AddControl(&m_aspect);
    AddControl(&m_rate);
    AddControl(&m_interlacing);
    AddControl(&m_codec);
    AddControl(&m_quality);
}

CString CExportAviVideoFormatPage::GetPageName() const
{
    return PageName(IDS_AVUI_PAGE_VIDEO);
}

UINT CExportAviVideoFormatPage::GetDialogID() const
{
    return IDD_AVUI_AVI_VIDEO;
}

BOOL CExportAviVideoFormatPage::OnInitDialog()
{
    const BOOL result = CGraphOptionPage::OnInitDialog();
    // The quality is typed; its slider is not offered yet.
    if (CWnd* slider = GetDlgItem(IDC_AVUI_QUALITY_SLIDER))
        slider->ShowWindow(SW_HIDE);
    return result;
}

void CExportAviVideoFormatPage::QueryCodec()
{
    m_hasProperties = false;
    m_supportsQuality = false;
    CExportConfig* config = m_set.GetExportConfig();
    if (config && config->Start()) {
        m_hasProperties = config->CanShowCodecProperties(m_hWnd, true);
        m_supportsQuality = config->SupportsVideoCompressionQuality();
        m_quality.SetSupported(m_supportsQuality);
        m_quality.UpdateControl();
        config->Stop();
    }
    m_quality.SetSupported(m_supportsQuality);
    if (GetSafeHwnd())
        UpdateDialogControls(this, FALSE);
}

void CExportAviVideoFormatPage::OnActivate()
{
    CGraphOptionPage::OnActivate();
    QueryCodec();
}

void CExportAviVideoFormatPage::NotifySetOption(UINT controlId)
{
    if (controlId == IDC_AVUI_VIDEO_CODEC)
        PostMessage(WM_AVUI_VIDEO_CODEC_CHANGED);
}

LRESULT CExportAviVideoFormatPage::OnCodecChanged(WPARAM, LPARAM)
{
    QueryCodec();
    return 0;
}

void CExportAviVideoFormatPage::OnCodecProperties()
{
    CExportConfig* config = m_set.GetExportConfig();
    if (config && config->Start()) {
        config->ShowCodecProperties(m_hWnd, true);
        config->Stop();
    }
}

void CExportAviVideoFormatPage::OnUpdateCodecProperties(CCmdUI* ui)
{
    ui->Enable(m_hasProperties);
}

// ---------------------------------------------------------------------------
// Audio details

BEGIN_MESSAGE_MAP(CExportAviAudioFormatPage, CGraphOptionPage)
    ON_MESSAGE(WM_AVUI_AUDIO_CODEC_CHANGED, &CExportAviAudioFormatPage::OnCodecChanged)
END_MESSAGE_MAP()

CExportAviAudioFormatPage::CExportAviAudioFormatPage(CExportOptionPages& pages)
    : CGraphOptionPage(pages), m_set(pages), m_export(*this, IDC_AVUI_EXPORT_AUDIO, GO_IncludeAudio),
      m_channels(*this, IDC_AVUI_CHANNELS, GO_AudioChannels), m_bits(*this, IDC_AVUI_BITS, GO_AudioBitdepth),
      m_sampling(*this, IDC_AVUI_SAMPLING, GO_AudioSamplingRate),
      m_codec(*this, IDC_AVUI_AUDIO_CODEC, GO_AudioCompressor),
      m_format(*this, IDC_AVUI_AUDIO_FORMAT, GO_AudioCompressionFormat)
{
    AddControl(&m_export);
    AddControl(&m_channels);
    AddControl(&m_bits);
    AddControl(&m_sampling);
    AddControl(&m_codec);
    AddControl(&m_format);
}

CString CExportAviAudioFormatPage::GetPageName() const
{
    return PageName(IDS_AVUI_PAGE_AUDIO);
}

UINT CExportAviAudioFormatPage::GetDialogID() const
{
    return IDD_AVUI_AVI_AUDIO;
}

void CExportAviAudioFormatPage::NotifySetOption(UINT controlId)
{
    if (controlId == IDC_AVUI_AUDIO_CODEC || controlId == IDC_AVUI_AUDIO_FORMAT)
        PostMessage(WM_AVUI_AUDIO_CODEC_CHANGED);
}

LRESULT CExportAviAudioFormatPage::OnCodecChanged(WPARAM, LPARAM)
{
    // The exporter takes up the new codec or format once; then every control
    // shows what it allows.
    CExportConfig* config = m_set.GetExportConfig();
    if (config && config->Start())
        config->Stop();
    m_optionsChanged = false;
    UpdateData(TRUE);
    UpdateGraphFromVars();
    UpdateData(FALSE);
    UpdateVarsFromGraph();
    UpdateData(FALSE);
    m_optionsChanged = false;
    return 0;
}

// ---------------------------------------------------------------------------
// Advanced settings

CExportAviAdvancedPage::CExportAviAdvancedPage(CExportOptionPages& pages)
    : CGraphOptionPage(pages), m_version1(*this, IDC_AVUI_VERSION1, GO_CompatibleAvi),
      m_type1(*this, IDC_AVUI_TYPE1DV, GO_Type1DV)
{
    AddControl(&m_version1);
    AddControl(&m_type1);
}

CString CExportAviAdvancedPage::GetPageName() const
{
    return PageName(IDS_AVUI_PAGE_ADVANCED);
}

UINT CExportAviAdvancedPage::GetDialogID() const
{
    return IDD_AVUI_AVI_ADVANCED;
}

BOOL CExportAviAdvancedPage::OnInitDialog()
{
    const BOOL result = CGraphOptionPage::OnInitDialog();
    // The interleave rate's slider and edit pair is not offered yet.
    for (const UINT id : { IDC_AVUI_INTERLEAVE_EDIT, IDC_AVUI_INTERLEAVE_SLIDER })
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    return result;
}

} // namespace QuarnAV::UI
