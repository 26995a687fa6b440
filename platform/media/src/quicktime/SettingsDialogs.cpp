// The settings dialogs show windows, so they live in the media layer's
// window-side library; it is loaded when a dialog is first asked for. Without
// it the dialog counts as cancelled.
#include "ComponentModel.h"
#include <vnquicktimedialogs.h>
#include <windows.h>

namespace {

template <class F> F DialogEntry(const char *name)
{
    static HMODULE module = LoadLibraryW(L"platform_media_video.dll");
    return module ? reinterpret_cast<F>(GetProcAddress(module, name)) : nullptr;
}

} // namespace

namespace qt {

bool RunQualityDialog(CodecQ &quality, const std::string &codecName)
{
    auto run = DialogEntry<decltype(&VnQuickTimeQualityDialog)>("VnQuickTimeQualityDialog");
    UInt32 value = quality;
    if (!run || !run(&value, codecName.c_str()))
        return false;
    quality = value;
    return true;
}

bool RunSoundDialog(UInt32 &rateHz, SInt16 &channels, const std::string &formatName)
{
    auto run = DialogEntry<decltype(&VnQuickTimeSoundDialog)>("VnQuickTimeSoundDialog");
    UInt32 rate = rateHz;
    SInt16 count = channels;
    if (!run || !run(&rate, &count, formatName.c_str()))
        return false;
    rateHz = rate;
    channels = count;
    return true;
}

bool RunExportDialog(bool &headerFirst)
{
    auto run = DialogEntry<decltype(&VnQuickTimeExportDialog)>("VnQuickTimeExportDialog");
    BOOL value = headerFirst;
    if (!run || !run(&value))
        return false;
    headerFirst = value != FALSE;
    return true;
}

} // namespace qt
