/*
 * Decides which pin of a capture filter serves each of six roles: capture and preview for video,
 * audio and interleaved data. PopulateLists sorts the filter's pins into candidate lists, from
 * which GetAvailablePins offers alternatives to the current choice. SetConfigFromDevice loads
 * stored choices from the user's registry and falls back to asking the filter by category and
 * type; UpdateRegistry writes choices back. m_manual links the two: it is set when a stored choice
 * was found, and without it UpdateRegistry deletes the stored section. A role number indexes
 * m_pins, m_category and m_type alike.
 */
#include "export/capture/CaptureDeviceConfig.h"

#include "export/capture/CapturePinRoles.h"
#include "export/dx/DXPinFinders.h"
#include "export/dx/DXPinMediaTypes.h"
#include "export/graph/DXCreateCaptureFilter.h"

#include <Common/AppRegistry.h>
#include <dshow.h>

#include <algorithm>

namespace QuarnAV::DX {

namespace {

// The standard pin categories other than capture and preview, which make a
// pin no candidate for any role.
bool IsOtherStandardCategory(const GUID& category)
{
    return category == PIN_CATEGORY_ANALOGVIDEOIN || category == PIN_CATEGORY_VIDEOPORT;
}

// A description of the pin: identifier, category and major type.
bool DescribePin(IPin* pin, CCapturePinInfo& info)
{
    // Emptied first, so a failure leaves no earlier pin behind. Only a missing identifier fails; a
    // missing category or major type is recorded as absent.
    info.Empty();
    CString id;
    if (!pin || FAILED(GetPinId(pin, id)))
        return false;
    GUID category = GUID_NULL;
    bool hasCategory = false;
    CComPtr<IKsPropertySet> props;
    if (SUCCEEDED(pin->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props))) && props) {
        DWORD returned = 0;
        // Success alone is not enough: unless a whole GUID came back, the pin counts as having no
        // category.
        hasCategory = SUCCEEDED(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category,
                                           sizeof(GUID), &returned)) &&
                      returned == sizeof(GUID);
    }
    GUID major = GUID_NULL;
    const bool hasType = SUCCEEDED(CDXPinGetMajorType::StaticGetMajorType(pin, major)) && major != GUID_NULL;
    info.SetId(id);
    info.SetCategory(hasCategory ? &category : nullptr);
    info.SetType(hasType ? &major : nullptr);
    return true;
}

QCRegistry& UserRegistry()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
}

bool FriendlyName(CDXCreateCaptureFilter* creator, CDXFilter& filter, CString& name)
{
    // An empty name fails as well, because the registry section is derived from it.
    return creator && SUCCEEDED(creator->GetFilter(filter)) && filter && SUCCEEDED(filter.GetFriendlyName(name)) &&
           !name.IsEmpty();
}

} // namespace

// --- one pin ------------------------------------------------------------------------

void CCapturePinInfo::SetCategory(const GUID* category)
{
    m_hasCategory = category != nullptr;
    m_category = category ? *category : GUID {};
}

void CCapturePinInfo::SetType(const GUID* type)
{
    m_hasType = type != nullptr;
    m_type = type ? *type : GUID {};
}

void CCapturePinInfo::Empty()
{
    m_id.Empty();
    SetCategory(nullptr);
    SetType(nullptr);
}

bool CCapturePinInfo::operator==(const CCapturePinInfo& other) const
{
    // The GUIDs are compared only where present; the flags have already been found equal, so
    // testing one side is enough. Identifiers match regardless of case.
    return m_hasCategory == other.m_hasCategory && m_hasType == other.m_hasType &&
           (!m_hasCategory || m_category == other.m_category) && (!m_hasType || m_type == other.m_type) &&
           m_id.CompareNoCase(other.m_id) == 0;
}

// --- the configuration ------------------------------------------------------------

const GUID* const CCaptureDeviceConfig::m_category[PinCount] = {
    nullptr, &PIN_CATEGORY_CAPTURE, &PIN_CATEGORY_PREVIEW, &PIN_CATEGORY_CAPTURE,
    &PIN_CATEGORY_PREVIEW, &PIN_CATEGORY_CAPTURE, &PIN_CATEGORY_PREVIEW,
};
// Read in step with m_category: index 4 is audio preview and index 5 interleaved capture. The
// first entry of both belongs to no role.
const GUID* const CCaptureDeviceConfig::m_type[PinCount] = {
    nullptr, &MEDIATYPE_Video, &MEDIATYPE_Video, &MEDIATYPE_Audio,
    &MEDIATYPE_Audio, &MEDIATYPE_Interleaved, &MEDIATYPE_Interleaved,
};

std::list<CCapturePinInfo>* CCaptureDeviceConfig::GetList(int list)
{
    return list >= 0 && list < ListCount ? &m_lists[list] : nullptr;
}

CCapturePinInfo* CCaptureDeviceConfig::GetCapturePin(int pin)
{
    return pin > NoPin && pin < PinCount ? &m_pins[pin] : nullptr;
}

void CCaptureDeviceConfig::Reset()
{
    m_manual = false;
    for (auto& list : m_lists)
        list.clear();
    for (auto& pin : m_pins)
        pin.Empty();
}

HRESULT CCaptureDeviceConfig::PopulateLists(CDXCreateCaptureFilter* creator)
{
    // Comes before the checks, so a failed call leaves empty lists, no chosen pins and the manual
    // flag off.
    Reset();
    if (!creator)
        return E_INVALIDARG;
    CDXFilter filter;
    HRESULT hr = creator->GetFilter(filter);
    if (FAILED(hr))
        return hr;
    bool videoPort = false;
    for (int index = 0;; ++index) {
        CComPtr<IPin> pin;
        // The number of pins is not asked for; the first index without a pin ends the walk.
        if (CDXFindPinFromIndex::StaticFind(filter, index, false, &pin) != S_OK || !pin)
            break;
        CCapturePinInfo info;
        if (!DescribePin(pin, info) || !info.GetType())
            continue;
        const GUID* category = info.GetCategory();
        if (category && *category == PIN_CATEGORY_VIDEOPORT) {
            // A video port pin becomes the sole video preview candidate. Assigning drops those
            // listed before it, and the flag keeps later ones out, so the order of ordinary pins
            // and the port does not matter.
            m_lists[VideoPreviewList].assign(1, info);
            videoPort = true;
            continue;
        }
        const GUID& type = *info.GetType();
        int captureList, previewList;
        if (type == MEDIATYPE_Video)
            captureList = VideoCaptureList, previewList = VideoPreviewList;
        else if (type == MEDIATYPE_Audio)
            captureList = AudioCaptureList, previewList = AudioPreviewList;
        else if (type == MEDIATYPE_Interleaved)
            captureList = InterleavedCaptureList, previewList = InterleavedPreviewList;
        else
            continue;
        // The video port was dealt with above, so this drops analog video inputs. A category
        // outside the standard ones passes and is treated like none.
        if (category && *category != PIN_CATEGORY_CAPTURE && *category != PIN_CATEGORY_PREVIEW &&
            IsOtherStandardCategory(*category))
            continue;
        const bool preview = category && *category == PIN_CATEGORY_PREVIEW;
        const bool capture = category && *category == PIN_CATEGORY_CAPTURE;
        // A pin without a category may serve either way and enters both lists; a capture pin
        // enters only the first and a preview pin only the second. Once a video port was seen, an
        // uncategorised video pin is offered for capture alone.
        if (!preview)
            m_lists[captureList].push_back(info);
        if (!capture && !(type == MEDIATYPE_Video && videoPort))
            m_lists[previewList].push_back(info);
    }
    return S_OK;
}

bool CCaptureDeviceConfig::GetAvailablePins(int list, int pin, std::list<CCapturePinInfo>& out) const
{
    out.clear();
    if (list < 0 || list >= ListCount || pin <= NoPin || pin >= PinCount)
        return false;
    out = m_lists[list];
    // Searched by value, since the role holds its own copy of the description. A role without a
    // pin matches no entry, as every listed pin has a type, and the list stays whole.
    auto chosen = std::find(out.begin(), out.end(), m_pins[pin]);
    if (chosen != out.end())
        out.erase(chosen);
    return true;
}

bool CCaptureDeviceConfig::FindPinFromFilter(CDXCreateCaptureFilter* creator, const GUID* category, const GUID* type,
                                             int role)
{
    CComPtr<IPin> pin;
    if (FAILED(creator->GetOutputPin(category, type, &pin)) || !pin) {
        // Cleared so that a role does not keep a pin the filter no longer gives.
        m_pins[role].Empty();
        return false;
    }
    return DescribePin(pin, m_pins[role]);
}

void CCaptureDeviceConfig::SetConfigFromFilter(CDXCreateCaptureFilter* creator)
{
    for (auto& pin : m_pins)
        pin.Empty();
    if (!creator)
        return;
    // Interleaved data carries picture and sound together, so finding such a pin ends the search
    // and leaves the video and audio roles empty. For each type a pin marked as capture is tried
    // first, then one with no category named; a preview pin is looked for only beside a marked
    // capture pin.
    if (FindPinFromFilter(creator, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved, InterleavedCapture)) {
        FindPinFromFilter(creator, &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Interleaved, InterleavedPreview);
        return;
    }
    if (FindPinFromFilter(creator, nullptr, &MEDIATYPE_Interleaved, InterleavedCapture))
        return;
    if (FindPinFromFilter(creator, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, VideoCapture))
        FindPinFromFilter(creator, &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, VideoPreview);
    else
        FindPinFromFilter(creator, nullptr, &MEDIATYPE_Video, VideoCapture);
    if (FindPinFromFilter(creator, &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, AudioCapture))
        FindPinFromFilter(creator, &PIN_CATEGORY_PREVIEW, &MEDIATYPE_Audio, AudioPreview);
    else
        FindPinFromFilter(creator, nullptr, &MEDIATYPE_Audio, AudioCapture);
}

bool CCaptureDeviceConfig::FindPinFromRegistry(CDXCreateCaptureFilter* creator, int role, bool& fromDefaults)
{
    fromDefaults = false;
    CDXFilter filter;
    CString name;
    if (!FriendlyName(creator, filter, name))
        return false;
    const CString section = CapturePinSection(name);
    CString id;
    // Without a stored value the role stays as it was, unlike a stored identifier that matches no
    // pin, which empties it below.
    if (!UserRegistry().Get(section, CapturePinValueName(m_category[role], m_type[role]), id))
        return false;
    // A value that can be read although the user's section does not exist comes from defaults and
    // is not the user's own choice.
    fromDefaults = !UserRegistry().KeyExists(section);
    CComPtr<IPin> pin;
    if (CDXFindPinFromId::StaticFind(filter, id, false, &pin) != S_OK || !pin) {
        m_pins[role].Empty();
        return false;
    }
    return DescribePin(pin, m_pins[role]);
}

bool CCaptureDeviceConfig::SetConfigFromRegistry(CDXCreateCaptureFilter* creator)
{
    m_manual = false;
    // All roles are tried even after a hit, because each call fills its own slot. One stored pin
    // that is still found makes the configuration manual.
    for (int role : { InterleavedCapture, InterleavedPreview, VideoCapture, VideoPreview, AudioCapture, AudioPreview }) {
        bool fromDefaults = false;
        if (FindPinFromRegistry(creator, role, fromDefaults) && !fromDefaults)
            m_manual = true;
    }
    return m_manual;
}

HRESULT CCaptureDeviceConfig::SetConfigFromDevice(CDXCreateCaptureFilter* creator)
{
    // Pins that came only from defaults do not survive this: SetConfigFromFilter empties every
    // role before it searches. Finding no pin at all is not an error.
    if (!SetConfigFromRegistry(creator))
        SetConfigFromFilter(creator);
    return 0;
}

HRESULT CCaptureDeviceConfig::UpdateRegistry(CDXCreateCaptureFilter* creator)
{
    if (!creator)
        return E_INVALIDARG;
    CDXFilter filter;
    HRESULT hr = creator->GetFilter(filter);
    if (FAILED(hr))
        return hr;
    CString name;
    hr = filter.GetFriendlyName(name);
    if (FAILED(hr))
        return hr;
    // Without a name there is no section to write to, which counts as success.
    if (name.IsEmpty())
        return S_OK;
    const CString section = CapturePinSection(name);
    if (!m_manual) {
        // Removing the whole section makes the next SetConfigFromDevice ask the filter again.
        UserRegistry().DeleteKey(section, TRUE);
        return S_OK;
    }
    for (int role = VideoCapture; role < PinCount; ++role) {
        const wchar_t* value = CapturePinValueName(m_category[role], m_type[role]);
        const CString id = m_pins[role].GetId();
        // The value is deleted instead of stored empty, so an earlier choice for this role is not
        // read back next time.
        if (id.IsEmpty())
            UserRegistry().DeleteValue(section, value);
        else
            UserRegistry().Set(section, value, id);
    }
    return S_OK;
}

} // namespace QuarnAV::DX
