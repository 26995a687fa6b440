// The stroke-brush library of the user's "Brushes" folder (presets copied on
// the first start and when the installation is newer; names that become
// paths stay inside the library), the document's brush table through the
// document file, the stroke visitors and the stroke-fitting segment.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/file/KStorage.h"
#include "model/tables/brushes/ObjectStrokeBrushIDVisitor.h"
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"
#include "model/tables/brushes/ObjectStrokeBrushUpdateVisitor.h"
#include "model/tables/brushes/ObjectStrokePressureUpdateVisitor.h"
#include "model/tables/brushes/ParametricBezier.h"
#include "model/tables/brushes/StrokeBrushManager_App.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "model/tables/brushes/StrokeGroup_App.h"

#include <Common/FileName.h>
#include <Common/Registry.h>
#include <Kernel/ArchiveMaps.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/lines/PressureProfile.h>
#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>

#include <afx.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace stroke_brushes {

namespace fs = std::filesystem;

// Answers every message box with OK without showing one, so that no test waits for a user.
int HookMessage(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

// Makes a brush in memory with an even texture of 8 x 4 pixels at 24 bits. A different shade gives
// a different texture, so two brushes can be told apart by more than their label.
Kernel::CPtr<QuarnGDI::CStroke_Brush> MakeBrush(LPCTSTR label, BYTE shade = 40)
{
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(new QuarnGDI::CStroke_Brush);
    brush->SetLabel(label);
    Kernel::CPtr<QuarnGDI::CLtBitmap> texture(new QuarnGDI::CLtBitmap(8, 4, 24));
    // Fills whole scanlines, including bytes a row might have as padding. Here a row takes 8 x 3 =
    // 24 bytes and 4 rows take 96.
    std::fill(texture->GetBits(), texture->GetBits() + texture->GetBytesPerScanline() * 4, shade);
    brush->SetTexture(texture.Get());
    brush->SetRepeatAreas({ { 0, 1, true } });
    return brush;
}

// Gives null for an object without a stroke style, because a dynamic_cast answers null both for
// another class and for a null pointer. Tests use that null to tell plain objects from stroked
// ones.
QuarnGDI::CLineStyleStroke* StrokeOf(CFilledDo* pObject)
{
    return dynamic_cast<QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle());
}

// Builds a square with sides of 9000 whose upper left corner is at (at, at), so different values
// of at keep objects apart.
Kernel::CPtr<CPolyCurveDo> StrokedRect(int at, QuarnGDI::CStroke_Brush* pBrush)
{
    Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(at, at, at + 9000, at + 9000));
    object->SetLineStyle(QuarnGDI::CLineStyleStroke(2880), QuarnGDI::CLineStyle::MaskAll);
    // The style passed above is a temporary, so the brush is set on the style the object itself
    // holds. This only works after SetLineStyle, since StrokeOf would give null for any other kind
    // of line.
    StrokeOf(object.Get())->GetStroke().SetBrush(pBrush);
    return object;
}

// Runs body over an archive in memory with the pointer maps open.
template <class Body> void WithArchive(CFile& file, UINT mode, Body&& body)
{
    CArchive ar(&file, mode);
    // The maps have to know the archive before the body reads or writes objects through it.
    Persist::CArchiveMaps::Instance().OpenArchive(ar);
    try {
        body(ar);
    } catch (...) {
        // The maps are shared by the whole program, so this archive is taken out of them on
        // failure too, before it goes out of scope.
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
        // Abort closes the archive without throwing, where an ordinary Close could raise a second
        // exception while the first is being handled.
        ar.Abort();
        // Passed on, because a caller may count the exception as the expected refusal of damaged
        // input.
        throw;
    }
    // The maps let go of the archive while it is still open. Close then flushes its buffer, so the
    // file is complete when WithArchive returns.
    Persist::CArchiveMaps::Instance().CloseArchive(ar);
    ar.Close();
}

// Copies out what a memory file holds and leaves the file empty. It suits only files that
// allocated their own memory, as it frees the block itself.
std::string TakeBytes(CMemFile& file)
{
    // Read before Detach, after which the file has neither buffer nor length.
    const auto size = static_cast<size_t>(file.GetLength());
    BYTE* bytes = file.Detach();
    std::string copy(reinterpret_cast<const char*>(bytes), size);
    free(bytes);
    return copy;
}

// A drawing of one page with its first spread.
void Prepare(CVectrineDoc& doc)
{
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    doc.SetDocModel(model);
}

// Plays installation and user against each other: the machine's registry names the preset folder
// and its stamp, the user's registry remembers the stamp last copied, and the copies end up under
// the user area.
class StrokeBrushLibraryTest : public CoreTest
{
protected:
    QCRegistry& Machine() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine); }
    QCRegistry& User() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

    // An installation folder with a brush at its top and one in a category.
    void MakeInstallation(int stamp)
    {
        const fs::path installed = m_install.Native("Brushes");
        fs::create_directories(installed / "Artistic");
        for (const auto& [folder, name] : { std::pair { installed, "Marker" }, std::pair { installed / "Artistic", "Chalk" } }) {
            Kernel::CPtr<QuarnGDI::CStroke_Brush> brush = MakeBrush(CString(name));
            brush->SetFileName(Win(folder / (std::string(name) + ".vnr")));
            // The presets are real brush files, since Load has to read them back as brushes. A
            // failing ASSERT leaves only this helper, not the test that called it.
            ASSERT_TRUE(brush->SerializeFile(FALSE));
        }
        ASSERT_TRUE(Machine().Set(L"Directories", L"Brushes", Win(installed)));
        // A stamp of 0 is not written at all, which leaves a machine without the value.
        if (stamp != 0) {
            ASSERT_TRUE(Machine().Set(L"Install", L"Brushes Install Time", stamp));
        }
    }

    fs::path UserBrushes() const { return UserArea() / "Brushes"; }

    // Lies outside the user area, so it can also hold folders that the library must not touch.
    TestSupport::TempFolder m_install;
};

// The copy depends on comparing two stamps. On the first start the user's -1 is less than the
// machine's 0, so the presets are copied and 0 is stored; after that 0 meets 0 and nothing happens
// until the machine's stamp rises to 7.
TEST_F(StrokeBrushLibraryTest, TheFirstStartCopiesThePresetsAndTakesTheMachineStampOnce)
{
    // No stamp on the machine either: the user's absent one (-1) is older.
    MakeInstallation(0);
    StrokeBrushManager_App library;
    library.Load();
    ASSERT_TRUE(fs::is_regular_file(UserBrushes() / "Marker.vnr"));
    ASSERT_TRUE(fs::is_regular_file(UserBrushes() / "Artistic" / "Chalk.vnr"));
    // The default of -1 tells a stored 0 apart from a value that is not there.
    EXPECT_EQ(User().GetInt(L"Install", L"Brushes Install Time", -1), 0);
    EXPECT_EQ(library.GetCount(), 2);
    // Only the sub-folder counts as a group, listed by its full path. The brush at the top of the
    // library belongs to none.
    ASSERT_EQ(library.GetGroupNames().GetSize(), 1);
    EXPECT_EQ(library.GetGroupNames()[0], Win(UserBrushes() / "Artistic"));

    // The user changes a preset: the next start with the same stamp leaves
    // the folder alone.
    WriteText(UserBrushes() / "Marker.vnr", "the user's own");
    fs::remove(UserBrushes() / "Artistic" / "Chalk.vnr");
    StrokeBrushManager_App::InstallBrushes();
    EXPECT_EQ(ReadText(UserBrushes() / "Marker.vnr"), "the user's own");
    EXPECT_FALSE(fs::exists(UserBrushes() / "Artistic" / "Chalk.vnr"));

    // A newer installation brings back what was deleted and keeps what was changed.
    ASSERT_TRUE(Machine().Set(L"Install", L"Brushes Install Time", 7));
    // The stamp 7 is above the stored 0, so the copy runs again, but it fills gaps only: a file
    // that exists is not overwritten, whatever it contains.
    StrokeBrushManager_App::InstallBrushes();
    EXPECT_EQ(User().GetInt(L"Install", L"Brushes Install Time", -1), 7);
    EXPECT_TRUE(fs::is_regular_file(UserBrushes() / "Artistic" / "Chalk.vnr"));
    EXPECT_EQ(ReadText(UserBrushes() / "Marker.vnr"), "the user's own");

    // Without the folder the presets come again.
    fs::remove_all(UserBrushes());
    // Both stamps are 7 by now, so the missing folder alone is what brings the presets back.
    StrokeBrushManager_App::InstallBrushes();
    EXPECT_TRUE(fs::is_regular_file(UserBrushes() / "Marker.vnr"));
}

// Uses the machine registry of the real installation instead of one the test fills, so these tests
// need the application to be installed.
class InstalledBrushesTest : public CoreTest
{
protected:
    void SetUp() override
    {
        // The choice is made before CoreTest::SetUp runs, so that the base class finds it in
        // place.
        m_machineRegistry = TestSupport::Sandbox::MachineRegistry::Installed;
        CoreTest::SetUp();
    }
};

// Compares the installation's folder with the user's copy file by file, then starts a second time
// to show that nothing is written again.
TEST_F(InstalledBrushesTest, AFreshUserAreaGetsTheInstallationsPresetsEachWrittenOnce)
{
    QCRegistry& machine = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine);
    const int stamp = machine.GetInt(L"Install", L"Brushes Install Time", 0);
    ASSERT_GT(stamp, 0) << "the installation's registry holds the presets' stamp";
    // The registry holds the path in the application's own form, so it is converted before the
    // file system functions use it.
    const fs::path installed = VnToNativePath(machine.GetString(L"Directories", L"Brushes").GetString());
    ASSERT_TRUE(fs::is_directory(installed));

    StrokeBrushManager_App library;
    library.Load();
    const fs::path user = UserArea() / "Brushes";
    // Sets of relative paths make the two folders comparable: neither their different roots nor
    // the order of the directory walk matters.
    std::set<std::string> presets, copies;
    for (const auto& entry : fs::recursive_directory_iterator(installed))
        if (entry.is_regular_file())
            presets.insert(fs::relative(entry.path(), installed).string());
    for (const auto& entry : fs::recursive_directory_iterator(user))
        if (entry.is_regular_file())
            copies.insert(fs::relative(entry.path(), user).string());
    // Without a lower limit, two empty folders would count as a perfect copy.
    EXPECT_GE(presets.size(), 6u);
    EXPECT_EQ(copies, presets);
    EXPECT_EQ(library.GetCount(), static_cast<int>(presets.size())) << "every preset reads as a brush";
    EXPECT_GE(library.GetGroupNames().GetSize(), 2);
    EXPECT_EQ(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetInt(L"Install", L"Brushes Install Time", -1), stamp);

    // Written once: a second start rewrites neither the files nor the stamp.
    std::vector<fs::file_time_type> times;
    // The set is walked in sorted order both here and below, so times[i] belongs to the same file
    // in both loops.
    for (const std::string& copy : copies)
        times.push_back(fs::last_write_time(user / copy));
    StrokeBrushManager_App again;
    again.Load();
    size_t i = 0;
    for (const std::string& copy : copies)
        EXPECT_EQ(fs::last_write_time(user / copy), times[i++]) << copy;
    EXPECT_EQ(again.GetCount(), library.GetCount());
}

// Tries each name twice, as a category below the library and as a brush inside a category. An
// empty path in return means that the name was refused.
TEST_F(StrokeBrushLibraryTest, NamesThatWouldLeaveTheLibraryAreRefused)
{
    MakeInstallation(1);
    StrokeBrushManager_App library;
    library.Load();
    const CString root = Win(UserBrushes());
    const CString artistic = Win(UserBrushes() / "Artistic");
    struct Case {
        const wchar_t* name;
        bool accepted;
    };
    // Accepted names are a single plain path element. Refused are empty names, the dot names,
    // anything with a separator, and C:Escape, which Windows resolves against the current folder
    // of drive C instead of the library.
    const Case cases[] = {
        { L"Chalk", true },       { L"Soft Chalk 2", true }, { L"", false },       { L".", false },
        { L"..", false },         { L"a\\b", false },        { L"a/b", false },    { L"..\\Escape", false },
        { L"../Escape", false },  { L"C:Escape", false },    { L"\\Escape", false }, { L"/Escape", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.name).GetString());
        EXPECT_EQ(!library.MakeCategoryPath(root, c.name).IsEmpty(), c.accepted);
        EXPECT_EQ(!library.MakeBrushPath(artistic, c.name).IsEmpty(), c.accepted);
    }
    EXPECT_EQ(library.MakeBrushPath(artistic, L"Chalk"), artistic + L"\\Chalk.vnr");
    // Parents that are not the library or one of its categories.
    for (const CString& parent : { CString(), Win(UserArea()), root + L"\\..", root + L"\\Artistic\\..\\..", root + L"X" }) {
        // The last parent only shares the library's beginning, so a plain prefix comparison would
        // accept it. The one before starts inside the library, but its two steps up end in the
        // user area.
        SCOPED_TRACE(CStringA(parent).GetString());
        EXPECT_TRUE(library.MakeCategoryPath(parent, L"New").IsEmpty());
        EXPECT_TRUE(library.MakeBrushPath(parent, L"New").IsEmpty());
        EXPECT_FALSE(library.AddGroupName(parent));
        EXPECT_FALSE(library.DeleteCategory(parent));
    }
    EXPECT_FALSE(library.DeleteCategory(root)) << "the library folder is no category";
    // The refused deletions must have left both presets on disk.
    EXPECT_TRUE(fs::is_regular_file(UserBrushes() / "Marker.vnr"));
    EXPECT_TRUE(fs::is_regular_file(UserBrushes() / "Artistic" / "Chalk.vnr"));
    library.RemoveGroup(L"");
    EXPECT_EQ(library.GetGroupNames().GetSize(), 1) << "an empty name matches no category";
}

// Surrounds the category with things a careless deletion would also take, then checks each of them
// along with the list of names and the number of brushes.
TEST_F(StrokeBrushLibraryTest, DeletingACategoryRemovesExactlyItsOwnFolder)
{
    MakeInstallation(1);
    // A neighbour sharing the name's beginning, a sub-category and a link
    // out of the category to a folder of the user's.
    fs::create_directories(UserBrushes() / "Art");
    fs::create_directories(UserBrushes() / "Artistic" / "Fine");
    const fs::path outside = m_install.Native("keep");
    fs::create_directories(outside);
    WriteText(outside / "precious.txt", "keep me");
    // The user has no stamp yet, so -1 against 1 copies Chalk into the Artistic folder although
    // that folder already exists.
    StrokeBrushManager_App::InstallBrushes();
    // Windows allows this only with the right privilege or in developer mode; otherwise the call
    // throws and the test fails here.
    fs::create_directory_symlink(outside, UserBrushes() / "Artistic" / "link");
    StrokeBrushManager_App library;
    library.Load();
    const int before = library.GetCount();

    ASSERT_TRUE(library.DeleteCategory(Win(UserBrushes() / "Artistic")));
    EXPECT_FALSE(fs::exists(UserBrushes() / "Artistic"));
    EXPECT_TRUE(fs::is_directory(UserBrushes() / "Art"));
    EXPECT_TRUE(fs::is_regular_file(UserBrushes() / "Marker.vnr"));
    // The link itself goes with the category, but the folder it points to keeps its contents.
    EXPECT_EQ(ReadText(outside / "precious.txt"), "keep me");
    EXPECT_EQ(library.GetCount(), before - 1) << "the category's brush is forgotten";
    // The sub-category Fine leaves the list together with its parent, so Art is the only name
    // left.
    ASSERT_EQ(library.GetGroupNames().GetSize(), 1);
    EXPECT_EQ(library.GetGroupNames()[0], Win(UserBrushes() / "Art"));
}

// Adds names out of order and one of them twice, then follows the list through a rename and two
// removals.
TEST_F(StrokeBrushLibraryTest, CategoryNamesKeepOrderAndFollowRenames)
{
    MakeInstallation(1);
    StrokeBrushManager_App library;
    library.Load();
    const CString root = Win(UserBrushes());
    ASSERT_TRUE(library.AddGroupName(root + L"\\Calligraphy"));
    ASSERT_TRUE(library.AddGroupName(root + L"\\Calligraphy\\Fine"));
    ASSERT_TRUE(library.AddGroupName(root + L"\\Art"));
    // Adding a known name again succeeds, but the list below shows it once.
    ASSERT_TRUE(library.AddGroupName(root + L"\\Art"));
    // Cuts off the library's path and the backslash after it, so the expectations read as relative
    // names.
    const auto names = [&] {
        std::vector<CString> list;
        for (INT_PTR i = 0; i < library.GetGroupNames().GetSize(); ++i)
            list.push_back(library.GetGroupNames()[i].Mid(root.GetLength() + 1));
        return list;
    };
    EXPECT_EQ(names(), (std::vector<CString> { L"Art", L"Artistic", L"Calligraphy", L"Calligraphy\\Fine" }));
    // A rename reaches the names below it as well: Calligraphy\Fine becomes Pens\Fine without a
    // call of its own.
    library.RenameGroup(root + L"\\Calligraphy", root + L"\\Pens");
    EXPECT_EQ(names(), (std::vector<CString> { L"Art", L"Artistic", L"Pens", L"Pens\\Fine" }));
    library.RemoveGroup(root + L"\\Art");
    EXPECT_EQ(names(), (std::vector<CString> { L"Artistic", L"Pens", L"Pens\\Fine" })) << "a neighbour sharing the beginning stays";
    // Removing a category takes its sub-categories along, so one call removes two names here.
    library.RemoveGroup(root + L"\\Pens");
    EXPECT_EQ(names(), (std::vector<CString> { L"Artistic" }));
}

// Changes the labels in memory, saves, and reads the files with a second library, so the new
// labels can only have come from disk.
TEST_F(StrokeBrushLibraryTest, SaveAllWritesEveryBrushBackToItsFile)
{
    MakeInstallation(1);
    StrokeBrushManager_App library;
    library.SaveAll();  // before Load: nothing
    library.Load();
    for (auto it = library.Begin(); it != library.End(); ++it)
        static_cast<QuarnGDI::CStroke_Brush*>(it->second.Get())->SetLabel(L"Renamed");
    library.SaveAll();
    StrokeBrushManager_App reread;
    reread.Load();
    ASSERT_EQ(reread.GetCount(), 2);
    for (auto it = reread.Begin(); it != reread.End(); ++it)
        EXPECT_EQ(it->second->GetLabel(), CString(L"Renamed"));
}

// --- the document's table -------------------------------------------------------------

class DocumentBrushTableTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Keeps the hook that was there before, so that TearDown can put it back before the base
        // class is taken down.
        m_previousHook = VnSetMessageBoxHook(&HookMessage);
    }
    void TearDown() override
    {
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

// Follows one brush through three stages: saved with a document, read straight from the table
// inside the file, and found again in a reopened document. The unused brush sits in the same
// table, so only its lack of an object explains why it is missing later.
TEST_F(DocumentBrushTableTest, ADocumentSavesAndReloadsOnlyTheBrushesItsObjectsUse)
{
    const CString path = Win(m_folder.Native("brushes.vnd"));
    Kernel::CPtr<QuarnGDI::CStroke_Brush> used = MakeBrush(L"Used", 90), unused = MakeBrush(L"Unused");
    // The used brush carries a vector description too, which travels with it.
    {
        Q2DCurve leaf;
        leaf.AddRect(CRect(0, 200, 1000, 800));
        QuarnGDI::CFillLinear graded;
        graded.SetDefaultControls(CRect(0, 0, 1, 1));
        const QuarnGDI::CTransparencyFlat half(128);
        QuarnGDI::CStrokeVectorDesc desc;
        // The matrix scales the leaf by 0.001 to the unit square used by the gradient: its
        // rectangle from (0, 200) to (1000, 800) becomes (0, 0.2) to (1, 0.8).
        desc.Add(QuarnGDI::CStrokeVectorItem(
            { QuarnGDI::CStrokeVectorItem::MakeCurve(leaf, Q2DLtGeneral(0.001, 0, 0, 0, 0.001, 0)) }, graded, &half));
        used->SetVectorDesc(&desc);
    }
    {
        // The document lives only in this block, so it is gone before the file is opened again
        // below.
        CVectrineDoc doc;
        Prepare(doc);
        StrokeBrushManager_Doc& table = doc.GetStrokeBrushes();
        ASSERT_TRUE(table.Add(used.Get()));
        ASSERT_TRUE(table.Add(unused.Get()));
        // Two objects share the brush, one inside a group.
        CBaseDoVector members { StrokedRect(20000, used.Get()) };
        Kernel::CPtr<CGroupDo> group = new CGroupDo(members, 0);
        doc.GetSpread(0)->AddObject(StrokedRect(1000, used.Get()).Get());
        doc.GetSpread(0)->AddObject(group.Get());
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    // The file's own table holds the used brush alone.
    {
        CKStorage root(path, CKStorage::modeOpen);
        CKStorage tables(root, L"Tables", CKStorage::modeOpen);
        ASSERT_TRUE(tables.IsOpen());
        CArchive* pArchive = tables.OpenArchive(L"Brushes", nullptr, CKStorage::modeOpen, true);
        ASSERT_NE(pArchive, nullptr);
        StrokeBrushManager_Doc stored;
        // The same order as in WithArchive: the maps open before the table is read and close
        // before the archive does.
        Persist::CArchiveMaps::Instance().OpenArchive(*pArchive);
        stored.Serialize(*pArchive, nullptr);
        Persist::CArchiveMaps::Instance().CloseArchive(*pArchive);
        CKStorage::CloseArchive(pArchive);
        ASSERT_EQ(stored.GetCount(), 1);
        // Asserted because the next lines go through the pointer.
        ASSERT_NE(stored.GetBrush(used->GetID()), nullptr);
        EXPECT_TRUE(*stored.GetBrush(used->GetID()) == *used);
        EXPECT_TRUE(stored.GetBrush(used->GetID())->HasVectorDesc());
    }
    CVectrineDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    StrokeBrushManager_Doc& table = reopened.GetStrokeBrushes();
    ASSERT_EQ(table.GetCount(), 1);
    QuarnGDI::CStroke_Brush* pKept = table.GetBrush(used->GetID());
    ASSERT_NE(pKept, nullptr);
    // Compared by value, as the reopened document has an object of its own with the same identity.
    EXPECT_TRUE(*pKept == *used);
    EXPECT_EQ(pKept->GetManager(), &table);
    // Every stroke shares the table's brush.
    CObjectStrokeBrushIDVisitor ids;
    ids.VisitDocument(&reopened);
    // Counts identities, not strokes: two objects with one brush make 1.
    EXPECT_EQ(ids.GetCount(), 1);
    // A small visitor that notes each stroke's brush pointer, so that sharing can be told from
    // having equal copies.
    struct CStrokes : CObjectStrokeBrushVisitorBase {
        std::vector<QuarnGDI::CStroke_Brush*> brushes;
        void VisitStrokeObject(CFilledDo*, QuarnGDI::CLineStyleStroke* pStyle) override
        {
            brushes.push_back(pStyle->GetStroke().GetBrush());
        }
    } strokes;
    strokes.VisitDocument(&reopened);
    // Both entries must be the very address the table holds. Two entries also mean that the stroke
    // inside the group was reached.
    EXPECT_EQ(strokes.brushes, (std::vector<QuarnGDI::CStroke_Brush*> { pKept, pKept }));
}

// Stored without a document there are no objects that could use the brush, so it is left out.
TEST_F(DocumentBrushTableTest, ATableWithoutUsedBrushesStoresACountOfZeroAndNothingElse)
{
    StrokeBrushManager_Doc table;
    table.Add(MakeBrush(L"Unused").Get());
    CMemFile file;
    WithArchive(file, CArchive::store, [&](CArchive& ar) { table.Serialize(ar, nullptr); });
    // Eight zero bytes are two integers of four bytes: the schema at 0 and the count at 4, the
    // same places the next test overwrites.
    EXPECT_EQ(TakeBytes(file), std::string(8, '\0'));
}

// Writes one good table and damages copies of it in one place each, so each refusal can be traced
// to a single cause.
TEST_F(DocumentBrushTableTest, DamagedOrNewerTablesAreRefused)
{
    // A table holding one brush, as written.
    CVectrineDoc doc;
    Prepare(doc);
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush = MakeBrush(L"One");
    doc.GetStrokeBrushes().Add(brush.Get());
    doc.GetSpread(0)->AddObject(StrokedRect(1000, brush.Get()).Get());
    CMemFile file;
    // The document is passed along so that its one object marks the brush as used. Without it the
    // table would be stored empty.
    WithArchive(file, CArchive::store, [&](CArchive& ar) { doc.GetStrokeBrushes().Serialize(ar, &doc); });
    const std::string good = TakeBytes(file);
    // The header alone takes 8 bytes, so anything longer shows that a brush was written.
    ASSERT_GT(good.size(), 8u);
    // Replaces four bytes of a copy, lowest byte first, as the archive stores an int: 0x7FFFFFFF
    // becomes FF FF FF 7F. The good bytes stay unchanged for the next case.
    const auto withInt = [&](size_t at, int value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
    };
    // The null brush keeps the 8-byte header with a count of 1 and adds two zero bytes, the tag
    // MFC archives write for a null object.
    const Case cases[] = {
        { "as written", good, true },
        { "a newer schema", withInt(0, 1), false },
        { "a negative schema", withInt(0, -1), false },
        { "a negative count", withInt(4, -1), false },
        { "a count beyond the bytes left", withInt(4, 0x7FFFFFFF), false },
        { "more brushes than written", withInt(4, 2), false },
        { "cut short", good.substr(0, good.size() - 3), false },
        { "a null brush", withInt(4, 1).substr(0, 8) + std::string(2, '\0'), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Attached to the case's own bytes, which the file neither copies nor frees. The cast is
        // acceptable because the archive only loads from them.
        CMemFile input(reinterpret_cast<BYTE*>(const_cast<char*>(c.bytes.data())), static_cast<UINT>(c.bytes.size()));
        StrokeBrushManager_Doc table;
        bool reads = true;
        try {
            WithArchive(input, CArchive::load, [&](CArchive& ar) { table.Serialize(ar, nullptr); });
        } catch (CException* e) {
            // MFC throws its exceptions as pointers, so the handler has to release them. Only
            // these count as a refusal; any other exception fails the test.
            e->Delete();
            reads = false;
        }
        EXPECT_EQ(reads, c.reads);
        if (c.reads) {
            ASSERT_EQ(table.GetCount(), 1);
            EXPECT_TRUE(*table.GetBrush(brush->GetID()) == *brush);
        }
    }
}

// Shows who keeps a brush: the table adopts the first object of an identity, keeps it while others
// hold it too, and clears its manager when the table ends.
TEST_F(DocumentBrushTableTest, BrushesThatObjectsHoldStayUntilTheyAreLetGo)
{
    // Held by pointer so that the test can end the table while the brush lives on.
    auto table = std::make_unique<StrokeBrushManager_Doc>();
    Kernel::CPtr<QuarnGDI::CStroke_Brush> brush = MakeBrush(L"Held");
    EXPECT_FALSE(table->Add(nullptr));
    EXPECT_TRUE(table->Add(brush.Get()));
    // Another object of the same identity is not stored.
    Kernel::CPtr<QuarnGDI::CStroke_Brush> twin(new QuarnGDI::CStroke_Brush(*brush));
    // True means that the identity is in the table, not that this object was taken. The twin keeps
    // no manager.
    EXPECT_TRUE(table->Add(twin.Get()));
    EXPECT_EQ(table->Get(brush->GetID()), brush.Get());
    EXPECT_EQ(twin->GetManager(), nullptr);

    EXPECT_TRUE(table->Remove(brush->GetID())) << "held elsewhere: kept";
    EXPECT_EQ(table->GetCount(), 1);
    // False is the answer for an identity the table does not know, whereas a known brush that is
    // kept answers true.
    EXPECT_FALSE(table->Remove(QCCryptoID::Create()));
    table.reset();
    EXPECT_EQ(brush->GetManager(), nullptr) << "the table's end lets its brushes go";

    StrokeBrushManager_Doc second;
    // The temporary pointer ends with this statement, leaving the table as the only holder.
    second.Add(MakeBrush(L"Alone").Get());
    // Copied before the removal, since the map entry it comes from is about to disappear.
    const QCCryptoID alone = second.Begin()->first;
    EXPECT_TRUE(second.Remove(alone));
    EXPECT_EQ(second.GetCount(), 0);
}

// Writes a group as an object and reads it back, checking identity, label and members.
TEST_F(DocumentBrushTableTest, ALibraryGroupRoundTripsThroughAnArchive)
{
    Kernel::CPtr<StrokeGroup_App> group(new StrokeGroup_App);
    group->SetLabel(L"Artistic");
    const QCCryptoID a = QCCryptoID::Create(), b = QCCryptoID::Create();
    group->AddMember(a);
    group->AddMember(b);
    // A member added twice is kept once, at the place where it was first added.
    group->AddMember(a);
    CMemFile file;
    WithArchive(file, CArchive::store, [&](CArchive& ar) { ar.WriteObject(group.Get()); });
    std::string bytes = TakeBytes(file);
    // The archive stores the class name in front of the object. Renaming the class would therefore
    // make existing archives unreadable.
    EXPECT_NE(bytes.find("StrokeGroup_App"), std::string::npos);
    CMemFile input(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    Kernel::CPtr<StrokeGroup_App> read;
    WithArchive(input, CArchive::load, [&](CArchive& ar) {
        // ReadObject checks the class it finds against the one requested and throws if they do not
        // fit, so the cast can rely on the type.
        read = static_cast<StrokeGroup_App*>(ar.ReadObject(RUNTIME_CLASS(StrokeGroup_App)));
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetID(), group->GetID());
    EXPECT_EQ(read->GetLabel(), CString(L"Artistic"));
    EXPECT_EQ(read->GetMembers(), (std::vector<QCCryptoID> { a, b }));
}

// --- visitors ---------------------------------------------------------------------------

TEST_F(DocumentBrushTableTest, VisitorsReachStrokesInsideGroups)
{
    CVectrineDoc doc;
    Prepare(doc);
    Kernel::CPtr<QuarnGDI::CStroke_Brush> old = MakeBrush(L"Old"), other = MakeBrush(L"Other"), fresh = MakeBrush(L"New");
    CBaseDoVector members { StrokedRect(1000, old.Get()), StrokedRect(20000, old.Get()) };
    Kernel::CPtr<CGroupDo> group = new CGroupDo(members, 0);
    Kernel::CPtr<CPolyCurveDo> lone = StrokedRect(40000, other.Get());
    // An object with an ordinary line, which the visitors have to pass over.
    Kernel::CPtr<CPolyCurveDo> plain = ObjectsTest::MakeRect(CRect(0, 0, 100, 100), 200);
    doc.GetSpread(0)->AddObject(group.Get());
    doc.GetSpread(0)->AddObject(lone.Get());
    doc.GetSpread(0)->AddObject(plain.Get());

    CObjectStrokeBrushIDVisitor ids;
    ids.VisitDocument(&doc);
    // Old is used twice and counts once, Other makes two. Fresh is on no object yet and does not
    // count.
    EXPECT_EQ(ids.GetCount(), 2);
    EXPECT_TRUE(ids.Contains(old->GetID()));
    EXPECT_TRUE(ids.Contains(other->GetID()));

    CObjectStrokeBrushUpdateVisitor update(old->GetID(), fresh.Get());
    update.VisitDocument(&doc);
    EXPECT_TRUE(update.IsChanged());
    // The group's members are looked at through the group itself, which shows that they were
    // changed in place.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(StrokeOf(static_cast<CFilledDo*>(group->GetAt(i)))->GetStroke().GetBrush(), fresh.Get());
    EXPECT_EQ(StrokeOf(lone.Get())->GetStroke().GetBrush(), other.Get());
    // An identity that no stroke uses replaces nothing, and IsChanged stays false.
    CObjectStrokeBrushUpdateVisitor none(QCCryptoID::Create(), fresh.Get());
    none.VisitDocument(&doc);
    EXPECT_FALSE(none.IsChanged());

    QuarnGDI::CStroke_Pressure pressure;
    QuarnGDI::CPressureProfile profile;
    profile.StartCurve({ 0, 0.1 });
    // The control points coincide with the ends, so this cubic runs straight from 0.1 to 1
    // although it is no line segment.
    profile.AddCubic({ 0, 0.1 }, { 1, 1 }, { 1, 1 });
    pressure.SetPressure(&profile);
    // Takes no identity to look for: each stroke gets the new pressure, whichever brush it has.
    CObjectStrokePressureUpdateVisitor pressing(&pressure);
    pressing.VisitDocument(&doc);
    EXPECT_TRUE(pressing.IsChanged());
    EXPECT_TRUE(StrokeOf(lone.Get())->GetStroke().GetPressure() == pressure);
    EXPECT_TRUE(StrokeOf(static_cast<CFilledDo*>(group->GetAt(0)))->GetStroke().GetPressure() == pressure);
}

// Runs the visitor over a new document for each case, so no object of one case can influence the
// next.
TEST_F(DocumentBrushTableTest, TheInterfaceVisitorFindsTheFirstStrokeAndWhetherTheyDiffer)
{
    Kernel::CPtr<QuarnGDI::CStroke_Brush> one = MakeBrush(L"One"), two = MakeBrush(L"Two");
    struct Case {
        const char* what;
        std::vector<Kernel::CPtr<CPolyCurveDo>> objects;
        bool mixed;
    };
    // Has the same brush as its neighbour, so only the line fill can make that case mixed.
    Kernel::CPtr<CPolyCurveDo> otherFill = StrokedRect(3000, one.Get());
    otherFill->SetLineFill(QuarnGDI::CFillSolid(RGB(0, 0, 255)));
    const Case cases[] = {
        { "no strokes", { ObjectsTest::MakeRect(CRect(0, 0, 10, 10), 100) }, false },
        { "one brush and fill", { StrokedRect(1000, one.Get()), StrokedRect(2000, one.Get()) }, false },
        { "another brush", { StrokedRect(1000, one.Get()), StrokedRect(2000, two.Get()) }, true },
        { "another line fill", { StrokedRect(1000, one.Get()), otherFill }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVectrineDoc doc;
        Prepare(doc);
        for (const auto& object : c.objects)
            doc.GetSpread(0)->AddObject(object.Get());
        CObjectStrokeBrushUIVisitor visitor;
        visitor.VisitDocument(&doc);
        EXPECT_EQ(visitor.IsMixed(), c.mixed);
        // Within a case the objects are all stroked or all plain, so the first one speaks for the
        // rest.
        const bool stroked = StrokeOf(c.objects.front().Get()) != nullptr;
        // The walk goes from the last object to the first.
        EXPECT_EQ(visitor.GetFirst(), stroked ? static_cast<CFilledDo*>(c.objects.back().Get()) : nullptr);
    }
}

// The segment covers only a part of the curve's parameters, here 0.2 to 0.6. Samples outside that
// range must not count, however far away they are.
TEST(ParametricBezierTest, TheLargestDeviationAndItsFirstSample)
{
    ParametricBezier segment(0.2, 0.6);
    // A straight segment along x from 0 to 400.
    segment.SetPoints({ 0, 0 }, { 400.0 / 3, 0 }, { 800.0 / 3, 0 }, { 400, 0 });
    CArray<CPoint> points;
    CArray<double> parameters;
    for (const auto& [t, y] : std::vector<std::pair<double, int>> { { 0.1, 900 }, { 0.2, 3 }, { 0.3, 7 }, { 0.4, 7 }, { 0.6, 2 }, { 0.7, 900 } }) {
        // Places each sample directly above its point on the segment, so its distance is simply y.
        // For t = 0.3 that is 0.1 / 0.4 x 400 = 100, with 0.5 added for rounding. The 900s belong
        // to t = 0.1 and 0.7, outside the range.
        points.Add(CPoint(static_cast<int>((t - 0.2) / 0.4 * 400 + 0.5), y));
        parameters.Add(t);
    }
    int index = -1;
    EXPECT_EQ(segment.MaxDeviation(points, parameters, index), 7);
    EXPECT_EQ(index, 2) << "the first sample reaching the largest distance";

    // No sample falls between 0.8 and 0.9, so the distance is 0 although the point lies far from
    // the curve.
    ParametricBezier outside(0.8, 0.9);
    outside.SetPoints({ 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 });
    CArray<double> early;
    early.Add(0.1);
    CArray<CPoint> one;
    one.Add(CPoint(500, 500));
    // Set back to -1 so that the 0 expected below must have been written by the call.
    index = -1;
    EXPECT_EQ(outside.MaxDeviation(one, early, index), 0);
    EXPECT_EQ(index, 0);
}

} // namespace stroke_brushes
