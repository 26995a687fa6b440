/*
 * Builds the option pages for AVI, WAV and MPEG export and binds their dialog controls to graph
 * options. The pages hold their controls as members and register them with AddControl. When a
 * choice affects other controls, NotifySetOption posts a private message, and its handler brings
 * the page up to date after the current notification has finished. For MPEG, the type decides
 * between free values and values dictated by a video standard: the Enable methods open or lock the
 * fields accordingly, and ApplyStandard fills in frame rate, size and pixel aspect ratio.
 */
#include "AVUI/ExportOptionPages.h"

#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "engine/formats/StandardVideoRender.h"
#include "export/dx/Mpg.h"
#include "export/options/GraphOptionIds.h"
#include "export/options/OptionValueNames.h"

#include <cmath>

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

// Messages that a page posts to itself. WM_APP begins the range Windows leaves to applications,
// and the offsets differ so that no handler answers another one's message.
constexpr UINT WM_AVUI_AUDIO_CODEC_CHANGED = WM_APP + 0x5E7;
constexpr UINT WM_AVUI_VIDEO_CODEC_CHANGED = WM_APP + 0x5E8;
constexpr UINT WM_AVUI_MPEG_STANDARD_CHANGED = WM_APP + 0x5E9;
constexpr UINT WM_AVUI_MPEG_AUDIO_CHANGED = WM_APP + 0x5EA;

// Gives the fallback for null options and for a failed Get, even if that Get has already written
// something into value.
template <class T>
T Read(CGraphOptions* options, const GUID& id, T otherwise)
{
    T value = otherwise;
    if (!options || options->Get(id, value) < 0)
        return otherwise;
    return value;
}

// The option is stored as a long and must be read as one before the cast. If it is missing, the
// type is taken as the value 0.
QuarnMpegType MpegType(CGraphOptions* options)
{
    return static_cast<QuarnMpegType>(Read<long>(options, GO_MpgVideoType, 0));
}

bool IsGeneric(CGraphOptions* options)
{
    return DX::IsGenericMpeg(MpegType(options));
}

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
    // WAV export shares the AVI audio page, so a change to that page shows in both sets.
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
      m_quality(*this, IDC_AVUI_QUALITY_EDIT, IDC_AVUI_QUALITY_SLIDER, GO_VideoQuality, 0.01, 2)
{
    // The page is given the addresses of its own members, so the controls live exactly as long as
    // the page and must not be deleted separately.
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

// Asks the current codec whether it has a properties dialog and a quality setting. Both answers
// are reset first, so a config that is missing or does not start leaves the button and the quality
// control disabled rather than showing the previous codec's abilities.
void CExportAviVideoFormatPage::QueryCodec()
{
    m_hasProperties = false;
    m_supportsQuality = false;
    CExportConfig* config = m_set.GetExportConfig();
    if (config && config->Start()) {
        // The codec can be asked just while the config is started, so these queries stay between
        // Start and Stop.
        m_hasProperties = config->CanShowCodecProperties(m_hWnd, true);
        m_supportsQuality = config->SupportsVideoCompressionQuality();
        m_quality.SetSupported(m_supportsQuality);
        UpdateControl(m_quality);
        config->Stop();
        if (GetSafeHwnd())
            ShowVars();
    }
    // Repeated outside the block so that the control also learns of the reset value when Start was
    // not reached or failed.
    m_quality.SetSupported(m_supportsQuality);
    // Makes MFC call OnUpdateCodecProperties, which puts m_hasProperties into effect on the
    // button. FALSE keeps controls without an update handler from being disabled.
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
    // Posted and not called directly, so the control finishes handling the choice before
    // QueryCodec starts the config and refreshes the page.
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
    // Shows the answer stored by QueryCodec; the config is not started for each update.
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
    // Codec and format lead to the same handler, because either one can change what the other
    // audio controls may offer.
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
    // Lowered here and again at the end, so that changes flagged by the refresh itself do not
    // remain as if the user had made them.
    m_optionsChanged = false;
    // The dialog contents go to the graph before the controls are loaded from it. Loading first
    // would overwrite what the user has just chosen.
    UpdateData(TRUE);
    UpdateGraphFromVars();
    ShowVars();
    UpdateVarsFromGraph();
    ShowVars();
    m_optionsChanged = false;
    return 0;
}

// ---------------------------------------------------------------------------
// Advanced settings

CExportAviAdvancedPage::CExportAviAdvancedPage(CExportOptionPages& pages)
    : CGraphOptionPage(pages), m_version1(*this, IDC_AVUI_VERSION1, GO_CompatibleAvi),
      m_interleave(*this, IDC_AVUI_INTERLEAVE_EDIT, IDC_AVUI_INTERLEAVE_SLIDER, GO_InterleaveRate),
      m_type1(*this, IDC_AVUI_TYPE1DV, GO_Type1DV)
{
    AddControl(&m_version1);
    AddControl(&m_interleave);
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


} // namespace QuarnAV::UI

namespace QuarnAV::UI {

bool CMpgExportOptionPages::BuildPages()
{
    AddPage(new CExportMpgVideoFormatPage(*this));
    AddPage(new CExportMpgAudioFormatPage(*this));
    return true;
}

// ---------------------------------------------------------------------------
// MPEG bindings

CString CUpdateGraphControlMpegType::FormatValue(long value)
{
    return TextFromEnum(static_cast<QuarnMpegType>(value), 0);
}

CString CUpdateGraphControlMpegVideoStandard::FormatValue(long value)
{
    return TextFromEnum(static_cast<QuarnAnalogVideoStandardOutput>(value), 0);
}

// A generic MPEG type has no fixed standard to choose, so the list is open just for the other
// types. The frame size control below follows the opposite rule.
void CUpdateGraphControlMpegVideoStandard::Enable(bool enable)
{
    CUpdateGraphControlComboLong::Enable(enable && !IsGeneric(Options()));
}

void CUpdateGraphControlFrameSizeMpeg::Enable(bool enable)
{
    // The size can be edited for generic types alone; for the others ApplyStandard sets it from
    // the standard's frame format.
    CUpdateGraphControlFrameSize::Enable(enable && IsGeneric(Options()));
}

void CUpdateGraphControlFrameRateMpeg::Enable(bool enable)
{
    // Depends on the stored standard and not on the type: -1 means that none is set and leaves the
    // rate free. A missing option counts as -1 too.
    CUpdateGraphControlFrameRate::Enable(enable && Read<long>(Options(), GO_VideoStandard, -1) == -1);
}

void CUpdateGraphControlPixelAspectRatioMpeg::DoDataExchange(CDataExchange* pDX)
{
    CUpdateGraphControlEditDouble::DoDataExchange(pDX);
    // Attaches the widescreen box to m_wide. Before this has run, m_wide has no window, which is
    // why the other methods check GetSafeHwnd first.
    DDX_Control(pDX, m_wideId, m_wide);
}

bool CUpdateGraphControlPixelAspectRatioMpeg::IsWide() const
{
    return m_wide.GetSafeHwnd() && m_wide.GetCheck() == BST_CHECKED;
}

// Edit field and widescreen box exclude each other: a generic type takes a typed ratio, other
// types choose between two fixed ratios with the box.
void CUpdateGraphControlPixelAspectRatioMpeg::Enable(bool enable)
{
    const bool generic = IsGeneric(Options());
    if (m_edit.GetSafeHwnd())
        m_edit.EnableWindow(enable && generic);
    if (m_wide.GetSafeHwnd())
        m_wide.EnableWindow(enable && !generic);
}

// Works out the state of the box from the stored ratio, since the choice has no option of its own
// here. The box is checked if a standard is set, the type has a widescreen format and the ratios
// agree.
bool CUpdateGraphControlPixelAspectRatioMpeg::LoadValue()
{
    CGraphOptions* options = Options();
    const bool loaded = CUpdateGraphControlEditDouble::LoadValue();
    bool wide = false;
    const long standard = Read<long>(options, GO_VideoStandard, -1);
    const QuarnOutputMediaId media = DX::GetWidescreenMediaId(MpegType(options));
    if (standard != -1 && media != OutputMedia_None)
        if (const tagVideoRender* render =
                GetStandardVideoRender(static_cast<QuarnAnalogVideoStandardOutput>(standard), media))
            wide = std::fabs(render->pixelAspect - Read<double>(options, m_option, 0.0)) < 0.0001;
    if (m_wide.GetSafeHwnd())
        m_wide.SetCheck(wide ? BST_CHECKED : BST_UNCHECKED);
    return loaded;
}

void CUpdateGraphControlPixelAspectRatioMpeg::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options)
        return;
    // The typed ratio counts for generic types alone. For the others the edit field is locked, and
    // its text must not replace the ratio of the standard.
    if (IsGeneric(options)) {
        CUpdateGraphControlEditDouble::UpdateGraph();
        return;
    }
    // The standard's frame format gives the ratio: the widescreen one when
    // the box is checked.
    const long standard = Read<long>(options, GO_VideoStandard, -1);
    const QuarnMpegType type = MpegType(options);
    const QuarnOutputMediaId media = IsWide() ? DX::GetWidescreenMediaId(type) : DX::GetStandardMediaId(type);
    // Without a standard or a matching format there is no ratio to look up, so the stored one is
    // kept.
    if (standard == -1 || media == OutputMedia_None)
        return;
    if (const tagVideoRender* render = GetStandardVideoRender(static_cast<QuarnAnalogVideoStandardOutput>(standard), media))
        options->Set(m_option, render->pixelAspect);
}

LRESULT CUpdateGraphControlPixelAspectRatioMpeg::OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a control notification, the low word of wParam holds the control id and the high word
    // the code. Clicks on the box are handled here because the base class is bound to the edit
    // field; everything else goes on to it.
    if (message == WM_COMMAND && LOWORD(wParam) == m_wideId && HIWORD(wParam) == BN_CLICKED) {
        m_page.Notify(0L, this);
        // Reported under the id of the box, which the MPEG video page recognises and answers by
        // running ApplyStandard.
        m_page.NotifySetOption(m_wideId);
        return 1;
    }
    return CUpdateGraphControlEditDouble::OnWindowProc(message, wParam, lParam);
}

CString CUpdateGraphControlBitrateType::FormatValue(long value)
{
    return TextFromEnum(static_cast<QuarnBitrateType>(value), 0);
}

// The option holds 1000 times the number shown: a stored 6000000 appears as 6000.00 with two
// decimals. The clamping affects the display alone, since nothing is written back here.
bool CUpdateGraphControlKbps::LoadValue()
{
    double value = 0;
    CGraphOptions* options = Options();
    if (!options || options->Get(m_option, value) < 0) {
        m_edit.SetWindowText(L"");
        return false;
    }
    ClampValue(value);
    CString text;
    text.Format(L"%.*f", m_decimals, value * 0.001);
    m_edit.SetWindowText(text);
    return true;
}

void CUpdateGraphControlKbps::UpdateGraph()
{
    CGraphOptions* options = Options();
    if (!options || !m_edit.GetSafeHwnd())
        return;
    CString text;
    m_edit.GetWindowText(text);
    // Text that does not begin with a number yields 0, which ClampValue then brings into the
    // permitted range.
    double value = std::wcstod(text.GetString(), nullptr) * 1000.0;
    double before = 0;
    // An option that cannot be read is not written either, so a graph without this setting stays
    // without it.
    if (options->Get(m_option, before) < 0)
        return;
    ClampValue(value);
    // Differences below 0.5 count as no change: for a stored 6000000.3 and a typed 6000.00,
    // nothing is written.
    if (std::fabs(value - before) >= 0.5)
        options->Set(m_option, value);
}

CString CUpdateGraphControlMpegAudioType::FormatValue(long value)
{
    return TextFromEnum(static_cast<QuarnMpegAudioType>(value), 0);
}

void CUpdateGraphControlAudioBitrate::Enable(bool enable)
{
    // The bitrate of LPCM follows from sampling rate, sample size and channels, so there is
    // nothing to choose for it.
    CUpdateGraphControlKbps::Enable(enable && Read<long>(Options(), GO_MpgAudioType, 0) != QuarnMpegAudio_LPCM);
}

// ---------------------------------------------------------------------------
// MPEG pages

BEGIN_MESSAGE_MAP(CExportMpgVideoFormatPage, CGraphOptionPage)
    ON_MESSAGE(WM_AVUI_MPEG_STANDARD_CHANGED, &CExportMpgVideoFormatPage::OnStandardChanged)
END_MESSAGE_MAP()

CExportMpgVideoFormatPage::CExportMpgVideoFormatPage(CExportOptionPages& pages)
    : CGraphOptionPage(pages), m_type(*this, IDC_AVUI_MPEG_TYPE, GO_MpgVideoType),
      m_standard(*this, IDC_AVUI_MPEG_STANDARD, GO_VideoStandard),
      m_size(*this, IDC_AVUI_WIDTH, IDC_AVUI_HEIGHT, GO_VideoSize),
      m_aspect(*this, IDC_AVUI_ASPECT, IDC_AVUI_WIDESCREEN, GO_PixelAspectRatio, 4),
      m_rate(*this, IDC_AVUI_FRAME_RATE, GO_FrameRate, 2), m_interlacing(*this, IDC_AVUI_INTERLACING, GO_Interlacing),
      m_encoding(*this, IDC_AVUI_ENCODING, GO_VideoBitrateType),
      m_bitrate(*this, IDC_AVUI_QUALITY_EDIT, GO_VideoBitrate, 2)
{
    AddControl(&m_type);
    AddControl(&m_standard);
    AddControl(&m_size);
    AddControl(&m_aspect);
    AddControl(&m_rate);
    AddControl(&m_interlacing);
    AddControl(&m_encoding);
    AddControl(&m_bitrate);
}

CString CExportMpgVideoFormatPage::GetPageName() const
{
    return PageName(IDS_AVUI_PAGE_VIDEO);
}

UINT CExportMpgVideoFormatPage::GetDialogID() const
{
    return IDD_AVUI_MPG_VIDEO;
}

void CExportMpgVideoFormatPage::NotifySetOption(UINT controlId)
{
    // These three choices together select the frame format, so each of them leads to
    // ApplyStandard.
    if (controlId == IDC_AVUI_MPEG_TYPE || controlId == IDC_AVUI_MPEG_STANDARD || controlId == IDC_AVUI_WIDESCREEN)
        PostMessage(WM_AVUI_MPEG_STANDARD_CHANGED);
}

LRESULT CExportMpgVideoFormatPage::OnStandardChanged(WPARAM, LPARAM)
{
    ApplyStandard();
    return 0;
}

// Brings the options in line with the chosen type, standard and widescreen box. The dialog is
// written to the graph first, because type and standard are read back from the options; the
// controls are reloaded at the end, since the steps between may have replaced several values.
void CExportMpgVideoFormatPage::ApplyStandard()
{
    m_optionsChanged = false;
    UpdateData(TRUE);
    UpdateGraphFromVars();
    ShowVars();
    CGraphOptions* options = GetOptions();
    if (options) {
        const QuarnMpegType type = MpegType(options);
        long standard = Read<long>(options, GO_VideoStandard, -1);
        const QuarnOutputMediaId media = m_aspect.IsWide() ? DX::GetWidescreenMediaId(type) : DX::GetStandardMediaId(type);
        if (media == OutputMedia_None) {
            // A type without a matching format gets the value for no standard, which also lets the
            // frame rate control be enabled again.
            options->Set(GO_VideoStandard, -1L);
        } else {
            CList<long, long> rates;
            // Passed by reference, so 44100 is just the starting value, and whatever the call
            // leaves in it becomes the sampling rate. The list of rates is needed for the call but
            // not used afterwards.
            long rate = 44100;
            DX::Mpg::GetAudioSampleRates(type, rates, rate);
            options->Set(GO_AudioSamplingRate, rate);
            if (standard == -1) {
                const tagVideoRender* ntsc = GetStandardVideoRender(AnalogVideoStandard_NTSC, media);
                const double frameRate = Read<double>(options, GO_FrameRate, 0.0);
                // With no standard set, the current frame rate decides. If the NTSC entry says
                // 29.97, a stored 29.97 selects NTSC, while 25 selects PAL. A missing NTSC entry
                // also leads to PAL.
                standard = ntsc && std::fabs(frameRate - ntsc->frameRate) < 0.01 ? AnalogVideoStandard_NTSC
                                                                                  : AnalogVideoStandard_PAL;
                options->Set(GO_VideoStandard, standard);
            }
            // Rate, size and ratio come from one table entry and so always fit together. If there
            // is no entry for the pair of standard and format, all three keep their values.
            if (const tagVideoRender* render =
                    GetStandardVideoRender(static_cast<QuarnAnalogVideoStandardOutput>(standard), media)) {
                options->Set(GO_FrameRate, render->frameRate);
                options->Set(GO_VideoSize, SIZE { render->width, render->height });
                options->Set(GO_PixelAspectRatio, render->pixelAspect);
            }
        }
    }
    UpdateVarsFromGraph();
    ShowVars();
    m_optionsChanged = false;
}

BEGIN_MESSAGE_MAP(CExportMpgAudioFormatPage, CGraphOptionPage)
    ON_MESSAGE(WM_AVUI_MPEG_AUDIO_CHANGED, &CExportMpgAudioFormatPage::OnAudioTypeChanged)
END_MESSAGE_MAP()

CExportMpgAudioFormatPage::CExportMpgAudioFormatPage(CExportOptionPages& pages)
    : CGraphOptionPage(pages), m_export(*this, IDC_AVUI_EXPORT_AUDIO, GO_IncludeAudio),
      m_type(*this, IDC_AVUI_MPEG_AUDIO_TYPE, GO_MpgAudioType), m_channels(*this, IDC_AVUI_CHANNELS, GO_AudioChannels),
      m_sampling(*this, IDC_AVUI_SAMPLING, GO_AudioSamplingRate),
      m_bitrate(*this, IDC_AVUI_AUDIO_BITRATE, GO_AudioBitrate, 2)
{
    AddControl(&m_export);
    AddControl(&m_type);
    AddControl(&m_channels);
    AddControl(&m_sampling);
    AddControl(&m_bitrate);
}

CString CExportMpgAudioFormatPage::GetPageName() const
{
    return PageName(IDS_AVUI_PAGE_AUDIO);
}

UINT CExportMpgAudioFormatPage::GetDialogID() const
{
    return IDD_AVUI_MPG_AUDIO;
}

void CExportMpgAudioFormatPage::NotifySetOption(UINT controlId)
{
    // Just the audio type triggers a refresh; channels, sampling rate and bitrate do not affect
    // one another through this handler.
    if (controlId == IDC_AVUI_MPEG_AUDIO_TYPE)
        PostMessage(WM_AVUI_MPEG_AUDIO_CHANGED);
}

LRESULT CExportMpgAudioFormatPage::OnAudioTypeChanged(WPARAM, LPARAM)
{
    m_optionsChanged = false;
    UpdateData(TRUE);
    // Writes the new type to the graph before the controls are loaded again, because the bitrate
    // control decides from the stored type whether it may be edited.
    UpdateGraphFromVars();
    ShowVars();
    UpdateVarsFromGraph();
    ShowVars();
    // The refresh must not leave the page marked as changed, so the flag is lowered once more
    // after the last update.
    m_optionsChanged = false;
    return 0;
}

} // namespace QuarnAV::UI
