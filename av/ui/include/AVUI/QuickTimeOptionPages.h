// The option pages of the QuickTime export template: video details (size,
// aspect, rate, interlacing, compressor, colour depth, quality, key frames and
// a target bit rate), audio details (export audio, sound compressor, channels,
// bits and frequency) and streaming. The compressor lists come from QuickTime
// itself, which stays initialised while the page set exists. These pages bind
// no controls: each reads the option set when shown and writes all of its
// controls back when hidden or finalised.
#pragma once

#include "AVUI/ExportOptionPages.h"
#include "AVUI/SliderEdit.h"
#include "AVUI/ValueCombos.h"

#include "export/exporters/QuickTimeExporter.h"

namespace QuarnAV::UI {

// Ties the three page classes below to one export configuration: the constructor takes it, and
// each page asks the set for the pointer again through GetExportConfig while it is being built.
class CQuickTimeExportOptionPages : public CExportOptionPages
{
public:
    explicit CQuickTimeExportOptionPages(CExportConfig* config);
    ~CQuickTimeExportOptionPages() override;
    bool BuildPages() override;
    // The extension has no leading dot, so code that builds a file name from it has to supply one.
    CString GetFileExtension() const override { return L"mov"; }
    CString GetFileDescription() const override { return L"QuickTime"; }
    // This is a page id, not an index: 2 is the id of CExportQuickTimeVideoPage, while the audio
    // page answers 6 and the streaming page 8. Change it together with that page's GetPageID, or
    // the default will match no page.
    UINT GetDefaultPageID() const override { return 2; }
};

// "1 bit colour" to "32 bit colour", "1 bit monochrome", the grey depths;
// empty for any other value.
CString ColourDepthText(long depth);
CString StreamingText(long type);

class CQuickTimeVideoCodecCombo : public CComboBox
{
public:
    void Populate();
    void SetCodecType(unsigned long type);
    // Success is reported apart from the value, so no codec type has to stand for "none"; test the
    // result before using type.
    bool GetCodecType(unsigned long& type) const;
};

class CQuickTimeAudioCodecCombo : public CComboBox
{
public:
    void Populate();
    void SetCodecType(unsigned long subtype);
    bool GetCodecType(unsigned long& subtype) const;
};

class CQuickTimeColourDepthCombo : public CComboBox
{
public:
    // The caller supplies the entries, unlike the other combos here, because the depths vary with
    // the chosen compressor. Fill the list again after a compressor change, before selecting a
    // depth.
    void Populate(const CList<QuarnQTColourDepth, QuarnQTColourDepth>& depths);
    void SetColourDepth(long depth);
    long GetColourDepth() const;
};

class CQuickTimeStreamingCombo : public CComboBox
{
public:
    virtual ~CQuickTimeStreamingCombo() = default;
    void Populate();
    void SetValue(long value);
    long GetValue() const;
    // Derived combos can reword the items here without changing the values they stand for.
    virtual CString FormatItem(long value) { return StreamingText(value); }
};

// With no bound controls, the delayed writes of CGraphOptionPage have nothing to carry, so options
// move only through LoadFromOptions and SaveToOptions. As a save writes every control back, an
// option changed elsewhere while the page is showing is overwritten by the page's older value.
class CExportQuickTimeBasePage : public CGraphOptionPage
{
public:
    CExportQuickTimeBasePage(CExportOptionPages& pages) : CGraphOptionPage(pages), m_config(pages.GetExportConfig()) {}
    void OnActivate() override;
    void OnDeactivate() override;
    void Finalise() override;
    virtual void LoadFromOptions() {}
    virtual void SaveToOptions() {}
    bool IsLoaded() const { return m_loaded; }

protected:
    // Kept here because the base class holds the page set only as a CGraphOptionPages, which has
    // no GetExportConfig. The pointer is not owned.
    CExportConfig* m_config;
    // Starts false, while a derived page's variables still hold their initial values, such as a
    // width of 0, which would replace real options if saved.
    bool m_loaded { false };
};

class CExportQuickTimeVideoPage : public CExportQuickTimeBasePage
{
public:
    using CExportQuickTimeBasePage::CExportQuickTimeBasePage;
    UINT GetPageID() const override { return 2; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    // Replaces the activation step of CExportQuickTimeBasePage, so the options are loaded only if
    // this override calls the base or loads them itself.
    void OnActivate() override;
    void LoadFromOptions() override;
    void SaveToOptions() override;
    // The chosen compressor's abilities, its colour depths and what they
    // leave free.
    void OnCodecChanged();

    bool SupportsRateConstraint() const { return m_rateConstraint; }
    bool SupportsTemporal() const { return m_temporal; }
    CQuickTimeVideoCodecCombo& GetCodecCombo() { return m_codec; }
    CQuickTimeColourDepthCombo& GetDepthCombo() { return m_depth; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // CSliderCtrlEx reports its moves to the parent with WM_HSCROLL, which is how movement of the
    // quality slider reaches the page.
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    afx_msg void OnOptions();
    afx_msg void OnTargetBitRate();
    // MFC runs update handlers like this in a dialog only when UpdateDialogControls is called for
    // it; without that call the enabled states go stale.
    afx_msg void OnUpdateOptions(CCmdUI* ui);
    afx_msg void OnUpdateTargetBox(CCmdUI* ui);
    afx_msg void OnUpdateBitRate(CCmdUI* ui);
    afx_msg void OnUpdateKeyFrames(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    long BitRateFromEdit() const;
    void ShowBitRate(long rate);

    bool m_hasProperties { false };
    bool m_rateConstraint { false };
    bool m_temporal { false };
    int m_width { 0 };
    int m_height { 0 };
    CInterlacingCombo m_interlacing;
    CFrameRateCombo m_rate;
    CQuickTimeVideoCodecCombo m_codec;
    CQuickTimeColourDepthCombo m_depth;
    int m_keyFrames { 0 };
    // Has no ranges until SetRange or AddRange is called, and GetLastPosition gives -1 until then.
    // SetValue alone does not change the screen; the new value shows at the next data exchange.
    CSliderEdit m_quality;
    int m_target { 0 };
    long m_rememberedRate { 0 };
    unsigned long m_lastCodec { 0 };
    bool m_syncing { false };
};

class CExportQuickTimeAudioPage : public CExportQuickTimeBasePage
{
public:
    using CExportQuickTimeBasePage::CExportQuickTimeBasePage;
    UINT GetPageID() const override { return 6; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void LoadFromOptions() override;
    void SaveToOptions() override;
    // Selecting a combo item from code with SetCurSel sends no CBN_SELCHANGE, so code that sets
    // the codec must call this itself to bring the dependent state up to date.
    void OnCodecChanged();
    bool HasCodecProperties() const { return m_hasProperties; }
    CQuickTimeAudioCodecCombo& GetCodecCombo() { return m_codec; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnProperties();
    afx_msg void OnUpdateProperties(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    bool m_hasProperties { false };
    // An int because MFC exchanges check boxes through an int. It starts at 1, whereas m_target
    // and m_prepare start at 0.
    int m_export { 1 };
    CChannelsCombo m_channels;
    CAudioBitDepthCombo m_bits;
    CSamplingRateCombo m_sampling;
    CQuickTimeAudioCodecCombo m_codec;
    unsigned long m_lastCodec { 0 };
};

class CExportQuickTimeStreamingPage : public CExportQuickTimeBasePage
{
public:
    using CExportQuickTimeBasePage::CExportQuickTimeBasePage;
    // Ids need only be distinct within the set, not consecutive; GetPageFromPageID depends on
    // that.
    UINT GetPageID() const override { return 8; }
    CString GetPageName() const override;
    UINT GetDialogID() const override;
    void LoadFromOptions() override;
    void SaveToOptions() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnConfigure();
    afx_msg void OnUpdateCombo(CCmdUI* ui);
    afx_msg void OnUpdateConfigure(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    long Streaming() const;

    int m_prepare { 0 };
    CQuickTimeStreamingCombo m_type;
};

} // namespace QuarnAV::UI
