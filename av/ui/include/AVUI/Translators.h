// Engine values as text and back: translators bound to one variable of the
// caller's (format, parse, check against a range, clamp), and the display
// texts of the engine's enumerations.
#pragma once

#include "engine/formats/StandardVideoRender.h"
#include "engine/formats/StreamTypes.h"
#include "export/dx/FourCC.h"
#include "export/options/OptionValues.h"
#include "pixels/RowRoutines.h"
#include "records/VideoRenderTypes.h"

#include <afxstr.h>

namespace QuarnAV::UI {

// Holds a pointer to the caller's variable, so the variable must outlive the translator, and a
// copied translator works on that same variable. A derived class supplies FormatValue and
// UnFormatValue; the calls without a value argument apply them to the bound variable.
template <class T>
class CInputTranslator
{
public:
    explicit CInputTranslator(T& value) : m_value(&value) {}
    CInputTranslator(const CInputTranslator&) = default;
    virtual ~CInputTranslator() = default;

    virtual T GetValue() const { return *m_value; }
    virtual void SetValue(const T& value) { *m_value = value; }
    virtual CString Format(bool withDescription) { return FormatValue(*m_value, withDescription); }
    virtual CString FormatValue(const T& value, bool withDescription) = 0;
    // Parses straight into the bound variable without passing through SetValue, so an override of
    // SetValue does not see this change.
    virtual void UnFormat(const CString& text) { UnFormatValue(text, *m_value); }
    virtual void UnFormatValue(const CString& text, T& value) = 0;
    virtual bool Validate() const { return ValidateValue(*m_value); }
    // Accepts every value until a derived class narrows it; Validate comes through here, so one
    // override serves both.
    virtual bool ValidateValue(const T&) const { return true; }

protected:
    T* m_value;
};

// Both limits belong to the range. The inherited one-argument constructor leaves them
// value-initialised, which is 0 for long and double: until SetRange is called, 0 is the one valid
// value and Clamp turns any other number into 0.
template <class T>
class CRangeTranslator : public CInputTranslator<T>
{
public:
    using CInputTranslator<T>::CInputTranslator;
    CRangeTranslator(T& value, T minimum, T maximum) : CInputTranslator<T>(value), m_minimum(minimum), m_maximum(maximum)
    {
    }

    bool ValidateValue(const T& value) const override { return m_minimum <= value && value <= m_maximum; }
    virtual void GetRange(T& minimum, T& maximum)
    {
        minimum = m_minimum;
        maximum = m_maximum;
    }
    // Moves the limits only. The bound variable is not checked again, so call Clamp afterwards if
    // it has to lie inside the new range.
    virtual void SetRange(const T& minimum, const T& maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    virtual bool Clamp() { return ClampValue(*this->m_value); }
    // Returns true when it had to change the value. With limits 8 and 96, 120 becomes 96 and gives
    // true, while 96 itself stays and gives false.
    virtual bool ClampValue(T& value) const
    {
        if (value < m_minimum) {
            value = m_minimum;
            return true;
        }
        if (m_maximum < value) {
            value = m_maximum;
            return true;
        }
        return false;
    }

protected:
    T m_minimum {};
    T m_maximum {};
};

// Constructors are not inherited by the declared class, so its one constructor, defined in a
// source file, has to choose any starting limits.
#define VN_DECLARE_TRANSLATOR(Name, Base, T)                                                       \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        explicit Name(T& value);                                                                   \
        Name(const Name&) = default;                                                               \
        CString FormatValue(const T& value, bool withDescription) override;                       \
        void UnFormatValue(const CString& text, T& value) override;                                \
    };

// The four classes on CRangeTranslator can be clamped. The four on CInputTranslator have no limits
// and do not override ValidateValue, so their Validate is true for any value.
VN_DECLARE_TRANSLATOR(CFrameSizeTranslator, CRangeTranslator<long>, long)
VN_DECLARE_TRANSLATOR(CAudioSamplingRateTranslator, CRangeTranslator<long>, long)
VN_DECLARE_TRANSLATOR(CFrameRateTranslator, CRangeTranslator<double>, double)
VN_DECLARE_TRANSLATOR(CPixelAspectRatioTranslator, CRangeTranslator<double>, double)
VN_DECLARE_TRANSLATOR(CVideoInterlacingTranslator, CInputTranslator<long>, long)
VN_DECLARE_TRANSLATOR(CAudioChannelsTranslator, CInputTranslator<long>, long)
VN_DECLARE_TRANSLATOR(CAudioBitdepthTranslator, CInputTranslator<long>, long)
VN_DECLARE_TRANSLATOR(CBitrateTranslator, CInputTranslator<long>, long)
#undef VN_DECLARE_TRANSLATOR

// The display text of an enumeration value; a value without one takes
// defaultId's string (0: empty).
CString TextFromEnum(InterlaceType value, UINT defaultId);
// The overload is chosen by the argument's enumeration type, so a value kept as a plain integer
// must be cast to the right one first.
CString TextFromEnum(QuarnBitrateType value, UINT defaultId);
CString TextFromEnum(QuarnAnalogVideoStandardOutput value, UINT defaultId);
CString TextFromEnum(QuarnOutputMediaId value, UINT defaultId);
CString TextFromEnum(QuarnMpegType value, UINT defaultId);
CString TextFromEnum(QuarnMpegAudioType value, UINT defaultId);
CString TextFromEnum(DeInterlaceMethod value, UINT defaultId);
CString TextFromEnum(Cmd::Video::ScanlineInterpolation value, UINT defaultId);
CString TextFromEnum(QuarnFourCC value, UINT defaultId);
CString TextFromEnum(QuarnAnalogVideoStandard value, UINT defaultId);
CString TextFromEnum(QuarnPhysicalConnectorType value, UINT defaultId);

} // namespace QuarnAV::UI
