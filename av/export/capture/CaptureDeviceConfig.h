// Which output pin of a capture device serves each role (video, audio and
// interleaved, for capture and for preview): the candidates of each role,
// the automatic choice, and a manual choice kept per device in the
// application registry and restored from there.
#pragma once

#include <afxstr.h>
#include <windef.h>

#include <list>

namespace QuarnAV::DX {

class CDXCreateCaptureFilter;

class CCapturePinInfo
{
public:
    virtual ~CCapturePinInfo() = default;
    CString GetId() const { return m_id; }
    void SetId(const wchar_t* id) { m_id = id ? id : L""; }
    const GUID* GetCategory() const { return m_hasCategory ? &m_category : nullptr; }
    const GUID* GetType() const { return m_hasType ? &m_type : nullptr; }
    void SetCategory(const GUID* category);
    void SetType(const GUID* type);
    void Empty();
    bool IsEmpty() const { return m_id.IsEmpty(); }
    // Identifiers compare ignoring letter case.
    bool operator==(const CCapturePinInfo& other) const;
    bool operator!=(const CCapturePinInfo& other) const { return !(*this == other); }

private:
    CString m_id;
    bool m_hasCategory { false };
    GUID m_category {};
    bool m_hasType { false };
    GUID m_type {};
};

class CCaptureDeviceConfig
{
public:
    enum List { VideoCaptureList, VideoPreviewList, AudioCaptureList, AudioPreviewList, InterleavedCaptureList,
                InterleavedPreviewList, ListCount };
    enum CapturePin { NoPin, VideoCapture, VideoPreview, AudioCapture, AudioPreview, InterleavedCapture,
                      InterleavedPreview, PinCount };
    // The category and major type of each role (entry 0 null).
    static const GUID* const m_category[PinCount];
    static const GUID* const m_type[PinCount];

    virtual ~CCaptureDeviceConfig() = default;

    std::list<CCapturePinInfo>* GetList(int list);
    CCapturePinInfo* GetCapturePin(int pin);
    bool IsManualConfig() const { return m_manual; }
    void SetManualConfig(bool manual) { m_manual = manual; }
    void Reset();
    HRESULT PopulateLists(CDXCreateCaptureFilter* creator);
    // The candidates of the list without the pin chosen for the role.
    bool GetAvailablePins(int list, int pin, std::list<CCapturePinInfo>& out) const;
    // The stored choice, else the automatic one. 0.
    HRESULT SetConfigFromDevice(CDXCreateCaptureFilter* creator);
    bool SetConfigFromRegistry(CDXCreateCaptureFilter* creator);
    void SetConfigFromFilter(CDXCreateCaptureFilter* creator);
    // Writes the manual choice, or forgets the device when there is none.
    HRESULT UpdateRegistry(CDXCreateCaptureFilter* creator);

private:
    bool FindPinFromFilter(CDXCreateCaptureFilter* creator, const GUID* category, const GUID* type, int role);
    bool FindPinFromRegistry(CDXCreateCaptureFilter* creator, int role, bool& fromDefaults);

    std::list<CCapturePinInfo> m_lists[ListCount];
    CCapturePinInfo m_pins[PinCount];
    bool m_manual { false };
};

} // namespace QuarnAV::DX
