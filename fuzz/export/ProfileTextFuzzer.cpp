// A Windows Media profile's text from outside (presets embed it, the option
// set holds it): read by the profile manager, written back and read again.
// What reads once must write a text that reads to the same text; the
// sanitizers catch any bad access in the reader.
#include <atlbase.h>
#include <wmsdk.h>

#include <vntext.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::wstring Save(IWMProfileManager* manager, IWMProfile* profile)
{
    DWORD length = 0;
    if (FAILED(manager->SaveProfile(profile, nullptr, &length)) || length == 0)
        abort();
    std::wstring text(length, L'\0');
    if (FAILED(manager->SaveProfile(profile, text.data(), &length)))
        abort();
    text.resize(length - 1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static IWMProfileManager* manager = [] {
        IWMProfileManager* made = nullptr;
        WMCreateProfileManager(&made);
        return made;
    }();
    const std::wstring text = VnUtf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    CComPtr<IWMProfile> profile;
    if (manager->LoadProfileByData(text.c_str(), &profile) != S_OK)
        return 0;
    const std::wstring once = Save(manager, profile);
    CComPtr<IWMProfile> again;
    if (manager->LoadProfileByData(once.c_str(), &again) != S_OK)
        abort();
    if (Save(manager, again) != once)
        abort();
    return 0;
}
