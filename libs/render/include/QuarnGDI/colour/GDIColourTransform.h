// CGDIColourTransform: colour management of the drawing, built from ICC
// profiles and carried out by LittleCMS.
//
// Colours (and, separately, bitmaps) are read in their input colour space
// (sRGB unless SetLogColSpaceRgb / SetLogColSpaceRgbBitmap name a profile)
// and converted to the destination profile. A CMYK destination converts
// colours to inks (TransformToKYMC); RGB output of a CMYK destination goes
// back through the proof stage's profile (SetProof2RGB), sRGB without one.
// A target profile on an RGB destination soft-proofs: the colours look as
// that device would print them.
//
// Every profile setter answers S_OK, or a clear failure and leaves that part
// unset: CT_E_PROFILE_NOT_FOUND (the file is missing), CT_E_PROFILE_INVALID
// (not a readable ICC profile) or CT_E_PROFILE_MISMATCH (a profile of the
// wrong colour space). With no usable destination the transform passes
// colours through unchanged as plain RGB, and GetStatus says S_FALSE.
#pragma once
#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afxstr.h>
#include <memory>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

// HRESULT_FROM_WIN32 of ERROR_FILE_NOT_FOUND, ERROR_INVALID_DATA, ERROR_BAD_FORMAT.
inline constexpr long CT_E_PROFILE_NOT_FOUND = static_cast<long>(0x80070002);
inline constexpr long CT_E_PROFILE_INVALID = static_cast<long>(0x8007000D);
inline constexpr long CT_E_PROFILE_MISMATCH = static_cast<long>(0x8007000B);
// Names the built-in sRGB profile wherever a profile file is asked for: sRGB
// needs no file.
inline constexpr const wchar_t *CT_BUILTIN_SRGB = L"*sRGB";

// What a profile file is, as the profile lists show it.
struct ColourProfileInfo {
    CString description;  // the profile's own description, or empty
    bool rgb { false };   // its data colour space is RGB
    bool cmyk { false };  // ... CMYK
    bool display { false };  // a monitor profile
    bool output { false };   // a printer profile
};

class CGDIColourTransform : public Kernel::CRefCount {
public:
    // False when the file is no readable ICC profile.
    static bool DescribeProfile(LPCTSTR lpszProfile, ColourProfileInfo &info);

    CGDIColourTransform();
    ~CGDIColourTransform() override;
    CGDIColourTransform(const CGDIColourTransform &) = delete;
    CGDIColourTransform &operator=(const CGDIColourTransform &) = delete;

    // 0 fast (coarse tables), 1 normal, 2 best (fine tables).
    void SetCT_Quality(int quality);
    int GetCT_Quality() const { return m_quality; }

    long SetLogColSpaceRgb(LPCTSTR lpszProfile);
    long SetLogColSpaceRgbBitmap(LPCTSTR lpszProfile);
    long SetLogColSpaceCmyk(LPCTSTR lpszProfile);
    long SetLogColSpaceCmykBitmap(LPCTSTR lpszProfile);
    // The output profile; bCMYK says the output is a CMYK device and the
    // profile must be a CMYK one.
    long SetDestinationProfile(LPCTSTR lpszProfile, bool bCMYK = false);
    // The device to soft-proof for (its profile may be RGB or CMYK).
    long SetTargetProfile(LPCTSTR lpszProfile);
    // The stage that shows a CMYK destination in RGB (held by reference).
    void SetProof2RGB(CColourSpaceTransform *pProof);

    // S_OK when a destination profile is in effect, S_FALSE when colours pass
    // through as plain RGB.
    long GetStatus() const;
    bool IsDestinationCMYK() const;

    // A colour through the transform (red in the low byte).
    COLORREF TransformRGB(COLORREF colour) const;
    // Inks of a colour when the destination is CMYK (cyan in the low byte,
    // then magenta, yellow, black); false otherwise.
    bool TransformToKYMC(COLORREF colour, DWORD &kymc) const;
    // Bitmap pixels in place, in memory order blue, green, red, alpha; the
    // alpha bytes stay. Colour values of premultiplied pixels are converted
    // as they stand.
    void TransformBitmapPixels(DWORD *pixels, size_t count) const;
    // Calls fn(index, colour) for 256 sample colours of the transform (a grey
    // ramp), as the colour-management dialog previews it.
    template <class Fn> void EnumRGB(Fn &&fn) const
    {
        for (int i = 0; i < 256; ++i) fn(i, TransformRGB(RGB(i, i, i)));
    }

private:
    struct Impl;
    void Invalidate();
    Impl &Built() const;

    int m_quality { 1 };
    CString m_rgb, m_rgbBitmap, m_cmyk, m_cmykBitmap, m_destination, m_target;
    bool m_destinationCMYK { false };
    Kernel::CPtr<CColourSpaceTransform> m_proof;
    mutable std::unique_ptr<Impl> m_impl;
};

}  // namespace QuarnGDI
