/*
 * Finds, switches and names a capture filter's mixer inputs by walking its pins. Each public call
 * sets up the object's state, runs VisitPins, and reads back what VisitInput left there. Pins
 * without IAMAudioInputMixer are passed over, and a visit that returns 0 lets the walk go on.
 */
#include "export/dx/DXAudioInputs.h"

#include "export/dx/DXPinMediaTypes.h"

#include <winerror.h>

#include <new>

namespace QuarnAV::DX {

namespace {

// The pin's name; false when it cannot be read.
bool PinName(IPin* pin, CString& name)
{
    CDXPinInfo info;
    return SUCCEEDED(CDXPin(pin).GetInfo(info)) && SUCCEEDED(info.GetName(name));
}

} // namespace

HRESULT CDXFindEnabledAudioInputSource::Find(IBaseFilter* filter, IAMAudioInputMixer** mixer)
{
    if (!filter || !mixer)
        return E_INVALIDARG;
    *mixer = nullptr;
    m_found.Release();
    VisitPins(filter);
    if (!m_found)
        return kNotFound;
    *mixer = m_found.Detach();
    return S_OK;
}

HRESULT CDXFindEnabledAudioInputSource::StaticFind(IBaseFilter* filter, IAMAudioInputMixer** mixer)
{
    CDXFindEnabledAudioInputSource finder;
    return finder.Find(filter, mixer);
}

HRESULT CDXFindEnabledAudioInputSource::VisitInput(IPin* pin)
{
    CComQIPtr<IAMAudioInputMixer> mixer(pin);
    BOOL enabled = FALSE;
    if (!mixer || FAILED(mixer->get_Enable(&enabled)) || !enabled)
        return 0;
    m_found = mixer;
    // Non-zero ends the walk, so the first enabled input is the one kept.
    return 2;
}

HRESULT CDXEnableAudioInputSource::Enable(IBaseFilter* filter, LPCWSTR name)
{
    if (!filter || !name)
        return E_INVALIDARG;
    try {
        m_name = name;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    m_found = false;
    const HRESULT hr = VisitPins(filter);
    return m_found ? hr : kNotFound;
}

HRESULT CDXEnableAudioInputSource::StaticEnable(IBaseFilter* filter, LPCWSTR name)
{
    CDXEnableAudioInputSource enabler;
    return enabler.Enable(filter, name);
}

HRESULT CDXEnableAudioInputSource::VisitInput(IPin* pin)
{
    CComQIPtr<IAMAudioInputMixer> mixer(pin);
    if (!mixer)
        return 0;
    CString name;
    // With inputs "Line In", "Mic" and "CD" and the name "mic", the three get FALSE, TRUE and
    // FALSE. An input whose name cannot be read counts as no match and is disabled too.
    const bool match = PinName(pin, name) && name.CompareNoCase(m_name) == 0;
    mixer->put_Enable(match ? TRUE : FALSE);
    m_found = m_found || match;
    // Goes on even after a match, because the inputs that follow still have to be switched off.
    return 0;
}

HRESULT CDXGetAudioInputSources::GetNames(IBaseFilter* filter, CStringList& names)
{
    if (!filter)
        return E_INVALIDARG;
    m_names = &names;
    const HRESULT hr = VisitPins(filter);
    // The list belongs to the caller, so the pointer is kept for the length of the walk and no
    // longer.
    m_names = nullptr;
    return hr;
}

HRESULT CDXGetAudioInputSources::StaticGetNames(IBaseFilter* filter, CStringList& names)
{
    CDXGetAudioInputSources lister;
    return lister.GetNames(filter, names);
}

HRESULT CDXGetAudioInputSources::VisitInput(IPin* pin)
{
    CComQIPtr<IAMAudioInputMixer> mixer(pin);
    if (!mixer || !m_names)
        return 0;
    CString name;
    if (!PinName(pin, name))
        return 0;
    try {
        m_names->AddTail(name);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return 0;
}

} // namespace QuarnAV::DX
