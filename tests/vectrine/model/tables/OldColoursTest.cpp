// Colours of older documents: plain, named and linked older colour
// references become current colours, and older colour tables are taken
// over, inside nested conversion scopes.
#include "../CoreTestSupport.h"

#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTable.h"
#include "model/colour/LinkedColour.h"
#include "model/colour/RefColour.h"
#include "model/tables/legacy/ConvertOldColours.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <memory>

namespace old_colours {

CRefColour Old(COLORREF colour, LPCTSTR name, LPCTSTR refName = L"", LONG tint = 0)
{
    CRefColour old(colour, name);
    old.SetRefName(refName);
    old.SetTint(tint);
    return old;
}

// The older table's bytes as a document of that time holds them.
TestSupport::Bytes StoreOldTable(std::initializer_list<CRefColour> colours)
{
    CColourTable table;
    for (const CRefColour& colour : colours)
        table.Add(colour);
    return TestSupport::StoreArchive([&](CArchive& ar) { table.Serialize(ar); });
}

void ReadOldTable(const TestSupport::Bytes& bytes, CColourScheme& scheme)
{
    TestSupport::LoadArchive(bytes, [&](CArchive& ar) { ReadOldColourTable(ar, scheme); });
}

// Whether the working table of the open scope holds a colour of that name:
// an older colour following it converts to a linked colour over it.
bool WorkingTableHolds(LPCTSTR name)
{
    std::unique_ptr<QuarnGDI::CColour> probe(ConvertOldColour(Old(RGB(1, 1, 1), L"Probe", name)));
    const auto* linked = dynamic_cast<const CLinkedColour*>(probe.get());
    return linked != nullptr && linked->GetName() == L"Probe";
}

class OldColoursTest : public CoreTest
{
};

TEST_F(OldColoursTest, ColoursOutsideAScopeConvertByValueOrName)
{
    const struct {
        const char* what;
        CRefColour old;
        COLORREF rgb;
        double tint;
        const wchar_t* name;
    } cases[] = {
        { "a well-known name whose base is gone", Old(RGB(1, 2, 3), L"Mustard", L"Gone", 20), RGB(128, 128, 0), 20,
          L"" },
        { "an RGB name whose base is gone", Old(RGB(1, 2, 3), L"RGB( 10 , 20 , 30 )", L"Gone"), RGB(10, 20, 30), 0,
          L"" },
        { "an RGB name out of range", Old(RGB(1, 2, 3), L"RGB(300, 20, 30)", L"Gone"), RGB(1, 2, 3), 0, L"" },
        { "a named colour", Old(RGB(4, 5, 6), L"Mine", L"", -30), RGB(4, 5, 6), -30, L"Mine" },
        { "a tint out of range", Old(RGB(4, 5, 6), L"", L"", 150), RGB(4, 5, 6), 0, L"" },
        { "a linked colour outside any scheme", Old(RGB(7, 8, 9), L"Linked", L"Base", 10), RGB(7, 8, 9), 10, L"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(c.old));
        const auto* rgb = dynamic_cast<const QuarnGDI::CRGBColour*>(colour.get());
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(rgb->GetColour(), c.rgb);
        EXPECT_EQ(rgb->GetTint(), c.tint);
        EXPECT_EQ(rgb->GetName(), CString(c.name));
    }
}

TEST_F(OldColoursTest, Version11TablesFillTheSchemeFirstAndLinkToIt)
{
    Kernel::CPtr<CColourScheme> scheme(new CColourScheme(L"Document"));
    COldColourConversionScope scope(scheme.Get(), false);
    std::vector<CRefColour> colours;
    for (int i = 0; i < 12; ++i) {
        CString name;
        name.Format(L"Colour %d", i);
        colours.push_back(Old(RGB(i, 0, 0), name));
    }
    CColourTable table;
    for (const CRefColour& colour : colours)
        table.Add(colour);
    const TestSupport::Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) { table.Serialize(ar); });
    ReadOldTable(bytes, *scheme);
    ASSERT_EQ(scheme->GetCount(), 10);
    EXPECT_EQ(scheme->GetAt(9)->GetName(), CString(L"Colour 9"));

    // A linked colour follows the scheme colour of its base name.
    std::unique_ptr<QuarnGDI::CColour> linked(ConvertOldColour(Old(RGB(0, 0, 0), L"Follower", L"Colour 3", 25)));
    const auto* follower = dynamic_cast<const CLinkedColour*>(linked.get());
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(follower->GetName(), CString(L"Follower"));
    EXPECT_EQ(follower->GetTint(), 25);
    EXPECT_EQ(follower->GetBaseRGB(), RGB(3, 0, 0));
}

TEST_F(OldColoursTest, EarlyTablesResolveForwardLinksInUpToThreePasses)
{
    Kernel::CPtr<CColourScheme> scheme(new CColourScheme(L"Document"));
    {
        COldColourConversionScope scope(scheme.Get(), true);
        // B follows C, which comes later: the second pass. E -> F -> G -> H
        // needs four passes and stops short.
        ReadOldTable(StoreOldTable({ Old(RGB(1, 0, 0), L"A"), Old(0, L"B", L"C"), Old(RGB(3, 0, 0), L"C"),
                                     Old(0, L"E", L"F"), Old(0, L"F", L"G"), Old(0, L"G", L"H"),
                                     Old(RGB(8, 0, 0), L"H") }),
                     *scheme);
        EXPECT_TRUE(WorkingTableHolds(L"A"));
        EXPECT_TRUE(WorkingTableHolds(L"B"));
        EXPECT_TRUE(WorkingTableHolds(L"G"));
        EXPECT_TRUE(WorkingTableHolds(L"F"));
        EXPECT_FALSE(WorkingTableHolds(L"E"));
        // The scheme is the user's default one.
        EXPECT_EQ(scheme->GetCount(), 10);
        scheme->SetAt(0, QuarnGDI::CRGBColour(RGB(9, 9, 9), L"Renamed"));
    }
    // The outermost end names the scheme colours.
    EXPECT_EQ(scheme->GetAt(0)->GetName(), CString(L"Scheme Colour 1"));
    EXPECT_EQ(scheme->GetAt(1)->GetName(), CString(L"Scheme Colour 2"));
}

TEST_F(OldColoursTest, NestedScopesKeepTheFirstSchemeAndTakeTheLastFlag)
{
    Kernel::CPtr<CColourScheme> first(new CColourScheme(L"First"));
    Kernel::CPtr<CColourScheme> second(new CColourScheme(L"Second"));
    first->Add(QuarnGDI::CRGBColour(RGB(1, 0, 0), L"Base"));
    second->Add(QuarnGDI::CRGBColour(RGB(2, 0, 0), L"Base"));
    BeginOldColourConversion(first.Get(), false);
    BeginOldColourConversion(second.Get(), true);
    EndOldColourConversion();
    // Still the first scheme; the early flag stays for the rest of the scope,
    // so a linked colour converts by the early rule (unnamed, over the scheme).
    std::unique_ptr<QuarnGDI::CColour> colour(ConvertOldColour(Old(0, L"Follower", L"Base", 5)));
    const auto* linked = dynamic_cast<const CLinkedColour*>(colour.get());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->GetBaseRGB(), RGB(1, 0, 0));
    EXPECT_TRUE(linked->GetName().IsEmpty());
    EXPECT_EQ(linked->GetTint(), 5);
    EndOldColourConversion();
    EXPECT_EQ(first->GetAt(0)->GetName(), CString(L"Scheme Colour 1"));
    EXPECT_EQ(second->GetAt(0)->GetName(), CString(L"Base"));
    // An end without a begin changes nothing.
    EndOldColourConversion();
    BeginOldColourConversion(nullptr, false);
    EndOldColourConversion();
}

TEST_F(OldColoursTest, AnOlderTableRoundTripsAndRefusesACountBeyondItsBytes)
{
    const TestSupport::Bytes bytes = StoreOldTable({ Old(RGB(1, 2, 3), L"One", L"Two", 4), Old(0, L"Two") });
    CColourTable read;
    TestSupport::LoadArchive(bytes, read);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_TRUE(*read.GetAt(0) == Old(RGB(1, 2, 3), L"One", L"Two", 4));
    EXPECT_EQ(read.Find(L"Two"), 1);
    EXPECT_EQ(read.GetRGB(L"None"), 0u);

    TestSupport::Bytes huge;
    huge.Word(0xFFFF).Dword(0x7FFFFFFF);
    EXPECT_NE(TestSupport::LoadCause(huge, [](CArchive& ar) {
                  CColourTable table;
                  table.Serialize(ar);
              }),
              -1);
}

} // namespace old_colours
