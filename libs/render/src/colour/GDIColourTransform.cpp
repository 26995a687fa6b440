/*
 * Converts colours and bitmap pixels between ICC profiles with LittleCMS. The setters open a
 * profile to check it, keep only its name and discard the built transforms; Built creates them
 * again on the next use and keeps them until another setting changes. Without a destination
 * profile that opens, colours and pixels pass through unchanged. A CMYK destination gives both
 * inks and an RGB view of them, while an RGB destination may be proofed through a target profile.
 * Calls into the transforms take the lock held beside them.
 */
#include <QuarnGDI/colour/ColourSpaceTransform.h>
#include <QuarnGDI/colour/GDIColourTransform.h>
#include "GDIInternal.h"
#include <lcms2.h>
#include <vnpath.h>
#include <mutex>

namespace QuarnGDI {

// Named, not anonymous: the transform's private part holds these types.
namespace CmsDetail {

// LittleCMS handles are plain void pointers. Separate deleter types keep profiles and transforms
// from being released by the wrong function.
struct ProfileCloser {
    void operator()(void *p) const noexcept
    {
        if (p) cmsCloseProfile(p);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void *p) const noexcept
    {
        if (p) cmsDeleteTransform(p);
    }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// LittleCMS reports through a process-wide handler; a bad profile is an
// ordinary answer here, so its messages are dropped.
void QuietLcms(cmsContext, cmsUInt32Number, const char *) {}
// The variable exists only for its initialiser, which installs the handler while the program's
// static objects are set up; the comma makes the value true.
[[maybe_unused]] const bool g_quiet = (cmsSetLogErrorHandler(QuietLcms), true);

// Opens a profile file; the result code says why not.
Profile OpenProfile(const CString &path, long &hr)
{
    hr = S_OK;
    if (path == CT_BUILTIN_SRGB) return Profile(cmsCreate_sRGBProfile());
    // Only a plain file: a folder or a device is no profile.
    const DWORD attributes = ::GetFileAttributesW(path.GetString());
    const std::string native = VnToNativePath(path.GetString());
    // A missing file, a folder or a system file is reported as not found. A file that is there but
    // that LittleCMS cannot open gets the separate invalid code below.
    if (native.empty() || attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM))) {
        hr = CT_E_PROFILE_NOT_FOUND;
        return nullptr;
    }
    Profile p(cmsOpenProfileFromFile(native.c_str(), "r"));
    if (!p) hr = CT_E_PROFILE_INVALID;
    return p;
}

// Opens the profile only to test it and closes it on return. With any set, want is ignored and
// either an RGB or a CMYK profile passes.
long CheckProfile(const CString &path, cmsColorSpaceSignature want, bool any = false)
{
    long hr = S_OK;
    Profile p = OpenProfile(path, hr);
    if (!p) return hr;
    if (!any && cmsGetColorSpace(p.get()) != want) return CT_E_PROFILE_MISMATCH;
    if (any && cmsGetColorSpace(p.get()) != cmsSigRgbData && cmsGetColorSpace(p.get()) != cmsSigCmykData)
        return CT_E_PROFILE_MISMATCH;
    return S_OK;
}

Profile OpenOrSRGB(const CString &path)
{
    long hr = S_OK;
    // A profile that no longer opens, say because its file was removed after the setter accepted
    // it, is replaced by sRGB, so a transform can still be built.
    if (!path.IsEmpty())
        if (Profile p = OpenProfile(path, hr)) return p;
    return Profile(cmsCreate_sRGBProfile());
}

cmsUInt32Number QualityFlags(int quality)
{
    // Quality 0 or less takes the coarse precalculated tables, 1 the library's default and 2 or
    // more the fine ones.
    return quality <= 0 ? cmsFLAGS_LOWRESPRECALC : quality >= 2 ? cmsFLAGS_HIGHRESPRECALC : 0;
}

}  // namespace CmsDetail

using namespace CmsDetail;

bool CGDIColourTransform::DescribeProfile(LPCTSTR lpszProfile, ColourProfileInfo &info)
{
    long hr = S_OK;
    Profile p = OpenProfile(CString(lpszProfile), hr);
    if (!p) return false;
    // Cleared only after the profile has opened, so info is untouched when the call returns false.
    // A profile in some other colour space leaves both rgb and cmyk false.
    info = {};
    const cmsColorSpaceSignature space = cmsGetColorSpace(p.get());
    info.rgb = space == cmsSigRgbData;
    info.cmyk = space == cmsSigCmykData;
    const cmsProfileClassSignature cls = cmsGetDeviceClass(p.get());
    info.display = cls == cmsSigDisplayClass;
    info.output = cls == cmsSigOutputClass;
    wchar_t text[256] = {};
    if (cmsGetProfileInfo(p.get(), cmsInfoDescription, "en", "US", text, sizeof text / sizeof text[0]) > 0)
        info.description = text;
    info.description.Trim();
    return true;
}

// The LittleCMS transforms, built on first use from the profile names.
struct CGDIColourTransform::Impl {
    bool active = false;
    bool cmyk = false;
    Transform colours;      // RGB in -> RGB out (or -> CMYK -> RGB when cmyk)
    Transform bitmaps;      // BGRA in -> BGRA out
    Transform toInks;       // RGB in -> CMYK out, when cmyk
    // TransformRGB, TransformToKYMC and TransformBitmapPixels share this one lock, so a long
    // bitmap holds up single colours meanwhile.
    std::mutex lock;        // cmsDoTransform with a cache is not re-entrant
};

CGDIColourTransform::CGDIColourTransform() = default;
CGDIColourTransform::~CGDIColourTransform() = default;

void CGDIColourTransform::Invalidate()
{
    // Ends the life of the Impl that Built returned, so a reference to it must not be kept across
    // a setter.
    m_impl.reset();
}

void CGDIColourTransform::SetCT_Quality(int quality)
{
    m_quality = quality;
    Invalidate();
}

// The name is stored only after the check succeeds; a rejected profile leaves the earlier one and
// its built transforms in use.
#define QGDI_PROFILE_SETTER(Name, member, signature) \
    long CGDIColourTransform::Name(LPCTSTR lpszProfile) \
    { \
        const CString path = lpszProfile ? lpszProfile : _T(""); \
        const long hr = CheckProfile(path, signature); \
        if (hr == S_OK) { \
            member = path; \
            Invalidate(); \
        } \
        return hr; \
    }

QGDI_PROFILE_SETTER(SetLogColSpaceRgb, m_rgb, cmsSigRgbData)
QGDI_PROFILE_SETTER(SetLogColSpaceRgbBitmap, m_rgbBitmap, cmsSigRgbData)
QGDI_PROFILE_SETTER(SetLogColSpaceCmyk, m_cmyk, cmsSigCmykData)
QGDI_PROFILE_SETTER(SetLogColSpaceCmykBitmap, m_cmykBitmap, cmsSigCmykData)
#undef QGDI_PROFILE_SETTER

long CGDIColourTransform::SetDestinationProfile(LPCTSTR lpszProfile, bool bCMYK)
{
    const CString path = lpszProfile ? lpszProfile : _T("");
    const long hr = CheckProfile(path, bCMYK ? cmsSigCmykData : cmsSigRgbData);
    if (hr == S_OK) {
        m_destination = path;
        m_destinationCMYK = bCMYK;
        Invalidate();
    }
    return hr;
}

long CGDIColourTransform::SetTargetProfile(LPCTSTR lpszProfile)
{
    const CString path = lpszProfile ? lpszProfile : _T("");
    // A proof target may be a monitor or a press, so both RGB and CMYK are accepted and the
    // signature passed here has no effect.
    const long hr = CheckProfile(path, cmsSigRgbData, true);
    if (hr == S_OK) {
        m_target = path;
        Invalidate();
    }
    return hr;
}

void CGDIColourTransform::SetProof2RGB(CColourSpaceTransform *pProof)
{
    m_proof = pProof;
    Invalidate();
}

long CGDIColourTransform::GetStatus() const
{
    return Built().active ? S_OK : S_FALSE;
}

bool CGDIColourTransform::IsDestinationCMYK() const
{
    return Built().cmyk;
}

// Builds on first use and returns the same Impl afterwards. A destination that is unset or fails
// to open also leaves a kept, inactive Impl, so the file is not tried again on each colour but
// only after Invalidate.
CGDIColourTransform::Impl &CGDIColourTransform::Built() const
{
    if (m_impl) return *m_impl;
    auto impl = std::make_unique<Impl>();
    long hr = S_OK;
    Profile dest = m_destination.IsEmpty() ? nullptr : OpenProfile(m_destination, hr);
    if (dest) {
        // The profiles opened in this block close when it ends; a LittleCMS transform does not
        // need them once it has been created.
        const cmsUInt32Number flags = QualityFlags(m_quality) | cmsFLAGS_NOCACHE;
        Profile inColour = OpenOrSRGB(m_rgb);
        // Bitmaps use their own source profile when one is set, else the one for colours, and sRGB
        // when neither is.
        Profile inBitmap = OpenOrSRGB(m_rgbBitmap.IsEmpty() ? m_rgb : m_rgbBitmap);
        impl->cmyk = m_destinationCMYK;
        if (impl->cmyk) {
            // Inks for the device, and an RGB view of them through the proof stage.
            Profile view = OpenOrSRGB(m_proof ? m_proof->GetDestinationProfile() : CString());
            impl->toInks.reset(cmsCreateTransform(inColour.get(), TYPE_RGB_8, dest.get(), TYPE_CMYK_8,
                                                  INTENT_PERCEPTUAL, flags));
            // Colours are mapped into the press profile perceptually, then shown in the view
            // profile by relative colorimetric intent, so the RGB returned shows what the inks can
            // reach.
            impl->colours.reset(cmsCreateProofingTransform(inColour.get(), TYPE_RGB_8, view.get(), TYPE_RGB_8,
                                                           dest.get(), INTENT_PERCEPTUAL,
                                                           INTENT_RELATIVE_COLORIMETRIC,
                                                           flags | cmsFLAGS_SOFTPROOFING));
            // Bitmaps receive the RGB view as well, not inks, so the pixels stay BGRA. The alpha
            // flag carries the fourth channel over, which the transform itself does not convert.
            impl->bitmaps.reset(cmsCreateProofingTransform(inBitmap.get(), TYPE_BGRA_8, view.get(), TYPE_BGRA_8,
                                                           dest.get(), INTENT_PERCEPTUAL,
                                                           INTENT_RELATIVE_COLORIMETRIC,
                                                           flags | cmsFLAGS_SOFTPROOFING | cmsFLAGS_COPY_ALPHA));
        } else {
            // A target that does not open is passed over, and the plain source to destination
            // transform is built instead.
            Profile target = m_target.IsEmpty() ? nullptr : OpenProfile(m_target, hr);
            if (target) {
                impl->colours.reset(cmsCreateProofingTransform(inColour.get(), TYPE_RGB_8, dest.get(), TYPE_RGB_8,
                                                               target.get(), INTENT_PERCEPTUAL,
                                                               INTENT_RELATIVE_COLORIMETRIC,
                                                               flags | cmsFLAGS_SOFTPROOFING));
                impl->bitmaps.reset(cmsCreateProofingTransform(
                    inBitmap.get(), TYPE_BGRA_8, dest.get(), TYPE_BGRA_8, target.get(), INTENT_PERCEPTUAL,
                    INTENT_RELATIVE_COLORIMETRIC, flags | cmsFLAGS_SOFTPROOFING | cmsFLAGS_COPY_ALPHA));
            } else {
                impl->colours.reset(cmsCreateTransform(inColour.get(), TYPE_RGB_8, dest.get(), TYPE_RGB_8,
                                                       INTENT_PERCEPTUAL, flags));
                impl->bitmaps.reset(cmsCreateTransform(inBitmap.get(), TYPE_BGRA_8, dest.get(), TYPE_BGRA_8,
                                                       INTENT_PERCEPTUAL, flags | cmsFLAGS_COPY_ALPHA));
            }
        }
        // Only the colour transform decides this. The other two can still be null, which is why
        // their users test them separately.
        impl->active = impl->colours != nullptr;
    }
    m_impl = std::move(impl);
    return *m_impl;
}

COLORREF CGDIColourTransform::TransformRGB(COLORREF colour) const
{
    Impl &impl = Built();
    // The mask drops the top byte, so both paths return a plain RGB value.
    if (!impl.active) return colour & 0xFFFFFF;
    BYTE in[3] = { GetRValue(colour), GetGValue(colour), GetBValue(colour) };
    BYTE out[3] = {};
    {
        std::lock_guard<std::mutex> g(impl.lock);
        cmsDoTransform(impl.colours.get(), in, out, 1);
    }
    return RGB(out[0], out[1], out[2]);
}

bool CGDIColourTransform::TransformToKYMC(COLORREF colour, DWORD &kymc) const
{
    Impl &impl = Built();
    // Only a CMYK destination has toInks. On false, CColour::GetKYMC falls back to its own
    // separation.
    if (!impl.active || !impl.toInks) return false;
    BYTE in[3] = { GetRValue(colour), GetGValue(colour), GetBValue(colour) };
    BYTE out[4] = {};
    {
        std::lock_guard<std::mutex> g(impl.lock);
        cmsDoTransform(impl.toInks.get(), in, out, 1);
    }
    // Cyan goes in the low byte and black in the high one, the layout CColour::GetKYMC returns.
    kymc = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<DWORD>(out[3]) << 24);
    return true;
}

void CGDIColourTransform::TransformBitmapPixels(DWORD *pixels, size_t count) const
{
    Impl &impl = Built();
    if (!impl.active || !impl.bitmaps || count == 0) return;
    std::lock_guard<std::mutex> g(impl.lock);
    // In slices, so that the element count fits LittleCMS's 32-bit argument.
    while (count > 0) {
        // A slice holds at most 1048576 pixels, so 2500000 pixels take three calls, the last with
        // 402848. Each converts in place.
        const cmsUInt32Number n = static_cast<cmsUInt32Number>(std::min<size_t>(count, 1u << 20));
        cmsDoTransform(impl.bitmaps.get(), pixels, pixels, n);
        pixels += n;
        count -= n;
    }
}

// ---- CColourSpaceTransform --------------------------------------------------

CColourSpaceTransform::CColourSpaceTransform(LPCTSTR lpszSourceProfile)
    : m_source(lpszSourceProfile ? lpszSourceProfile : _T(""))
{
}

CColourSpaceTransform::~CColourSpaceTransform() = default;

long CColourSpaceTransform::SetDestinationProfile(LPCTSTR lpszProfile)
{
    const CString path = lpszProfile ? lpszProfile : _T("");
    // The destination of this stage serves as the RGB view of a CMYK device, so only RGB profiles
    // are accepted.
    const long hr = CheckProfile(path, cmsSigRgbData);
    if (hr == S_OK) m_destination = path;
    return hr;
}

}  // namespace QuarnGDI
