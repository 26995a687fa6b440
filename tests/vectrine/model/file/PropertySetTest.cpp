// Property-set streams: bytes written against layouts worked out by hand,
// hand-made streams read back, and damaged streams refused.
#include "model/file/Property.h"
#include "model/file/PropertySection.h"
#include "model/file/PropertySet.h"

#include <TestSupport/ArchiveBytes.h>

#include <afxole.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using TestSupport::Bytes;

namespace {

// The summary-information section.
const GUID kSummary = { 0xF29F85E0, 0x4FF9, 0x1068, { 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9 } };

// The id as it stands in a stream: the first three GUID fields go low byte first, the last eight
// bytes as they are. So 0xF29F85E0 becomes E0 85 9F F2 and 0x4FF9 becomes F9 4F.
Bytes SummaryId()
{
    return Bytes { 0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9 };
}

// Holds one reference to a stream in memory and gives it up in the destructor. The conversions let
// a test pass the object where an IStream pointer is expected; that pointer is borrowed and ends
// with the object.
class Stream
{
public:
    // The null handle makes OLE allocate the memory itself, and TRUE frees that memory with the
    // last release.
    Stream() { EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &m_p), S_OK); }
    // The delegated constructor makes the stream before anything is written. Writing leaves the
    // seek position at the end, so without the rewind a reader would find no bytes.
    explicit Stream(const std::vector<BYTE>& bytes) : Stream()
    {
        ULONG written = 0;
        m_p->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        Rewind();
    }
    ~Stream() { m_p->Release(); }
    IStream* operator->() const { return m_p; }
    operator IStream*() const { return m_p; }
    void Rewind()
    {
        LARGE_INTEGER zero {};
        m_p->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    // Reads the whole stream from the start in chunks of 256 bytes and leaves the position at the
    // end. Whoever reads the stream afterwards has to call Rewind first.
    std::vector<BYTE> Bytes()
    {
        Rewind();
        std::vector<BYTE> all;
        BYTE chunk[256];
        ULONG read = 0;
        // A read at the end can still report success, so the loop stops on a count of zero bytes
        // as well as on an error.
        while (SUCCEEDED(m_p->Read(chunk, sizeof chunk, &read)) && read > 0)
            all.insert(all.end(), chunk, chunk + read);
        return all;
    }

private:
    IStream* m_p { nullptr };
};

// Builds the first 28 bytes of a set: byte order, format, OS version, sixteen zero bytes of class
// id and the section count (2 + 2 + 4 + 16 + 4). The id and offset of a section follow them.
Bytes SetHeader(DWORD osVersion, DWORD sections)
{
    Bytes b;
    b.Word(0xFFFE).Word(0).Dword(osVersion);
    for (int i = 0; i < 16; ++i)
        b.Byte(0);
    return b.Dword(sections);
}

// A set with one summary section at offset 48 holding the given section bytes.
Bytes OneSectionSet(const Bytes& section)
{
    // The offset counts from the start of the stream: 28 bytes of header, 16 of section id and 4
    // for the offset itself make 48.
    return SetHeader(0x20005, 1).Append(SummaryId()).Dword(48).Append(section);
}

// Takes the size given instead of stopping at a zero byte, because the picture bytes compared with
// it carry no terminator.
std::string Ansi(const void* p, DWORD size)
{
    return std::string(static_cast<const char*>(p), size);
}

} // namespace

// A section without properties still gets a dictionary, which holds the section name under id 0.
// The 29 bytes are 8 for size and count, 8 for one table entry and 13 for the dictionary: entry
// count, id, length and one character.
TEST(PropertySet, SectionWithOnlyTheDictionaryMatchesItsLayout)
{
    CPropertySet set;
    set.AddSection(kSummary);
    Stream stream;
    ASSERT_TRUE(set.WriteToStream(stream));
    const Bytes expected = SetHeader(set.GetOSVersion(), 1)
                               .Append(SummaryId())
                               .Dword(48)
                               .Dword(29).Dword(1)                 // size, count
                               .Dword(0).Dword(16)                 // dictionary at 16
                               .Dword(1).Dword(0).Dword(1).Byte(0); // section name ""
    EXPECT_EQ(stream.Bytes(), static_cast<const std::vector<BYTE>&>(expected));
    // The low word depends on the machine, so only the high word has a fixed expectation.
    EXPECT_EQ(set.GetOSVersion() & 0xFFFF0000u, 0x20000u);
}

// The count includes the terminating zero but not the fill. "abc" counts 4 and its value takes 4 +
// 4 + 4 = 12 bytes; "abcd" counts 5, so three zeros bring its value to 16. With 13 bytes of
// dictionary the sections are 24 + 12 + 13 = 49 and 24 + 16 + 13 = 53 bytes.
TEST(PropertySet, AnsiTextIsCountedAndFilledToFourBytes)
{
    const struct {
        const char* text;
        Bytes value;
        DWORD sectionSize;
    } cases[] = {
        { "abc", Bytes().Dword(30).Dword(4).Ascii("abc").Byte(0), 49 },
        { "abcd", Bytes().Dword(30).Dword(5).Ascii("abcd").Byte(0).Byte(0).Byte(0).Byte(0), 53 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CPropertySet set;
        ASSERT_TRUE(set.AddSection(kSummary)->SetProperty(2, c.text, VT_LPSTR));
        Stream stream;
        ASSERT_TRUE(set.WriteToStream(stream));
        // Size and count take 8 bytes and two table entries 16, so the text starts at 24 and the
        // dictionary directly after its fill.
        const DWORD dictionaryAt = 24 + static_cast<DWORD>(c.value.size());
        const Bytes expected = OneSectionSet(Bytes()
                                                 .Dword(c.sectionSize).Dword(2)
                                                 .Dword(2).Dword(24)
                                                 .Dword(0).Dword(dictionaryAt)
                                                 .Append(c.value)
                                                 .Dword(1).Dword(0).Dword(1).Byte(0));
        std::vector<BYTE> written = stream.Bytes();
        // The OS version is the machine's; the rest is fixed.
        std::memcpy(written.data() + 4, expected.data() + 4, 4);
        EXPECT_EQ(written, static_cast<const std::vector<BYTE>&>(expected));
    }
}

// Offsets count from the section start. Five table entries end at 8 + 5 * 8 = 48, and the first
// four values take 12, 8, 12 and 20 bytes, which puts the others at 60, 68, 80 and 100. The
// section size is left 0, and the read must succeed all the same.
TEST(PropertySet, ReadsAHandMadeSummarySection)
{
    // Title "Hi", page count 3, a creation time, a DIB thumbnail of 4 bytes and
    // a vector this program never writes; no dictionary.
    const Bytes section = Bytes()
                              .Dword(0).Dword(5)
                              .Dword(2).Dword(48)
                              .Dword(14).Dword(60)
                              .Dword(12).Dword(68)
                              .Dword(17).Dword(80)
                              .Dword(99).Dword(100)
                              .Dword(30).Dword(3).Ascii("Hi").Byte(0).Byte(0) // 48
                              .Dword(3).Dword(3)                                 // 60
                              .Dword(64).Qword(0x01D0000012345678ULL)            // 68
                              .Dword(71).Dword(12).Dword(0xFFFFFFFF).Dword(8).Ascii("DIB!") // 80
                              .Dword(0x1003).Dword(2).Dword(7).Dword(8);        // 100
    Stream stream(OneSectionSet(section));
    CPropertySet set;
    ASSERT_TRUE(set.ReadFromStream(stream));
    const CPropertySection* summary = set.GetSection(kSummary);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetCount(), 5u);
    DWORD size = 0;
    const void* title = summary->GetValue(2, &size);
    ASSERT_NE(title, nullptr);
    // "Hi" and its terminating zero; the fill byte is left out.
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(static_cast<const char*>(title), "Hi");
    EXPECT_EQ(*static_cast<const int*>(summary->GetValue(14, &size)), 3);
    EXPECT_EQ(size, 4u);
    ULONGLONG time = 0;
    std::memcpy(&time, summary->GetValue(12, &size), 8);
    EXPECT_EQ(time, 0x01D0000012345678ULL);
    const void* thumbnail = summary->GetValue(17, &size);
    // The value's own leading count is not handed out. The 12 bytes are tag, format and 4 bytes of
    // picture, so the picture starts at 8.
    ASSERT_EQ(size, 12u);
    EXPECT_EQ(Ansi(static_cast<const BYTE*>(thumbnail) + 8, 4), "DIB!");
    // The vector stays in the section and in its count, but its value reads as null.
    ASSERT_NE(summary->GetProperty(99), nullptr);
    EXPECT_EQ(summary->GetValue(99, &size), nullptr);
    EXPECT_EQ(summary->GetValue(8, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST(PropertySet, ValuesAndNamesRoundTrip)
{
    CPropertySet set;
    CPropertySection* section = set.AddSection(kSummary);
    section->SetSectionName(L"Summary");
    section->SetName(5, L"Keywords here");
    const short i2 = -2;
    const int i4 = 123456;
    const double r8 = 2.5;
    const ULONGLONG filetime = 0x01D9ABCDEF012345ULL;
    const GUID clsid = kSummary;
    // SetProperty is given no length, so a blob has to start with its own byte count, here 3 for
    // "xyz".
    const Bytes blob = Bytes().Dword(3).Ascii("xyz");
    ASSERT_TRUE(section->SetProperty(2, &i2, VT_I2));
    ASSERT_TRUE(section->SetProperty(3, &i4, VT_I4));
    ASSERT_TRUE(section->SetProperty(4, &r8, VT_R8));
    ASSERT_TRUE(section->SetProperty(5, &filetime, VT_FILETIME));
    ASSERT_TRUE(section->SetProperty(6, &clsid, VT_CLSID));
    ASSERT_TRUE(section->SetProperty(7, L"Gr\u00fc\u00dfe", VT_BSTR));
    ASSERT_TRUE(section->SetProperty(8, L"\u03a9 wide", VT_LPWSTR));
    ASSERT_TRUE(section->SetProperty(9, "text", VT_LPSTR));
    ASSERT_TRUE(section->SetProperty(10, blob.data(), VT_BLOB));
    // VT_EMPTY carries no data, which is why the loop below skips the byte comparison at size 0.
    ASSERT_TRUE(section->SetProperty(11, nullptr, VT_EMPTY));
    // A refused type must leave no property behind.
    EXPECT_FALSE(section->SetProperty(12, &i4, 99));
    EXPECT_EQ(section->GetProperty(12), nullptr);

    Stream stream;
    ASSERT_TRUE(set.WriteToStream(stream));
    stream.Rewind();
    CPropertySet back;
    ASSERT_TRUE(back.ReadFromStream(stream));
    const CPropertySection* read = back.GetSection(kSummary);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSectionName(), CString(L"Summary"));
    CString name;
    EXPECT_TRUE(read->GetName(5, name));
    EXPECT_EQ(name, CString(L"Keywords here"));
    for (DWORD id = 2; id <= 11; ++id) {
        SCOPED_TRACE(id);
        DWORD sizeWritten = 0, sizeRead = 0;
        const void* written = section->GetValue(id, &sizeWritten);
        const void* got = read->GetValue(id, &sizeRead);
        // Sizes have to agree before memcmp runs, or it could read past the shorter value.
        ASSERT_EQ(sizeRead, sizeWritten);
        EXPECT_EQ(read->GetProperty(id)->GetType(), section->GetProperty(id)->GetType());
        if (sizeWritten > 0) {
            EXPECT_EQ(std::memcmp(written, got, sizeWritten), 0);
        }
    }
    EXPECT_STREQ(static_cast<const wchar_t*>(read->GetValue(7, nullptr)), L"Gr\u00fc\u00dfe");
    EXPECT_STREQ(static_cast<const wchar_t*>(read->GetValue(8, nullptr)), L"\u03a9 wide");
}

TEST(PropertySet, SettingAnExistingPropertyKeepsItsPlace)
{
    CPropertySet set;
    CPropertySection* section = set.AddSection(kSummary);
    const int four = 4;
    section->SetProperty(2, "first", VT_LPSTR);
    section->SetProperty(4, "second", VT_LPSTR);
    ASSERT_TRUE(section->SetProperty(2, &four, VT_I4));
    Stream stream;
    ASSERT_TRUE(set.WriteToStream(stream));
    const std::vector<BYTE> bytes = stream.Bytes();
    // Reads a number at an offset from the stream start. In this table entry n has its id at 48 +
    // 8 + 8 * n and its value's offset four bytes later.
    auto dword = [&](size_t at) { DWORD v = 0; std::memcpy(&v, &bytes[at], 4); return v; };
    // Table of the section at 48: ids in list order, the dictionary added last.
    EXPECT_EQ(dword(48 + 4), 3u);
    EXPECT_EQ(dword(48 + 8), 2u);
    EXPECT_EQ(dword(48 + 16), 4u);
    EXPECT_EQ(dword(48 + 24), 0u);
    // The offset in the table counts from the section, so 48 is added again to reach the value,
    // whose first four bytes are its type.
    EXPECT_EQ(dword(48 + dword(48 + 12)), static_cast<DWORD>(VT_I4));
    // Adding an id that is already there returns the existing section, not a second one.
    EXPECT_EQ(set.AddSection(kSummary), section);
}

TEST(PropertySet, DamagedStreamsAreRefused)
{
    // The undamaged section: 16 bytes of size, count and one table entry, then 12 bytes of text,
    // 28 in all. The cases below vary this frame.
    const Bytes good = Bytes().Dword(28).Dword(1).Dword(2).Dword(16).Dword(30).Dword(3).Ascii("Hi").Byte(0).Byte(0);
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        { "section offset past the end", SetHeader(0, 1).Append(SummaryId()).Dword(4000).Append(good) },
        { "huge section count", SetHeader(0, 0x7FFFFFFF).Append(SummaryId()).Dword(48).Append(good) },
        { "huge property count", OneSectionSet(Bytes().Dword(28).Dword(0x10000000).Dword(2).Dword(16)) },
        { "property offset past the end", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(2).Dword(0x7FFFFFF0)) },
        { "huge text count", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(2).Dword(16).Dword(30).Dword(0xFFFFFFF0).Ascii("Hi")) },
        { "huge vector", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(2).Dword(16).Dword(0x1003).Dword(0x40000000).Dword(1)) },
        { "invalid type", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(2).Dword(16).Dword(99).Dword(3)) },
        { "truncated value", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(2).Dword(16).Dword(64).Dword(1)) },
        { "huge dictionary", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(0).Dword(16).Dword(0x7FFFFFFF)) },
        { "dictionary name past the end", OneSectionSet(Bytes().Dword(28).Dword(1).Dword(0).Dword(16).Dword(1).Dword(0).Dword(5000)) },
    };
    // A stream cut inside its header.
    Bytes shortHeader = SetHeader(0, 1);
    // Leaves 27 of the 28 header bytes, so the section count is incomplete.
    shortHeader.pop_back();
    {
        Stream stream(shortHeader);
        CPropertySet set;
        EXPECT_FALSE(set.ReadFromStream(stream));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        Stream stream(cases[i].stream);
        CPropertySet set;
        EXPECT_FALSE(set.ReadFromStream(stream));
    }
    // The control: the same frame undamaged must load, so the refusals above come from the damage.
    Stream stream(OneSectionSet(good));
    CPropertySet set;
    EXPECT_TRUE(set.ReadFromStream(stream));
}
