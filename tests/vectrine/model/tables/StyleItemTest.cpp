// Style items of another program's gallery read from archives written field
// by field: a null picture, two items sharing one picture, and other classes
// where an item or its picture is expected, which are refused.
#include "model/bitmaps/LockedLTB.h"
#include "model/tables/gallery/StyleItem.h"

#include <Kernel/ArchiveMaps.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::ArchiveCause;
using TestSupport::Bytes;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

namespace {

// A style item's fields between its class and its picture: the gallery
// item (a name), empty layer effects, the flag and the value.
void WriteFields(CArchive& ar, const CString& name, BYTE flag, double value)
{
    ar << DWORD(0) << DWORD(0) << LONG(1) << name;
    Raster::CLayerEffects().Serialize(ar);
    ar << flag << value;
}

// One style item as the first object of an archive: its class, its fields
// and its picture (may be null).
void WriteItem(CArchive& ar, const CString& name, BYTE flag, double value, const CObject* pPicture)
{
    ar.WriteClass(RUNTIME_CLASS(CStyleItem));
    WriteFields(ar, name, flag, value);
    ar.WriteObject(pPicture);
}

Bytes Archive(const std::function<void(CArchive&)>& write)
{
    return StoreArchive([&](CArchive& ar) {
        Persist::CArchiveMaps::Instance().OpenArchive(ar);
        write(ar);
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
    });
}

std::vector<Kernel::CPtr<CStyleItem>> ReadItems(const Bytes& bytes, int count)
{
    std::vector<Kernel::CPtr<CStyleItem>> items;
    LoadArchive(bytes, [&](CArchive& ar) {
        for (int i = 0; i < count; ++i)
            items.emplace_back(static_cast<CStyleItem*>(ar.ReadObject(RUNTIME_CLASS(CStyleItem))));
    });
    return items;
}

} // namespace

TEST(StyleItem, ANullPictureAndTwoItemsSharingOne)
{
    const auto none = ReadItems(Archive([](CArchive& ar) { WriteItem(ar, L"Plain", 0, 2.5, nullptr); }), 1);
    ASSERT_EQ(none.size(), 1u);
    ASSERT_TRUE(none[0]);
    EXPECT_EQ(none[0]->GetName(), CString(L"Plain"));
    EXPECT_EQ(none[0]->GetBitmap(), nullptr);
    EXPECT_EQ(none[0]->GetFlag(), 0) << "the stored flag, not the first one";
    EXPECT_DOUBLE_EQ(none[0]->GetValue(), 2.5);

    Kernel::CPtr<LockedLTB> picture(new LockedLTB);
    ASSERT_TRUE(picture->Create(4, 3, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, RGB(10, 20, 30)));
    // The second item refers back to its class (the archive's first entry)
    // and to the first item's picture (its fourth: the class, the first item,
    // the picture's class and the picture).
    Bytes second = Bytes().Word(0x8001);
    second.Append(StoreArchive([](CArchive& ar) { WriteFields(ar, L"Second", 1, 7.0); }));
    second.Word(4);
    const Bytes first = Archive([&](CArchive& ar) { WriteItem(ar, L"First", 1, 5.0, picture.Get()); });
    const auto shared = ReadItems(TestSupport::Concat({ first, second }), 2);
    ASSERT_EQ(shared.size(), 2u);
    ASSERT_NE(shared[0]->GetBitmap(), nullptr);
    EXPECT_EQ(shared[0]->GetBitmap(), shared[1]->GetBitmap());
    EXPECT_EQ(shared[0]->GetBitmap()->Width(), 4);
    EXPECT_EQ(shared[1]->GetName(), CString(L"Second"));
}

TEST(StyleItem, OtherClassesInItsPlaceOrItsPicturesAreRefused)
{
    Kernel::CPtr<CStyleItem> item;
    // A gallery item of another class where a style item is read.
    Kernel::CPtr<LockedLTB> picture(new LockedLTB);
    ASSERT_TRUE(picture->Create(2, 2, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, RGB(0, 0, 0)));
    const Bytes notAnItem = Archive([&](CArchive& ar) { ar.WriteObject(picture.Get()); });
    EXPECT_NE(ArchiveCause([&] { ReadItems(notAnItem, 1); }), -1);
    // A style item whose picture is a style item.
    const Bytes wrongPicture = Archive([](CArchive& ar) {
        ar.WriteClass(RUNTIME_CLASS(CStyleItem));
        ar << DWORD(0) << DWORD(0) << LONG(1) << CString(L"Odd");
        Raster::CLayerEffects().Serialize(ar);
        ar << BYTE(1) << 5.0;
        ar.WriteClass(RUNTIME_CLASS(CStyleItem));
    });
    EXPECT_NE(ArchiveCause([&] { ReadItems(wrongPicture, 1); }), -1);
    // Truncated.
    const Bytes whole = Archive([](CArchive& ar) { WriteItem(ar, L"Cut", 1, 5.0, nullptr); });
    EXPECT_NE(ArchiveCause([&] { ReadItems(Bytes(whole.begin(), whole.end() - 6), 1); }), -1);
    // Nothing of the program stores one.
    CStyleItem stored;
    EXPECT_EQ(ArchiveCause([&] { StoreArchive(stored); }), CArchiveException::writeOnly);
}
