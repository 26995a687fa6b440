/*
 * Pins down the exact bytes that collections write to a CArchive and checks that those bytes load
 * back. A round trip stores a source, compares the result with a form built from Bytes pieces, and
 * loads it into a second collection that the test then inspects. Further tests cover long counts,
 * damaged data, and collections that have no archive form. The object collections hold plain
 * pointers, so a test must itself delete what it allocated and what a load created, once per
 * object however many slots refer to it.
 */
#include "CollectionTestSupport.h"
#include <TestSupport/ArchiveBytes.h>
#include <afxcoll.h>

using namespace TestSupport;

// Registers the class by name so that a load can create the object from the name in the data. The
// schema 1 given here is the one FirstItem expects in the bytes.
IMPLEMENT_SERIAL(CTestItem, CObject, 1)
IMPLEMENT_SERIAL(COtherItem, CObject, 1)

namespace {

// The bytes of a CTestItem the first time an archive meets its class.
Bytes &FirstItem(Bytes &b, LONG n) { return b.NewClass(1, "CTestItem").Dword(static_cast<DWORD>(n)); }

// Archive exceptions pass straight through, which lets the tests on damaged data catch them.
template <class Collection> void LoadInto(Collection &target, const std::vector<BYTE> &bytes)
{
    LoadArchive(bytes, [&](CArchive &ar) { target.Serialize(ar); });
}

// Calls Serialize directly, so the bytes start with the count and carry no class header for the
// collection. A mismatch does not stop the function, and the load then runs on the bytes really
// written, not on the expected ones.
template <class Collection> void RoundTrip(Collection &source, Collection &target, const std::vector<BYTE> &expected)
{
    const std::vector<BYTE> bytes = StoreArchive([&](CArchive &ar) { source.Serialize(ar); });
    EXPECT_EQ(bytes, expected);
    LoadArchive(bytes, [&](CArchive &ar) { target.Serialize(ar); });
}

TEST(CollectionArchive, ValueArraysAreCountThenRawValues)
{
    CByteArray bytes, bytesBack;
    bytes.Add(1);
    bytes.Add(0xFE);
    bytes.Add(3);
    // In full, the bytes are 03 00 01 FE 03: a 16-bit count, low byte first, then the elements
    // without padding.
    RoundTrip(bytes, bytesBack, Bytes().Word(3).Byte(1).Byte(0xFE).Byte(3));
    ASSERT_EQ(bytesBack.GetSize(), 3);
    EXPECT_EQ(bytesBack[1], 0xFE);

    CWordArray words, wordsBack;
    words.Add(0x1234);
    words.Add(0xFFFF);
    RoundTrip(words, wordsBack, Bytes().Word(2).Word(0x1234).Word(0xFFFF));
    ASSERT_EQ(wordsBack.GetSize(), 2);
    EXPECT_EQ(wordsBack[0], 0x1234);

    CDWordArray dwords, dwordsBack;
    dwords.Add(0x12345678);
    RoundTrip(dwords, dwordsBack, Bytes().Word(1).Dword(0x12345678));
    ASSERT_EQ(dwordsBack.GetSize(), 1);
    EXPECT_EQ(dwordsBack[0], 0x12345678u);

    // The templates write numbers with the widths of the 32-bit program.
    CArray<LONG, LONG> longs, longsBack;
    longs.Add(-2);
    RoundTrip(longs, longsBack, Bytes().Word(1).Dword(0xFFFFFFFE));
    EXPECT_EQ(longsBack[0], -2);
    CArray<LONGLONG, LONGLONG> wide, wideBack;
    wide.Add(-3);
    RoundTrip(wide, wideBack, Bytes().Word(1).Qword(0xFFFFFFFFFFFFFFFDULL));
    EXPECT_EQ(wideBack[0], -3);
    CArray<wchar_t, wchar_t> chars, charsBack;
    chars.Add(L'\x20AC');
    // A character takes 16 bits in the archive even where wchar_t is wider.
    RoundTrip(chars, charsBack, Bytes().Word(1).Word(0x20AC));
    EXPECT_EQ(charsBack[0], L'\x20AC');
    CArray<CPoint, CPoint> points, pointsBack;
    points.Add(CPoint(-1, 2));
    // Both coordinates are written as 32-bit values, x before y.
    RoundTrip(points, pointsBack, Bytes().Word(1).Dword(0xFFFFFFFF).Dword(2));
    EXPECT_EQ(pointsBack[0], CPoint(-1, 2));
}

TEST(CollectionArchive, StringCollectionsAreCountThenStrings)
{
    // The array and the list share this form. The string "ab" alone comes to FF FE FF 02 61 00 62
    // 00.
    const std::vector<BYTE> expected = Bytes().Word(2).WideString(u"ab").WideString(u"");

    CStringArray array, arrayBack;
    array.Add(L"ab");
    array.Add(L"");
    RoundTrip(array, arrayBack, expected);
    ASSERT_EQ(arrayBack.GetSize(), 2);
    EXPECT_STREQ(arrayBack[0].GetString(), L"ab");

    CStringList list, listBack;
    list.AddTail(L"ab");
    list.AddTail(L"");
    RoundTrip(list, listBack, expected);
    ASSERT_EQ(listBack.GetCount(), 2);
    EXPECT_STREQ(listBack.GetHead().GetString(), L"ab");
}

TEST(CollectionArchive, ObjectCollectionsWriteEachObjectOnce)
{
    CTestItem *item = new CTestItem(7);
    // The class takes index 1, the object 2: its second appearance is a reference.
    Bytes expectedBytes;
    expectedBytes.Word(3);
    // After the count come the full item, a null pointer as tag 0, and the reference to object 2.
    FirstItem(expectedBytes, 7).Word(0).Word(2);

    CObArray array, arrayBack;
    array.Add(item);
    array.Add(nullptr);
    array.Add(item);
    RoundTrip(array, arrayBack, expectedBytes);
    ASSERT_EQ(arrayBack.GetSize(), 3);
    EXPECT_EQ(arrayBack[1], nullptr);
    // Both slots must hold the same pointer, not two equal copies. That is also why a single
    // delete frees everything loaded.
    EXPECT_EQ(arrayBack[0], arrayBack[2]);
    ASSERT_TRUE(arrayBack[0]->IsKindOf(RUNTIME_CLASS(CTestItem)));
    EXPECT_EQ(static_cast<CTestItem *>(arrayBack[0])->m_n, 7);
    delete arrayBack[0];

    CObList list, listBack;
    list.AddTail(item);
    // The cast picks the overload for one element; a bare nullptr would also fit the one taking a
    // whole list.
    list.AddTail(static_cast<CObject *>(nullptr));
    list.AddTail(item);
    // This store uses a new archive, so the numbering of classes and objects starts over and the
    // same bytes are expected for the same item.
    RoundTrip(list, listBack, expectedBytes);
    ASSERT_EQ(listBack.GetCount(), 3);
    EXPECT_EQ(listBack.GetHead(), listBack.GetTail());
    delete listBack.GetHead();
    delete item;
}

TEST(CollectionArchive, MapsAreCountThenPairsInBucketOrder)
{
    // 'a' and 'r' share bucket 12 of 17 ('r' added later leads it), 'b' has bucket 13.
    CMapStringToString strings, stringsBack;
    // A one-character string hashes to its character code: 97 and 114 both leave 12 modulo 17, and
    // 98 leaves 13.
    strings[L"a"] = L"1";
    strings[L"r"] = L"2";
    strings[L"b"] = L"3";
    RoundTrip(strings, stringsBack,
              Bytes().Word(3).WideString(u"r").WideString(u"2").WideString(u"a").WideString(u"1")
                  .WideString(u"b").WideString(u"3"));
    // A key beyond 16 bits hashes as its two UTF-16 units: U+1F600 is bucket
    // 13 after 'a' (bucket 12), not bucket 9 before it.
    CMapStringToString wide, wideBack;
    // The units 0xD83D and 0xDE00 hash to 55357 * 33 + 56832 = 1883613, which leaves 13 modulo 17.
    // The whole code point 128512 would leave 9. This key is added first, so insertion order
    // cannot pass for bucket order.
    wide[L"\U0001F600"] = L"x";
    wide[L"a"] = L"1";
    RoundTrip(wide, wideBack,
              Bytes().Word(2).WideString(u"a").WideString(u"1").WideString(u"\U0001F600").WideString(u"x"));
    // The template map must hash such keys the same way as the fixed string map.
    CMap<CString, LPCTSTR, int, int> wideCounts, wideCountsBack;
    wideCounts[L"\U0001F600"] = 7;
    wideCounts[L"a"] = 8;
    RoundTrip(wideCounts, wideCountsBack,
              Bytes().Word(2).WideString(u"a").Dword(8).WideString(u"\U0001F600").Dword(7));

    CString value;
    EXPECT_EQ(stringsBack.GetCount(), 3);
    EXPECT_TRUE(stringsBack.Lookup(L"r", value));
    EXPECT_STREQ(value.GetString(), L"2");

    CTestItem *item = new CTestItem(-3);
    CMapStringToOb objects, objectsBack;
    objects[L"k"] = item;
    Bytes objectBytes;
    objectBytes.Word(1).WideString(u"k");
    // FirstItem appends to objectBytes and returns it, so the expected form is the count, the key
    // and then the item.
    RoundTrip(objects, objectsBack, FirstItem(objectBytes, -3));
    CObject *loaded = nullptr;
    ASSERT_TRUE(objectsBack.Lookup(L"k", loaded));
    EXPECT_EQ(static_cast<CTestItem *>(loaded)->m_n, -3);
    delete loaded;

    CMapWordToOb byWord, byWordBack;
    byWord[0x0102] = item;
    Bytes wordBytes;
    wordBytes.Word(1).Word(0x0102);
    RoundTrip(byWord, byWordBack, FirstItem(wordBytes, -3));
    // Lookup replaces the address left over from the object deleted above before it is used again.
    ASSERT_TRUE(byWordBack.Lookup(0x0102, loaded));
    EXPECT_EQ(static_cast<CTestItem *>(loaded)->m_n, -3);
    delete loaded;
    delete item;

    // The template map writes its keys and values through SerializeElements.
    CMap<CString, LPCTSTR, int, int> counts, countsBack;
    counts[L"z"] = 0x01020304;
    RoundTrip(counts, countsBack, Bytes().Word(1).WideString(u"z").Dword(0x01020304));
    EXPECT_EQ(countsBack[L"z"], 0x01020304);
}

TEST(CollectionArchive, LargeCountsUseTheEscape)
{
    // 0xFFFE is the largest count that fits the short form. 0xFFFF is itself the escape, so from
    // there on a 32-bit count follows it and the prefix grows from 2 bytes to 6.
    for (const INT_PTR n : { INT_PTR(0xFFFE), INT_PTR(0xFFFF), INT_PTR(0x10000) }) {
        CByteArray source, loaded;
        source.SetSize(n);
        source[n - 1] = 0x5A;
        const std::vector<BYTE> bytes = StoreArchive([&](CArchive &ar) { source.Serialize(ar); });
        std::vector<BYTE> prefix = n < 0xFFFF ? Bytes().Word(WORD(n)) : Bytes().Word(0xFFFF).Dword(DWORD(n));
        // Stops the test on a wrong size, so the prefix comparison below cannot read past the
        // stored bytes.
        ASSERT_EQ(bytes.size(), prefix.size() + static_cast<size_t>(n));
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), bytes.begin())) << n;
        LoadArchive(bytes, [&](CArchive &ar) { loaded.Serialize(ar); });
        ASSERT_EQ(loaded.GetSize(), n);
        EXPECT_EQ(loaded[n - 1], 0x5A);
    }
}

TEST(CollectionArchive, DamagedDataRaisesArchiveErrors)
{
    // A count promising more than the data holds, for each kind of collection.
    const std::vector<BYTE> shortData = Bytes().Word(50).Byte(1);
    CByteArray bytes;
    EXPECT_TRUE(ThrowsFramework<CArchiveException>([&] { LoadInto(bytes, shortData); }));
    CStringList strings;
    EXPECT_TRUE(ThrowsFramework<CArchiveException>([&] { LoadInto(strings, shortData); }));
    CMapStringToString map;
    EXPECT_TRUE(ThrowsFramework<CArchiveException>([&] { LoadInto(map, shortData); }));
    // The escaped count claims 4294967295 doubles, about 34 GB, with four bytes behind it. The
    // load must report an archive error; a memory exception from trying to allocate that much
    // would fail the test.
    const std::vector<BYTE> hugeCount = Bytes().Word(0xFFFF).Dword(0xFFFFFFFF).Dword(0);
    CArray<double, double> doubles;
    EXPECT_TRUE(ThrowsFramework<CArchiveException>([&] { LoadInto(doubles, hugeCount); }));

    // A typed collection refuses an object of another class.
    COtherItem other;
    CObArray mixed;
    mixed.Add(&other);
    const std::vector<BYTE> otherBytes = StoreArchive([&](CArchive &ar) { mixed.Serialize(ar); });
    CArray<CTestItem *, CTestItem *> typed;
    // The element type is CTestItem *, so the class found in the data has to be checked before the
    // pointer is stored.
    EXPECT_TRUE(ThrowsFramework<CArchiveException>([&] { LoadInto(typed, otherBytes); }));
}

TEST(CollectionArchive, PointerCollectionsAreNotSerialisable)
{
    int x = 0;
    CPtrArray pointers;
    pointers.Add(&x);
    // Not even a count is written, although the array has an element.
    EXPECT_TRUE(StoreArchive([&](CArchive &ar) { pointers.Serialize(ar); }).empty());
    CUIntArray uints;
    uints.Add(1);
    EXPECT_TRUE(StoreArchive([&](CArchive &ar) { uints.Serialize(ar); }).empty());
    EXPECT_FALSE(RUNTIME_CLASS(CPtrArray)->IsSerializable());
    EXPECT_TRUE(RUNTIME_CLASS(CStringArray)->IsSerializable());

    // A template array of plain addresses has no meaningful archive form.
    CArray<int *, int *> raw;
    raw.Add(&x);
    // Unlike CPtrArray, which writes nothing, the template refuses with an exception, and that has
    // to travel out through StoreArchive.
    EXPECT_TRUE(
        ThrowsFramework<CNotSupportedException>([&] { StoreArchive([&](CArchive &ar) { raw.Serialize(ar); }); }));
}

TEST(CollectionArchive, CollectionsAreSerialClassesByTheirFrameworkNames)
{
    const char *const names[] = { "CObArray", "CByteArray", "CWordArray", "CDWordArray", "CStringArray",
                                  "CObList", "CStringList", "CMapStringToOb", "CMapStringToString", "CMapWordToOb" };
    for (const char *name : names) {
        CRuntimeClass *pClass = CRuntimeClass::FromName(name);
        ASSERT_NE(pClass, nullptr) << name;
        EXPECT_TRUE(pClass->IsSerializable()) << name;
        // Schema 0 is a valid schema and does not mark a class as unserialisable.
        EXPECT_EQ(pClass->m_wSchema, 0u) << name;
    }

    // Written through the archive as an object, a collection comes back as one.
    CStringArray *array = new CStringArray;
    array->Add(L"x");
    // Storing through the pointer puts the class header, with schema 0 and the name, ahead of what
    // Serialize writes.
    const std::vector<BYTE> bytes = StoreArchive([&](CArchive &ar) { ar << array; });
    Bytes expected;
    expected.NewClass(0, "CStringArray").Word(1).WideString(u"x");
    EXPECT_EQ(bytes, expected);
    CObject *loaded = nullptr;
    // The archive creates the object from the class name it reads, and the test owns the result.
    LoadArchive(bytes, [&](CArchive &ar) { ar >> loaded; });
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsKindOf(RUNTIME_CLASS(CStringArray)));
    EXPECT_STREQ(static_cast<CStringArray *>(loaded)->GetAt(0).GetString(), L"x");
    delete loaded;
    delete array;
}

}  // namespace
