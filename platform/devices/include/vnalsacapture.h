// Sound capture through ALSA: a PCM recorded through alsa-lib, and the
// card's recording inputs found among its mixer's simple elements. The
// backend reaches the mixer only through a table of its calls: the card's own
// in the library, a scripted mixer's in tests. Everything the mixer answers
// is checked before it is used.
#pragma once
#include <dshow/AudioCapture.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vn::devices {

// What a simple element has for recording.
enum AlsaCaptureCaps : unsigned {
    kAlsaCaptureSwitch = 1,   // a switch that turns recording from it on and off
    kAlsaCaptureVolume = 2,   // a recording level
    kAlsaCaptureEnum = 4,     // a choice of the source recorded (its items)
};

// The calls on a card's simple mixer elements, each element by its index in
// the list elements() answers.
struct AlsaMixerCalls {
    std::function<std::vector<std::string>()> elements;
    std::function<unsigned(int element)> capabilities;
    std::function<std::vector<std::string>(int element)> items;
    std::function<bool(int element, unsigned *item)> getItem;
    std::function<bool(int element, unsigned item)> setItem;
    std::function<bool(int element, bool *on)> getSwitch;
    std::function<bool(int element, bool on)> setSwitch;
    std::function<bool(int element, long *minimum, long *maximum)> volumeRange;
    std::function<bool(int element, long *value)> getVolume;
    std::function<bool(int element, long value)> setVolume;
};

// The calls of the mixer of card (as "hw:0"); a table without elements when
// the mixer cannot be opened.
AlsaMixerCalls SystemAlsaMixerCalls(const std::string &card);

// The capture device recording PCM pcm (an ALSA name such as "plughw:0,0" or
// "null"), its inputs those of mixer. Null when the PCM cannot be opened
// for capture.
std::unique_ptr<vn::dshow::AudioCaptureDevice> OpenAlsaCaptureDevice(const std::string &pcm, const AlsaMixerCalls &mixer);

// The sound cards with a capture PCM, each recording through its first one.
std::vector<vn::dshow::AudioCaptureDeviceEntry> ListAlsaCaptureDevices();

} // namespace vn::devices
