// Shared bitmaps, the fills over them and the references documents keep:
// archive round trips, the older forms written field by field, and what a
// reference that names a file does.
#include "../docfile/DocFileTestSupport.h"
#include "Vectrine/DocFileRes.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/FillSharedBitmapHq.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/bitmaps/SharedBitmapRef.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/file/LoadReport.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/pictures/DIBitmap.h"
#include "model/tables/legacy/ConvertOldObjects.h"
#include "model/objects/metafile/PictureFile.h"

#include <Common/FF.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using TestSupport::Bytes;

namespace {

// Builds an opaque picture of one colour at 24 bits a pixel. Size and colour decide whether two
// pictures are equal, and equal ones share a table entry, so tests pick them on purpose.
Kernel::CPtr<QuarnGDI::CLtBitmap> Picture(int width, int height, DWORD argb)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap(width, height, 24);
    std::vector<DWORD> pixels(size_t(width) * height, argb);
    bitmap->SetARGB(width, height, pixels.data(), false);
    return bitmap;
}

// A file that cannot be opened gives an empty vector and no error. Comparing two unreadable files
// would therefore succeed, so callers use files they have just written.
std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works on the singleton table with a known default picture. A reference that cannot be resolved
// gives this default, so comparing with GetDefault() tells failure from success. The default is
// not part of GetCount(): the tests see 1 after a single picture is added.
class SharedBitmapTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        table.RemoveAll();
        // The size differs from the 64 x 64 pictures of WritePng, so a wrong fallback also shows
        // in the width.
        Kernel::CPtr<QuarnGDI::CLtBitmap> fallback = Picture(320, 240, 0xFF808080u);
        table.SetDefault(new CSharedBitmap(L"", fallback.Get()));
    }
    void TearDown() override
    {
        // The table is emptied before the base fixture goes down, because its entries would
        // otherwise reach the next test.
        table.RemoveAll();
        CoreTest::TearDown();
    }

    // A 64 x 64 picture of one colour saved as PNG: its file is far smaller
    // than the picture, so its bytes travel.
    std::string WritePng(const char* name, DWORD argb = 0xFF3366CCu)
    {
        const std::string path = m_folder.Native(name);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(Picture(64, 64, argb)->Save(Win(path)));
        return path;
    }

    // The shared bitmap a stored reference of that name resolves to.
    CSharedBitmap* Resolve(const CString& name)
    {
        // Writes the reference by hand as schema 10 followed by the name, so any text can stand in
        // the name, a file path included.
        const Bytes bytes = TestSupport::StoreArchive([&](CArchive& ar) {
            int schema = 10;
            QCFF::SerializeSchema(ar, schema);
            // The same Serialize call serves reading and writing and takes a reference it may
            // change, hence the copy of the const name.
            CString copy = name;
            QCFF::Serialize(ar, copy);
        });
        Kernel::CPtr<CSharedBitmap> resolved;
        TestSupport::LoadArchive(bytes, [&](CArchive& ar) { SerializeSharedBitmapRef(resolved, ar); });
        // The local pointer gives up its reference on return. The result is usable only while the
        // table keeps the entry, so it must not be held across RemoveAll.
        return resolved.Get();
    }

    CBitmapTableVn& table { CBitmapTableVn::Instance() };
    TestSupport::TempFolder m_folder;
};

// The false cases each break one rule: no braces, no closing brace, a hex digit where the first
// hyphen belongs, a hyphen where a digit belongs, and no text. The third and fourth keep the full
// length of 38 characters, so a check of length and braces alone would let them pass.
TEST_F(SharedBitmapTest, GuidNamesAreExactlyTheBracedForm)
{
    const struct {
        const wchar_t* name;
        bool guid;
    } cases[] = {
        { L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", true },
        { L"6B29FC40-CA47-1067-B31D-00DD010662DA", false },
        { L"{6B29FC40-CA47-1067-B31D-00DD010662DA", false },
        { L"{6B29FC40CCA47-1067-B31D-00DD010662DA}", false },
        { L"{6B29FC40-CA47-1067-B31D-00DD010662-A}", false },
        { L"", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBitmapTableVn::IsGuidName(c.name), c.guid) << CStringA(c.name).GetString();
    // The names the table makes are GUID names.
    CSharedBitmap* added = table.AddPicture(Picture(2, 2, 0xFF000000u).Get());
    // The name is read on the next line, so a null result has to end the test here.
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(CBitmapTableVn::IsGuidName(added->GetName()));
}

TEST_F(SharedBitmapTest, ArchiveRoundTripKeepsFileBytesOrThePicture)
{
    // With file bytes: they are written and decoded again.
    Kernel::CPtr<CSharedBitmap> loaded = new CSharedBitmap;
    ASSERT_TRUE(loaded->LoadFromFile(Win(WritePng("sky.png"))));
    // Makes sure the first case does carry file bytes. Without them both passes of the loop would
    // test the same form.
    ASSERT_FALSE(loaded->GetData().empty());
    // Without: the picture itself.
    Kernel::CPtr<CSharedBitmap> raw = new CSharedBitmap(L"{raw}", Picture(3, 2, 0xFF102030u).Get());
    // Each object is loaded into a new, empty one, so nothing can be left over from the original.
    // For the raw picture the data is empty on both sides, and IsEqual has to compare the pixels.
    for (CSharedBitmap* original : { loaded.Get(), raw.Get() }) {
        const Bytes bytes = TestSupport::StoreArchive(*original);
        Kernel::CPtr<CSharedBitmap> back = new CSharedBitmap;
        TestSupport::LoadArchive(bytes, *back);
        EXPECT_EQ(back->GetName(), original->GetName());
        EXPECT_TRUE(back->IsEqual(*original));
        EXPECT_EQ(back->GetData(), original->GetData());
    }
}

TEST_F(SharedBitmapTest, OlderSchemasReadFromTheirLayouts)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = Picture(5, 4, 0xFF204060u);
    // Schema 10: the bitmap object follows the name; no alpha, no bytes.
    const Bytes ten = TestSupport::StoreArchive([&](CArchive& ar) {
        // The literal 10 is an int, so the schema takes four bytes, followed by a LONG and the
        // name. The reader takes the fields in just this order.
        ar << 10 << LONG(1);
        CString name(L"{ten}");
        QCFF::Serialize(ar, name);
        // WriteObject stores the class along with the object, as MFC does for objects created
        // while reading. Calling the bitmap's own Serialize would leave that part out.
        ar.WriteObject(picture.Get());
    });
    Kernel::CPtr<CSharedBitmap> read = new CSharedBitmap;
    TestSupport::LoadArchive(ten, *read);
    EXPECT_EQ(read->GetName(), CString(L"{ten}"));
    EXPECT_FALSE(read->HasAlpha());
    EXPECT_TRUE(read->GetData().empty());
    ASSERT_NE(read->GetBitmap(), nullptr);
    EXPECT_TRUE(*read->GetBitmap() == *picture);

    // Schema 11: alpha, the size and the file's bytes.
    const std::vector<BYTE> png = FileBytes(WritePng("eleven.png", 0xFF204060u));
    // The size written and the number of bytes given are separate arguments, so the size field can
    // disagree with what follows it.
    auto eleven = [&](LONG size, size_t given) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            ar << 11 << LONG(1);
            CString name(L"{eleven}");
            QCFF::Serialize(ar, name);
            bool alpha = false;
            QCFF::Serialize(ar, alpha);
            ar << size;
            ar.Write(png.data(), UINT(given));
        });
    };
    // The same object is loaded a second time. Name, bytes and picture must all be replaced: the
    // width goes from 5 to 64, and the data is no longer empty.
    TestSupport::LoadArchive(eleven(LONG(png.size()), png.size()), *read);
    EXPECT_EQ(read->GetName(), CString(L"{eleven}"));
    EXPECT_EQ(read->GetData(), png);
    ASSERT_NE(read->GetBitmap(), nullptr);
    EXPECT_EQ(read->GetBitmap()->Width(), 64);

    // A size beyond the bytes left, or below 0, is damage, not an allocation.
    Kernel::CPtr<CSharedBitmap> damaged = new CSharedBitmap;
    // Nothing follows the file bytes in this archive, so a size one larger already reaches past
    // the end.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(eleven(LONG(png.size()) + 1, png.size()), *damaged); }),
              CArchiveException::endOfFile);
    // The largest LONG. The size has to be compared with the bytes left before a buffer is made,
    // or this case would ask for 2 GiB.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(eleven(0x7FFFFFFF, png.size()), *damaged); }),
              CArchiveException::endOfFile);
    // A negative size would turn into a huge number once converted to an unsigned type, so it has
    // to be caught while still signed.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(eleven(-5, png.size()), *damaged); }),
              CArchiveException::endOfFile);
}

// A 10 x 10 picture at 24 bits a pixel keeps its file's bytes only while
// they are at most 240 (four fifths of the raw picture).
TEST_F(SharedBitmapTest, FileBytesTravelOnlyWhileSmallerThanThePicture)
{
    // The raw picture is 10 * 10 * 3 = 300 bytes, and four fifths of that is the bound of 240.
    Kernel::CPtr<QuarnGDI::CLtBitmap> noisy = new QuarnGDI::CLtBitmap(10, 10, 24);
    std::vector<DWORD> pixels(100);
    // The fixed seed gives the same noise on each run, so the size of the PNG does not vary by
    // chance. Noise hardly compresses, which pushes the file over the bound.
    unsigned seed = 12345;
    for (DWORD& pixel : pixels) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves the upper 24 bits of the seed as the colour; the alpha byte is set to
        // opaque.
        pixel = 0xFF000000u | (seed >> 8);
    }
    noisy->SetARGB(10, 10, pixels.data(), false);
    const std::string noisyPath = m_folder.Native("noisy.png");
    ASSERT_TRUE(noisy->Save(Win(noisyPath)));
    // Checks the premise of the test, not the table: the noisy file must be over the bound, and
    // the flat one below must not be.
    ASSERT_GT(FileBytes(noisyPath).size(), 240u);
    const std::string flatPath = m_folder.Native("flat.png");
    ASSERT_TRUE(Picture(10, 10, 0xFF112233u)->Save(Win(flatPath)));
    ASSERT_LE(FileBytes(flatPath).size(), 240u);

    Kernel::CPtr<CSharedBitmap> big = new CSharedBitmap;
    ASSERT_TRUE(big->LoadFromFile(Win(noisyPath)));
    EXPECT_DOUBLE_EQ(big->EstimatedSize(), 240.0);
    // The picture itself is loaded, but its file bytes are dropped, so an archive would store the
    // pixels.
    EXPECT_TRUE(big->GetData().empty());
    Kernel::CPtr<CSharedBitmap> small = new CSharedBitmap;
    ASSERT_TRUE(small->LoadFromFile(Win(flatPath)));
    EXPECT_EQ(small->GetData(), FileBytes(flatPath));
}

TEST_F(SharedBitmapTest, EqualPicturesShareOneEntryWhichKeepsTheSmallerBytes)
{
    const std::string path = WritePng("wood.png");
    // Same size and colour as the PNG above but without file bytes, so the two are equal as
    // pictures and differ only in what they carry.
    Kernel::CPtr<CSharedBitmap> first = new CSharedBitmap(L"", Picture(64, 64, 0xFF3366CCu).Get());
    CSharedBitmap* entry = table.AddShared(first.Get());
    // The table was empty, so the object handed in becomes the entry itself. The next step depends
    // on this pointer staying the same.
    ASSERT_EQ(entry, first.Get());
    EXPECT_TRUE(entry->GetData().empty());
    // The same picture from its PNG file: the entry is kept and takes the bytes.
    EXPECT_EQ(table.AddFile(Win(path)), entry);
    EXPECT_EQ(entry->GetData(), FileBytes(path));
    // Taking over the bytes must not add a second entry, and the default is not counted.
    EXPECT_EQ(table.GetCount(), 1);
}

TEST_F(SharedBitmapTest, ReferencesNamingFilesLoadOnlyRegularPictureFiles)
{
    const std::string png = WritePng("elsewhere.png");
    const std::string folder = m_folder.Native("folder");
    std::filesystem::create_directory(folder);
    const std::string fifo = m_folder.Native("fifo");
    // Opening a FIFO for reading would wait for a writer, so the file type has to be looked at
    // before the file is opened.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = m_folder.Native("huge.png");
    {
        // A PNG's first bytes, then a hole past the size bound.
        std::ofstream out(huge, std::ios::binary);
        // The file starts as a whole valid PNG, so only its size can be the reason for refusing
        // it.
        const std::vector<BYTE> start = FileBytes(png);
        out.write(reinterpret_cast<const char*>(start.data()), std::streamsize(start.size()));
    }
    // The stream above is closed by the end of its block, so no buffered bytes arrive after the
    // resize. The file grows without data being written.
    std::filesystem::resize_file(huge, MaxPictureFileBytes + 1);
    const std::string text = m_folder.Native("notes.png");
    std::ofstream(text) << "not a picture at all\n";

    // A PNG elsewhere becomes an entry of its own, under a GUID name.
    {
        CLoadReport report;
        CLoadReport::CCollect collect(report);
        // The name stored is a path, but the entry gets a GUID name, so a document saved later no
        // longer depends on where the file was.
        CSharedBitmap* loaded = Resolve(Win(png));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, table.GetDefault());
        EXPECT_TRUE(CBitmapTableVn::IsGuidName(loaded->GetName()));
        EXPECT_EQ(loaded->GetBitmap()->Width(), 64);
        EXPECT_TRUE(report.IsEmpty());
    }
    const struct {
        const char* what;
        std::string path;
    } refused[] = {
        { "folder", folder }, { "fifo", fifo }, { "oversized", huge }, { "not a picture", text },
        { "missing", m_folder.Native("missing.png") },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        CLoadReport report;
        CLoadReport::CCollect collect(report);
        EXPECT_EQ(Resolve(Win(c.path)), table.GetDefault());
        // A refusal gives the default and exactly one report line. Each case has its own report,
        // so lines cannot be mixed up.
        EXPECT_EQ(report.GetEntries(), std::vector<UINT> { IDS_LOAD_FILL_PICTURE });
    }
    // A GUID name the table lacks is never taken for a path; the empty name
    // is the default itself.
    {
        CLoadReport report;
        CLoadReport::CCollect collect(report);
        // The text has the GUID form, so it is looked up in the table only. Failing that, it
        // counts as a missing picture and is reported.
        EXPECT_EQ(Resolve(L"{6B29FC40-CA47-1067-B31D-00DD010662DA}"), table.GetDefault());
        EXPECT_EQ(report.GetEntries().size(), 1u);
        // Emptied so that the next check sees only what the empty name adds, which is nothing.
        report.Clear();
        EXPECT_EQ(Resolve(L""), table.GetDefault());
        EXPECT_TRUE(report.IsEmpty());
    }
    // Only elsewhere.png became an entry. The refused names and the fallbacks to the default leave
    // the table as it was.
    EXPECT_EQ(table.GetCount(), 1);
}

TEST_F(SharedBitmapTest, TwoDocumentsNamingOnePngShareAnEntryAndSaveItsBytes)
{
    const std::string png = WritePng("shared.png");
    // Two older documents' fills naming the same file.
    CSharedBitmap* a = Resolve(Win(png));
    // Each call reads the file anew. The second picture equals the entry made by the first, so
    // that entry is returned.
    CSharedBitmap* b = Resolve(Win(png));
    ASSERT_NE(a, table.GetDefault());
    EXPECT_EQ(a, b);
    EXPECT_EQ(table.GetCount(), 1);

    // The fill is placed in a real drawing and saved as a document, so the bytes pass through the
    // whole way of saving and not just one archive.
    std::unique_ptr<CVectrineDoc> doc = DocFileTest::MakeDrawing(1);
    Kernel::CPtr<CPolyCurveDo> tile = ObjectsTest::MakeRect(CRect(0, 0, 36000, 36000));
    tile->SetFill(CFillSharedBitmap(a), false, true);
    doc->GetSpread(0)->AddObject(tile.Get());
    const std::string saved = m_folder.Native("tiles.vnd");
    ASSERT_TRUE(doc->OnSaveDocument(Win(saved)));

    // The "Bitmaps" stream holds the PNG file's bytes as they were.
    const std::string extracted = m_folder.Native("extracted.png");
    // Finds the PNG signature in the stream. The four bytes before it are the size as a
    // little-endian signed integer, the same order of size and bytes as in schema 11 above. The
    // script then copies that many bytes to the second path.
    const std::string script = R"(
import olefile, struct, sys
ole = olefile.OleFileIO(sys.argv[1])
data = ole.openstream('Tables/Bitmaps').read()
at = data.find(b'\x89PNG\r\n\x1a\n')
size, = struct.unpack_from('<i', data, at - 4)
open(sys.argv[2], 'wb').write(data[at:at + size])
)";
    std::string output;
    // A non-zero result skips the rest of the test, with the program's output as the reason. The
    // checks on sharing above have run by then.
    if (TestSupport::RunProgram({ "/usr/bin/python3", "-c", script, saved, extracted }, &output) != 0)
        GTEST_SKIP() << "python3 with olefile is not available: " << output;
    EXPECT_EQ(FileBytes(extracted), FileBytes(png));
    output.clear();
    // ImageMagick's identify decodes the header on its own, a check that does not rest on the
    // program's own reader. The output is cleared first so that only this text is compared.
    ASSERT_EQ(TestSupport::RunProgram({ "/usr/bin/identify", "-format", "%m %w %h", extracted }, &output), 0) << output;
    EXPECT_EQ(output, "PNG 64 64");
}

TEST_F(SharedBitmapTest, HqFillRoundTripAndOlderSchemas)
{
    Kernel::CPtr<CSharedBitmap> brick = new CSharedBitmap(L"{brick}", Picture(8, 4, 0xFFAA3300u).Get());
    Kernel::CPtr<CSharedBitmap> stone = new CSharedBitmap(L"{stone}", Picture(8, 4, 0xFF777777u).Get());
    brick->AddRef();
    stone->AddRef();
    table.Add(brick.Get());
    table.Add(stone.Get());

    // The placement has the same 2 to 1 proportions as the 8 x 4 picture.
    CFillSharedBitmapHq fill(brick.Get(), CRect(0, 0, 8000, 4000));
    // The order matters: the move is applied first and then scaled, so 100 and 200 become 200 and
    // 400. Scaling first would leave them at 100 and 200.
    fill.Transform(Q2DLtTranslate(100, 200));
    fill.Transform(Q2DLtScale(2, 2));
    // Moving and scaling the fill as a whole does not count as touching it.
    EXPECT_TRUE(fill.IsUntouched());
    EXPECT_EQ(fill.GetTransform().GetM13(), 200.0);
    EXPECT_EQ(fill.GetTransform().GetM23(), 400.0);
    {
        const Bytes bytes = TestSupport::StoreArchive(fill);
        CFillSharedBitmapHq back;
        TestSupport::LoadArchive(bytes, back);
        EXPECT_TRUE(back == fill);
        // The fill comes back with the very same object, because the stored reference is resolved
        // through the table. The brick has to be in the table for this.
        EXPECT_EQ(back.GetSharedBitmap(), brick.Get());
    }

    // The present points keep the fill untouched; a moved one does not.
    QuarnGDI::CDblPoints points;
    fill.GetControls(points);
    ASSERT_EQ(points.size(), 3u);
    CFillSharedBitmapHq edited(fill);
    // Setting the points to where they already are must not clear the flag, so the new points are
    // compared with the old ones.
    edited.SetControlPoints(points[0].ToPoint(), points[1].ToPoint(), points[2].ToPoint());
    EXPECT_TRUE(edited.IsUntouched());
    EXPECT_TRUE(edited.CanDrawHighQuality());
    // One unit on one axis is enough to clear the flag, and with it goes the high-quality drawing.
    edited.SetControlPoints(points[0].ToPoint(), points[1].ToPoint() + CPoint(1, 0), points[2].ToPoint());
    EXPECT_FALSE(edited.IsUntouched());
    EXPECT_FALSE(edited.CanDrawHighQuality());
    EXPECT_FALSE(edited == fill);
    // The flag does not come back when the points do: it records that an edit took place, not
    // where the points are now.
    edited.SetControlPoints(points[0].ToPoint(), points[1].ToPoint(), points[2].ToPoint());
    EXPECT_FALSE(edited.IsUntouched());

    // Older schemas, from the current form's own parts: 12 has no flag
    // (untouched), 11 adds a second reference that counts.
    const Bytes plain = TestSupport::StoreArchive([&](CArchive& ar) { fill.CFillSharedBitmap::Serialize(ar); });
    // Builds an older form from the base fill's bytes, an optional second reference, the placement
    // and an identity transform. Passing null for the second name leaves that field out, as schema
    // 12 does.
    auto older = [&](int schema, const wchar_t* second) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            ar << schema;
            // The base part goes in as raw bytes without a length, just where the reader expects
            // the base class to begin.
            ar.Write(plain.data(), UINT(plain.size()));
            if (second) {
                Kernel::CPtr<CSharedBitmap> ref = table.Find(second);
                SerializeSharedBitmapRef(ref, ar);
            }
            CRect rect(0, 0, 8000, 4000);
            // The cast picks the form of Serialize for a plain RECT, from which CRect derives.
            QCFF::Serialize(ar, static_cast<RECT&>(rect));
            Q2DLtGeneral identity;
            identity.Serialize(ar);
        });
    };
    CFillSharedBitmapHq twelve;
    TestSupport::LoadArchive(older(12, nullptr), twelve);
    EXPECT_TRUE(twelve.IsUntouched());
    EXPECT_EQ(twelve.GetSharedBitmap(), brick.Get());
    EXPECT_EQ(twelve.GetPlacement(), CRect(0, 0, 8000, 4000));
    CFillSharedBitmapHq eleven;
    TestSupport::LoadArchive(older(11, L"{stone}"), eleven);
    EXPECT_TRUE(eleven.IsUntouched());
    // The base part still names the brick, so getting the stone shows that the second reference
    // replaced the first.
    EXPECT_EQ(eleven.GetSharedBitmap(), stone.Get());
    // Schemas outside 10 to 13 are refused.
    CFillSharedBitmapHq refused;
    // 14 is the first number above the range. Only the schema has to be read to refuse it, so the
    // rest of the layout does not matter.
    EXPECT_EQ(TestSupport::ArchiveCause([&] { TestSupport::LoadArchive(older(14, nullptr), refused); }),
              CArchiveException::badSchema);
}

TEST_F(SharedBitmapTest, BitmapTransparencyRoundTripAndSchemaTen)
{
    Kernel::CPtr<CSharedBitmap> glass = new CSharedBitmap(L"{glass}", Picture(4, 4, 0xFF404040u).Get());
    glass->AddRef();
    table.Add(glass.Get());
    CTransparencySharedBitmap transparency(glass.Get(), true);
    {
        CTransparencySharedBitmap back;
        TestSupport::LoadArchive(TestSupport::StoreArchive(transparency), back);
        EXPECT_TRUE(back == transparency);
        EXPECT_TRUE(back.GetUseAlpha());
    }
    // Schema 10 ends after the reference: use-alpha reads as false.
    const Bytes current = TestSupport::StoreArchive(transparency);
    // The schema is a little-endian int, so its low byte comes first and can be changed in place.
    ASSERT_EQ(current[0], 11);
    // The use-alpha flag is the last byte. Dropping it and setting the schema to 10 turns the
    // current form into the older one.
    Bytes ten(current.begin(), current.end() - 1);
    ten[0] = 10;
    CTransparencySharedBitmap old;
    TestSupport::LoadArchive(ten, old);
    // The flag was true when stored, so false shows that the reader did not expect one more byte
    // and used the default.
    EXPECT_FALSE(old.GetUseAlpha());
    EXPECT_EQ(old.GetSharedBitmap(), glass.Get());
}

// The 24-bit picture and the alpha mask are made once; a use-alpha
// transparency masks with the picture's alpha, light where it is opaque,
// except over the default picture.
TEST_F(SharedBitmapTest, UseAlphaTransparenciesMaskWithThePicturesAlpha)
{
    Kernel::CPtr<CSharedBitmap> plain = new CSharedBitmap(L"{plain}", Picture(4, 4, 0xFF808080u).Get());
    // An opaque 24-bit picture needs no conversion, so the same object is returned, and there is
    // no mask.
    EXPECT_EQ(plain->GetBitmap24(), plain->GetBitmap());
    EXPECT_EQ(plain->GetMask(), nullptr);

    // Dark red, opaque on the left half and clear on the right.
    Kernel::CPtr<QuarnGDI::CLtBitmap> clear = new QuarnGDI::CLtBitmap;
    // The remainder i % 4 is the column. Pixel 5 is in column 1 and opaque, pixel 6 is in column 2
    // and clear. The red is the same in both, so only the alpha can cause a difference in the
    // mask.
    std::vector<DWORD> pixels(16);
    for (int i = 0; i < 16; ++i)
        pixels[size_t(i)] = (i % 4 < 2 ? 0xFF000000u : 0x00000000u) | 0x400000u;
    ASSERT_TRUE(clear->SetARGB(4, 4, pixels.data(), true));
    Kernel::CPtr<CSharedBitmap> glass = new CSharedBitmap(L"{glass}", clear.Get());
    QuarnGDI::CLtBitmap* flat = glass->GetBitmap24();
    ASSERT_NE(flat, nullptr);
    EXPECT_NE(flat, glass->GetBitmap());
    EXPECT_EQ(flat->GetBitsPerPixel(), 24);
    // The second call returns the same pointer, so the converted picture is kept and belongs to
    // the shared bitmap; callers get a borrowed pointer.
    EXPECT_EQ(glass->GetBitmap24(), flat);
    ASSERT_NE(glass->GetMask(), nullptr);
    EXPECT_EQ(glass->GetMask(), glass->GetMask());

    CTransparencySharedBitmap byAlpha(glass.Get(), true);
    EXPECT_EQ(byAlpha.GetSourceBitmap(), glass->GetMask());
    ASSERT_NE(byAlpha.GetBitmap(), nullptr);
    // The opaque corner is white in the mask and the clear one black. Masking by the picture's own
    // dark red would give two equal pixels instead.
    EXPECT_EQ(byAlpha.GetBitmap()->GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(byAlpha.GetBitmap()->GetPixel(3, 0) & 0xFFFFFF, 0u);
    CTransparencySharedBitmap byPicture(glass.Get(), false);
    EXPECT_EQ(byPicture.GetSourceBitmap(), glass->GetBitmap());
    CTransparencySharedBitmap overDefault(table.GetDefault(), true);
    // The flag is true here too, but the default picture is used as it is and not through a mask.
    EXPECT_EQ(overDefault.GetSourceBitmap(), table.GetDefault()->GetBitmap());

    const CFillSharedBitmap fill(glass.Get());
    // Two things must agree: both use the same shared bitmap, and the transparency uses its alpha.
    // The next two lines break one condition each.
    EXPECT_TRUE(fill.HasOwnAlphaTransparency(byAlpha));
    EXPECT_FALSE(fill.HasOwnAlphaTransparency(byPicture));
    EXPECT_FALSE(CFillSharedBitmap(plain.Get()).HasOwnAlphaTransparency(byAlpha));
}

// Older picture objects become curves filled with their picture: a
// high-quality bitmap fill, untouched, covering the bounds; equal pictures
// share one entry.
TEST_F(SharedBitmapTest, OlderPicturesBecomeUntouchedHqFills)
{
    TestSupport::Bytes dib;
    // A packed DIB header of 40 bytes: 4 wide, 2 high, one plane, 24 bits, the other fields 0.
    dib.Dword(40).Dword(4).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    // A row is 4 * 3 = 12 bytes, already a multiple of four, so it needs no padding and two rows
    // make 24 bytes. The largest value, 23 * 9 = 207, still fits a byte.
    for (int i = 0; i < 2 * 12; ++i)
        dib.Byte(static_cast<BYTE>(i * 9));
    CDIBitmap picture;
    ASSERT_TRUE(picture.LoadFromPacked(dib.data(), dib.size()));
    picture.m_rect = RECT { 0, 0, 400, 200 };
    Kernel::CPtr<CBitmapDo> first = new CBitmapDo;
    first->SetPicture(picture, false);
    first->SetBounds(CRect(0, 0, 8000, 4000));
    Kernel::CPtr<CBitmapDo> second = new CBitmapDo;
    second->SetPicture(picture, false);
    // The bounds differ from the first object's in place and size, so only the picture is equal,
    // and that alone must lead to the shared entry.
    second->SetBounds(CRect(10000, 0, 14000, 2000));
    Kernel::CPtr<CGroupDo> group = ObjectsTest::MakeGroup({ first.Get(), second.Get() });

    CConvertOldObjectsVisitor convert;
    // Called on the group, not on the pictures. The visitor replaces the children inside their
    // container, so they are fetched again afterwards and not used through first and second.
    convert.VisitObject(group.Get());
    CDoContainer* children = group->GetContainer();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->GetCount(), 2);
    const CSharedBitmap* shared = nullptr;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The cast gives null if the child is still an old picture object, and the assertion then
        // ends the test before the pointer is used.
        const auto* curve = dynamic_cast<const CPolyCurveDo*>(children->GetAt(i));
        ASSERT_NE(curve, nullptr);
        const auto* fill = dynamic_cast<const CFillSharedBitmapHq*>(&curve->GetFill(false, false));
        ASSERT_NE(fill, nullptr);
        EXPECT_TRUE(fill->IsUntouched());
        EXPECT_NE(fill->GetSharedBitmap(), table.GetDefault());
        // The first pass has nothing to compare with and only remembers its bitmap; the second
        // must find the same one.
        EXPECT_TRUE(shared == nullptr || shared == fill->GetSharedBitmap());
        shared = fill->GetSharedBitmap();
    }
    // Two conversions, one entry: the second picture was recognised as equal to the first.
    EXPECT_EQ(table.GetCount(), 1);
}

} // namespace
