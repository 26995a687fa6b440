// Colours, tints, and colour transforms over ICC profiles.
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <fstream>

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

// A profile shipped by a Debian package (icc-profiles-free), or empty.
CString Profile(const char *name)
{
    const std::string path = std::string("/usr/share/color/icc/") + name;
    // An unreadable profile gives an empty string, which the tests take as the sign to skip the
    // checks that need it.
    if (access(path.c_str(), R_OK) != 0) return CString();
    return CString(path.c_str());
}

// Counts the calls by kind of colour, so that a test can tell which colours an Accept reached and
// how often.
struct Counter : CColourVisitor {
    int rgb = 0, mono = 0, reg = 0, ref = 0;
    void VisitRGBColour(CRGBColour *) override { ++rgb; }
    void VisitMonoColour(CMonoColour *) override { ++mono; }
    void VisitRegistrationColour(CRegistrationColour *) override { ++reg; }
    void VisitRefColour(CRefColour *) override { ++ref; }
};

// A reference colour with a base, as the program's linked colours are.
class CTestLinked : public CRefColour {
public:
    // The base is cloned, so a temporary may be passed, as the tests below do.
    explicit CTestLinked(const CColour &base, double tint = 0) : CRefColour(nullptr, tint), m_base(base.Clone()) {}
    // Every copy clones the base again: the pointer has a single owner, and a copy has to outlive
    // the colour it was made from.
    CTestLinked(const CTestLinked &o) : CRefColour(o), m_base(o.m_base->Clone()) {}
    CColour *Clone() const override { return new CTestLinked(*this); }
    const CColour *GetBase() const override { return m_base.get(); }

private:
    std::unique_ptr<CColour> m_base;
};

}  // namespace

TEST(QuarnGDIColour, TintsLightenAndDarken)
{
    // A positive tint moves each channel that percentage of the way to 255, a negative one towards
    // 0. At 50, 100 becomes 177.5 and rounds to 178, and 0 becomes 128; at -50 the channels are
    // halved.
    const struct {
        COLORREF colour;
        double tint;
        COLORREF expect;
    } cases[] = {
        { RGB(100, 0, 200), 0, RGB(100, 0, 200) },
        { RGB(100, 0, 200), 100, RGB(255, 255, 255) },
        { RGB(100, 0, 200), -100, RGB(0, 0, 0) },
        { RGB(100, 0, 200), 50, RGB(178, 128, 228) },
        { RGB(100, 0, 200), -50, RGB(50, 0, 100) },
        { RGB(100, 0, 200), 400, RGB(255, 255, 255) },  // clamped to 100
    };
    for (const auto &c : cases) {
        const CRGBColour colour(c.colour, nullptr, c.tint);
        EXPECT_EQ(colour.GetRGB(), c.expect) << c.tint;
        // The tint is applied when the colour is read, so the colour given stays available.
        EXPECT_EQ(colour.GetUntintedRGB(), c.colour);
    }
    // A level above the byte range is held at 255 and does not wrap round.
    EXPECT_EQ(CMonoColour(300).GetLevel(), 255);
    EXPECT_EQ(CMonoColour(40).GetRGB(), RGB(40, 40, 40));
    EXPECT_EQ(CRegistrationColour().GetRGB(), 0u);
    // A registration colour is black on the screen but full in all four inks.
    EXPECT_EQ(CRegistrationColour().GetKYMC(), 0xFFFFFFFFu);
    // A COLORREF keeps red in its lowest byte, so pure red is 0x0000FF there; the swapped form has
    // it on top.
    EXPECT_EQ(CRGBColour(RGB(255, 0, 0)).GetBGR(), 0xFF0000u);
}

TEST(QuarnGDIColour, CombinedTintsActAsBothInTurn)
{
    // The second tint acts on what the first left over: 50 and half of the remaining 50 make 75.
    EXPECT_DOUBLE_EQ(CColour::CombineTints(50, 50), 75);
    EXPECT_DOUBLE_EQ(CColour::CombineTints(-50, -50), -75);
    EXPECT_DOUBLE_EQ(CColour::CombineTints(20, 0), 20);
    // Tints of opposite sign are simply added.
    EXPECT_DOUBLE_EQ(CColour::CombineTints(30, -10), 20);
    // Same-sign tints compose exactly: tint a then b equals the combined tint.
    const CRGBColour twice(CRGBColour(RGB(40, 80, 120), nullptr, 30).GetRGB(), nullptr, 40);
    // 30 and then 40 of the remaining 70 make 58.
    const CRGBColour once(RGB(40, 80, 120), nullptr, CColour::CombineTints(30, 40));
    // The two-step colour is rounded to whole bytes twice and the other once, so the channels may
    // differ by one.
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_TRUE(Near((twice.GetRGB() >> (8 * ch)) & 0xFF, (once.GetRGB() >> (8 * ch)) & 0xFF, 1));
}

TEST(QuarnGDIColour, EqualityHashAndValueEquality)
{
    const CRGBColour a(RGB(1, 2, 3), _T("Red"));
    const CRGBColour b(RGB(1, 2, 3), _T("Other"));
    // These two differ only in name: that makes them unequal by the operator, but not in value or
    // hash.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.EqualColourValue(b));
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_FALSE(a.EqualColourValue(CMonoColour(1)));
    // References compare by their bases.
    const CTestLinked l1(CRGBColour(RGB(9, 9, 9), _T("x"))), l2(CRGBColour(RGB(9, 9, 9), _T("x")));
    EXPECT_TRUE(l1.EqualColourValue(l2));
    EXPECT_EQ(l1.GetRGB(), RGB(9, 9, 9));
    EXPECT_EQ(l1.GetBaseRGB(), RGB(9, 9, 9));
    EXPECT_TRUE(CRefColour().EqualColourValue(CRefColour()));  // two without a base are alike
    EXPECT_FALSE(CRefColour().EqualColourValue(l1));
    // Without a base there is no colour to resolve, and black is returned.
    EXPECT_EQ(CRefColour().GetRGB(), 0u);
}

TEST(QuarnGDIColour, VisitorsReachEveryColourAFillHolds)
{
    CFillLinear fill;
    fill.Add(CColourIntPair(CMonoColour(3), 500));
    fill.Add(CColourIntPair(CTestLinked(CRGBColour(1)), 600));
    fill.Add(CColourIntPair(CRegistrationColour(), 700));
    Counter count;
    fill.Accept(count);
    // A new linear fill already has a black and a white stop, and these are the two counted. The
    // linked colour counts as a reference only; its RGB base is not visited as well.
    EXPECT_EQ(count.rgb, 2);
    EXPECT_EQ(count.mono, 1);
    EXPECT_EQ(count.ref, 1);
    EXPECT_EQ(count.reg, 1);
}

TEST(QuarnGDIColourTransform, ProfileChangesColoursOnlyWhereTheSpacesDiffer)
{
    const CString srgb = Profile("sRGB.icc"), adobe = Profile("compatibleWithAdobeRGB1998.icc");
    if (srgb.IsEmpty() || adobe.IsEmpty()) GTEST_SKIP() << "icc-profiles-free is not installed";
    Kernel::CPtr<CGDIColourTransform> same(new CGDIColourTransform);
    ASSERT_EQ(same->SetDestinationProfile(srgb), S_OK);
    EXPECT_EQ(same->GetStatus(), S_OK);
    const COLORREF samples[] = { RGB(255, 0, 0), RGB(12, 200, 90), RGB(128, 128, 128) };
    for (COLORREF c : samples) {
        const COLORREF t = same->TransformRGB(c);
        // The way through the profile rounds, so even a conversion between like spaces may move a
        // channel slightly.
        EXPECT_TRUE(Near(GetRValue(t), GetRValue(c), 2) && Near(GetGValue(t), GetGValue(c), 2) &&
                    Near(GetBValue(t), GetBValue(c), 2));
    }
    Kernel::CPtr<CGDIColourTransform> wide(new CGDIColourTransform);
    ASSERT_EQ(wide->SetDestinationProfile(adobe), S_OK);
    // sRGB's pure red lies inside the wider space: about (219, 0, 0) there.
    const COLORREF red = wide->TransformRGB(RGB(255, 0, 0));
    EXPECT_TRUE(GetRValue(red) > 200 && GetRValue(red) < 235) << GetRValue(red);
    EXPECT_LT(GetGValue(red), 20);
    // Colours reach it through GetRGB.
    EXPECT_EQ(CRGBColour(RGB(255, 0, 0)).GetRGB(wide), red);
    // Bitmap pixels keep their alpha bytes.
    DWORD px[2] = { 0x80008000u, 0xFF00FF00u };
    wide->TransformBitmapPixels(px, 2);
    EXPECT_EQ(px[0] >> 24, 0x80u);
    EXPECT_NE(px[1], 0xFF00FF00u);
}

TEST(QuarnGDIColourTransform, MissingOrUnusableProfilesFallBackToPlainRGB)
{
    // This must be a writable array and not a pointer to a literal, because mkdtemp puts the final
    // name in place of the X characters.
    char dir[] = "/tmp/quarngdi-icc-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string junk = std::string(dir) + "/junk.icc";
    std::ofstream(junk) << "not a profile";
    Kernel::CPtr<CGDIColourTransform> t(new CGDIColourTransform);
    EXPECT_EQ(t->SetDestinationProfile(_T("/nonexistent/folder/sRGB Colour Space Profile.icm")), CT_E_PROFILE_NOT_FOUND);
    EXPECT_EQ(t->SetDestinationProfile(CString(junk.c_str())), CT_E_PROFILE_INVALID);
    // After both failures the transform has no profile in use: colours come back as they went in,
    // and there is no conversion to inks.
    EXPECT_EQ(t->GetStatus(), S_FALSE);
    EXPECT_EQ(t->TransformRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
    DWORD kymc = 0;
    EXPECT_FALSE(t->TransformToKYMC(RGB(1, 2, 3), kymc));
    const CString grey = Profile("Gray.icc");
    if (!grey.IsEmpty()) {
        // A grey profile can be read but is of the wrong colour space, which has an error code
        // apart from that of a damaged file.
        EXPECT_EQ(t->SetDestinationProfile(grey), CT_E_PROFILE_MISMATCH);
    }
    EXPECT_EQ(t->SetLogColSpaceRgb(_T("")), CT_E_PROFILE_NOT_FOUND);
    // The file goes first, since rmdir removes only an empty folder.
    unlink(junk.c_str());
    rmdir(dir);
}
