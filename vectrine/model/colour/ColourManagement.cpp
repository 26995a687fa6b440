/*
 * Turns the user's colour settings into transforms. A table maps each kind to its registry values,
 * and the getters and setters go through it, so an unknown kind fails in one place, RowOf.
 * MakeColourTransform sets up the input side from the bitmap profiles; MakeScreenTransform and
 * MakePdfTransform start from its result and add the output side. Those two answer null unless
 * that last part succeeds, and report the outcome through result.
 */
#include "model/colour/ColourManagement.h"

#include "model/colour/ColourProfiles.h"

#include <Common/AppRegistry.h>
#include <QuarnGDI/colour/ColourSpaceTransform.h>

namespace {

constexpr const wchar_t* kSection = L"Colour Management";

struct KindRow {
    const wchar_t* profileValue; // null: no profile
    const wchar_t* switchValue;
    const wchar_t* defaultProfile; // null: no default
};

// RowOf indexes this table by kind, so the rows must stay in the order of the Kind values. The two
// Pdf rows name the same switch: turning one kind on or off does the same to the other.
const KindRow kKinds[] = {
    { L"Screen Profile", L"Screen Correct ON", kDefaultRgbProfileName },
    { L"Pdf RGB Profile", L"Pdf Correct ON", kDefaultRgbProfileName },
    { L"Pdf CMYK Profile", L"Pdf Correct ON", kDefaultCmykProfileName },
    { L"Bitmap RGB Profile", L"Bitmap RGB ON", kDefaultRgbProfileName },
    { L"Bitmap CMYK Profile", L"Bitmap CMYK ON", kDefaultCmykProfileName },
    { nullptr, L"Screen CMYK ON", nullptr },
    { L"Proofing Profile", L"Screen Proofing ON", kDefaultCmykProfileName },
    { L"Proofing Profile", L"Printer Proofing ON", kDefaultCmykProfileName },
    { L"Print Profile", L"Printing Correct ON", kDefaultRgbProfileName },
};

const KindRow* RowOf(int kind)
{
    return kind >= 0 && kind < int(std::size(kKinds)) ? &kKinds[kind] : nullptr;
}

QCRegistry& Registry()
{
    return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
}

// The kind's profile as a file the transforms can open; empty when the
// kind has none or it cannot be found.
CString ProfilePath(int kind)
{
    // GetProfile's result is left aside because it tells whether the kind is on, and the name is
    // filled in even when it is off. Callers test IsEnabled for themselves. A kind without a
    // profile leaves the name empty, which resolves to an empty path.
    CString name;
    CColourManagement::GetProfile(kind, name);
    return ResolveColourProfile(name);
}

} // namespace

int CColourManagement::GetDcsMethod()
{
    return Registry().GetInt(kSection, L"DCS Method", 0);
}

bool CColourManagement::SetDcsMethod(int value)
{
    return Registry().SetInt(kSection, L"DCS Method", value) != FALSE;
}

bool CColourManagement::IsEnabled(int kind)
{
    const KindRow* row = RowOf(kind);
    return row != nullptr && Registry().GetBool(kSection, row->switchValue, false);
}

bool CColourManagement::SetEnabled(int kind, bool on)
{
    const KindRow* row = RowOf(kind);
    if (row == nullptr)
        return false;
    Registry().SetBool(kSection, row->switchValue, on);
    return true;
}

bool CColourManagement::SetProfile(int kind, LPCTSTR path)
{
    const KindRow* row = RowOf(kind);
    if (row == nullptr || row->profileValue == nullptr)
        return false;
    // A null path is stored as an empty string.
    Registry().SetString(kSection, row->profileValue, path ? path : L"");
    return true;
}

bool CColourManagement::GetProfile(int kind, CString& profile)
{
    const KindRow* row = RowOf(kind);
    // On this exit profile is left untouched. A false from the last line is different: the name
    // has been filled in and only the switch is off.
    if (row == nullptr || row->profileValue == nullptr || row->defaultProfile == nullptr)
        return false;
    profile = Registry().GetString(kSection, row->profileValue, row->defaultProfile);
    return IsEnabled(kind);
}

Kernel::CPtr<QuarnGDI::CGDIColourTransform> CColourManagement::MakeColourTransform()
{
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> transform(new QuarnGDI::CGDIColourTransform);
    transform->SetCT_Quality(1);
    // A profile that cannot be had leaves that input as sRGB.
    CString name;
    // The profile is used only when its switch is on. Bitmaps and plain colours of the same model
    // then get the same profile.
    if (GetProfile(BitmapRgb, name)) {
        const CString path = ResolveColourProfile(name);
        transform->SetLogColSpaceRgbBitmap(path);
        transform->SetLogColSpaceRgb(path);
    }
    if (GetProfile(BitmapCmyk, name)) {
        const CString path = ResolveColourProfile(name);
        transform->SetLogColSpaceCmykBitmap(path);
        transform->SetLogColSpaceCmyk(path);
    }
    return transform;
}

Kernel::CPtr<QuarnGDI::CGDIColourTransform> CColourManagement::MakeScreenTransform(bool cmykScreen, long* result)
{
    // S_FALSE stands until a profile is tried, so a caller can tell a correction that is off from
    // one that failed.
    if (result)
        *result = S_FALSE;
    if (!IsEnabled(BitmapRgb) || !IsEnabled(Screen))
        return nullptr;
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> transform = MakeColourTransform();
    const CString screen = ProfilePath(Screen);
    const CString proofing = ProfilePath(ScreenProofing);
    // A profile that cannot be found is as clear a failure as one that
    // cannot be read.
    long hr = QuarnGDI::CT_E_PROFILE_NOT_FOUND;
    // Here the proofing profile is the destination and is required, whether or not the
    // ScreenProofing switch is on. In the other branch it is an optional extra and needs that
    // switch.
    if (cmykScreen) {
        // The inks of the proofing device, shown through the screen's profile.
        Kernel::CPtr<QuarnGDI::CColourSpaceTransform> toScreen(new QuarnGDI::CColourSpaceTransform);
        if (!screen.IsEmpty())
            hr = toScreen->SetDestinationProfile(screen);
        // The proofing step runs only once the screen profile has loaded, so hr keeps the first
        // failure.
        if (hr == S_OK) {
            transform->SetProof2RGB(toScreen.Get());
            hr = proofing.IsEmpty() ? QuarnGDI::CT_E_PROFILE_NOT_FOUND : transform->SetDestinationProfile(proofing, true);
        }
    } else {
        if (!screen.IsEmpty())
            hr = transform->SetDestinationProfile(screen, false);
        // A proofing target that cannot be had leaves plain screen correction.
        if (hr == S_OK && IsEnabled(ScreenProofing) && !proofing.IsEmpty())
            transform->SetTargetProfile(proofing);
    }
    if (result)
        *result = hr;
    // A half-configured transform is not handed out; anything but S_OK gives null.
    return hr == S_OK ? transform : nullptr;
}

Kernel::CPtr<QuarnGDI::CGDIColourTransform> CColourManagement::MakePdfTransform(bool cmyk, long* result)
{
    if (result)
        *result = S_FALSE;
    // cmyk decides both which profile is read and, below, how SetDestinationProfile is told to
    // take it.
    const int kind = cmyk ? PdfCmyk : PdfRgb;
    if (!IsEnabled(kind))
        return nullptr;
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> transform = MakeColourTransform();
    // Replaces the quality of 1 that MakeColourTransform set.
    transform->SetCT_Quality(2);
    const CString path = ProfilePath(kind);
    const long hr = path.IsEmpty() ? QuarnGDI::CT_E_PROFILE_NOT_FOUND : transform->SetDestinationProfile(path, cmyk);
    if (result)
        *result = hr;
    return hr == S_OK ? transform : nullptr;
}
