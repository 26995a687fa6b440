// Searches of one filter's pins: by index or identifier within a direction,
// by category and major type, and the index of a given pin. Each stops at the
// first pin that fits (a visit answers 2) and answers 0x80070490 when none
// does; the static forms run a finder made on the stack.
#pragma once

#include "export/dx/DXPinVisitor.h"

#include <afxstr.h>
#include <atlbase.h>

namespace QuarnAV::DX {

class CDXFindPinFromIndex : public CDXVisitPinDir
{
public:
    virtual HRESULT Find(IBaseFilter* filter, int index, bool input, IPin** pin);
    static HRESULT StaticFind(IBaseFilter* filter, int index, bool input, IPin** pin);
    HRESULT VisitInput(IPin* pin) override { return m_input ? CheckPin(pin) : 0; }
    HRESULT VisitOutput(IPin* pin) override { return m_input ? 0 : CheckPin(pin); }

protected:
    virtual HRESULT CheckPin(IPin* pin);

private:
    int m_index { 0 };
    bool m_input { false };
    int m_count { 0 };
    CComPtr<IPin> m_found;
};

// The identifier compares without regard to letter case.
class CDXFindPinFromId : public CDXVisitPinDir
{
public:
    virtual HRESULT Find(IBaseFilter* filter, LPCWSTR id, bool input, IPin** pin);
    static HRESULT StaticFind(IBaseFilter* filter, LPCWSTR id, bool input, IPin** pin);
    HRESULT VisitInput(IPin* pin) override { return m_input ? CheckId(pin) : 0; }
    HRESULT VisitOutput(IPin* pin) override { return m_input ? 0 : CheckId(pin); }

protected:
    virtual HRESULT CheckId(IPin* pin);

private:
    CString m_id;
    bool m_input { true };
    CComPtr<IPin> m_found;
};

// A null category or type matches any; a wanted one matches only a pin that
// reports the same.
class CDXFindPinFromType : public CDXVisitPinType
{
public:
    virtual HRESULT Find(IBaseFilter* filter, const GUID* category, const GUID* type, bool input, IPin** pin);
    static HRESULT StaticFind(IBaseFilter* filter, const GUID* category, const GUID* type, bool input, IPin** pin);
    using CDXVisitPinType::VisitInput;
    using CDXVisitPinType::VisitOutput;
    HRESULT VisitInput(IPin* pin, const GUID* category, const GUID* type) override
    {
        return m_input ? FindType(pin, category, type) : 0;
    }
    HRESULT VisitOutput(IPin* pin, const GUID* category, const GUID* type) override
    {
        return m_input ? 0 : FindType(pin, category, type);
    }

protected:
    virtual HRESULT FindType(IPin* pin, const GUID* category, const GUID* type);

private:
    const GUID* m_category { nullptr };
    const GUID* m_type { nullptr };
    bool m_input { true };
    CComPtr<IPin> m_found;
};

// The index of a pin within its direction, by its identifier (case-sensitive).
class CDXFindPinIndexFromPin : public CDXVisitPinDir
{
public:
    virtual HRESULT Find(IBaseFilter* filter, IPin* pin, bool input, long& index);
    static HRESULT StaticFind(IBaseFilter* filter, IPin* pin, bool input, long& index);
    HRESULT VisitInput(IPin* pin) override { return m_input ? FindPin(pin) : 0; }
    HRESULT VisitOutput(IPin* pin) override { return m_input ? 0 : FindPin(pin); }

protected:
    virtual HRESULT FindPin(IPin* pin);

private:
    CString m_id;
    bool m_input { false };
    long m_count { 0 };
    long m_found { -1 };
};

// A pin's identifier.
HRESULT GetPinId(IPin* pin, CString& id);
// S_OK when the filter has an output pin of audio or interleaved audio and
// video, S_FALSE when not.
HRESULT FilterSupportsAudio(IUnknown* filter);
// S_OK when the filter has an output pin of interleaved DV, S_FALSE when not.
HRESULT FilterIsDVSource(IUnknown* filter);

} // namespace QuarnAV::DX
