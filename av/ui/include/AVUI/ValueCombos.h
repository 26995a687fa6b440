// Combo boxes of values the option pages share: interlacing, frame rates
// (with an edit field for any other rate) and lists of longs shown as
// channels, bit depths or sampling rates. Each keeps its values as item
// data; the frame rates live in the text alone. ReadBitrate and
// WriteBitrate keep a bit rate in any window's text.
#pragma once

#include <afxctl.h>
#include <afxtempl.h>

namespace QuarnAV::UI {

class CInterlacingCombo : public CComboBox
{
public:
    // Progressive, top first and bottom first (0 to 2).
    void Populate();
    // Selects the entry showing the value's text; none leaves the selection.
    void SetInterlacing(long value);
    // The selected entry's value, 0 with none selected.
    long GetInterlacing() const;
};

class CFrameRateCombo : public CComboBox
{
public:
    // The usual rates: half PAL, half NTSC, film, PAL and NTSC.
    void Populate();
    // Selects the rate's entry or, when it has none, writes the rate into
    // the edit field.
    void SetFrameRate(double rate);
    // The rate the combo's text reads as.
    double GetFrameRate() const;
};

class CLongCombo : public CComboBox
{
public:
    // One entry per value, in order; the selected value stays selected when
    // it is still listed, else the first entry is.
    void Populate(const CList<long, long>& values);
    // Selects the value's entry, or the first entry when it is not listed.
    void SetValue(long value);
    // The selected entry's value (the first entry's with none selected); 0
    // for an empty list.
    long GetValue() const;

protected:
    virtual CString FormatItem(long value) const = 0;
};

class CChannelsCombo : public CLongCombo
{
protected:
    CString FormatItem(long value) const override;
};

class CAudioBitDepthCombo : public CLongCombo
{
protected:
    CString FormatItem(long value) const override;
};

class CSamplingRateCombo : public CLongCombo
{
protected:
    CString FormatItem(long value) const override;
};

// A bit rate in a window's text: empty text is 0, and 0 is written as
// empty text.
long ReadBitrate(const CWnd& window);
void WriteBitrate(CWnd& window, long rate);

} // namespace QuarnAV::UI
