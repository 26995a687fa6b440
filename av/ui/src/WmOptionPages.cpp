/*
 * Builds the option pages for Windows Media export and carries settings between their dialog
 * controls and a Windows Media profile. A page set hands out the profile and its manager from the
 * export configuration; pages reach both through their set, and the combo boxes through their
 * parent page. On first activation a page starts the configuration and reads its stream from the
 * profile; on deactivation or finalising it writes the stream back and then stops the
 * configuration. The codec and format lists depend on the encoding mode, so a mode change has to
 * refill the codecs first and then the formats. Edits to a stream reach the profile through
 * ReconfigStream, while the two-pass flags are kept in the graph options.
 */
#include "AVUI/WmOptionPages.h"

#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "engine/wm/WmUtils.h"
#include "export/options/GraphOptionIds.h"

#include <atlbase.h>
#include <wmsdk.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "QuarnAVUIURes.h"
#include "WmPagesRes.h"

namespace QuarnAV::UI {

using namespace WmUtils;

namespace {

CString WmText(UINT id)
{
    // Has to be a named local: it lives until the return, so it spans the ResourceString call.
    CResourceScope scope;
    return ResourceString(id);
}

// One choice in the mode list. The mode alone does not identify a row, because one-pass and
// two-pass CBR share WmEncoding_CBR and differ in twoPass.
struct ModeEntry
{
    UINT text;
    long mode;
    bool twoPass;
};

// A row's position is also its index in the combo box: Populate adds the rows in this order, and
// SelectMode and GetMode convert by index. The list must therefore not be sorted by the control.
const ModeEntry kModes[] = {
    { IDS_AVUI_WM_CBR, WmEncoding_CBR, false },
    { IDS_AVUI_WM_CBR_TWO_PASS, WmEncoding_CBR, true },
    { IDS_AVUI_WM_VBR_QUALITY, WmEncoding_QualityVBR, false },
    { IDS_AVUI_WM_VBR_BITRATE, WmEncoding_UnconstrainedVBR, true },
    { IDS_AVUI_WM_VBR_PEAK, WmEncoding_ConstrainedVBR, true },
};

// What the video page applies for a bit rate of 0.
constexpr DWORD kLeastVideoBitrate = 100000;


// The codec information of the profile manager of the page set the combo's
// page belongs to; null without one.
CComPtr<IWMCodecInfo3> CodecsOf(CWnd* combo)
{
    // The combo has to be a direct child of its page for this cast to succeed; with any other
    // parent the result is null, and the lists stay empty.
    auto* page = combo ? dynamic_cast<CExportWmvBasePage*>(combo->GetParent()) : nullptr;
    CWmExportOptionPages* pages = page ? page->GetWmPages() : nullptr;
    IWMProfileManager* manager = pages ? pages->GetWmProfileManager() : nullptr;
    CComPtr<IWMCodecInfo3> codecs;
    if (manager)
        manager->QueryInterface(IID_IWMCodecInfo3, reinterpret_cast<void**>(&codecs));
    return codecs;
}

// The mode's enumeration settings on one codec; false when the codec cannot
// take them.
bool ApplyMode(IWMCodecInfo3* codecs, REFGUID type, DWORD codec, long mode)
{
    // The mode carries no two-pass flag, so both CBR rows enumerate with one pass. The two
    // bit-rate based VBR modes ask for two.
    const DWORD passes = mode == WmEncoding_CBR || mode == WmEncoding_QualityVBR ? 1 : 2;
    HRESULT hr = codecs->SetCodecEnumerationSetting(type, codec, g_wszNumPasses, WMT_TYPE_DWORD,
                                                    reinterpret_cast<const BYTE*>(&passes), sizeof passes);
    // A codec that does not know the pass property is turned away only when two passes are wanted;
    // for one pass the refusal does not matter. Other failures are not taken as a refusal.
    if (passes != 1 && hr == NS_E_UNSUPPORTED_PROPERTY)
        return false;
    const BOOL vbr = mode != WmEncoding_CBR;
    hr = codecs->SetCodecEnumerationSetting(type, codec, g_wszVBREnabled, WMT_TYPE_BOOL,
                                            reinterpret_cast<const BYTE*>(&vbr), sizeof vbr);
    // A codec without the VBR property can still serve CBR, so the refusal counts only when VBR
    // was asked for.
    return !(vbr && hr == NS_E_UNSUPPORTED_PROPERTY);
}

// The count depends on the enumeration settings in force, so ApplyMode has to run first for the
// same codec. A failed call gives 0, which callers treat like a codec with nothing to offer.
DWORD FormatCount(IWMCodecInfo3* codecs, REFGUID type, DWORD codec)
{
    DWORD count = 0;
    return SUCCEEDED(codecs->GetCodecFormatCount(type, codec, &count)) ? count : 0;
}

// Identifies a codec by the subtype of its format 0 under the current enumeration settings. It
// writes subtype only on success and fails if the codec has no format there.
bool FirstFormatSubtype(IWMCodecInfo3* codecs, REFGUID type, DWORD codec, GUID& subtype)
{
    CComPtr<IWMStreamConfig> format;
    if (FAILED(codecs->GetCodecFormat(type, codec, 0, &format)) || !format)
        return false;
    CComQIPtr<IWMMediaProps> props(format);
    DWORD size = 0;
    // The first call asks only for the size. It covers the structure plus the format block behind
    // it, so anything smaller than the structure cannot be read as a media type.
    if (!props || FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
        return false;
    std::vector<BYTE> buffer(size);
    auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    if (FAILED(props->GetMediaType(media, &size)))
        return false;
    subtype = media->subtype;
    return true;
}

// Returns an empty string when the name cannot be read. The first call gets the length in
// characters, the second fills the buffer.
CString CodecName(IWMCodecInfo3* codecs, REFGUID type, DWORD codec)
{
    DWORD length = 0;
    if (FAILED(codecs->GetCodecName(type, codec, nullptr, &length)) || length == 0)
        return CString();
    std::vector<WCHAR> name(length);
    return SUCCEEDED(codecs->GetCodecName(type, codec, name.data(), &length)) ? CString(name.data()) : CString();
}

const GUID& MajorType(bool audio)
{
    return audio ? WMMEDIATYPE_Audio : WMMEDIATYPE_Video;
}

// A stream's media type with its format block.
bool ReadMediaType(IWMStreamConfig* stream, std::vector<BYTE>& buffer)
{
    CComQIPtr<IWMMediaProps> props(stream);
    DWORD size = 0;
    if (!props || FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
        return false;
    // The format pointer inside the media type points into this same buffer, so the caller must
    // keep the vector alive and unresized while it uses pbFormat.
    buffer.assign(size, 0);
    return SUCCEEDED(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size));
}

// The video-information header's fields the pages use.
constexpr size_t kVideoInfoSize = 88;
// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble in
// a raw format block. The caller checks the block against kVideoInfoSize first; the furthest field
// touched here starts at offset 64 and so lies within 88 bytes.
LONG GetLong(const BYTE* p)
{
    LONG v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutLong(BYTE* p, LONG v)
{
    std::memcpy(p, &v, 4);
}

} // namespace

// ---------------------------------------------------------------------------
// Page sets

IWMProfile* CWmExportOptionPages::GetWmProfile() const
{
    // Null without an export configuration; the pages turn that into E_FAIL when they look for a
    // stream.
    return GetExportConfig() ? GetExportConfig()->GetWmProfile() : nullptr;
}

IWMProfileManager* CWmExportOptionPages::GetWmProfileManager() const
{
    return GetExportConfig() ? GetExportConfig()->GetWmProfileManager() : nullptr;
}

// Reports false when there is no configuration to start, as well as when the configuration itself
// refuses.
bool CWmExportOptionPages::Start()
{
    return GetExportConfig() && GetExportConfig()->Start();
}

void CWmExportOptionPages::Stop()
{
    if (GetExportConfig())
        GetExportConfig()->Stop();
}

// The false argument tells the audio page that there is no video, which keeps its export check box
// from being shown and selects the sound-only CBR formats.
bool CWmaExportOptionPages::BuildPages()
{
    try {
        AddPage(new CExportWmvAudioPage(*this, false));
    } catch (CException* e) {
        e->ReportError();
        // MFC exceptions are caught by pointer and must be released through Delete, not with the
        // delete operator.
        e->Delete();
        return false;
    }
    return true;
}

// Adds the pages in the order video, audio, bit rate. If one throws, the error is shown and false
// returned; nothing here takes back the pages already added.
bool CWmvExportOptionPages::BuildPages()
{
    try {
        AddPage(new CExportWmvVideoPage(*this));
        AddPage(new CExportWmvAudioPage(*this, true));
        AddPage(new CExportWmvBitratePage(*this));
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lists

void CWmEncodingModeCombo::Populate()
{
    ResetContent();
    for (const ModeEntry& entry : kModes)
        AddString(WmText(entry.text));
}

// Finds the row where both the mode and the pass flag agree: CBR with twoPass true gives index 1.
// A pair with no row, such as quality VBR with two passes, leaves the selection as it was.
void CWmEncodingModeCombo::SelectMode(long mode, bool twoPass)
{
    for (int i = 0; i < int(std::size(kModes)); ++i)
        if (kModes[i].mode == mode && kModes[i].twoPass == twoPass) {
            SetCurSel(i);
            return;
        }
}

// With nothing selected it answers one-pass CBR, so callers always get a usable mode.
long CWmEncodingModeCombo::GetMode(bool& twoPass) const
{
    const int index = GetCurSel();
    if (index < 0 || index >= int(std::size(kModes))) {
        twoPass = false;
        return WmEncoding_CBR;
    }
    twoPass = kModes[index].twoPass;
    return kModes[index].mode;
}

// Refills the list with the codecs that accept the mode and have at least one format under it,
// trying to keep the codec chosen before.
void CWmCodecCombo::Populate(long mode)
{
    GUID remembered {};
    // Must come before m_mode changes and the list is emptied, since the lookup uses the selected
    // text and the mode under which the old list was built.
    const bool hadSelection = GetCurSel() >= 0 && GetSelectedSubtype(remembered);
    ResetContent();
    m_mode = mode;
    CComPtr<IWMCodecInfo3> codecs = CodecsOf(this);
    if (!codecs)
        return;
    const GUID& type = MajorType(m_audio);
    DWORD count = 0;
    codecs->GetCodecInfoCount(type, &count);
    for (DWORD i = 0; i < count; ++i)
        if (ApplyMode(codecs, type, i, mode) && FormatCount(codecs, type, i) > 0)
            AddString(CodecName(codecs, type, i));
    // If the remembered codec does not support the new mode, this leaves no selection and the
    // fallback below takes the first entry.
    if (hadSelection)
        SelectSubtype(remembered);
    // Nothing chosen before: the newest codec the platform offers (listed
    // first).
    if (GetCurSel() < 0 && GetCount() > 0)
        SetCurSel(0);
}

// Walks the codecs with the same filter as Populate and counts those that pass, so the count
// matches the list position. If codec 0 is refused and codecs 1 and 2 pass, a match on codec 2
// selects entry 1. The two filters must stay alike, and the list unsorted.
bool CWmCodecCombo::SelectSubtype(REFGUID subtype)
{
    CComPtr<IWMCodecInfo3> codecs = CodecsOf(this);
    // Clears the selection first, so that a failed search leaves nothing selected rather than the
    // previous codec.
    SetCurSel(-1);
    if (!codecs)
        return false;
    const GUID& type = MajorType(m_audio);
    DWORD count = 0;
    codecs->GetCodecInfoCount(type, &count);
    int entry = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!ApplyMode(codecs, type, i, m_mode) || FormatCount(codecs, type, i) == 0)
            continue;
        GUID first {};
        if (FirstFormatSubtype(codecs, type, i, first) && first == subtype) {
            // Guards against the list holding fewer entries than the enumeration now yields, for
            // instance when it was filled before the codecs could be reached.
            if (entry >= GetCount())
                return false;
            SetCurSel(entry);
            return true;
        }
        ++entry;
    }
    return false;
}

// Goes from the displayed name back to a codec index, as the list stores no index of its own. The
// first codec with that name decides the result, even if it then fails the mode or format test.
bool CWmCodecCombo::GetSelectedSubtype(GUID& subtype)
{
    const int index = GetCurSel();
    CComPtr<IWMCodecInfo3> codecs = CodecsOf(this);
    if (index < 0 || !codecs)
        return false;
    CString selected;
    GetLBText(index, selected);
    const GUID& type = MajorType(m_audio);
    DWORD count = 0;
    codecs->GetCodecInfoCount(type, &count);
    for (DWORD i = 0; i < count; ++i) {
        if (CodecName(codecs, type, i) != selected)
            continue;
        return ApplyMode(codecs, type, i, m_mode) && FormatCount(codecs, type, i) > 0
            && FirstFormatSubtype(codecs, type, i, subtype);
    }
    return false;
}

// Fills the list from the first codec whose first format has this subtype, and remembers that
// codec for SelectStream and GetSelectedFormat. If no codec matches, the list stays empty and
// m_codec keeps its old value.
void CWmCodecFormatCombo::Populate(REFGUID subtype, long mode)
{
    ResetContent();
    // Set before the loop because AcceptFormat reads m_mode for each description.
    m_mode = mode;
    CComPtr<IWMCodecInfo3> codecs = CodecsOf(this);
    if (!codecs)
        return;
    const GUID& type = MajorType(m_audio);
    DWORD count = 0;
    codecs->GetCodecInfoCount(type, &count);
    for (DWORD i = 0; i < count; ++i) {
        if (!ApplyMode(codecs, type, i, mode))
            continue;
        const DWORD formats = FormatCount(codecs, type, i);
        GUID first {};
        if (formats == 0 || !FirstFormatSubtype(codecs, type, i, first) || first != subtype)
            continue;
        m_codec = i;
        for (DWORD j = 0; j < formats; ++j) {
            DWORD length = 0;
            if (FAILED(codecs->GetCodecFormatDesc(type, i, j, nullptr, nullptr, &length)) || length == 0)
                continue;
            std::vector<WCHAR> text(length);
            if (FAILED(codecs->GetCodecFormatDesc(type, i, j, nullptr, text.data(), &length)))
                continue;
            const CString description(text.data());
            if (!AcceptFormat(description))
                continue;
            const int entry = AddString(description);
            // Formats may be skipped, so a list position is not a format index. If format 1 of 0,
            // 1 and 2 is rejected, entry 1 carries the value 2.
            if (entry >= 0)
                SetItemData(entry, j);
        }
        SetCurSel(0);
        return;
    }
}

// Selects the format equal to the given stream. Populate must have run first, since it sets the
// codec and mode searched here. On failure the selection is left alone, so the first entry chosen
// by Populate remains.
bool CWmCodecFormatCombo::SelectStream(IWMStreamConfig* stream)
{
    CComPtr<IWMCodecInfo3> codecs = CodecsOf(this);
    if (!codecs || !stream)
        return false;
    const GUID& type = MajorType(m_audio);
    if (!ApplyMode(codecs, type, m_codec, m_mode))
        return false;
    const DWORD formats = FormatCount(codecs, type, m_codec);
    for (DWORD i = 0; i < formats; ++i) {
        CComPtr<IWMStreamConfig> format;
        if (FAILED(codecs->GetCodecFormat(type, m_codec, i, &format)) || !EqualStreams(stream, format))
            continue;
        for (int entry = 0; entry < GetCount(); ++entry)
            if (GetItemData(entry) == i) {
                SetCurSel(entry);
                return true;
            }
        // The format exists but AcceptFormat or a failed description kept it out of the list, so
        // there is no entry to select.
        return false;
    }
    return false;
}

// On success the caller owns a reference to a new stream configuration and must release it.
bool CWmCodecFormatCombo::GetSelectedFormat(IWMStreamConfig** stream)
{
    const int index = GetCurSel();
    CComPtr<IWMCodecInfo3> codecs = CodecsOf(this);
    if (!stream || index < 0 || !codecs)
        return false;
    const GUID& type = MajorType(m_audio);
    // The stored format index is meaningful only under the settings used to fill the list, and
    // another list may have changed them since.
    ApplyMode(codecs, type, m_codec, m_mode);
    return SUCCEEDED(codecs->GetCodecFormat(type, m_codec, DWORD(GetItemData(index)), stream)) && *stream;
}

// For CBR, formats marked "(A/V)" are shown just when the sound accompanies video, and the
// unmarked ones just when it does not. Other modes take every format.
bool CWmAudioCodecFormatCombo::AcceptFormat(const CString& description)
{
    if (m_mode != WmEncoding_CBR)
        return true;
    return (description.Find(L"(A/V)") >= 0) == m_withVideo;
}

// Reads seconds and rounds to the nearest millisecond: "1.2346" becomes 1234.6, then 1235. Text
// that does not start with a number gives 0, and anything after the number is ignored.
long CBufferWindowEdit::GetMilliseconds() const
{
    CString text;
    GetWindowText(text);
    wchar_t* end = nullptr;
    const double seconds = std::wcstod(text.GetString(), &end);
    if (end == text.GetString())
        return 0;
    return long(std::floor(seconds * 1000.0 + 0.5));
}

// A value of -1 blanks the field. Otherwise the seconds are shown with three significant digits:
// 1500 appears as 1.5, and 12345 as 12.3.
void CBufferWindowEdit::SetMilliseconds(long milliseconds)
{
    if (milliseconds == -1) {
        SetWindowText(L"");
        return;
    }
    CString text;
    text.Format(L"%.3g", double(static_cast<unsigned long>(milliseconds)) * 0.001);
    SetWindowText(text);
}

// ---------------------------------------------------------------------------
// The base pages

CWmExportOptionPages* CExportWmvBasePage::GetWmPages() const
{
    // Null when the page sits in a set of another kind; callers check for it.
    return dynamic_cast<CWmExportOptionPages*>(&GetGraphOptionPages());
}

// Loads once per activation period: m_loaded stays set until Unload, so repeated activation does
// not overwrite what the user has entered.
void CExportWmvBasePage::OnActivate()
{
    if (!m_loaded) {
        // The configuration has to be started before loading, as LoadFromOptions asks it for the
        // profile.
        if (CWmExportOptionPages* pages = GetWmPages())
            pages->Start();
        LoadFromOptions();
        m_loaded = true;
    }
    CGraphOptionPage::OnActivate();
}

// Shared by deactivation and finalising. The m_loaded test makes the second of the two do nothing,
// so the page saves once and Stop is not called twice for one load.
void CExportWmvBasePage::Unload()
{
    if (!m_loaded)
        return;
    // Saving needs the profile and therefore has to come before Stop.
    SaveToOptions();
    if (CWmExportOptionPages* pages = GetWmPages())
        pages->Stop();
    m_loaded = false;
}

void CExportWmvBasePage::OnDeactivate()
{
    Unload();
    CGraphOptionPage::OnDeactivate();
}

void CExportWmvBasePage::Finalise()
{
    Unload();
}

HRESULT CExportWmvBasePage::GetStream(REFGUID majorType, IWMStreamConfig** stream) const
{
    CWmExportOptionPages* pages = GetWmPages();
    IWMProfile* profile = pages ? pages->GetWmProfile() : nullptr;
    if (!profile)
        return E_FAIL;
    // The qualifier is needed: inside the class the plain name finds this two-argument member,
    // which hides the function in WmUtils.
    return WmUtils::GetStream(profile, majorType, stream);
}

CString CExportWmvBasePage::ErrorText(HRESULT hr)
{
    if (hr == NS_E_INVALID_STREAM)
        return WmText(IDS_AVUI_WM_INVALID_STREAM);
    CString text;
    text.Format(WmText(IDS_AVUI_WM_UNKNOWN_ERROR), static_cast<unsigned>(hr));
    return text;
}

// Does nothing for a success code, so callers can pass the final result of a chain of steps
// without testing it.
void CExportWmvBasePage::ReportError(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    AfxMessageBox(ErrorText(hr), MB_ICONERROR);
}

void CExportWmvAVPage::DoDataExchange(CDataExchange* pDX)
{
    CExportWmvBasePage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_WM_MODE, m_modeCombo);
}

void CExportWmvAVPage::LoadFromOptions()
{
    m_modeCombo.Populate();
    m_modeCombo.SelectMode(m_mode, m_twoPass);
}

void CExportWmvAVPage::SaveToOptions()
{
    // Brings the edited fields into the members first, because ApplyStream works from members such
    // as m_width and m_keySeconds.
    UpdateData(TRUE);
    ApplyStream();
}

BOOL CExportWmvAVPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // One choice can raise both notifications. The second is harmless, since OnModeChanged returns
    // early when the mode is already current.
    if (LOWORD(wParam) == IDC_AVUI_WM_MODE && (HIWORD(wParam) == CBN_SELENDOK || HIWORD(wParam) == CBN_SELCHANGE)) {
        bool twoPass = false;
        const long mode = m_modeCombo.GetMode(twoPass);
        // Stored here and not in OnModeChanged, which returns early when the user switches between
        // the two CBR rows because the mode is the same.
        m_twoPass = twoPass;
        OnModeChanged(mode);
        return TRUE;
    }
    return CExportWmvBasePage::OnCommand(wParam, lParam);
}

// Writes the flag only when the option is absent or differs, so an unchanged page leaves the
// options untouched.
void CExportWmvAVPage::StoreTwoPass(const GUID& option)
{
    CGraphOptions* options = GetOptions();
    bool old = false;
    if (options && (FAILED(options->Get(option, old)) || old != m_twoPass))
        options->Set(option, m_twoPass);
}

// ---------------------------------------------------------------------------
// Video

BEGIN_MESSAGE_MAP(CExportWmvVideoPage, CExportWmvAVPage)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CString CExportWmvVideoPage::GetPageName() const
{
    return WmText(IDS_AVUI_PAGE_VIDEO);
}

UINT CExportWmvVideoPage::GetDialogID() const
{
    return IDD_AVUI_WM_VIDEO;
}

void CExportWmvVideoPage::DoDataExchange(CDataExchange* pDX)
{
    CExportWmvAVPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_WM_VIDEO_CODEC, m_codec);
    DDX_Control(pDX, IDC_AVUI_WM_FRAME_RATE, m_rate);
    DDX_Control(pDX, IDC_AVUI_WM_BUFFER, m_buffer);
    DDX_Control(pDX, IDC_AVUI_WM_PEAK_BUFFER, m_peakBuffer);
    DDX_Text(pDX, IDC_AVUI_WM_WIDTH, m_width);
    DDX_Text(pDX, IDC_AVUI_WM_HEIGHT, m_height);
    DDX_Text(pDX, IDC_AVUI_WM_KEYFRAME_SECONDS, m_keySeconds);
    m_quality.DoDataExchange(pDX, IDC_AVUI_WM_QUALITY_EDIT, IDC_AVUI_WM_QUALITY_SLIDER);
    m_smoothness.DoDataExchange(pDX, IDC_AVUI_WM_SMOOTHNESS_EDIT, IDC_AVUI_WM_SMOOTHNESS_SLIDER);
}

BOOL CExportWmvVideoPage::OnInitDialog()
{
    // The ranges are set before the base call because MFC runs the first data exchange from there,
    // and that exchange includes both slider pairs.
    m_quality.SetRange(0, 100, 90, 1, 0, true);
    m_smoothness.SetRange(0, 100, 90, 1, 0, true);
    const BOOL result = CExportWmvAVPage::OnInitDialog();
    // Comes after the base call, since the combo gets its window in that first data exchange.
    m_rate.Populate();
    return result;
}

// Shows or hides the controls of one mode. The mode value is the index into the table, so the rows
// follow the numeric order CBR, quality VBR, unconstrained VBR, constrained VBR; values outside 0
// to 3 are ignored.
void CExportWmvVideoPage::ShowModeControls(long mode, bool show)
{
    static const std::vector<UINT> kControls[] = {
        { IDC_AVUI_WM_BITRATE_LABEL, IDC_AVUI_WM_BITRATE, IDC_AVUI_WM_BUFFER_LABEL, IDC_AVUI_WM_BUFFER,
          IDC_AVUI_WM_BUFFER_DEFAULT, IDC_AVUI_WM_SMOOTHNESS_LABEL, IDC_AVUI_WM_SMOOTHNESS_SLIDER,
          IDC_AVUI_WM_SMOOTHNESS_EDIT },
        { IDC_AVUI_WM_QUALITY_LABEL, IDC_AVUI_WM_QUALITY_SLIDER, IDC_AVUI_WM_QUALITY_EDIT },
        { IDC_AVUI_WM_BITRATE_LABEL, IDC_AVUI_WM_BITRATE },
        { IDC_AVUI_WM_BITRATE_LABEL, IDC_AVUI_WM_BITRATE, IDC_AVUI_WM_PEAK_BITRATE_LABEL, IDC_AVUI_WM_PEAK_BITRATE,
          IDC_AVUI_WM_PEAK_BUFFER_LABEL, IDC_AVUI_WM_PEAK_BUFFER },
    };
    if (mode < 0 || mode > 3)
        return;
    for (UINT id : kControls[mode])
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The same label serves three modes: CBR shows it as a plain bit rate, the two bit-rate based
    // VBR modes as an average.
    if (show && mode != WmEncoding_QualityVBR)
        SetDlgItemText(IDC_AVUI_WM_BITRATE_LABEL,
                       WmText(mode == WmEncoding_CBR ? IDS_AVUI_WM_BITRATE_LABEL : IDS_AVUI_WM_AVERAGE_BITRATE));
}

void CExportWmvVideoPage::OnModeChanged(long mode)
{
    // During loading the work is done even for an unchanged mode, because the codec list and the
    // controls have not yet been set up to match m_mode.
    if (mode == m_mode && !m_loadingMode)
        return;
    m_codec.Populate(mode);
    // Hide before show: the modes share controls. Going from CBR to constrained VBR hides the bit
    // rate field and then shows it again; the other way round it would end up hidden.
    ShowModeControls(m_mode, false);
    ShowModeControls(mode, true);
    m_mode = mode;
}

// The rate starts at 0, which ApplyStream later replaces with kLeastVideoBitrate.
long CExportWmvVideoPage::BitRateOf(UINT id) const
{
    CString text;
    GetDlgItemText(id, text);
    long rate = 0;
    CBitrateTranslator(rate).UnFormatValue(text, rate);
    return rate;
}

void CExportWmvVideoPage::ShowBitRate(UINT id, long rate)
{
    SetDlgItemText(id, CBitrateTranslator(rate).Format(true));
}

void CExportWmvVideoPage::LoadFromOptions()
{
    CExportWmvAVPage::LoadFromOptions();
    // Forces OnModeChanged past its early return; reset at once so that later user choices are
    // compared normally.
    m_loadingMode = true;
    OnModeChanged(m_mode);
    m_loadingMode = false;
    const HRESULT hr = ReadStream();
    if (FAILED(hr)) {
        ReportError(hr);
        Defaults();
    }
    ShowVars();
}

// Brings the page to a known state after a failed read. ReadStream can stop halfway with any mode
// on display, so the controls of the current mode are hidden before those of CBR are shown.
void CExportWmvVideoPage::Defaults()
{
    m_twoPass = false;
    ShowModeControls(m_mode, false);
    m_mode = WmEncoding_CBR;
    ShowModeControls(m_mode, true);
    m_modeCombo.SelectMode(WmEncoding_CBR, false);
    m_codec.Populate(WmEncoding_CBR);
    m_width = 640;
    m_height = 480;
    m_rate.SetFrameRate(25.0);
    m_keySeconds = 3;
    m_buffer.SetMilliseconds(3000);
    m_buffer.EnableWindow(FALSE);
    CheckDlgButton(IDC_AVUI_WM_BUFFER_DEFAULT, BST_CHECKED);
    ShowBitRate(IDC_AVUI_WM_BITRATE, 100000);
    ShowBitRate(IDC_AVUI_WM_PEAK_BITRATE, 300000);
    m_peakBuffer.SetMilliseconds(5000);
    m_smoothness.SetValue(90);
}

// Fills the controls from the profile's video stream. It can fail after some controls have been
// changed; LoadFromOptions then overwrites them through Defaults.
HRESULT CExportWmvVideoPage::ReadStream()
{
    CComPtr<IWMStreamConfig> stream;
    HRESULT hr = GetStream(WMMEDIATYPE_Video, &stream);
    bool twoPass = false;
    if (GetOptions())
        GetOptions()->Get(GO_TwoPassVideo, twoPass);
    m_twoPass = twoPass;
    if (FAILED(hr))
        return hr;
    DWORD quality = 100, peakBitrate = 0, peakBuffer = 0;
    const long mode = GetVideoMode(stream, quality, peakBitrate, peakBuffer);
    // Refills the codec list for the stream's mode, which must happen before SelectSubtype further
    // down searches under that mode.
    OnModeChanged(mode);
    m_modeCombo.SelectMode(mode, m_twoPass);

    std::vector<BYTE> buffer;
    if (!ReadMediaType(stream, buffer))
        return E_FAIL;
    const auto* media = reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data());
    // The fixed offsets below hold only for this format type and at least this many bytes, so both
    // are checked before anything is read.
    if (media->formattype != WMFORMAT_VideoInfo || media->cbFormat < kVideoInfoSize)
        return E_FAIL;
    m_codec.SelectSubtype(media->subtype);
    m_width = GetLong(media->pbFormat + 52);
    // Bitmap headers use a negative height for top-down images; the page shows the size without
    // the sign.
    m_height = std::abs(GetLong(media->pbFormat + 56));
    LONGLONG frameTime = 0;
    std::memcpy(&frameTime, media->pbFormat + 40, 8);
    // The frame time is in units of 100 nanoseconds: 400000 gives 10000000 / 400000 = 25 frames
    // per second. A missing or negative time is shown as 25 instead of dividing by it.
    m_rate.SetFrameRate(frameTime > 0 ? 10000000.0 / double(frameTime) : 25.0);

    CComQIPtr<IWMVideoMediaProps> video(stream);
    LONGLONG spacing = 0;
    if (!video || FAILED(hr = video->GetMaxKeyFrameSpacing(&spacing)))
        return FAILED(hr) ? hr : E_NOINTERFACE;
    // Converts from 100-nanosecond units to whole seconds, dropping the remainder: 30000000 gives
    // 3, and 35000000 also gives 3.
    m_keySeconds = int(spacing / 10000000);
    // Starts as -1, the value that stands for the codec's default window, and is replaced only for
    // CBR. Other modes thus show the default: 3000 ms, with the field disabled and the box
    // checked.
    DWORD window = DWORD(-1);
    if (mode == WmEncoding_CBR && FAILED(hr = stream->GetBufferWindow(&window)))
        return hr;
    const bool codecDefault = window == DWORD(-1);
    m_buffer.SetMilliseconds(codecDefault ? 3000 : long(window));
    m_buffer.EnableWindow(!codecDefault);
    CheckDlgButton(IDC_AVUI_WM_BUFFER_DEFAULT, codecDefault ? BST_CHECKED : BST_UNCHECKED);

    DWORD bitrate = 0;
    if (FAILED(hr = stream->GetBitrate(&bitrate)))
        return hr;
    ShowBitRate(IDC_AVUI_WM_BITRATE, long(bitrate));
    // Without a constrained peak the field suggests three times the average, so 100000 is
    // accompanied by 300000. That keeps a sensible value ready if the user switches to constrained
    // VBR.
    ShowBitRate(IDC_AVUI_WM_PEAK_BITRATE, long(mode == WmEncoding_ConstrainedVBR ? peakBitrate : bitrate * 3));
    m_peakBuffer.SetMilliseconds(mode == WmEncoding_ConstrainedVBR ? long(peakBuffer) : 5000);
    if (mode == WmEncoding_CBR) {
        DWORD smoothness = 0;
        if (FAILED(hr = video->GetQuality(&smoothness)))
            return hr;
        m_smoothness.SetValue(double(smoothness));
    } else if (mode == WmEncoding_QualityVBR) {
        m_quality.SetValue(double(quality));
    }
    return S_OK;
}

// Writes the page into the profile's video stream. Each step runs only while hr is still a
// success, and ReconfigStream comes last, so an earlier failure is reported without passing a
// half-edited stream to the profile.
void CExportWmvVideoPage::ApplyStream()
{
    CWmExportOptionPages* pages = GetWmPages();
    IWMProfile* profile = pages ? pages->GetWmProfile() : nullptr;
    CComPtr<IWMStreamConfig> stream;
    HRESULT hr = GetStream(WMMEDIATYPE_Video, &stream);
    GUID subtype {};
    if (SUCCEEDED(hr) && !m_codec.GetSelectedSubtype(subtype))
        hr = E_FAIL;
    long bitrate = BitRateOf(IDC_AVUI_WM_BITRATE);
    if (bitrate == 0)
        bitrate = long(kLeastVideoBitrate);
    if (SUCCEEDED(hr))
        hr = stream->SetBitrate(DWORD(bitrate));
    std::vector<BYTE> buffer;
    if (SUCCEEDED(hr) && !ReadMediaType(stream, buffer))
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
        if (media->cbFormat < kVideoInfoSize) {
            hr = E_FAIL;
        } else {
            media->subtype = subtype;
            BYTE* f = media->pbFormat;
            // Fills two consecutive rectangles of 16 bytes each, at offsets 0 and 16, from the
            // origin to the full width and height. They are kept equal to the picture size written
            // at 52 and 56.
            for (int i = 0; i < 2; ++i) {
                PutLong(f + 16 * i, 0);
                PutLong(f + 16 * i + 4, 0);
                PutLong(f + 16 * i + 8, m_width);
                PutLong(f + 16 * i + 12, m_height);
            }
            PutLong(f + 32, bitrate);
            const double rate = m_rate.GetFrameRate();
            // The reverse of the conversion in ReadStream: 25 frames per second gives 400000. A
            // rate of 0 is written as a frame time of 0 to avoid the division.
            const LONGLONG frameTime = rate > 0 ? LONGLONG(10000000.0 / rate) : 0;
            std::memcpy(f + 40, &frameTime, 8);
            PutLong(f + 52, m_width);
            PutLong(f + 56, m_height);
            // For subtypes built from a four-character code, Data1 is that code, and the bitmap
            // header's compression field has to name the same codec as the subtype.
            if (subtype.Data1 != 0)
                PutLong(f + 64, LONG(subtype.Data1));
            CComQIPtr<IWMMediaProps> props(stream);
            hr = props ? props->SetMediaType(media) : E_NOINTERFACE;
        }
    }
    CComQIPtr<IWMVideoMediaProps> video(stream);
    // The cast widens before multiplying; in 32 bits the product would overflow from 215 seconds
    // on. A missing interface becomes an error here, which is why the CBR case below can use video
    // without testing it.
    if (SUCCEEDED(hr))
        hr = video ? video->SetMaxKeyFrameSpacing(LONGLONG(m_keySeconds) * 10000000) : E_NOINTERFACE;
    if (SUCCEEDED(hr))
        hr = stream->SetBufferWindow(m_mode == WmEncoding_CBR ? DWORD(m_buffer.GetMilliseconds()) : DWORD(-1));
    if (SUCCEEDED(hr)) {
        switch (m_mode) {
        case WmEncoding_CBR:
            hr = SetCBR(stream);
            if (SUCCEEDED(hr))
                hr = video->SetQuality(DWORD(std::floor(m_smoothness.GetValue() + 0.5)));
            break;
        case WmEncoding_QualityVBR:
            hr = SetQualityVBR(stream, DWORD(std::floor(m_quality.GetValue() + 0.5)));
            break;
        case WmEncoding_UnconstrainedVBR:
            hr = SetUnconstrainedVBR(stream);
            break;
        // Covers constrained VBR, the one mode not named above, which needs a peak rate and a peak
        // buffer as well.
        default:
            hr = SetConstrainedVBR(stream, DWORD(BitRateOf(IDC_AVUI_WM_PEAK_BITRATE)),
                                   DWORD(m_peakBuffer.GetMilliseconds()));
            break;
        }
    }
    // Until this call the edits exist only in the stream object; this is what puts them into the
    // profile.
    if (SUCCEEDED(hr))
        hr = profile ? profile->ReconfigStream(stream) : E_FAIL;
    // The flag is stored only once the profile has taken the stream, so the option and the profile
    // do not drift apart after a failure.
    if (SUCCEEDED(hr))
        StoreTwoPass(GO_TwoPassVideo);
    ReportError(hr);
}

BOOL CExportWmvVideoPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_AVUI_WM_BUFFER_DEFAULT && code == BN_CLICKED) {
        m_buffer.EnableWindow(IsDlgButtonChecked(IDC_AVUI_WM_BUFFER_DEFAULT) != BST_CHECKED);
        return TRUE;
    }
    if ((id == IDC_AVUI_WM_QUALITY_EDIT || id == IDC_AVUI_WM_SMOOTHNESS_EDIT) && code == EN_CHANGE) {
        CSliderEdit& pair = id == IDC_AVUI_WM_QUALITY_EDIT ? m_quality : m_smoothness;
        CString text;
        GetDlgItemText(id, text);
        // An empty field is ignored so that the user can clear it before typing a new number. The
        // window test covers change messages that arrive while the dialog is being set up and the
        // slider is not yet attached.
        if (!text.IsEmpty() && pair.GetSlider().GetSafeHwnd()) {
            pair.SetValue(std::wcstod(text.GetString(), nullptr));
            // Moves only the slider. Rewriting the text here would disturb typing and raise
            // another change message.
            pair.GetSlider().SetPos(pair.ValueToPos(pair.GetValue()));
        }
        return TRUE;
    }
    return CExportWmvAVPage::OnCommand(wParam, lParam);
}

void CExportWmvVideoPage::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // MFC passes null for the window's own scroll bar; only messages from slider controls matter
    // here.
    if (!bar)
        return;
    const int id = bar->GetDlgCtrlID();
    if (id != IDC_AVUI_WM_QUALITY_SLIDER && id != IDC_AVUI_WM_SMOOTHNESS_SLIDER)
        return;
    CSliderEdit& pair = id == IDC_AVUI_WM_QUALITY_SLIDER ? m_quality : m_smoothness;
    pair.SetValue(pair.PosToValue(pair.GetSlider().GetPos()));
    CString text;
    text.Format(L"%.0f", pair.GetValue());
    // Setting the text raises EN_CHANGE, so OnCommand sets the pair again from the rounded text: a
    // value of 72.4 is shown as 72 and becomes 72. It ends there, as OnCommand does not write the
    // text.
    SetDlgItemText(id == IDC_AVUI_WM_QUALITY_SLIDER ? IDC_AVUI_WM_QUALITY_EDIT : IDC_AVUI_WM_SMOOTHNESS_EDIT, text);
}

// ---------------------------------------------------------------------------
// Audio

CString CExportWmvAudioPage::GetPageName() const
{
    return WmText(IDS_AVUI_PAGE_AUDIO);
}

UINT CExportWmvAudioPage::GetDialogID() const
{
    return IDD_AVUI_WM_AUDIO;
}

void CExportWmvAudioPage::DoDataExchange(CDataExchange* pDX)
{
    CExportWmvAVPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVUI_WM_AUDIO_CODEC, m_codec);
    DDX_Control(pDX, IDC_AVUI_WM_FORMAT, m_format);
    DDX_Control(pDX, IDC_AVUI_WM_PEAK_BUFFER, m_peakBuffer);
}

BOOL CExportWmvAudioPage::OnInitDialog()
{
    const BOOL result = CExportWmvAVPage::OnInitDialog();
    if (m_withVideo)
        if (CWnd* box = GetDlgItem(IDC_AVUI_WM_EXPORT_AUDIO))
            box->ShowWindow(SW_SHOW);
    // Has to be set before the format list is filled during loading, because AcceptFormat filters
    // by it.
    m_format.SetWithVideo(m_withVideo);
    return result;
}

// Works by window order: every sibling after the check box is switched, and those before it are
// left alone. The order of controls in the dialog resource therefore decides what the box governs.
void CExportWmvAudioPage::EnableAfterBox(bool enable)
{
    CWnd* box = GetDlgItem(IDC_AVUI_WM_EXPORT_AUDIO);
    for (CWnd* child = box ? box->GetNextWindow(GW_HWNDNEXT) : nullptr; child; child = child->GetNextWindow(GW_HWNDNEXT))
        child->EnableWindow(enable);
}

void CExportWmvAudioPage::ShowPeak(bool show)
{
    for (UINT id : { IDC_AVUI_WM_PEAK_BITRATE_LABEL, IDC_AVUI_WM_PEAK_BITRATE, IDC_AVUI_WM_PEAK_BUFFER_LABEL,
                     IDC_AVUI_WM_PEAK_BUFFER })
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CExportWmvAudioPage::LoadFromOptions()
{
    CExportWmvAVPage::LoadFromOptions();
    // Done explicitly because OnModeChanged returns early when the stream's mode equals m_mode,
    // which would leave the codec list empty.
    m_codec.Populate(m_mode);
    ShowPeak(m_mode == WmEncoding_ConstrainedVBR);
    const HRESULT hr = ReadStream();
    if (FAILED(hr)) {
        ReportError(hr);
        // With m_export cleared, ApplyStream leaves at once, so a stream that could not be read is
        // not written back.
        m_export = false;
        CheckDlgButton(IDC_AVUI_WM_EXPORT_AUDIO, BST_UNCHECKED);
        m_twoPass = false;
        OnModeChanged(WmEncoding_CBR);
        m_modeCombo.SelectMode(WmEncoding_CBR, false);
        // Repeats the fill for the case where the mode was already CBR and OnModeChanged did
        // nothing.
        m_codec.Populate(WmEncoding_CBR);
        m_format.Populate(GUID {}, WmEncoding_CBR);
        SetDlgItemText(IDC_AVUI_WM_PEAK_BITRATE, L"");
        m_peakBuffer.SetMilliseconds(1500);
        EnableAfterBox(false);
    }
    ShowVars();
}

void CExportWmvAudioPage::OnModeChanged(long mode)
{
    if (mode == m_mode)
        return;
    // The codec list comes first, as the codec it ends up selecting determines which formats are
    // listed.
    m_codec.Populate(mode);
    GUID subtype {};
    if (!m_codec.GetSelectedSubtype(subtype))
        subtype = GUID {};
    m_format.Populate(subtype, mode);
    if (m_mode == WmEncoding_ConstrainedVBR)
        ShowPeak(false);
    if (mode == WmEncoding_ConstrainedVBR)
        ShowPeak(true);
    m_mode = mode;
}

HRESULT CExportWmvAudioPage::ReadStream()
{
    CComPtr<IWMStreamConfig> stream;
    HRESULT hr = GetStream(WMMEDIATYPE_Audio, &stream);
    // Assumes there is sound to export before the result is checked; on failure LoadFromOptions
    // clears the box and disables the controls again.
    m_export = true;
    CheckDlgButton(IDC_AVUI_WM_EXPORT_AUDIO, BST_CHECKED);
    EnableAfterBox(true);
    DWORD bitrate = 0;
    if (SUCCEEDED(hr))
        stream->GetBitrate(&bitrate);
    bool twoPass = false;
    if (GetOptions())
        GetOptions()->Get(GO_TwoPassAudio, twoPass);
    m_twoPass = twoPass;
    if (FAILED(hr))
        return hr;
    CWmExportOptionPages* pages = GetWmPages();
    DWORD peakBitrate = 0, peakBuffer = 0;
    const long mode = GetAudioMode(pages ? pages->GetWmProfileManager() : nullptr, stream, peakBitrate, peakBuffer);
    OnModeChanged(mode);
    m_modeCombo.SelectMode(mode, m_twoPass);
    std::vector<BYTE> buffer;
    if (!ReadMediaType(stream, buffer))
        return E_FAIL;
    const auto* media = reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data());
    m_codec.SelectSubtype(media->subtype);
    // Refills the formats for the stream's own codec. OnModeChanged may have done nothing, or may
    // have listed the formats of another codec. SelectStream must follow, because it searches the
    // codec recorded here.
    m_format.Populate(media->subtype, m_mode);
    m_format.SelectStream(stream);
    const bool peak = m_mode == WmEncoding_ConstrainedVBR;
    long shown = long(peak ? peakBitrate : bitrate * 3);
    SetDlgItemText(IDC_AVUI_WM_PEAK_BITRATE, CBitrateTranslator(shown).Format(true));
    m_peakBuffer.SetMilliseconds(peak ? long(peakBuffer) : 1500);
    return S_OK;
}

// Replaces the stream instead of editing it: the selected codec format becomes a new configuration
// that takes over the old stream's name, connection name and number. Each step depends on the
// success of the one before.
void CExportWmvAudioPage::ApplyStream()
{
    if (!m_export)
        return;
    CWmExportOptionPages* pages = GetWmPages();
    IWMProfile* profile = pages ? pages->GetWmProfile() : nullptr;
    CComPtr<IWMStreamConfig> stream, chosen;
    HRESULT hr = GetStream(WMMEDIATYPE_Audio, &stream);
    if (SUCCEEDED(hr) && !m_format.GetSelectedFormat(&chosen))
        hr = E_FAIL;
    WORD length = 0;
    if (SUCCEEDED(hr))
        hr = stream->GetStreamName(nullptr, &length);
    // At least one zeroed character, so the buffer holds a valid empty string even when the
    // reported length is 0.
    std::vector<WCHAR> text(length ? length : 1);
    if (SUCCEEDED(hr))
        hr = stream->GetStreamName(text.data(), &length);
    if (SUCCEEDED(hr))
        hr = chosen->SetStreamName(text.data());
    if (SUCCEEDED(hr))
        hr = stream->GetConnectionName(nullptr, &length);
    if (SUCCEEDED(hr)) {
        // The length now belongs to the connection name, so the buffer is sized anew; the stream
        // name has already been handed over.
        text.assign(length ? length : 1, L'\0');
        hr = stream->GetConnectionName(text.data(), &length);
    }
    if (SUCCEEDED(hr))
        hr = chosen->SetConnectionName(text.data());
    WORD number = 0;
    if (SUCCEEDED(hr))
        hr = stream->GetStreamNumber(&number);
    // ReconfigStream finds the stream to replace by its number, so the new configuration must
    // carry the old one.
    if (SUCCEEDED(hr))
        hr = chosen->SetStreamNumber(number);
    if (SUCCEEDED(hr) && m_mode == WmEncoding_ConstrainedVBR) {
        CString peak;
        GetDlgItemText(IDC_AVUI_WM_PEAK_BITRATE, peak);
        long rate = 0;
        CBitrateTranslator(rate).UnFormatValue(peak, rate);
        // The peak limits go on the chosen format, not the old stream, since the chosen one is
        // what the profile receives.
        hr = SetConstrainedVBR(chosen, DWORD(rate), DWORD(m_peakBuffer.GetMilliseconds()));
    }
    if (SUCCEEDED(hr))
        hr = profile ? profile->ReconfigStream(chosen) : E_FAIL;
    if (SUCCEEDED(hr))
        StoreTwoPass(GO_TwoPassAudio);
    ReportError(hr);
}

BOOL CExportWmvAudioPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_AVUI_WM_EXPORT_AUDIO && code == BN_CLICKED) {
        m_export = IsDlgButtonChecked(IDC_AVUI_WM_EXPORT_AUDIO) == BST_CHECKED;
        EnableAfterBox(m_export);
        return TRUE;
    }
    if (id == IDC_AVUI_WM_AUDIO_CODEC && (code == CBN_SELENDOK || code == CBN_SELCHANGE)) {
        GUID subtype {};
        // A new codec changes only the format list; the mode stays. If the codec cannot be
        // resolved, the present formats remain.
        if (m_codec.GetSelectedSubtype(subtype))
            m_format.Populate(subtype, m_mode);
        return TRUE;
    }
    return CExportWmvAVPage::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------------------
// Bit rate

CString CExportWmvBitratePage::GetPageName() const
{
    return WmText(IDS_AVUI_PAGE_BITRATE);
}

UINT CExportWmvBitratePage::GetDialogID() const
{
    return IDD_AVUI_WM_BITRATE;
}

// Shows the sum of the sound and video rates. Rates of 64000 and 500000 from GetStreamBitrate
// appear as 564000; a stream that is absent adds nothing.
void CExportWmvBitratePage::LoadFromOptions()
{
    CWmExportOptionPages* pages = GetWmPages();
    IWMProfileManager* manager = pages ? pages->GetWmProfileManager() : nullptr;
    m_qualityBased = false;
    long total = 0;
    for (const GUID* type : { &WMMEDIATYPE_Audio, &WMMEDIATYPE_Video }) {
        CComPtr<IWMStreamConfig> stream;
        if (FAILED(GetStream(*type, &stream)))
            continue;
        DWORD quality = 0, peak = 0, window = 0;
        const long mode = *type == WMMEDIATYPE_Video ? GetVideoMode(stream, quality, peak, window)
                                                     : GetAudioMode(manager, stream, peak, window);
        // A quality-based stream has no fixed rate, so one such stream is enough to replace the
        // total with a text and disable the field.
        if (mode == WmEncoding_QualityVBR)
            m_qualityBased = true;
        else
            total += long(GetStreamBitrate(stream.p));
    }
    if (m_qualityBased)
        SetDlgItemText(IDC_AVUI_WM_BITRATE, WmText(IDS_AVUI_WM_QUALITY_BASED));
    else
        SetDlgItemText(IDC_AVUI_WM_BITRATE, CBitrateTranslator(total).Format(true));
    GetDlgItem(IDC_AVUI_WM_BITRATE)->EnableWindow(!m_qualityBased);
}

void CExportWmvBitratePage::SaveToOptions()
{
    // In this case the field holds a descriptive text, not a number, and must not be parsed.
    if (m_qualityBased)
        return;
    CString text;
    GetDlgItemText(IDC_AVUI_WM_BITRATE, text);
    long target = 0;
    CBitrateTranslator(target).UnFormatValue(text, target);
    CWmExportOptionPages* pages = GetWmPages();
    IWMProfile* profile = pages ? pages->GetWmProfile() : nullptr;
    // The sound keeps its rate and the video gets the rest: with a target of 564000 and sound at
    // 64000, 500000 goes into GetBitrateMinusOverhead. A target of 64000 leaves nothing, so the
    // video gets 100000.
    const DWORD audio = GetStreamBitrate(profile, WMMEDIATYPE_Audio);
    // A target at or below the sound's own rate leaves the pictures the
    // video page's least rate, not a difference taken as a huge unsigned
    // number.
    const DWORD video = target > long(audio) ? GetBitrateMinusOverhead(DWORD(target) - audio) : kLeastVideoBitrate;
    CComPtr<IWMStreamConfig> stream;
    // Without a video stream there is nothing to adjust, and the profile stays as it is. The same
    // holds for the returns below, which all come before ReconfigStream.
    if (FAILED(GetStream(WMMEDIATYPE_Video, &stream)) || FAILED(stream->SetBitrate(video)))
        return;
    std::vector<BYTE> buffer;
    if (!ReadMediaType(stream, buffer))
        return;
    auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    if (media->cbFormat < kVideoInfoSize)
        return;
    // The format block carries its own copy of the bit rate at offset 32, which must agree with
    // the stream's rate set above, as in the video page's ApplyStream.
    PutLong(media->pbFormat + 32, LONG(video));
    CComQIPtr<IWMMediaProps> props(stream);
    if (props && SUCCEEDED(props->SetMediaType(media)) && profile)
        profile->ReconfigStream(stream);
}

} // namespace QuarnAV::UI
