// The transport of an external DV device, as the engine reports it: the
// capture manager and the DV archive observe the device's transport option
// and pass each change on to the deck controls of the user interface.
#pragma once

#include "export/options/OptionValues.h"

namespace QuarnAV {

class CNotifyWnd;

// Implemented by the user interface's deck controls.
class CExtDeviceController
{
public:
    virtual void NotifyStateChanged(QuarnExtDeviceTransport state) = 0;

protected:
    ~CExtDeviceController() = default;
};

class CExtDeviceObserver
{
public:
    // Tells the controller the last state at once; null for none.
    virtual void SetExtDeviceController(CExtDeviceController* controller) = 0;
    // The window whose timer polls the device.
    virtual CNotifyWnd* GetNotifyWnd() = 0;
    virtual void OnExtDeviceStateChange(QuarnExtDeviceTransport state) = 0;

protected:
    ~CExtDeviceObserver() = default;
};

} // namespace QuarnAV
