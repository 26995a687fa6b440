// Video capture devices: the small interface a capture filter drives a
// device through (its picture formats and sizes, analogue standards, inputs,
// picture controls and the stream of frames), and the devices the device
// library (platform_devices, loaded when video input devices are listed)
// finds. Internal to the media layer and that library.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::dshow {

// A picture format: the four-character code of the bitmap header (BI_RGB for
// 24-bit RGB in the bitmap's byte order) and the bits of one pixel.
struct CaptureFormat {
    DWORD fourcc = 0;
    WORD bits = 0;
};

// The sizes a format comes in: one size (min equals max) or a range in steps.
struct CaptureSizeRange {
    LONG minWidth = 0, maxWidth = 0, stepWidth = 1;
    LONG minHeight = 0, maxHeight = 0, stepHeight = 1;
};

// An analogue standard: its AnalogVideo_ bits and the time of one frame in
// 100 ns units.
struct CaptureStandard {
    LONG standards = 0;
    LONGLONG frameInterval = 0;
};

// A physical input: its name and PhysConn_ connector type.
struct CaptureInput {
    std::wstring name;
    LONG physicalType = 0;
};

// A picture control: its VideoProcAmp_ property and range; canAuto when the
// device can also set it by itself.
struct CaptureControl {
    LONG property = 0;
    LONG minimum = 0, maximum = 0, step = 1, defaultValue = 0;
    bool canAuto = false;
};

// The format the device agreed to: the size may differ from the one asked
// for, imageBytes is what one whole frame takes.
struct CaptureFrameFormat {
    CaptureFormat format;
    LONG width = 0, height = 0;
    DWORD imageBytes = 0;
};

// One frame as the device delivered it: valid only during the call.
// number counts the device's frames from the start of streaming (a gap is
// frames it dropped); time is in 100 ns units from the first frame.
struct CaptureFrame {
    const BYTE *data = nullptr;
    size_t bytes = 0;
    LONGLONG number = 0;
    LONGLONG time = 0;
};

class VideoCaptureDevice {
public:
    virtual ~VideoCaptureDevice() = default;

    virtual std::vector<CaptureFormat> Formats() = 0;
    virtual std::vector<CaptureSizeRange> FrameSizes(const CaptureFormat &format) = 0;
    // Sets the format nearest to the one asked for; false when refused.
    virtual bool SetFormat(const CaptureFormat &format, LONG width, LONG height) = 0;
    virtual CaptureFrameFormat Format() = 0;

    virtual std::vector<CaptureStandard> Standards() = 0;
    // The standards in use as AnalogVideo_ bits (0 when the device has none).
    virtual LONG Standard() = 0;
    virtual bool SetStandard(LONG standard) = 0;

    virtual std::vector<CaptureInput> Inputs() = 0;
    virtual int Input() = 0;
    virtual bool SetInput(int index) = 0;

    virtual std::vector<CaptureControl> Controls() = 0;
    virtual bool GetControl(LONG property, LONG *value) = 0;
    virtual bool SetControl(LONG property, LONG value) = 0;
    // Whether the device sets the control itself (only for those that can).
    virtual bool GetControlAuto(LONG /*property*/, bool * /*automatic*/) { return false; }
    virtual bool SetControlAuto(LONG /*property*/, bool /*automatic*/) { return false; }

    // Starts streaming; deliver is called on the device's own thread for each
    // whole frame until Stop. False when the device refused to stream.
    virtual bool Start(std::function<void(const CaptureFrame &)> deliver) = 0;
    virtual void Stop() = 0;
    // Frames the device lost or delivered short since Start, and those delivered.
    virtual LONG Dropped() = 0;
    virtual LONG Delivered() = 0;
};

// A video capture device the device library found: its names and how to open it.
struct VideoCaptureDeviceEntry {
    std::wstring friendlyName;
    std::wstring devicePath;
    std::function<std::unique_ptr<VideoCaptureDevice>()> open;
};

// The media layer's capture filter over a device: a live source of the video
// input category with the device's formats, standards, inputs (as a
// crossbar), picture controls and dropped-frame counts.
DEFINE_GUID(CLSID_VideoCaptureDevice, 0x97C2DF4C, 0xEEF6, 0x4F20, 0x84, 0x9C, 0x30, 0xA3, 0xA5, 0xCA, 0x3F, 0xF1);
HRESULT CreateVideoCaptureFilter(std::unique_ptr<VideoCaptureDevice> device, LPCWSTR name, REFIID riid, void **ppv);

} // namespace vn::dshow

// The device library's entry: appends the video capture devices of the
// system (none without any).
extern "C" void VnListVideoCaptureDevices(std::vector<vn::dshow::VideoCaptureDeviceEntry> *devices);
