// The inputs of a capture card's sound mixer, as input pins that offer
// IAMAudioInputMixer: the one recorded now, recording one by its pin name,
// and the names of all of them.
#pragma once

#include "export/dx/DXPinVisitor.h"

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <strmif.h>

namespace QuarnAV::DX {

// The mixer of the first enabled input; 0x80070490 when no input is enabled.
class CDXFindEnabledAudioInputSource : public CDXVisitPinDir
{
public:
    virtual HRESULT Find(IBaseFilter* filter, IAMAudioInputMixer** mixer);
    static HRESULT StaticFind(IBaseFilter* filter, IAMAudioInputMixer** mixer);
    HRESULT VisitInput(IPin* pin) override;

private:
    CComPtr<IAMAudioInputMixer> m_found;
};

// Enables the inputs of that name (in any letter case) and disables every
// other; 0x80070490, with all of them disabled, when none has the name.
class CDXEnableAudioInputSource : public CDXVisitPinDir
{
public:
    virtual HRESULT Enable(IBaseFilter* filter, LPCWSTR name);
    static HRESULT StaticEnable(IBaseFilter* filter, LPCWSTR name);
    HRESULT VisitInput(IPin* pin) override;

private:
    CString m_name;
    bool m_found { false };
};

// Appends the name of every mixer input to the list.
class CDXGetAudioInputSources : public CDXVisitPinDir
{
public:
    virtual HRESULT GetNames(IBaseFilter* filter, CStringList& names);
    static HRESULT StaticGetNames(IBaseFilter* filter, CStringList& names);
    HRESULT VisitInput(IPin* pin) override;

private:
    CStringList* m_names { nullptr };
};

} // namespace QuarnAV::DX
