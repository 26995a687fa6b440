// The bindings between an option page's controls and the options they show:
// each moves its option's value, allowed values and range into its control,
// moves the user's entry back, decides whether the control is enabled (never
// for a read-only option or while a capture records), and tells its page when
// the control changed.
#pragma once

#include "AVUI/OptionPages.h"
#include "AVUI/SliderEdit.h"
#include "engine/formats/StreamTypes.h"

#include <afxcoll.h>
#include <windef.h>

namespace QuarnAV::UI {

// Keeps a dialog control and one option of the page's option set in step. UpdateControl carries
// the option into the control, UpdateGraph carries the entry back, and OnWindowProc is given
// window messages to pick out the user's changes. The combo, check box, edit and slider classes
// deal with the control, and the classes derived from them override formatting, parsing, loading
// or enabling for one kind of option. DoDataExchange has to attach the control first, since an MFC
// control object has no window before that.
class CUpdateGraphControl
{
public:
    // The page is kept by reference and must outlive the binding; the option's GUID is copied.
    CUpdateGraphControl(CGraphOptionPage& page, UINT controlId, const GUID& option);
    virtual ~CUpdateGraphControl() = default;

    virtual void DoDataExchange(CDataExchange* pDX) = 0;
    virtual void UpdateControl() = 0;
    virtual void UpdateGraph() = 0;
    virtual LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The tests for a read-only option or a running recording belong to UpdateEnable, so calling
    // Enable directly can bypass them. Overrides may turn true into false, as the compression
    // quality does.
    virtual void Enable(bool enable) = 0;
    // Enabled only when wanted, with an option set, no capture recording and
    // the option writable.
    void UpdateEnable(bool wanted);

    UINT GetControlID() const { return m_id; }
    const GUID& GetOption() const { return m_option; }

protected:
    // Asked of the page on each call, so a replaced option set is picked up. It can be null, for
    // example from CExportOptionPages without a configuration.
    CGraphOptions* Options() const { return m_page.GetOptions(); }
    bool IsCommand(UINT message, WPARAM wParam, UINT code) const
    {
        // WM_COMMAND carries the control id in the low word of wParam and the notification code in
        // the high word: 0x030003E9 is code 0x0300 (EN_CHANGE) from control 1001. BN_CLICKED is 0,
        // the same code as a menu command, so for buttons the id alone tells them apart.
        return message == WM_COMMAND && LOWORD(wParam) == m_id && HIWORD(wParam) == code;
    }

    CGraphOptionPage& m_page;
    // In a binding with two controls this is the first one: the width edit, or the edit beside a
    // slider.
    UINT m_id;
    GUID m_option;
};

class CUpdateGraphControlCombo : public CUpdateGraphControl
{
public:
    using CUpdateGraphControl::CUpdateGraphControl;
    // DDX_Control subclasses the window only while m_combo has none, so later data exchanges do
    // not attach it again.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, m_id, m_combo); }
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable(bool enable) override;
    void UpdateControl() override;
    virtual bool FillList() = 0;
    CComboBox& GetComboBox() { return m_combo; }

protected:
    CComboBox m_combo;
};

class CUpdateGraphControlComboString : public CUpdateGraphControlCombo
{
public:
    using CUpdateGraphControlCombo::CUpdateGraphControlCombo;
    // Gives display text only; an override may return something other than the option's value, so
    // the result must not be written back to the option.
    virtual CString FormatValue(const CString& value) { return value; }
    bool FillList() override;
    void UpdateGraph() override;

protected:
    // The 10 is the block size of the MFC list, the number of nodes it allocates at a time; it is
    // not a limit on the values.
    CStringList m_values { 10 };
};

class CUpdateGraphControlComboLong : public CUpdateGraphControlCombo
{
public:
    using CUpdateGraphControlCombo::CUpdateGraphControlCombo;
    // There is no ParseValue to match it, so the shown text cannot be relied on to recover the
    // number.
    virtual CString FormatValue(long value) = 0;
    bool FillList() override;
    void UpdateGraph() override;
};

class CUpdateGraphControlComboEditDouble : public CUpdateGraphControlCombo
{
public:
    CUpdateGraphControlComboEditDouble(CGraphOptionPage& page, UINT controlId, const GUID& option, int decimals)
        : CUpdateGraphControlCombo(page, controlId, option), m_decimals(decimals)
    {
    }
    // An editable combo changes in two ways, by picking from the list (CBN_SELCHANGE) and by
    // typing (CBN_EDITCHANGE), where a plain drop-down list knows only the first.
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateControl() override;
    bool FillList() override;
    void UpdateGraph() override;
    // FormatValue and ParseValue are a pair: text that ParseValue reads differently would alter an
    // option the user never touched. Override both together, as CUpdateGraphControlFrameRate does.
    virtual CString FormatValue(double value);
    virtual double ParseValue(const CString& text);
    virtual void ClampValue(double& value);

protected:
    void ShowText(const CString& text);
    int m_decimals;
};

class CUpdateGraphControlCheckBox : public CUpdateGraphControl
{
public:
    using CUpdateGraphControl::CUpdateGraphControl;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, m_id, m_button); }
    void UpdateControl() override;
    void UpdateGraph() override;
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable(bool enable) override;
    // Separate from UpdateControl so that a subclass can change what the box shows without
    // replacing the whole update; CUpdateGraphControlType1DV does so.
    virtual bool LoadValue();
    CButton& GetButton() { return m_button; }

protected:
    CButton m_button;
};

class CUpdateGraphControlEditDouble : public CUpdateGraphControl
{
public:
    CUpdateGraphControlEditDouble(CGraphOptionPage& page, UINT controlId, const GUID& option, int decimals)
        : CUpdateGraphControl(page, controlId, option), m_decimals(decimals)
    {
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, m_id, m_edit); }
    void UpdateControl() override;
    void UpdateGraph() override;
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable(bool enable) override;
    virtual bool LoadValue();
    // Not virtual, unlike the version in CUpdateGraphControlComboEditDouble. A subclass that shows
    // another unit, such as CUpdateGraphControlKbps, must mind which unit it passes in.
    void ClampValue(double& value);

protected:
    CEdit m_edit;
    int m_decimals;
};

class CUpdateGraphControlEditSize : public CUpdateGraphControl
{
public:
    // The base receives widthId, so GetControlID and IsCommand answer for the width edit only; the
    // height edit has to be recognised through m_heightId.
    CUpdateGraphControlEditSize(CGraphOptionPage& page, UINT widthId, UINT heightId, const GUID& option)
        : CUpdateGraphControl(page, widthId, option), m_heightId(heightId)
    {
    }
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateControl() override;
    void UpdateGraph() override;
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable(bool enable) override;
    virtual bool LoadValue();
    // Takes the edit as an argument, so one override sets the rule for both width and height.
    virtual long ParseValue(CEdit& edit);

protected:
    CEdit m_width;
    CEdit m_height;
    UINT m_heightId;
};

// A slider and an edit over one number option; the slider writes at once,
// typing after a second.
class CUpdateGraphControlSliderEdit : public CUpdateGraphControl
{
public:
    // Both ids are UINT, so swapping them compiles and would attach each half to the wrong window;
    // the edit comes first.
    CUpdateGraphControlSliderEdit(CGraphOptionPage& page, UINT editId, UINT sliderId, const GUID& option)
        : CUpdateGraphControl(page, editId, option), m_sliderId(sliderId)
    {
    }
    void DoDataExchange(CDataExchange* pDX) override { m_pair.DoDataExchange(pDX, m_id, m_sliderId); }
    void UpdateControl() override;
    // A trackbar reports through WM_HSCROLL or WM_VSCROLL and not WM_COMMAND, so IsCommand cannot
    // recognise the slider's moves.
    LRESULT OnWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enable(bool enable) override { m_pair.Enable(enable); }
    virtual void SetRange(double minimum, double maximum, double step, int decimals, double value);
    virtual bool LoadValue() = 0;
    CSliderEdit& GetPair() { return m_pair; }

protected:
    // The half the user changed last gives the other its value.
    void BringIntoLine();

    CSliderEdit m_pair;
    UINT m_sliderId;
    // Remembers which half leads in BringIntoLine. Typing is written only after a delay, when the
    // message that showed which half changed is long gone.
    int m_lastChanged { 0 };
};

class CUpdateGraphControlSliderEditLong : public CUpdateGraphControlSliderEdit
{
public:
    using CUpdateGraphControlSliderEdit::CUpdateGraphControlSliderEdit;
    bool LoadValue() override;
    // The pair works in doubles while the option holds a long, hence RoundHalfUp for the way back.
    void UpdateGraph() override;
    // Halves upwards: 2.5 is 3 and -2.5 is -2.
    static long RoundHalfUp(double value);
};

class CUpdateGraphControlSliderEditDouble : public CUpdateGraphControlSliderEdit
{
public:
    // Step and decimals should suit each other: with a step of 0.01 and one decimal, 1.00 and 1.01
    // would both show as 1.0.
    CUpdateGraphControlSliderEditDouble(CGraphOptionPage& page, UINT editId, UINT sliderId, const GUID& option,
                                        double step, int decimals)
        : CUpdateGraphControlSliderEdit(page, editId, sliderId, option), m_step(step), m_decimals(decimals)
    {
    }
    bool LoadValue() override;
    void UpdateGraph() override;

protected:
    double m_step;
    int m_decimals;
};

// Specialisations of the export pages.

class CUpdateGraphControlFrameSize : public CUpdateGraphControlEditSize
{
public:
    using CUpdateGraphControlEditSize::CUpdateGraphControlEditSize;
    // 1 to 3000; text that is no number is 1.
    long ParseValue(CEdit& edit) override;
};

class CUpdateGraphControlFrameRate : public CUpdateGraphControlComboEditDouble
{
public:
    using CUpdateGraphControlComboEditDouble::CUpdateGraphControlComboEditDouble;
    CString FormatValue(double value) override;
    double ParseValue(const CString& text) override;
};

class CUpdateGraphControlCompression : public CUpdateGraphControlComboString
{
public:
    using CUpdateGraphControlComboString::CUpdateGraphControlComboString;
    CString FormatValue(const CString& value) override;
};

class CUpdateGraphControlInterlacing : public CUpdateGraphControlComboLong
{
public:
    using CUpdateGraphControlComboLong::CUpdateGraphControlComboLong;
    CString FormatValue(long value) override;
};

// Channels, bit depth and sampling rate: free only while no audio compressor
// is chosen (unless made independent of it).
class CUpdateGraphControlAudioFormatPart : public CUpdateGraphControlComboLong
{
public:
    // The default ties the part to the audio compressor. The channel, bit depth and sampling rate
    // classes inherit this constructor and with it the default, so a page has to pass true to free
    // them.
    CUpdateGraphControlAudioFormatPart(CGraphOptionPage& page, UINT controlId, const GUID& option,
                                       bool independent = false)
        : CUpdateGraphControlComboLong(page, controlId, option), m_independent(independent)
    {
    }
    void Enable(bool enable) override;

private:
    bool m_independent;
};

class CUpdateGraphControlChannels : public CUpdateGraphControlAudioFormatPart
{
public:
    using CUpdateGraphControlAudioFormatPart::CUpdateGraphControlAudioFormatPart;
    CString FormatValue(long value) override;
};

class CUpdateGraphControlBitdepth : public CUpdateGraphControlAudioFormatPart
{
public:
    using CUpdateGraphControlAudioFormatPart::CUpdateGraphControlAudioFormatPart;
    CString FormatValue(long value) override;
};

class CUpdateGraphControlSamplingRate : public CUpdateGraphControlAudioFormatPart
{
public:
    using CUpdateGraphControlAudioFormatPart::CUpdateGraphControlAudioFormatPart;
    CString FormatValue(long value) override;
};

// Type 1 DV is the AVI layout that stores sound and picture as one interleaved stream, so it has
// meaning only with a DV codec. Both the enabling and the shown mark are overridden here, so both
// need refreshing when the codec, which is chosen on another page, changes.
class CUpdateGraphControlType1DV : public CUpdateGraphControlCheckBox
{
public:
    using CUpdateGraphControlCheckBox::CUpdateGraphControlCheckBox;
    void Enable(bool enable) override;
    bool LoadValue() override;

private:
    bool IsDVCompressor() const;
};

} // namespace QuarnAV::UI
