// Colour management: the settings in the user's registry, the profiles
// found by name, and the transforms built from them, checked against what
// LittleCMS gives for the same profiles.
#include "../CoreTestSupport.h"

#include "model/colour/CmykMappingTable.h"
#include "model/colour/ColourManagement.h"
#include "model/colour/ColourProfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace colour_management {

constexpr const wchar_t* kSection = L"Colour Management";
const std::filesystem::path kSystemProfiles = "/usr/share/color/icc";

class ColourManagementTest : public CoreTest
{
protected:
    static QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
    // Both files are needed by the screen transform test, one for each end of the conversion.
    // Machines without them skip the checks that depend on them.
    static bool HaveFreeProfiles()
    {
        return std::filesystem::exists(kSystemProfiles / "sRGB.icc") &&
               std::filesystem::exists(kSystemProfiles / "compatibleWithAdobeRGB1998.icc");
    }
};

TEST_F(ColourManagementTest, WithoutSettingsEverythingIsOffAndNoTransformIsMade)
{
    EXPECT_FALSE(Registry().KeyExists(kSection));
    // The range runs past the kinds at both ends, so an unknown kind must answer false and not
    // fail.
    for (int kind = -1; kind <= 9; ++kind)
        EXPECT_FALSE(CColourManagement::IsEnabled(kind)) << kind;
    CString profile;
    // The return value tells whether the kind is switched on, while the name is filled in either
    // way. That is why a false result still comes with the default profile name.
    EXPECT_FALSE(CColourManagement::GetProfile(CColourManagement::Screen, profile));
    EXPECT_EQ(profile, CString(L"sRGB Colour Space Profile.icm"));
    EXPECT_FALSE(CColourManagement::GetProfile(CColourManagement::PdfCmyk, profile));
    EXPECT_EQ(profile, CString(L"EuroscaleCoated.icc"));
    EXPECT_EQ(CColourManagement::MakeScreenTransform(false).Get(), nullptr);
    EXPECT_EQ(CColourManagement::MakeScreenTransform(true).Get(), nullptr);
    EXPECT_EQ(CColourManagement::MakePdfTransform(false).Get(), nullptr);
    EXPECT_EQ(CColourManagement::GetDcsMethod(), 0);
    // Asked again at the end, because none of the getters above may create the section while
    // answering with defaults.
    EXPECT_FALSE(Registry().KeyExists(kSection));
}

TEST_F(ColourManagementTest, KindsShareSwitchesAndProfilesAsTheSettingsDo)
{
    // Kind 5 has a switch but no profile.
    EXPECT_FALSE(CColourManagement::SetProfile(CColourManagement::ScreenCmyk, L"x.icc"));
    // A refused profile leaves no trace, not even an empty section.
    EXPECT_FALSE(Registry().KeyExists(kSection));
    // A marker value shows that GetProfile leaves the string alone for a kind without a profile,
    // where other kinds fill in a name.
    CString profile = L"untouched";
    EXPECT_FALSE(CColourManagement::GetProfile(CColourManagement::ScreenCmyk, profile));
    EXPECT_EQ(profile, CString(L"untouched"));
    EXPECT_TRUE(CColourManagement::SetEnabled(CColourManagement::ScreenCmyk, true));
    EXPECT_TRUE(CColourManagement::IsEnabled(CColourManagement::ScreenCmyk));
    // Kind 9 is out of range, so there is no switch to store and the call reports false.
    EXPECT_FALSE(CColourManagement::SetEnabled(9, true));

    // Kinds 6 and 7: one profile, two switches.
    EXPECT_TRUE(CColourManagement::SetProfile(CColourManagement::PrinterProofing, L"Press.icc"));
    // Only the screen's switch is turned on. The profile set through the printer kind is then seen
    // by both kinds, but GetProfile answers true for the screen and false for the printer.
    EXPECT_TRUE(CColourManagement::SetEnabled(CColourManagement::ScreenProofing, true));
    EXPECT_TRUE(CColourManagement::GetProfile(CColourManagement::ScreenProofing, profile));
    EXPECT_EQ(profile, CString(L"Press.icc"));
    EXPECT_FALSE(CColourManagement::GetProfile(CColourManagement::PrinterProofing, profile));
    EXPECT_EQ(profile, CString(L"Press.icc"));
    EXPECT_EQ(Registry().GetString(kSection, L"Proofing Profile"), CString(L"Press.icc"));

    // Kinds 1 and 2: one switch, two profiles.
    EXPECT_TRUE(CColourManagement::SetEnabled(CColourManagement::PdfRgb, true));
    EXPECT_TRUE(CColourManagement::IsEnabled(CColourManagement::PdfCmyk));

    EXPECT_TRUE(CColourManagement::SetDcsMethod(3));
    EXPECT_EQ(CColourManagement::GetDcsMethod(), 3);
}

TEST_F(ColourManagementTest, ProfilesAreFoundByNameInTheUsersAndTheSystemsFolders)
{
    // This name stands for the built-in sRGB profile and resolves to a constant, so no file has to
    // exist.
    EXPECT_EQ(ResolveColourProfile(L"sRGB Colour Space Profile.icm"), CString(QuarnGDI::CT_BUILTIN_SRGB));
    EXPECT_TRUE(ResolveColourProfile(L"No Such Profile.icc").IsEmpty());
    EXPECT_TRUE(ResolveColourProfile(L"").IsEmpty());
    // A path names its own file only.
    EXPECT_TRUE(ResolveColourProfile(L"C:\\nowhere\\sRGB.icc").IsEmpty());

    // The user's folder comes before the system's.
    const std::filesystem::path mine = GetSandbox().DataHome() / "icc" / "Mine.icc";
    // The contents are not a profile on purpose: the lookup goes by name and does not check the
    // data. The request below differs in case and must return the path as the file is spelt.
    WriteText(mine, "not a profile");
    EXPECT_EQ(ResolveColourProfile(L"mine.ICC"), Win(mine));

    // The skip comes this late so that the checks above run on every machine.
    if (!HaveFreeProfiles())
        GTEST_SKIP() << "the free ICC profiles are not installed";
    EXPECT_EQ(ResolveColourProfile(L"sRGB.icc"), Win(kSystemProfiles / "sRGB.icc"));
    // The default CMYK profile stands for the PostScript interpreter's.
    const CString cmyk = ResolveColourProfile(L"EuroscaleCoated.icc");
    // The substitute is checked only where Ghostscript's profile is installed; elsewhere the
    // result is left open.
    if (std::filesystem::exists(kSystemProfiles / "ghostscript" / "default_cmyk.icc")) {
        EXPECT_EQ(cmyk, Win(kSystemProfiles / "ghostscript" / "default_cmyk.icc"));
    }
}

TEST_F(ColourManagementTest, TheScreenTransformConvertsAsLittleCmsDoes)
{
    if (!HaveFreeProfiles())
        GTEST_SKIP() << "the free ICC profiles are not installed";
    // The bitmap profile is the source and the screen profile the destination. Both are named
    // explicitly, so the expected colours do not depend on the defaults.
    CColourManagement::SetProfile(CColourManagement::BitmapRgb, L"sRGB.icc");
    CColourManagement::SetProfile(CColourManagement::Screen, L"compatibleWithAdobeRGB1998.icc");
    // One switch alone makes no transform.
    CColourManagement::SetEnabled(CColourManagement::Screen, true);
    EXPECT_EQ(CColourManagement::MakeScreenTransform(false).Get(), nullptr);
    CColourManagement::SetEnabled(CColourManagement::BitmapRgb, true);

    long result = 0;
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> transform = CColourManagement::MakeScreenTransform(false, &result);
    ASSERT_NE(transform.Get(), nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(transform->GetCT_Quality(), 1);
    EXPECT_EQ(transform->GetStatus(), S_OK);
    // Adobe RGB is wider than sRGB, so full sRGB primaries need less than full values there: red
    // 255 becomes 219, and green keeps 255 but gains 144 red and 60 blue.
    const struct {
        COLORREF in, out;
    } cases[] = { { RGB(255, 0, 0), RGB(219, 0, 0) },
                  { RGB(0, 255, 0), RGB(144, 255, 60) },
                  { RGB(0, 0, 255), RGB(0, 0, 250) } };
    for (const auto& c : cases)
        EXPECT_EQ(transform->TransformRGB(c.in), c.out) << std::hex << c.in;

    // A screen profile that cannot be found: no transform, and why.
    CColourManagement::SetProfile(CColourManagement::Screen, L"Gone.icc");
    // Both switches are still on, so the null result comes from the profile alone, and the error
    // code tells this apart from colour management being off.
    EXPECT_EQ(CColourManagement::MakeScreenTransform(false, &result).Get(), nullptr);
    EXPECT_EQ(result, QuarnGDI::CT_E_PROFILE_NOT_FOUND);
}

TEST_F(ColourManagementTest, PdfAndCmykScreenTransformsTakeTheirProfiles)
{
    if (!HaveFreeProfiles() || ResolveColourProfile(L"EuroscaleCoated.icc").IsEmpty())
        GTEST_SKIP() << "no CMYK profile installed";
    // No profile is set in this test, so the transforms are built from the default names. That is
    // why the skip above also asks for the default CMYK profile.
    CColourManagement::SetEnabled(CColourManagement::PdfCmyk, true);
    long result = 0;
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> pdf = CColourManagement::MakePdfTransform(true, &result);
    ASSERT_NE(pdf.Get(), nullptr);
    // PDF transforms ask for quality 2, where the screen transform above has 1.
    EXPECT_EQ(pdf->GetCT_Quality(), 2);
    EXPECT_TRUE(pdf->IsDestinationCMYK());
    DWORD inks = 0;
    // Only the success of the conversion is checked, as the ink amounts depend on the installed
    // profile.
    EXPECT_TRUE(pdf->TransformToKYMC(RGB(255, 255, 255), inks));

    CColourManagement::SetEnabled(CColourManagement::BitmapRgb, true);
    CColourManagement::SetEnabled(CColourManagement::Screen, true);
    // The CMYK screen transform needs the bitmap and the screen switch, which are both on by now.
    // It still answers TransformRGB with an RGB colour, the proof of the printed one.
    Kernel::CPtr<QuarnGDI::CGDIColourTransform> screen = CColourManagement::MakeScreenTransform(true, &result);
    ASSERT_NE(screen.Get(), nullptr);
    EXPECT_TRUE(screen->IsDestinationCMYK());
    // Pure cyan is out of the press's gamut: the proof shows it duller.
    EXPECT_NE(screen->TransformRGB(RGB(0, 255, 255)), RGB(0, 255, 255));
}

TEST_F(ColourManagementTest, MappingTablesAreNamedInTheUsersSettings)
{
    CString name;
    // Table 0 has a default name and so answers true without any setting. Table 2 has none and
    // answers false until its own value is stored.
    EXPECT_TRUE(GetMappingTableName(name, 0));
    EXPECT_EQ(name, CString(L"cmyk.map"));
    EXPECT_FALSE(GetMappingTableName(name, 2));
    Registry().SetString(L"Misc", L"MappingTable2", L"Second.map");
    EXPECT_TRUE(GetMappingTableName(name, 2));
    EXPECT_EQ(name, CString(L"Second.map"));
    // A name that climbs out of its folder gives an empty path, although the setting itself is
    // stored as written.
    Registry().SetString(L"Misc", L"MappingTable", L"..\\..\\outside.map");
    EXPECT_TRUE(GetCmykMappingTablePath().IsEmpty());
}

} // namespace colour_management
