// Compound files against readers and writers that no one here wrote:
// Python's olefile and libgsf's gsf tool. Each part is skipped when its
// program is missing; scripts/install-deps installs both.
#include "OleTestUtil.h"
#include <array>
#include <set>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace {

// {7A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}
DEFINE_GUID(CLSID_InteropDoc, 0x7A1B2C3D, 0x4E5F, 0x4061, 0x82, 0x73, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xE9);
// {7A1B2C3D-4E5F-4061-8273-94A5B6C7D8EA}
DEFINE_GUID(CLSID_InteropItem, 0x7A1B2C3D, 0x4E5F, 0x4061, 0x82, 0x73, 0x94, 0xA5, 0xB6, 0xC7, 0xD8, 0xEA);


// A path as one shell word.
std::string Quote(const std::string &s)
{
    // Inside single quotes the shell takes every character as it stands, so only the quote itself
    // needs care. It closes the word, adds an escaped quote and opens the word again: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Runs a command line of fixed words and quoted paths; its output.
bool RunCommand(const std::string &command, std::string &out)
{
    out.clear();
    // Only standard output comes through the pipe, so a command whose error text is wanted has to
    // end in 2>&1. The pipe is read to its end before pclose waits, or a child with much output
    // would block on a full pipe.
    FILE *p = popen(command.c_str(), "r");
    if (p == nullptr) return false;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    // A non-zero exit and a death by signal both give false; out keeps what was printed until
    // then, which some of the assertions show.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first interpreter that can import olefile wins, the fixed path before the one found through
// PATH; empty when neither can.
std::string PythonWithOlefile()
{
    std::string out;
    for (const char *python : { "/usr/bin/python3", "python3" })
        if (RunCommand(std::string(python) + " -c 'import olefile' 2>/dev/null", out)) return python;
    return std::string();
}

bool HaveGsf()
{
    std::string out;
    return RunCommand("gsf help >/dev/null 2>&1", out);
}

std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that bytes from 0x80 up don't index the table with a negative number: 0xAB
    // gives 10 and 11, the digits a and b. Lower case matches Python's bytes.hex().
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Utf8(const std::wstring &s)
{
    std::string out;
    for (wchar_t c : s) {
        // Names must stay below U+10000, as three bytes are the longest form written. U+00E9 takes
        // the middle branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
        auto u = static_cast<uint32_t>(c);
        if (u < 0x80) out += static_cast<char>(u);
        else if (u < 0x800) out += static_cast<char>(0xC0 | (u >> 6)), out += static_cast<char>(0x80 | (u & 0x3F));
        else out += static_cast<char>(0xE0 | (u >> 12)), out += static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
            out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// A tree as olefile lists it: "R|clsid", "D|path|clsid", "S|path|hex",
// class identifiers in upper case without braces (empty when null).
std::set<std::string> AsListing(const TreeMap &tree)
{
    std::set<std::string> lines;
    for (const auto &[key, value] : tree) {
        // Keys start with a slash, and a storage's key ends with one too: "/" leaves an empty path
        // for the root, "/Sub/" becomes "Sub" below and "/Sub/Inner" becomes "Sub/Inner".
        std::string path = Utf8(key.substr(1));
        if (!key.empty() && key.back() == L'/') {
            // olefile gives an empty string for a null identifier; in any other, substr drops the
            // braces around the 36 characters.
            std::string clsid = value == "{00000000-0000-0000-0000-000000000000}" ? "" : value.substr(1, 36);
            path = path.empty() ? path : path.substr(0, path.size() - 1);
            lines.insert(path.empty() ? "R|" + clsid : "D|" + path + "|" + clsid);
        } else {
            lines.insert("S|" + path + "|" + Hex(value));
        }
    }
    return lines;
}

// raise_defects makes olefile raise on damage it would otherwise pass over, so a badly formed file
// ends the script with an error and RunCommand fails. The bytes go to stdout.buffer as UTF-8, so
// accented names come out the same under any locale.
const char kOlefileScript[] = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = ['R|' + ole.root.clsid]
for path in ole.listdir(streams=True, storages=True):
    p = '/'.join(path)
    if ole.get_type(path) == olefile.STGTY_STREAM:
        out.append('S|' + p + '|' + ole.openstream(path).read().hex())
    else:
        out.append('D|' + p + '|' + ole.getclsid(path))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)PY";

std::set<std::string> Lines(const std::string &text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.insert(line);
    return lines;
}

TreeMap WriteInteropSample(IStorage *pRoot)
{
    EXPECT_EQ(pRoot->SetClass(CLSID_InteropDoc), S_OK);
    // Streams below 4096 bytes live in the mini stream, in pieces of 64 bytes, the others in
    // regular sectors. So 4095 and 4096 stand on either side of that border, 64 fills one piece
    // exactly and 0 needs no sector at all.
    for (size_t size : { 0, 1, 64, 4095, 4096, 10000, 70000 }) {
        std::wstring name = L"Data " + std::to_wstring(size);
        EXPECT_EQ(WriteStream(pRoot, name.c_str(), Pattern(size, static_cast<unsigned>(size))), S_OK);
    }
    EXPECT_EQ(WriteStream(pRoot, L"\x05SummaryInformation", "summary"), S_OK);
    EXPECT_EQ(WriteStream(pRoot, L"Caf\u00e9 \u00c9t\u00e9", "accents"), S_OK);
    CComPtr<IStorage> spItem;
    EXPECT_EQ(pRoot->CreateStorage(L"Embedding 1", kCreate, 0, 0, &spItem), S_OK);
    EXPECT_EQ(spItem->SetClass(CLSID_InteropItem), S_OK);
    EXPECT_EQ(WriteStream(spItem, L"Contents", Pattern(3000, 1)), S_OK);
    CComPtr<IStorage> spEmpty;
    EXPECT_EQ(spItem->CreateStorage(L"Empty", kCreate, 0, 0, &spEmpty), S_OK);
    // The item and its child are let go before the dump walks the tree, since an element must not
    // be opened a second time from the same parent while it is still open.
    spEmpty.Release();
    spItem.Release();
    // Enough elements for several directory sectors and a deeper tree.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(WriteStream(pRoot, (L"Item " + std::to_wstring(i)).c_str(), std::string(i, 'a' + i % 26)), S_OK);
    // With the root there are now 53 directory entries: at 128 bytes each they take 14 sectors of
    // 512 bytes, or 2 of 4096. The dump reads the open root, so in a transacted file it shows
    // content that the caller still has to commit.
    return DumpTree(pRoot);
}

} // namespace

TEST(Interop, OlefileReadsWhatWeWriteInBothSectorSizes)
{
    std::string python = PythonWithOlefile();
    if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
    TempFolder dir;
    WriteFileBytes(dir.Native("dump.py"), kOlefileScript);
    for (ULONG sectorSize : { 512u, 4096u }) {
        SCOPED_TRACE(sectorSize);
        std::wstring path = dir.Wide("ours" + std::to_string(sectorSize) + ".vn");
        TreeMap written;
        {
            CComPtr<IStorage> spRoot;
            STGOPTIONS options = { STGOPTIONS_VERSION, 0, sectorSize, nullptr };
            ASSERT_EQ(StgCreateStorageEx(path.c_str(), kCreate | STGM_TRANSACTED, STGFMT_DOCFILE, 0, &options, nullptr, IID_IStorage,
                          reinterpret_cast<void **>(&spRoot)),
                S_OK);
            written = WriteInteropSample(spRoot);
            // The file is transacted: without this commit, releasing the root would drop the
            // sample.
            ASSERT_EQ(spRoot->Commit(STGC_DEFAULT), S_OK);
        }
        std::string out;
        ASSERT_TRUE(RunCommand(python + " " + Quote(dir.Native("dump.py")) + " " + Quote(std::string(path.begin(), path.end())), out)) << out;
        EXPECT_EQ(Lines(out), AsListing(written));
    }
}

TEST(Interop, OlefileReadsALargeFileWithAnExtendedAllocationList)
{
    std::string python = PythonWithOlefile();
    if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
    TempFolder dir;
    WriteFileBytes(dir.Native("dump.py"), kOlefileScript);
    std::wstring path = dir.Wide("large.vn");
    TreeMap written;
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
        // These 8388611 bytes take 16385 sectors of 512 bytes. One allocation sector maps 128 of
        // them, so at least 129 are needed, and the header has room to list only 109: the others
        // must be found through the extended list.
        ASSERT_EQ(WriteStream(spRoot, L"Large", Pattern(8 * 1024 * 1024 + 3, 4)), S_OK);
        ASSERT_EQ(WriteStream(spRoot, L"Tiny", "t"), S_OK);
        written = DumpTree(spRoot);
    }
    std::string out;
    ASSERT_TRUE(RunCommand(python + " " + Quote(dir.Native("dump.py")) + " " + Quote(std::string(path.begin(), path.end())), out));
    // Compared as a bool, since a failed EXPECT_EQ would print millions of hex digits.
    EXPECT_TRUE(Lines(out) == AsListing(written));
}

TEST(Interop, GsfListsAndCatsWhatWeWrite)
{
    if (!HaveGsf()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    TempFolder dir;
    std::wstring path = dir.Wide("ours.vn");
    std::string native(path.begin(), path.end());
    {
        CComPtr<IStorage> spRoot;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, &spRoot), S_OK);
        ASSERT_EQ(WriteStream(spRoot, L"Alpha", Pattern(5000, 8)), S_OK);
        CComPtr<IStorage> spSub;
        ASSERT_EQ(spRoot->CreateStorage(L"Sub", kCreate, 0, 0, &spSub), S_OK);
        ASSERT_EQ(WriteStream(spSub, L"Beta", "beta bytes"), S_OK);
    }
    std::string out;
    ASSERT_TRUE(RunCommand("gsf list " + Quote(native), out));
    EXPECT_NE(out.find("Sub/Beta"), std::string::npos) << out;
    EXPECT_NE(out.find("5000 Alpha"), std::string::npos) << out;
    ASSERT_TRUE(RunCommand("gsf cat " + Quote(native) + " Sub/Beta", out));
    EXPECT_EQ(out, "beta bytes");
    ASSERT_TRUE(RunCommand("gsf cat " + Quote(native) + " Alpha", out));
    EXPECT_TRUE(out == Pattern(5000, 8));
}

namespace {

void ExpectGsfSample(const TreeMap &tree)
{
    std::string big;
    // The bytes 0, 7, 14 and so on repeat after 251, which does not divide the sector size, so a
    // sector read from the wrong place shows. WeReadWhatGsfWrites builds its input with the same
    // formula, and both must change together.
    for (int i = 0; i < 5000; ++i) big += static_cast<char>((i * 7) % 251);
    TreeMap expect = {
        { L"/", "{00000000-0000-0000-0000-000000000000}" },
        { L"/Small", "hello" },
        { L"/Big", big },
        { L"/Sub/", "{00000000-0000-0000-0000-000000000000}" },
        { L"/Sub/Inner", "x" },
        { L"/Sub/Deeper/", "{00000000-0000-0000-0000-000000000000}" },
        { L"/Sub/Deeper/Empty", "" },
    };
    EXPECT_EQ(tree, expect);
}

} // namespace

TEST(Interop, WeReadWhatGsfWrites)
{
    // The checked-in file that gsf made, then one made now if gsf is here.
    const char *data = getenv("VN_TEST_DATA");
    // The environment variable goes before the folder set at build time.
    if (data == nullptr) data = VN_OLE_TEST_DATA;
    std::string fixture = std::string(data) + "/made-by-gsf.ole";
    HRESULT hr;
    ExpectGsfSample(DumpFile(std::wstring(fixture.begin(), fixture.end()), &hr));
    EXPECT_EQ(hr, S_OK);

    if (!HaveGsf()) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
    TempFolder dir;
    std::filesystem::create_directories(dir.Native("in/Sub/Deeper"));
    WriteFileBytes(dir.Native("in/Small"), "hello");
    std::string big;
    for (int i = 0; i < 5000; ++i) big += static_cast<char>((i * 7) % 251);
    WriteFileBytes(dir.Native("in/Big"), big);
    WriteFileBytes(dir.Native("in/Sub/Inner"), "x");
    WriteFileBytes(dir.Native("in/Sub/Deeper/Empty"), "");
    std::string out;
    // The names are relative to the folder, so that they become the paths inside the file; Sub
    // brings its children along.
    ASSERT_TRUE(RunCommand("cd " + Quote(dir.Native("in")) + " && gsf createole ../made.ole Small Big Sub 2>&1", out)) << out;
    ExpectGsfSample(DumpFile(dir.Wide("made.ole"), &hr));
    EXPECT_EQ(hr, S_OK);

    // And a larger one, through the mini stream and regular sectors both.
    std::filesystem::create_directories(dir.Native("many"));
    TreeMap expect = { { L"/", "{00000000-0000-0000-0000-000000000000}" } };
    std::string names;
    for (int i = 0; i < 30; ++i) {
        std::string name = "s" + std::to_string(i);
        // Sizes run from 0 to 28913: s4 with 3988 bytes is the last in the mini stream, s5 with
        // 4985 the first in regular sectors.
        std::string bytes = Pattern(static_cast<size_t>(i) * 997, static_cast<unsigned>(i));
        WriteFileBytes(dir.Native("many/" + name), bytes);
        expect[L"/" + std::wstring(name.begin(), name.end())] = bytes;
        names += " " + name;
    }
    ASSERT_TRUE(RunCommand("cd " + Quote(dir.Native("many")) + " && gsf createole ../many.ole" + names + " 2>&1", out)) << out;
    EXPECT_EQ(DumpFile(dir.Wide("many.ole"), &hr), expect);
    EXPECT_EQ(hr, S_OK);
}
