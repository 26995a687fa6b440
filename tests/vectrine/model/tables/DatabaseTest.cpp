// The field/record database's picture fills: every stored schema from 11 to
// 15 read from hand-written records, the fills picture fields name kept on
// saving, and the gallery tables and fill descriptions they resolve through.
#include "../CoreTestSupport.h"

#include "model/settings/ConfigurableFromFile.h"
#include "model/bitmaps/BitmapTable.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/bitmaps/LockedLTB.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/DatabaseText.h"
#include "model/tables/database/Field.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"
#include "model/tables/database/Record.h"

#include <Common/FF.h>
#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyFractal.h>
#include <QuarnGDI/transparency/TransparencyLinear.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using TestSupport::Bytes;

namespace {

// Texts of the message boxes shown during one test, in order. It is a global because the hook is a
// plain function pointer and has no object to reach; SetUp clears it so that no test counts
// another's messages.
std::vector<std::wstring> g_messages;

// Takes the place of the message box and answers IDOK at once, so no test waits for a click. A
// null text is kept as an empty one, because a wstring can't be built from null.
int RecordMessage(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_messages.emplace_back(text ? text : L"");
    return IDOK;
}

// Gives 0xFFFFFFFF for a null fill, for one that is no CFillSolid and for one without a colour.
// RGB() leaves the top byte 0, so this value never equals a colour a test expects.
COLORREF SolidColour(const QuarnGDI::CFill* fill)
{
    const auto* solid = dynamic_cast<const QuarnGDI::CFillSolid*>(fill);
    return solid != nullptr && solid->GetColour() != nullptr ? solid->GetColour()->GetRGB() : 0xFFFFFFFF;
}

class DatabaseTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        g_messages.clear();
        m_previousHook = VnSetMessageBoxHook(&RecordMessage);
    }
    // Undoes SetUp in reverse, the tables first. Loading or saving a database leaves the wizards
    // with that database's fills, so their table is let go here before the next test starts.
    void TearDown() override
    {
        ReleaseWizardFillTable();
        DestroyFillTables();
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

    // The descriptor begins with F, which is what makes saving look for fills in the field's
    // values; the saving test sets it against a descriptor that begins with Text.
    static CField PictureField()
    {
        CField field;
        field.SetName(L"Picture");
        field.SetDescriptor(L"F, Picture, ");
        return field;
    }
    static CRecord Record(LPCTSTR value)
    {
        CRecord record(1);
        record.SetAt(0, value);
        return record;
    }
    // The database is not const because saving changes it: its picture fills are gathered anew
    // from the records, and tests look at them after this call. The pointer map session is opened
    // on the archive before anything is written and lasts until the database is done.
    static Bytes Store(CDatabase& database)
    {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            database.Serialize(ar);
        });
    }
    // The mirror of Store, with the same session around the reading. Tests that expect a refusal
    // go through LoadCause instead, to get the cause of the exception.
    static void Load(CDatabase& database, const Bytes& bytes)
    {
        TestSupport::LoadArchive(bytes, [&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            database.Serialize(ar);
        });
    }

    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

} // namespace

// One writer makes the bytes for each schema, so the same expected field, record and fill serve
// all of them. Two damaged forms are then read into a database that already holds a field.
TEST_F(DatabaseTest, EverySchemaFromElevenOnReadsItsFieldsRecordsAndFills)
{
    const CField field = PictureField();
    const CRecord record = Record(L"S:[1, 2, 3]");
    const QuarnGDI::CFillSolid solid(RGB(1, 2, 3));
    // The form of a solid fill that schemas 12 and 13 store. It has the colour of the fill above,
    // and the check through SolidColour passes only if reading turns it into a CFillSolid.
    WinDEFillSolid olderSolid(CRefColour(RGB(1, 2, 3), nullptr));
    // The older picture list of 12 to 14: a picture, and a name whose
    // picture was never loaded.
    CBitmapTable older;
    older.AddRef(L"C:\\Pictures\\brick.bmp");
    auto* brick = new LockedLTB;
    brick->AddRef();
    // One colour fills the whole picture, so a single pixel is enough to check it later. The order
    // is BGR, so red is the third byte of a pixel.
    ASSERT_TRUE(brick->Create(2, 2, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, RGB(10, 20, 30)));
    older.SetBitmap(L"C:\\Pictures\\brick.bmp", brick);
    older.AddRef(L"C:\\Pictures\\never.bmp");
    // The layout by schema: descriptor, records, then what the schema adds.
    const auto fixture = [&](int schema, int names = 1) {
        return TestSupport::StoreArchive([&](CArchive& ar) {
            Persist::CPtrMapsSession session(ar);
            // The database's schema, the descriptor's schema 11 and a count of one field. The
            // database's schema comes first in the bytes, and the damaged form below relies on
            // that.
            ar << schema << 11 << 1;
            ar.WriteObject(&field);
            ar << 1;
            ar.WriteObject(&record);
            // Pictures and fills change form at different schemas: 12 and 13 have the older form
            // of both, 14 has the older pictures with the newer fill table, and 15 has the newer
            // form of both. Schema 11 ends after its records.
            if (schema == 15)
                ar << 10 << DWORD(0); // no used shared bitmaps
            else if (schema >= 12)
                older.Serialize(ar);
            if (schema >= 14) {
                // The fill table: its schemas, one fill, the names.
                ar << 10 << 10 << 1;
                ar.WriteObject(&solid);
                CStringArray written;
                for (int i = 0; i < names; ++i)
                    written.Add(L"S:[1, 2, 3]");
                written.Serialize(ar);
            }
            else if (schema >= 12) {
                // The older fill form: an object array of older fills, the names.
                ar.WriteCount(1);
                // The count before this object is written by WriteCount, as MFC's own arrays do
                // it: 16 bits for a small number, not the int that the newer fill table uses.
                ar.WriteObject(&olderSolid);
                CStringArray written;
                written.Add(L"S:[1, 2, 3]");
                written.Serialize(ar);
            }
        });
    };
    // Schema 11 has no place for fills, so it must read as an empty fill table and not as an
    // error.
    const struct {
        int schema;
        int pictureFills;
    } cases[] = { { 11, 0 }, { 12, 1 }, { 13, 1 }, { 14, 1 }, { 15, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schema);
        CDatabase database;
        Load(database, fixture(c.schema));
        ASSERT_EQ(database.GetFieldCount(), 1);
        EXPECT_TRUE(database.GetField(0) == field);
        ASSERT_EQ(database.GetRecordCount(), 1);
        EXPECT_TRUE(database.GetRecord(0) == record);
        ASSERT_EQ(database.GetPictureFills().GetCount(), c.pictureFills);
        if (c.pictureFills > 0) {
            EXPECT_EQ(database.GetPictureFills().GetEntryName(0), CString(L"S:[1, 2, 3]"));
            EXPECT_EQ(SolidColour(database.GetPictureFills().GetAt(0)), RGB(1, 2, 3));
        }
        // The pictures of the older list do not stay with the database: reading puts them into the
        // one shared bitmap table, where they are found by path.
        if (c.schema >= 12 && c.schema <= 14) {
            const CSharedBitmap* picture = CBitmapTableVn::Instance().Find(L"C:\\Pictures\\brick.bmp");
            ASSERT_NE(picture, nullptr);
            ASSERT_NE(picture->GetBitmap(), nullptr);
            ASSERT_EQ(picture->GetBitmap()->Width(), 2);
            // The pixel at (1, 1) is the last of the 2 by 2 picture, so both rows must have been
            // read. The bytes are put back from BGR into RGB order for the comparison.
            const BYTE* pixel = picture->GetBitmap()->GetBits(CPoint(1, 1));
            EXPECT_EQ(RGB(pixel[2], pixel[1], pixel[0]), RGB(10, 20, 30));
            ASSERT_NE(CBitmapTableVn::Instance().Find(L"C:\\Pictures\\never.bmp"), nullptr);
        }
        // The shared table outlives the database of each case. Without this, the picture read for
        // schema 12 would still be found for 13 and 14, even if they read none.
        CBitmapTableVn::Instance().RemoveAll();
        // The wizards work with the fills just read.
        EXPECT_EQ(GetWizardFillTable(), &database.GetPictureFills());
    }

    // A newer schema, and a fill table whose names do not match its fills,
    // leave the database as it was.
    CDatabase kept;
    // One field and no records, while the bytes to be read hold one of each: a load that stopped
    // half way and kept its record would show in the record count.
    kept.AddField(field);
    Bytes newer = fixture(15);
    // An archive stores an int with its low byte first, so this one byte turns schema 15 into 16
    // and leaves the rest of the bytes well formed.
    newer[0] = 16;
    const Bytes mismatched = fixture(15, 2);
    // Both bad inputs go into the same database, so the second also shows that the first refusal
    // left it fit for another load.
    for (const Bytes& bad : { newer, mismatched }) {
        EXPECT_NE(TestSupport::LoadCause(bad, [&](CArchive& ar) {
                      Persist::CPtrMapsSession session(ar);
                      kept.Serialize(ar);
                  }),
                  0);
        EXPECT_EQ(kept.GetFieldCount(), 1);
        EXPECT_EQ(kept.GetRecordCount(), 0);
    }
}

TEST_F(DatabaseTest, NewerFieldDescriptorAndRecordSchemasAndBadCountsAreRefused)
{
    // Schema 15, the descriptor in place (its schema, a count, the fields),
    // the records, no used bitmaps and an empty fill table.
    const auto database = [](int descriptorSchema, int fieldSchema, int recordSchema, int fields, int records) {
        Bytes bytes;
        bytes.Dword(15).Dword(DWORD(descriptorSchema)).Dword(DWORD(fields));
        // At most one field is written, whatever the count says, so a count can claim more than
        // the bytes hold; a negative count writes none. The two zero bytes are the lengths of two
        // empty strings.
        for (int i = 0; i < std::max(fields, 0) && i < 1; ++i)
            bytes.NewClass(10, "CField").Dword(DWORD(fieldSchema)).Byte(0).Byte(0);
        bytes.Dword(DWORD(records));
        // The same limit for records: a count of 0x10000000 is followed by the bytes of one record
        // only. The last number is the record's own count of values, 0.
        for (int i = 0; i < std::max(records, 0) && i < 1; ++i)
            bytes.NewClass(10, "CRecord").Dword(DWORD(recordSchema)).Dword(0);
        // In order: the shared bitmaps' schema and their count 0, the fill table's two schemas and
        // its count 0, then the 16 bit count of an empty array of names.
        bytes.Dword(10).Dword(0).Dword(10).Dword(10).Dword(0).Word(0);
        return bytes;
    };
    // A cause of -1 stands for a load that threw nothing. The huge record count must give badIndex
    // and not an end of file, so the count itself is refused before the reader runs out of bytes.
    const struct {
        const char* what;
        Bytes bytes;
        int cause;
    } cases[] = {
        { "the form written", database(11, 11, 11, 1, 1), -1 },
        { "older field and record schemas", database(3, 5, 1, 1, 1), -1 },
        { "a newer descriptor", database(12, 11, 11, 1, 1), CArchiveException::badSchema },
        { "a newer field", database(11, 12, 11, 1, 1), CArchiveException::badSchema },
        { "a newer record", database(11, 11, 12, 1, 1), CArchiveException::badSchema },
        { "a negative field count", database(11, 11, 11, -1, 0), CArchiveException::badIndex },
        { "a record count past the bytes", database(11, 11, 11, 0, 0x10000000), CArchiveException::badIndex },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDatabase read;
        EXPECT_EQ(TestSupport::LoadCause(c.bytes, [&](CArchive& ar) {
                      Persist::CPtrMapsSession session(ar);
                      read.Serialize(ar);
                  }),
                  c.cause);
        // A refused load leaves nothing behind. In the case of the newer record the field has
        // already been read in full when the record fails, and it still must not show up in the
        // database.
        EXPECT_EQ(read.GetFieldCount(), c.cause == -1 ? 1 : 0);
    }
}

TEST_F(DatabaseTest, AnOlderPictureListNamingAFieldIsRefusedAndTheFieldFreedOnce)
{
    // Schema 13: one field, no records, then the older picture list, whose
    // one entry names the field read before (the fuzz target found it; the
    // field was freed twice).
    Bytes bytes;
    bytes.Dword(13).Dword(11).Dword(1).NewClass(10, "CField").Dword(11).Byte(0).Byte(0).Dword(0);
    // A list of one entry, then an object tag of 2. The archive numbers classes and objects in one
    // sequence from 1: the class CField took 1 and the field 2, so the tag points back to that
    // field instead of bringing a new object.
    bytes.Word(1).Word(2);
    CDatabase read;
    // An exception of whatever cause will do here; -1 would mean that the list was accepted.
    EXPECT_NE(TestSupport::LoadCause(bytes, [&](CArchive& ar) {
                  Persist::CPtrMapsSession session(ar);
                  read.Serialize(ar);
              }),
              -1);
    EXPECT_EQ(read.GetFieldCount(), 0);
}

TEST_F(DatabaseTest, SavingKeepsTheFillsPictureFieldsNameAndReportsMissingOnes)
{
    CFillTable* linear = GetLinearFillTable();
    QuarnGDI::CFillLinear sunset;
    // The table gets a clone made with new, as it keeps what it is given. The original lives on
    // the stack and serves below for comparison by value.
    linear->Add(sunset.Clone(), L"Sunset");

    CDatabase database;
    CField text;
    text.SetName(L"Name");
    text.SetDescriptor(L"Text,Name,");
    database.AddField(text);
    database.AddField(PictureField());
    // The first value goes into the text field and the second into the picture field.
    const struct {
        const wchar_t* name;
        const wchar_t* picture;
    } records[] = {
        // Items are separated by commas and spaces: a colour is quoted.
        { L"S:[9, 9, 9]", L"\"S:[255, 0, 0]\" L:Sunset" },
        // A bracketed group before a reference: only the reference is kept.
        { L"", L"[1 2 3] \"S:[0, 0, 255]\"" },
        { L"", L"\"L:No such fill\"" },
        // A fill question's answer: an index of the table, which holds it.
        { L"", L"1" },
    };
    for (const auto& r : records) {
        CRecord record(2);
        record.SetAt(0, r.name);
        record.SetAt(1, r.picture);
        database.AddRecord(record);
    }
    const Bytes stored = Store(database);
    const CFillTable& fills = database.GetPictureFills();
    // Fills come in the order in which the records name them: the first record gives 0 and 1, the
    // second gives 2. The missing name and the plain index 1 add none.
    ASSERT_EQ(fills.GetCount(), 3);
    EXPECT_EQ(fills.GetEntryName(0), CString(L"S:[255, 0, 0]"));
    EXPECT_EQ(SolidColour(fills.GetAt(0)), RGB(255, 0, 0));
    EXPECT_EQ(fills.GetEntryName(1), CString(L"L:Sunset"));
    ASSERT_NE(fills.GetAt(1), nullptr);
    EXPECT_TRUE(*fills.GetAt(1) == sunset);
    // Equal by value but another object: the database holds its own copy of the gallery's fill, so
    // a change to the gallery table can't reach it.
    EXPECT_NE(fills.GetAt(1), linear->GetAt(linear->FindByName(L"Sunset")));
    EXPECT_EQ(fills.GetEntryName(2), CString(L"S:[0, 0, 255]"));
    // A text field naming a fill is no picture field.
    EXPECT_EQ(fills.FindByName(L"S:[9, 9, 9]"), -1);
    // The one message is for the missing name. Neither the plain index nor the reference in the
    // text field causes any.
    ASSERT_EQ(g_messages.size(), 1u);
    // The message names the reference first and then, on a new line, the whole picture value in
    // which it was found.
    EXPECT_EQ(g_messages[0], std::wstring(L"Missing fill: \"L:No such fill\" in record:\n\"L:No such fill\""));
    EXPECT_EQ(GetWizardFillTable(), &fills);

    CDatabase read;
    Load(read, stored);
    EXPECT_TRUE(read == database);
    // The fills are compared one by one, by name and by value, since the two databases hold
    // different objects.
    ASSERT_EQ(read.GetPictureFills().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.GetPictureFills().GetEntryName(i), fills.GetEntryName(i));
        EXPECT_TRUE(*read.GetPictureFills().GetAt(i) == *fills.GetAt(i));
    }
    // A copy holds copies of the picture fills.
    CDatabase copy(database);
    ASSERT_EQ(copy.GetPictureFills().GetCount(), 3);
    // Another address shows that the copy does not share the pointer, so each database can go
    // without taking the other's fill along.
    EXPECT_NE(copy.GetPictureFills().GetAt(0), fills.GetAt(0));
}

TEST_F(DatabaseTest, GalleryTablesFallBackToTheirBuiltInsAndKeepTheirFile)
{
    // No file: the built-in entry, and the file is written at once.
    CFillTable* linear = GetLinearFillTable();
    ASSERT_EQ(linear->GetCount(), 1);
    EXPECT_NE(dynamic_cast<QuarnGDI::CFillLinear*>(linear->GetAt(0)), nullptr);
    EXPECT_EQ(linear->GetEntryName(0), CString());
    const CString file = CConfigurableFromFile::GetFolder(L"FillsDir").GetPathName() + L"\\LinearFills";
    EXPECT_NE(::GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES);

    // Entries by name and by title; a saved table reads back.
    linear->Add(new QuarnGDI::CFillRadial, L"Gallery\\Warm Glow");
    // The title is what follows the backslash, and case does not matter in it: "warm glow" finds
    // entry 1. FindByName wants the whole name with its folder, so the same text gives -1 there.
    EXPECT_EQ(linear->FindByTitle(L"warm glow"), 1);
    EXPECT_EQ(linear->FindByName(L"warm glow"), -1);
    EXPECT_EQ(linear->FindByName(L"Gallery\\Warm Glow"), 1);
    // A null name changes the fill only; the entry keeps the name it had.
    linear->Replace(1, new QuarnGDI::CFillLinear, nullptr);
    EXPECT_EQ(linear->GetEntryName(1), CString(L"Gallery\\Warm Glow"));
    // An index of -1 appends. With two entries present the new one becomes number 2, which is what
    // the call returns.
    EXPECT_EQ(linear->InsertAt(-1, new QuarnGDI::CFillSolid(RGB(1, 1, 1)), L"Last"), 2);
    linear->Save();
    // Destroying the tables frees the one that the pointer refers to, so it must be fetched again
    // before use. The new table can have its three entries only from the file saved just before.
    DestroyFillTables();
    linear = GetLinearFillTable();
    ASSERT_EQ(linear->GetCount(), 3);
    EXPECT_EQ(linear->GetEntryName(2), CString(L"Last"));
    EXPECT_EQ(SolidColour(linear->GetAt(2)), RGB(1, 1, 1));
    linear->SetDefaults();
    EXPECT_EQ(linear->GetCount(), 1);

    // The wizards' own table starts empty; one lent is not deleted here.
    ReleaseWizardFillTable();
    EXPECT_EQ(GetWizardFillTable()->GetCount(), 0);
    CFillTable lent;
    // This table lives on the stack, so releasing it may only forget the pointer; deleting it
    // would damage the heap.
    SetWizardFillTable(&lent);
    EXPECT_EQ(GetWizardFillTable(), &lent);
    ReleaseWizardFillTable();
    // Asked with Has and not Get, because Get makes a new empty table when there is none, as the
    // check after the first release shows.
    EXPECT_FALSE(HasWizardFillTable());
}

TEST_F(DatabaseTest, TransparencyGalleriesHoldTheBuiltInTransparencies)
{
    // No file: the twelve built-ins as entries, "WizardTrans" a flat 50% after
    // them, and each file written at once with its class and base schemas.
    CTransTable* wizard = GetWizardTransTable();
    CTransTable* defaults = GetDefaultTransTable();
    ASSERT_EQ(defaults->GetCount(), 12);
    ASSERT_EQ(wizard->GetCount(), 13);
    // A sample of the twelve, one for each class. The lambdas capture nothing, so they fit a plain
    // function pointer.
    const struct {
        int index;
        bool (*kind)(const QuarnGDI::CFill*);
        const wchar_t* name;
    } entries[] = {
        { 0, [](const QuarnGDI::CFill* f) { return dynamic_cast<const QuarnGDI::CTransparencyNone*>(f) != nullptr; },
          L"No Transparency" },
        { 1, [](const QuarnGDI::CFill* f) { return dynamic_cast<const QuarnGDI::CTransparencyFlat*>(f) != nullptr; },
          L"Opacity 25%" },
        { 4, [](const QuarnGDI::CFill* f) { return dynamic_cast<const QuarnGDI::CTransparencyLinear*>(f) != nullptr; },
          L"Linear 1" },
        { 11, [](const QuarnGDI::CFill* f) { return dynamic_cast<const QuarnGDI::CTransparencyFractal*>(f) != nullptr; },
          L"Fractal 1" },
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_TRUE(e.kind(defaults->GetAt(e.index)));
        EXPECT_EQ(defaults->GetEntryName(e.index), CString(e.name));
    }
    EXPECT_EQ(wizard->GetEntryName(12), CString(L"50%"));
    // The wizards' extra entry is held against the built-in at index 2, so the test needs no
    // colour number of its own.
    EXPECT_EQ(SolidColour(wizard->GetAt(12)), SolidColour(defaults->GetAt(2)));

    const CString file = CConfigurableFromFile::GetFolder(L"FillsDir").GetPathName() + L"\\DefaultTrans";
    CFile stored;
    ASSERT_TRUE(stored.Open(file, CFile::modeRead));
    std::vector<BYTE> bytes(static_cast<size_t>(stored.GetLength()));
    stored.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    stored.Close();
    // The memory file reads straight from the vector's buffer and does not own it. The vector is
    // declared before the file and the archive, and so outlives both.
    CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&memory, CArchive::load);
    int classSchema = 0, baseSchema = 0, count = 0;
    // These three reads follow the order in the file: the class's schema, the base's schema, then
    // the number of entries. The entries after them are left unread.
    QCFF::SerializeSchema(ar, classSchema);
    QCFF::SerializeSchema(ar, baseSchema);
    QCFF::Serialize(ar, count);
    EXPECT_EQ(classSchema, 11);
    EXPECT_EQ(baseSchema, 10);
    EXPECT_EQ(count, 12);

    // What the user keeps reads back after the tables are made again.
    wizard->Remove(0);
    wizard->Save();
    DestroyTransTables();
    // Thirteen entries less the removed first one make 12, and "50%" moves from index 12 to 11.
    // The earlier pointers are dead since the tables were destroyed, so the table is fetched anew.
    EXPECT_EQ(GetWizardTransTable()->GetCount(), 12);
    EXPECT_EQ(GetWizardTransTable()->GetEntryName(11), CString(L"50%"));
    // TearDown destroys the fill tables only, so this test clears the transparency tables itself.
    DestroyTransTables();
}

TEST_F(DatabaseTest, FillDescriptionsNameSolidColoursAndGalleryEntries)
{
    GetRadialFillTable()->Add(new QuarnGDI::CFillRadial, L"Glow");
    // In a solid colour commas or spaces may separate the numbers, 256 wraps to 0 and x counts as
    // 0. The description is filled in when a colon follows the first letter, even if no fill is
    // found; "S" and "SS:" leave it alone.
    const struct {
        const wchar_t* text;
        bool found;
        COLORREF solid; // for solid fills
        bool described;
    } cases[] = {
        { L"S:[255, 0, 0]", true, RGB(255, 0, 0), true },
        { L"s:[256 1 2]", true, RGB(0, 1, 2), true },
        { L"S:[x, 7, 9]", true, RGB(0, 7, 9), true },
        { L"S:255,0,0", false, 0, true },
        { L"R:Glow", true, 0, true },
        { L"r:glow", false, 0, true },
        { L"Q:abc", false, 0, true },
        { L"B:picture", false, 0, true },
        { L"S", false, 0, false },
        { L"SS:[1, 2, 3]", false, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.text).GetString());
        CString description = L"before";
        std::unique_ptr<QuarnGDI::CFill> solid;
        QuarnGDI::CFill* fill = FillFromDescription(c.text, description);
        EXPECT_EQ(fill != nullptr, c.found);
        EXPECT_EQ(description, CString(c.described ? c.text : L"before"));
        // A solid fill is made for the caller, who must delete it, while a gallery fill belongs to
        // its table and must not be deleted. The letter is raised first because "s:" makes a solid
        // fill too.
        if (fill != nullptr && towupper(c.text[0]) == L'S') {
            solid.reset(fill);
            EXPECT_EQ(SolidColour(fill), c.solid);
        }
    }
}

TEST_F(DatabaseTest, TheDatabaseAsTextAndBack)
{
    const struct {
        const char* what;
        const wchar_t* text;
        std::vector<std::vector<std::wstring>> fields;  // descriptor, name, value
    } cases[] = {
        { "spaces before = go, after it stay", L"Name   = Ann\r\n", { { L"", L"Name", L" Ann" } } },
        { "a bracketed descriptor", L"[Text,Label,] Title=Hello", { { L"Text,Label,", L"Title", L"Hello" } } },
        { "a line that begins with =", L"=lone value\n", { { L"", L"", L"lone value" } } },
        { "a descriptor alone at the end is lost", L"Kept=1\r\n[F,Picture,]\r\n", { { L"", L"Kept", L"1" } } },
        { "a descriptor on a line of its own goes with the next name", L"[F,Picture,]\r\nKept=1",
          { { L"F,Picture,", L"Kept", L"1" } } },
        { "a name without =", L"  \t\r\nFlag\r\n\r\nOther=x", { { L"", L"Flag", L"" }, { L"", L"Other", L"x" } } },
        { "a descriptor cut by a line end", L"[Text, a \nName=v", { { L"Text, a", L"Name", L"v" } } },
        { "a text that ends inside brackets", L"A=1\n[Text", { { L"", L"A", L"1" } } },
        { "an empty text", L"", {} },
        { "blanks only", L" \r\n\t ", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDatabase database;
        // The database starts with a field and a record of its own, so each case also shows that
        // reading a text replaces the contents. An empty text must bring both counts down to 0.
        database.AddField(PictureField());
        database.AddRecord(Record(L"S:[1, 2, 3]"));
        TextToDatabase(c.text, database);
        ASSERT_EQ(database.GetFieldCount(), int(c.fields.size()));
        ASSERT_EQ(database.GetRecordCount(), c.fields.empty() ? 0 : 1);
        for (size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(database.GetField(int(i)).GetDescriptor(), CString(c.fields[i][0].c_str()));
            EXPECT_EQ(database.GetField(int(i)).GetName(), CString(c.fields[i][1].c_str()));
            EXPECT_EQ(database.GetRecord(0).GetStringCopyAt(int(i)), CString(c.fields[i][2].c_str()));
        }
        // Back to text and in again gives the same database.
        CDatabase again;
        // Databases are compared and not texts, because the text can change on the way: the spaces
        // before = in "Name   = Ann" are gone when it is written again.
        TextToDatabase(DatabaseToText(database), again);
        EXPECT_TRUE(again == database);
        if (c.fields.empty()) {
            EXPECT_EQ(DatabaseToText(database), CString());
        }
    }
    // A null character is part of a name (the fuzz target found a text
    // with one that never ended).
    CDatabase nulls;
    // The length is given because a plain pointer would end the string at the first null. The 8
    // characters are the 7 written and the literal's own end: a name with a null inside and the
    // value 1, then two nulls that form a second name without =.
    TextToDatabase(CString(L"A\0B=1\n\0", 8), nulls);
    ASSERT_EQ(nulls.GetFieldCount(), 2);
    EXPECT_EQ(nulls.GetRecord(0).GetStringCopyAt(0), CString(L"1"));
    CDatabase two;
    TextToDatabase(L"[Text,Name,] Name=Ann\r\nAge= 7", two);
    // Each line ends in CR LF when written, even the last, which had no line end. A field without
    // a descriptor gets no brackets, and the space after = stays part of the value.
    EXPECT_EQ(DatabaseToText(two), CString(L"[Text,Name,] Name=Ann\r\nAge= 7\r\n"));
}
