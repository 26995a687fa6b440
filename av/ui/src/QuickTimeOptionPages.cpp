/*
 * Edits the QuickTime export settings on three pages for video, audio and streaming. A page loads
 * its controls from the shared option set when activated and writes them back when deactivated or
 * finalised, with m_loaded guarding against a second save. The codec combos are filled from what
 * QuickTime reports and carry the codec's code as item data. A codec change decides which other
 * controls are offered and enabled, so it has to be handled before the dependent values are
 * selected. Calls into a codec's own dialogs are bracketed by Start and Stop of the export
 * configuration.
 */
#include "AVUI/QuickTimeOptionPages.h"

#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "export/options/GraphOptionIds.h"

#include <QuarnQuickTime.h>

#include <cmath>
#include <cwchar>

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI {

namespace {

// The entry the video combo falls back to. The trailing blank belongs to the code, which packs
// exactly four characters into 32 bits.
constexpr unsigned long kRaw = FOUR_CHAR_CODE("raw ");
constexpr unsigned long kSoundCompressor = FOUR_CHAR_CODE("scom");
constexpr long kDefaultDepth = QuarnQTColourDepth_24;

CString QtText(UINT id)
{
    // The scope object has to live until the string has been loaded.
    CResourceScope scope;
    return ResourceString(id);
}

template <class T>
bool QtRead(CGraphOptions* options, const GUID& id, T& value)
{
    // A null option set counts as an option that could not be read, so callers need no test of
    // their own.
    return options && options->Get(id, value) >= 0;
}

// A length-prefixed 8-bit name as a wide string.
CString QtPascalName(const unsigned char* name)
{
    // The length byte allows at most 255 characters, which leaves room for the terminator.
    char text[256] {};
    QQT_p2cstrcpy(text, name);
    return CString(text);
}

int QtAddItem(CComboBox& combo, const CString& text, DWORD_PTR data)
{
    // The data goes to the index AddString returns, because a sorted list may insert the text
    // anywhere. A negative index means that nothing was added.
    const int index = combo.AddString(text);
    if (index >= 0)
        combo.SetItemData(index, data);
    return index;
}

// Selects the first entry with the data; false when there is none.
bool QtSelectData(CComboBox& combo, DWORD_PTR data)
{
    for (int i = 0; i < combo.GetCount(); ++i)
        if (combo.GetItemData(i) == data) {
            combo.SetCurSel(i);
            return true;
        }
    return false;
}

long QtSelectedData(const CComboBox& combo, long otherwise)
{
    // Nothing selected gives the caller's substitute value rather than the data of an invalid
    // index.
    const int index = combo.GetCurSel();
    return index < 0 ? otherwise : static_cast<long>(combo.GetItemData(index));
}

// The codec, else the last entry of the fallback codec, else the first entry.
void QtSelectCodec(CComboBox& combo, unsigned long type, unsigned long fallback)
{
    if (QtSelectData(combo, type))
        return;
    // Several entries may carry the same code. With the fallback at 2 and 7 and the wanted codec
    // absent, counting down selects 7.
    for (int i = combo.GetCount() - 1; i >= 0; --i)
        if (combo.GetItemData(i) == fallback) {
            combo.SetCurSel(i);
            return;
        }
    // In an empty list this selects nothing, and the combos' GetCodecType then returns false.
    combo.SetCurSel(0);
}

// A stored compressor: its four characters, or the name under which the
// list shows it (the shipped templates name their compressors so).
unsigned long QtCodecOf(const CComboBox& combo, const CString& stored)
{
    // A code that converts wins over a name. The name search needs a filled combo, so the list has
    // to be populated before a stored compressor is looked up. The result 0 stands for no match;
    // it leads the video combo to its fallback and the audio combo to the entry for none.
    if (const unsigned long type = QuickTime::String2CodecType(stored))
        return type;
    const int index = stored.IsEmpty() ? -1 : combo.FindStringExact(-1, stored);
    return index < 0 ? 0 : static_cast<unsigned long>(combo.GetItemData(index));
}

// The pages write back every control when hidden; only what differs from the
// option set is written, so that looking at a template leaves it unmodified.
void QtWrite(CGraphOptions* options, const GUID& id, long value)
{
    // An option that cannot be read is written even if the value equals the default used here.
    long old = 0;
    if (options && (!QtRead(options, id, old) || old != value))
        options->Set(id, value);
}

// The overloads are chosen by the exact type of the value. A plain int would be ambiguous between
// long and bool, which is why callers cast or write 0L.
void QtWrite(CGraphOptions* options, const GUID& id, bool value)
{
    bool old = false;
    if (options && (!QtRead(options, id, old) || old != value))
        options->Set(id, value);
}

void QtWrite(CGraphOptions* options, const GUID& id, SIZE value)
{
    SIZE old {};
    if (options && (!QtRead(options, id, old) || old.cx != value.cx || old.cy != value.cy))
        options->Set(id, value);
}

// A value shown with few decimals is unchanged within what the text shows.
void QtWrite(CGraphOptions* options, const GUID& id, double value, double shown)
{
    // A stored 1.090909 shown as 1.0909 differs by about 0.000009, below half of 0.0001, and keeps
    // its full precision. Typing 1.1 differs by 0.009 and is written.
    double old = 0;
    if (options && (!QtRead(options, id, old) || std::fabs(old - value) >= shown / 2))
        options->Set(id, value);
}

void QtWriteCodec(CGraphOptions* options, const GUID& id, const CComboBox& combo, unsigned long type)
{
    // Compares codes instead of texts, so a compressor stored under its list name is not rewritten
    // as four characters while the codec stays the same.
    CString old;
    if (options && (!QtRead(options, id, old) || QtCodecOf(combo, old) != type))
        options->Set(id, QuickTime::CodecType2String(type).GetString());
}

// Refills the caller's list and returns it, so one list can serve several Populate calls in turn;
// the earlier values are lost with each call.
CList<long, long>& QtValues(CList<long, long>& list, std::initializer_list<long> values)
{
    list.RemoveAll();
    for (long value : values)
        list.AddTail(value);
    return list;
}

} // namespace

CString ColourDepthText(long depth)
{
    // The depth is an index and not a number of bits: 0 to 6 pick from the colour table, 7 is
    // monochrome and 8 to 10 pick from the grey table. So 5 gives 24 colour bits and 9 gives
    // kGrey[1], which is 4. Other values give an empty text.
    static const int kColour[] = { 1, 2, 4, 8, 16, 24, 32 };
    static const int kGrey[] = { 2, 4, 8 };
    CString text;
    if (depth >= 0 && depth <= 6)
        text.Format(QtText(IDS_AVUI_QT_DEPTH_COLOUR), kColour[depth]);
    else if (depth == 7)
        text = QtText(IDS_AVUI_QT_DEPTH_MONO);
    else if (depth >= 8 && depth <= 10)
        text.Format(QtText(IDS_AVUI_QT_DEPTH_GREY), kGrey[depth - 8]);
    return text;
}

CString StreamingText(long type)
{
    // These are the values stored under GO_Streaming. Zero means no streaming and, like an unknown
    // value, has no text.
    switch (type) {
    case 1: return QtText(IDS_AVUI_QT_FAST_START);
    case 2: return QtText(IDS_AVUI_QT_FAST_START_COMPRESSED);
    case 3: return QtText(IDS_AVUI_QT_HINTED);
    default: return CString();
    }
}

// ---------------------------------------------------------------------------
// The page set

CQuickTimeExportOptionPages::CQuickTimeExportOptionPages(CExportConfig* config) : CExportOptionPages(config)
{
    // QTML has to be running before the movie toolbox is entered; the destructor undoes the two in
    // reverse order.
    QQT_InitializeQTML(0);
    QQT_EnterMovies();
}

CQuickTimeExportOptionPages::~CQuickTimeExportOptionPages()
{
    QQT_ExitMovies();
    QQT_TerminateQTML();
}

bool CQuickTimeExportOptionPages::BuildPages()
{
    try {
        AddPage(new CExportQuickTimeVideoPage(*this));
        AddPage(new CExportQuickTimeAudioPage(*this));
        AddPage(new CExportQuickTimeStreamingPage(*this));
    } catch (CException* e) {
        // MFC throws its exceptions by pointer, and the handler that ends one has to delete it.
        // Pages added before the failure are not removed here.
        e->ReportError();
        e->Delete();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Combos

void CQuickTimeVideoCodecCombo::Populate()
{
    // The selection is read before the list is emptied and restored at the end. GetCodecType sets
    // the raw code when nothing is selected, so there is always something to look for.
    unsigned long remembered = kRaw;
    GetCodecType(remembered);
    ResetContent();
    CodecNameSpecListPtr list = nullptr;
    if (QQT_GetCodecNameList(&list, 0) == noErr && list) {
        for (SInt16 i = 0; i < list->count; ++i)
            QtAddItem(*this, QtPascalName(list->list[i].typeName), list->list[i].cType);
        // The list is allocated by QuickTime and has to be given back; the combo keeps its own
        // copies of the names.
        QQT_DisposeCodecNameList(list);
    }
    SetCodecType(remembered);
}

void CQuickTimeVideoCodecCombo::SetCodecType(unsigned long type)
{
    QtSelectCodec(*this, type, kRaw);
}

bool CQuickTimeVideoCodecCombo::GetCodecType(unsigned long& type) const
{
    // The handle test lets this be called before the control is bound to its window. The type is
    // filled in even when false is returned, so only the result tells a real choice from the
    // fallback.
    const int index = GetSafeHwnd() ? GetCurSel() : -1;
    type = index < 0 ? kRaw : static_cast<unsigned long>(GetItemData(index));
    return index >= 0;
}

void CQuickTimeAudioCodecCombo::Populate()
{
    unsigned long remembered = 0;
    GetCodecType(remembered);
    ResetContent();
    // The entry for no compression carries 0, which is also the fallback code of this combo.
    QtAddItem(*this, QtText(IDS_AVUI_NONE), 0);
    // Zero fields act as wildcards, so every component of the sound compressor type matches. Each
    // search goes on from the component found last.
    ComponentDescription looking { kSoundCompressor, 0, 0, 0, 0 };
    for (Component c = QQT_FindNextComponent(nullptr, &looking); c; c = QQT_FindNextComponent(c, &looking)) {
        Handle name = QQT_NewEmptyHandle();
        ComponentDescription found {};
        // A handle points to a pointer, which is still null while the handle is empty, so both
        // levels are tested before the name is read.
        if (QQT_GetComponentInfo(c, &found, name, nullptr, nullptr) == noErr && name && *name)
            QtAddItem(*this, QtPascalName(reinterpret_cast<const unsigned char*>(*name)), found.componentSubType);
        // Runs for each component, whether or not its information could be read.
        QQT_DisposeHandle(name);
    }
    SetCodecType(remembered);
}

void CQuickTimeAudioCodecCombo::SetCodecType(unsigned long subtype)
{
    QtSelectCodec(*this, subtype, 0);
}

bool CQuickTimeAudioCodecCombo::GetCodecType(unsigned long& subtype) const
{
    const int index = GetSafeHwnd() ? GetCurSel() : -1;
    subtype = index < 0 ? 0 : static_cast<unsigned long>(GetItemData(index));
    return index >= 0;
}

void CQuickTimeColourDepthCombo::Populate(const CList<QuarnQTColourDepth, QuarnQTColourDepth>& depths)
{
    // Keeps the chosen depth across a codec change where the new codec offers it; SetColourDepth
    // picks the substitute otherwise.
    const long remembered = GetColourDepth();
    ResetContent();
    for (POSITION at = depths.GetHeadPosition(); at;) {
        const long depth = depths.GetNext(at);
        QtAddItem(*this, ColourDepthText(depth), static_cast<DWORD_PTR>(depth));
    }
    SetColourDepth(remembered);
}

void CQuickTimeColourDepthCombo::SetColourDepth(long depth)
{
    // Entries are found by their text. If 32 bits was chosen and the new list holds only 16 and
    // 24, the second search selects 24; if that is absent too, the first entry is taken.
    int index = FindStringExact(-1, ColourDepthText(depth));
    if (index < 0 && depth != kDefaultDepth)
        index = FindStringExact(-1, ColourDepthText(kDefaultDepth));
    SetCurSel(index < 0 ? 0 : index);
}

long CQuickTimeColourDepthCombo::GetColourDepth() const
{
    return GetSafeHwnd() ? QtSelectedData(*this, kDefaultDepth) : kDefaultDepth;
}

void CQuickTimeStreamingCombo::Populate()
{
    ResetContent();
    for (long value : { 1L, 2L, 3L })
        QtAddItem(*this, FormatItem(value), static_cast<DWORD_PTR>(value));
    SetCurSel(0);
}

void CQuickTimeStreamingCombo::SetValue(long value)
{
    if (GetCount() <= 0)
        return;
    // A value without an entry selects the first one.
    if (!QtSelectData(*this, static_cast<DWORD_PTR>(value)))
        SetCurSel(0);
}

long CQuickTimeStreamingCombo::GetValue() const
{
    // An empty list gives 0, the same value that stands for no streaming.
    return GetCount() <= 0 ? 0 : QtSelectedData(*this, 0);
}

// ---------------------------------------------------------------------------
// The base page

void CExportQuickTimeBasePage::OnActivate()
{
    // The flag stays set while the controls hold the options' values. Leaving the page clears it,
    // so the next activation reads the options again and picks up changes made elsewhere.
    if (!m_loaded) {
        LoadFromOptions();
        m_loaded = true;
    }
    // The framework's refresh of bound controls has nothing to do here.
    CGraphOptionPage::OnActivate();
}

void CExportQuickTimeBasePage::OnDeactivate()
{
    if (m_loaded) {
        SaveToOptions();
        m_loaded = false;
    }
    CGraphOptionPage::OnDeactivate();
}

void CExportQuickTimeBasePage::Finalise()
{
    // Saves a page that is still active when the editing ends. One that was deactivated has been
    // saved already and is skipped.
    if (m_loaded) {
        SaveToOptions();
        m_loaded = false;
    }
}

// ---------------------------------------------------------------------------
// Video

BEGIN_MESSAGE_MAP(CExportQuickTimeVideoPage, CExportQuickTimeBasePage)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_AVUI_CODEC_PROPERTIES, &CExportQuickTimeVideoPage::OnOptions)
    ON_BN_CLICKED(IDC_AVUI_QT_TARGET_BITRATE, &CExportQuickTimeVideoPage::OnTargetBitRate)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CODEC_PROPERTIES, &CExportQuickTimeVideoPage::OnUpdateOptions)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_QT_TARGET_BITRATE, &CExportQuickTimeVideoPage::OnUpdateTargetBox)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_QT_BITRATE, &CExportQuickTimeVideoPage::OnUpdateBitRate)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_QT_KEYFRAMES, &CExportQuickTimeVideoPage::OnUpdateKeyFrames)
END_MESSAGE_MAP()

CString CExportQuickTimeVideoPage::GetPageName() const
{
    return QtText(IDS_AVUI_PAGE_VIDEO);
}

UINT CExportQuickTimeVideoPage::GetDialogID() const
{
    return IDD_AVUI_QT_VIDEO;
}

void CExportQuickTimeVideoPage::DoDataExchange(CDataExchange* pDX)
{
    CExportQuickTimeBasePage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AVUI_WIDTH, m_width);
    DDX_Text(pDX, IDC_AVUI_HEIGHT, m_height);
    DDX_Control(pDX, IDC_AVUI_INTERLACING, m_interlacing);
    DDX_Control(pDX, IDC_AVUI_FRAME_RATE, m_rate);
    DDX_Control(pDX, IDC_AVUI_VIDEO_CODEC, m_codec);
    DDX_Control(pDX, IDC_AVUI_QT_DEPTH, m_depth);
    DDX_Text(pDX, IDC_AVUI_QT_KEYFRAMES, m_keyFrames);
    m_quality.DoDataExchange(pDX, IDC_AVUI_QUALITY_EDIT, IDC_AVUI_QUALITY_SLIDER);
    DDX_Check(pDX, IDC_AVUI_QT_TARGET_BITRATE, m_target);
}

BOOL CExportQuickTimeVideoPage::OnInitDialog()
{
    m_quality.SetRange(0, 100, 90, 1, 0, true);
    const BOOL result = CExportQuickTimeBasePage::OnInitDialog();
    // Combos take entries only once DDX_Control has bound them to their windows, hence after the
    // base call.
    m_rate.Populate();
    m_interlacing.Populate();
    return result;
}

long CExportQuickTimeVideoPage::BitRateFromEdit() const
{
    CString text;
    GetDlgItemText(IDC_AVUI_QT_BITRATE, text);
    long rate = 0;
    // Reads with the same translator that ShowBitRate formats with, so a shown rate can be read
    // back from the edit.
    CBitrateTranslator(rate).UnFormatValue(text, rate);
    return rate;
}

void CExportQuickTimeVideoPage::ShowBitRate(long rate)
{
    // No target rate shows as an empty edit.
    SetDlgItemText(IDC_AVUI_QT_BITRATE, rate == 0 ? CString() : CBitrateTranslator(rate).Format(false));
}

void CExportQuickTimeVideoPage::OnActivate()
{
    CExportQuickTimeBasePage::OnActivate();
    // LoadFromOptions has already been through this. With a codec selected it equals m_lastCodec
    // by now, so its properties are not cleared a second time.
    OnCodecChanged();
}

void CExportQuickTimeVideoPage::LoadFromOptions()
{
    CGraphOptions* options = GetOptions();
    SIZE size { m_width, m_height };
    if (QtRead(options, GO_VideoSize, size)) {
        m_width = size.cx;
        m_height = size.cy;
    }
    double aspect = 1.0;
    if (QtRead(options, GO_PixelAspectRatio, aspect)) {
        CString text;
        text.Format(L"%.4f", aspect);
        SetDlgItemText(IDC_AVUI_ASPECT, text);
    }
    long interlacing = 0;
    if (!QtRead(options, GO_Interlacing, interlacing))
        interlacing = 0;
    m_interlacing.SetInterlacing(interlacing);
    double rate = 0;
    if (QtRead(options, GO_FrameRate, rate))
        m_rate.SetFrameRate(rate);
    CString codec;
    QtRead(options, GO_VideoCompressor, codec);
    // The order matters: the list has to be filled before the stored compressor can be found in
    // it, and OnCodecChanged has to run before the depth and the target rate are set, as it fills
    // the depth list and sets m_rateConstraint.
    m_codec.Populate();
    m_codec.SetCodecType(QtCodecOf(m_codec, codec));
    OnCodecChanged();
    double quality = 0;
    // The option holds a fraction and the control a percentage: 0.9 is shown as 90.
    if (QtRead(options, GO_VideoQuality, quality))
        m_quality.SetValue(quality * 100);
    long keyFrames = m_keyFrames;
    if (QtRead(options, GO_KeyFrameInterval, keyFrames))
        m_keyFrames = keyFrames;
    long depth = kDefaultDepth;
    if (!QtRead(options, GO_ColourDepth, depth))
        depth = kDefaultDepth;
    m_depth.SetColourDepth(depth);
    QtRead(options, GO_VideoBitrate, m_rememberedRate);
    // The box is checked only if the codec can keep to a rate and one is stored. Otherwise the
    // edit stays empty, while m_rememberedRate holds the stored rate for OnTargetBitRate.
    m_target = m_rateConstraint && m_rememberedRate > 0 ? 1 : 0;
    ShowBitRate(m_target ? m_rememberedRate : 0);
    ShowVars();
    // FALSE leaves controls without an update handler as they are; TRUE would disable them.
    UpdateDialogControls(this, FALSE);
}

void CExportQuickTimeVideoPage::SaveToOptions()
{
    CGraphOptions* options = GetOptions();
    if (!options || !GetSafeHwnd())
        return;
    UpdateData(TRUE);
    QtWrite(options, GO_VideoSize, SIZE { m_width, m_height });
    CString text;
    GetDlgItemText(IDC_AVUI_ASPECT, text);
    double aspect = std::wcstod(text.GetString(), nullptr);
    // Keeps the ratio within 0.5 and 4.0. Text that holds no number parses as 0 and becomes 0.5.
    aspect = aspect < 0.5 ? 0.5 : aspect > 4.0 ? 4.0 : aspect;
    QtWrite(options, GO_PixelAspectRatio, aspect, 0.0001);
    QtWrite(options, GO_Interlacing, m_interlacing.GetInterlacing());
    // A stored 29.97003 that comes back as 29.97 differs by less than 0.0005 and is left alone.
    QtWrite(options, GO_FrameRate, m_rate.GetFrameRate(), 0.001);
    unsigned long codec = 0;
    // With nothing selected the stored compressor is kept.
    if (m_codec.GetCodecType(codec))
        QtWriteCodec(options, GO_VideoCompressor, m_codec, codec);
    QtWrite(options, GO_VideoQuality, m_quality.GetValue() * 0.01, 0.01);
    QtWrite(options, GO_KeyFrameInterval, static_cast<long>(m_keyFrames));
    QtWrite(options, GO_ColourDepth, m_depth.GetColourDepth());
    // An unchecked box stores 0, which the page loads again as no target rate.
    QtWrite(options, GO_VideoBitrate, m_target == 1 ? BitRateFromEdit() : 0L);
}

void CExportQuickTimeVideoPage::OnCodecChanged()
{
    // Remembered so that the loss of the rate support can be noticed further down.
    const bool hadRateConstraint = m_rateConstraint;
    CList<QuarnQTColourDepth, QuarnQTColourDepth> depths;
    unsigned long type = 0;
    const bool selected = m_codec.GetCodecType(type);
    if (!selected) {
        m_hasProperties = m_rateConstraint = m_temporal = false;
    } else {
        CodecInfo info {};
        if (QQT_GetCodecInfo(&info, type, nullptr) == noErr) {
            // Bit 10 of the compressor flags enables the key frame edit and bit 23 the target
            // rate; the format flags give the list of depths.
            m_temporal = (info.compressFlags & (1L << 10)) != 0;
            m_rateConstraint = (info.compressFlags & (1L << 23)) != 0;
            QuickTime::GetAvailableColourDepths(info.formatFlags, depths);
        }
        // Only a real change of codec discards the stored properties, as they belong to the
        // previous one. The new code is written before Start, so that the configuration starts
        // with the new compressor in the option set.
        if (type != m_lastCodec && m_config) {
            m_config->ClearCodecProperties(true);
            QtWriteCodec(GetOptions(), GO_VideoCompressor, m_codec, type);
            if (m_config->Start()) {
                m_hasProperties = m_config->CanShowCodecProperties(m_hWnd, true);
                m_config->Stop();
            }
        }
        UpdateDialogControls(this, FALSE);
        m_lastCodec = type;
    }
    if (!m_rateConstraint && hadRateConstraint) {
        // UpdateData reads the box into m_target, so it has to come before the reset to 0. The
        // rate is taken from the edit before ShowBitRate empties it.
        UpdateData(TRUE);
        m_target = 0;
        m_rememberedRate = BitRateFromEdit();
        ShowBitRate(0);
    }
    m_depth.Populate(depths);
    ShowVars();
    UpdateDialogControls(this, FALSE);
}

BOOL CExportQuickTimeVideoPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // One choice with the mouse can bring both notices. The second finds the type equal to
    // m_lastCodec and skips the work on the configuration.
    if (id == IDC_AVUI_VIDEO_CODEC && (code == CBN_SELENDOK || code == CBN_SELCHANGE)) {
        OnCodecChanged();
        return TRUE;
    }
    if (id == IDC_AVUI_QUALITY_EDIT && code == EN_CHANGE && !m_syncing) {
        CString text;
        GetDlgItemText(IDC_AVUI_QUALITY_EDIT, text);
        // An edit emptied while typing keeps the last value. Setting the slider's position sends
        // no scroll message, so this does not come back through OnHScroll.
        if (!text.IsEmpty()) {
            m_quality.SetValue(std::wcstod(text.GetString(), nullptr));
            m_quality.GetSlider().SetPos(m_quality.ValueToPos(m_quality.GetValue()));
        }
        return TRUE;
    }
    // The button handlers of the message map are reached through the base, so commands not handled
    // here have to be passed on.
    return CExportQuickTimeBasePage::OnCommand(wParam, lParam);
}

void CExportQuickTimeVideoPage::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // A slider reports as a scroll bar control. The pointer is null for the window's own scroll
    // bar.
    if (!bar || bar->GetDlgCtrlID() != IDC_AVUI_QUALITY_SLIDER)
        return;
    m_quality.SetValue(m_quality.PosToValue(m_quality.GetSlider().GetPos()));
    CString text;
    text.Format(L"%.0f", m_quality.GetValue());
    // SetDlgItemText sends EN_CHANGE before it returns. Without the flag OnCommand would parse the
    // rounded text back, and a value of 72.4 would turn into 72.
    m_syncing = true;
    SetDlgItemText(IDC_AVUI_QUALITY_EDIT, text);
    m_syncing = false;
}

void CExportQuickTimeVideoPage::OnOptions()
{
    if (m_config && m_config->Start()) {
        m_config->ShowCodecProperties(m_hWnd, true);
        m_config->Stop();
    }
}

void CExportQuickTimeVideoPage::OnTargetBitRate()
{
    // Fetches the box's new state into m_target. Unchecking keeps the edit's rate and empties it,
    // so checking the box again brings the same rate back.
    UpdateData(TRUE);
    if (m_target == 1) {
        ShowBitRate(m_rememberedRate);
    } else {
        m_rememberedRate = BitRateFromEdit();
        ShowBitRate(0);
    }
    UpdateDialogControls(this, FALSE);
    ShowVars();
}

void CExportQuickTimeVideoPage::OnUpdateOptions(CCmdUI* ui)
{
    ui->Enable(m_hasProperties);
}

void CExportQuickTimeVideoPage::OnUpdateTargetBox(CCmdUI* ui)
{
    ui->Enable(m_rateConstraint);
}

void CExportQuickTimeVideoPage::OnUpdateBitRate(CCmdUI* ui)
{
    // Asks the check box itself, so the result does not depend on m_target having been updated.
    ui->Enable(m_rateConstraint && IsDlgButtonChecked(IDC_AVUI_QT_TARGET_BITRATE) == BST_CHECKED);
}

void CExportQuickTimeVideoPage::OnUpdateKeyFrames(CCmdUI* ui)
{
    ui->Enable(m_temporal);
}

// ---------------------------------------------------------------------------
// Audio

BEGIN_MESSAGE_MAP(CExportQuickTimeAudioPage, CExportQuickTimeBasePage)
    ON_BN_CLICKED(IDC_AVUI_CODEC_PROPERTIES, &CExportQuickTimeAudioPage::OnProperties)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_CODEC_PROPERTIES, &CExportQuickTimeAudioPage::OnUpdateProperties)
END_MESSAGE_MAP()

CString CExportQuickTimeAudioPage::GetPageName() const
{
    return QtText(IDS_AVUI_PAGE_AUDIO);
}

UINT CExportQuickTimeAudioPage::GetDialogID() const
{
    return IDD_AVUI_QT_AUDIO;
}

void CExportQuickTimeAudioPage::DoDataExchange(CDataExchange* pDX)
{
    CExportQuickTimeBasePage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AVUI_EXPORT_AUDIO, m_export);
    DDX_Control(pDX, IDC_AVUI_AUDIO_CODEC, m_codec);
    DDX_Control(pDX, IDC_AVUI_CHANNELS, m_channels);
    DDX_Control(pDX, IDC_AVUI_BITS, m_bits);
    DDX_Control(pDX, IDC_AVUI_SAMPLING, m_sampling);
}

BOOL CExportQuickTimeAudioPage::OnInitDialog()
{
    const BOOL result = CExportQuickTimeBasePage::OnInitDialog();
    // Without an option set the list stays empty and is passed on as such.
    CList<long, long> rates;
    if (GetOptions())
        GetOptions()->GetList(GO_AudioSamplingRate, rates);
    m_sampling.Populate(rates);
    // Filled here so that LoadFromOptions can already look up a stored compressor by its name.
    m_codec.Populate();
    return result;
}

void CExportQuickTimeAudioPage::LoadFromOptions()
{
    CGraphOptions* options = GetOptions();
    CString codec;
    QtRead(options, GO_AudioCompressor, codec);
    m_codec.SetCodecType(QtCodecOf(m_codec, codec));
    // Fills the lists of bits and channels, so it has to precede the selections below. It may also
    // adjust both options to the codec, and the reads below then see the adjusted values.
    OnCodecChanged();
    bool exportAudio = m_export == 1;
    if (QtRead(options, GO_IncludeAudio, exportAudio))
        m_export = exportAudio ? 1 : 0;
    long value = 0;
    if (QtRead(options, GO_AudioChannels, value))
        m_channels.SetValue(value);
    if (QtRead(options, GO_AudioBitdepth, value))
        m_bits.SetValue(value);
    if (QtRead(options, GO_AudioSamplingRate, value))
        m_sampling.SetValue(value);
    ShowVars();
    UpdateDialogControls(this, FALSE);
}

void CExportQuickTimeAudioPage::SaveToOptions()
{
    CGraphOptions* options = GetOptions();
    if (!options || !GetSafeHwnd())
        return;
    // Brings the check box into m_export before it is compared with 1.
    UpdateData(TRUE);
    unsigned long codec = 0;
    if (m_codec.GetCodecType(codec))
        QtWriteCodec(options, GO_AudioCompressor, m_codec, codec);
    QtWrite(options, GO_IncludeAudio, m_export == 1);
    QtWrite(options, GO_AudioChannels, m_channels.GetValue());
    QtWrite(options, GO_AudioBitdepth, m_bits.GetValue());
    QtWrite(options, GO_AudioSamplingRate, m_sampling.GetValue());
}

void CExportQuickTimeAudioPage::OnCodecChanged()
{
    unsigned long subtype = 0;
    if (!m_codec.GetCodecType(subtype)) {
        m_hasProperties = false;
        return;
    }
    // m_lastCodec is updated only at the end, because a later step needs the same comparison.
    if (subtype != m_lastCodec && m_config)
        m_config->ClearCodecProperties(false);
    CGraphOptions* options = GetOptions();
    CList<long, long> list;
    if (subtype != 0) {
        QtWriteCodec(options, GO_AudioCompressor, m_codec, subtype);
        ComponentDescription looking { kSoundCompressor, static_cast<OSType>(subtype), 0, 0, 0 };
        if (Component c = QQT_FindNextComponent(nullptr, &looking)) {
            // Both stay true if the component gives no information. Otherwise bit 10 of its flags
            // decides on 16 bits and bit 11 on stereo.
            bool sixteen = true, stereo = true;
            ComponentDescription found {};
            if (QQT_GetComponentInfo(c, &found, nullptr, nullptr, nullptr) == noErr) {
                sixteen = (found.componentFlags & (1UL << 10)) != 0;
                stereo = (found.componentFlags & (1UL << 11)) != 0;
            }
            const long bits = sixteen ? 16 : 8;
            // A compressor leaves exactly one depth to choose, 16 or 8. It is written to the
            // options at once, not just when the page is left.
            m_bits.Populate(QtValues(list, { bits }));
            m_bits.SetValue(bits);
            QtWrite(options, GO_AudioBitdepth, bits);
            long channels = 0;
            if (!QtRead(options, GO_AudioChannels, channels))
                channels = 1;
            m_channels.Populate(stereo ? QtValues(list, { 1, 2 }) : QtValues(list, { 1 }));
            // A stored 2 becomes 1 for a codec without stereo, both in the combo and in the
            // options. With stereo the stored number is only selected.
            if (!stereo) {
                channels = 1;
                QtWrite(options, GO_AudioChannels, 1L);
            }
            m_channels.SetValue(channels);
        }
        // Asked once per codec; until the next change the answer stays in m_hasProperties for the
        // update handler.
        if (subtype != m_lastCodec && m_config && m_config->Start()) {
            m_hasProperties = m_config->CanShowCodecProperties(m_hWnd, false);
            m_config->Stop();
        }
        UpdateDialogControls(this, FALSE);
    } else {
        // Without a compressor both depths and both channel counts are offered, and there are no
        // properties to show. The start values 16 and 2 are meant for options that cannot be read.
        long bits = 16, channels = 2;
        QtRead(options, GO_AudioBitdepth, bits);
        QtRead(options, GO_AudioChannels, channels);
        m_bits.Populate(QtValues(list, { 8, 16 }));
        m_channels.Populate(QtValues(list, { 1, 2 }));
        m_bits.SetValue(bits);
        m_channels.SetValue(channels);
        m_hasProperties = false;
        UpdateDialogControls(this, FALSE);
    }
    m_lastCodec = subtype;
}

BOOL CExportQuickTimeAudioPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_AVUI_AUDIO_CODEC && (HIWORD(wParam) == CBN_SELENDOK || HIWORD(wParam) == CBN_SELCHANGE)) {
        OnCodecChanged();
        return TRUE;
    }
    return CExportQuickTimeBasePage::OnCommand(wParam, lParam);
}

void CExportQuickTimeAudioPage::OnProperties()
{
    // Stop is called only after a Start that succeeded.
    if (m_config && m_config->Start()) {
        m_config->ShowCodecProperties(m_hWnd, false);
        m_config->Stop();
    }
}

void CExportQuickTimeAudioPage::OnUpdateProperties(CCmdUI* ui)
{
    ui->Enable(m_hasProperties);
}

// ---------------------------------------------------------------------------
// Streaming

BEGIN_MESSAGE_MAP(CExportQuickTimeStreamingPage, CExportQuickTimeBasePage)
    ON_BN_CLICKED(IDC_AVUI_QT_CONFIGURE, &CExportQuickTimeStreamingPage::OnConfigure)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_QT_STREAMING_TYPE, &CExportQuickTimeStreamingPage::OnUpdateCombo)
    ON_UPDATE_COMMAND_UI(IDC_AVUI_QT_CONFIGURE, &CExportQuickTimeStreamingPage::OnUpdateConfigure)
END_MESSAGE_MAP()

CString CExportQuickTimeStreamingPage::GetPageName() const
{
    return QtText(IDS_AVUI_QT_STREAMING);
}

UINT CExportQuickTimeStreamingPage::GetDialogID() const
{
    return IDD_AVUI_QT_STREAMING;
}

void CExportQuickTimeStreamingPage::DoDataExchange(CDataExchange* pDX)
{
    CExportQuickTimeBasePage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AVUI_QT_PREPARE, m_prepare);
    DDX_Control(pDX, IDC_AVUI_QT_STREAMING_TYPE, m_type);
}

BOOL CExportQuickTimeStreamingPage::OnInitDialog()
{
    const BOOL result = CExportQuickTimeBasePage::OnInitDialog();
    m_type.Populate();
    UpdateDialogControls(this, FALSE);
    return result;
}

// Reads the option set and not the controls. The update handlers rely on it, so a changed control
// has to be saved before they run.
long CExportQuickTimeStreamingPage::Streaming() const
{
    long value = 0;
    if (!QtRead(GetOptions(), GO_Streaming, value))
        value = 0;
    return value;
}

void CExportQuickTimeStreamingPage::LoadFromOptions()
{
    const long value = Streaming();
    m_prepare = value != 0 ? 1 : 0;
    // With streaming off the combo keeps its selection, so checking the box later stores the type
    // shown there.
    if (value != 0)
        m_type.SetValue(value);
    ShowVars();
    UpdateDialogControls(this, FALSE);
}

void CExportQuickTimeStreamingPage::SaveToOptions()
{
    if (!GetSafeHwnd())
        return;
    UpdateData(TRUE);
    // QtWrite ignores a null option set, so only the window is tested above. Unchecking stores 0
    // without touching the combo.
    QtWrite(GetOptions(), GO_Streaming, m_prepare == 1 ? m_type.GetValue() : 0L);
}

BOOL CExportQuickTimeStreamingPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_AVUI_QT_PREPARE && code == BN_CLICKED) {
        // MFC's check box has toggled itself before the notice arrives.
        SaveToOptions();
        UpdateDialogControls(this, FALSE);
        return TRUE;
    }
    if (id == IDC_AVUI_QT_STREAMING_TYPE && (code == CBN_SELENDOK || code == CBN_SELCHANGE)) {
        // Saved first, as Streaming would otherwise still give the old type and the Configure
        // button would follow the previous choice.
        SaveToOptions();
        UpdateDialogControls(this, FALSE);
        return TRUE;
    }
    return CExportQuickTimeBasePage::OnCommand(wParam, lParam);
}

void CExportQuickTimeStreamingPage::OnConfigure()
{
    // The hint exporter's settings dialog belongs to the configuration's
    // exporter, which keeps what the user chose there for the export run.
    if (m_config && m_config->Start()) {
        m_config->ShowQuickTimeHintDlg();
        m_config->Stop();
    }
}

void CExportQuickTimeStreamingPage::OnUpdateCombo(CCmdUI* ui)
{
    ui->Enable(Streaming() != 0);
}

void CExportQuickTimeStreamingPage::OnUpdateConfigure(CCmdUI* ui)
{
    // 3 is the hinted type. The button stays disabled for the fast start types 1 and 2 and when
    // streaming is off.
    ui->Enable(Streaming() == 3);
}

} // namespace QuarnAV::UI
