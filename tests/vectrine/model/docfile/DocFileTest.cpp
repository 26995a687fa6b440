/*
 * Saves drawings as compound files in a temporary folder, opens them again and compares the
 * contents, the version, the messages shown and the bytes left on disk. A test starts from
 * MakeDrawing and either saves the document or has WriteFixture write it as a chosen version or
 * with chosen damage. A hook collects message boxes in Messages, which a test must clear between
 * cases if it checks them. Documents keep their file open while they live, so some tests destroy
 * one before reading its file. The shared bitmap table belongs to the whole process and is emptied
 * by the tests that use it.
 */
#include "DocFileTestSupport.h"

#include "Vectrine/DocFileRes.h"

#include "model/animation/AnimationInfo.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/animation/SerializeUsedBitmapsVisitor.h"
#include "model/pictures/DIBitmap.h"
#include "model/objects/CombineDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/colour/LinkedColour.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/selection/Selection.h"
#include "model/base/Curve.h"
#include "model/colour/RefColour.h"
#include "model/fills/WinDEFillSolid.h"
#include "model/objects/PolyCurveDo.h"
#include "model/tables/oldstyles/OldLineStyles.h"

#include <Common/FFStorage.h>
#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <TestSupport/FaultyStorage.h>
#include <TestSupport/Programs.h>
#include <vntext.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace DocFileTest;
using TestSupport::Bytes;

namespace {

// A drawing object whose record cannot be written, as on a full disk.
class CUnwritableDo : public CPolyCurveDo
{
    // Gives the class a runtime class of its own, which the archive needs to write it as an
    // object.
    DECLARE_SERIAL(CUnwritableDo)
public:
    void Serialize(CArchive& ar) override
    {
        // Fails on storing alone. The archive calls Serialize after it has written the class of
        // the object, so the exception comes in the middle of a stream, with earlier parts already
        // out.
        if (ar.IsStoring())
            AfxThrowFileException(CFileException::diskFull);
        CPolyCurveDo::Serialize(ar);
    }
};
IMPLEMENT_SERIAL(CUnwritableDo, CPolyCurveDo, 1)

// A curve written as the versions before the current model wrote it: curve
// schema 12 over a filled part of schema 17 (an older line style, an
// evaluator fill, no transparency) and an older curve list of 1/1440 inch.
class COlderCurveDo : public CPolyCurveDo
{
public:
    // The archive writes the class that this function names. Answering with CPolyCurveDo makes the
    // record look like an ordinary curve, so the reader creates a CPolyCurveDo and must understand
    // the older contents by their schema.
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CPolyCurveDo); }
    void Serialize(CArchive& ar) override
    {
        // Both schema numbers stand in front, the curve's before that of the filled part, and the
        // parts follow in the order in which the reader takes them.
        ar << DWORD(12) << DWORD(17);
        CBaseDo::Serialize(ar);
        CLsSolid line;
        // 40 twentieths of a point, at 1440 to the inch. In document units, 72000 to the inch,
        // that is 40 x 50 = 2000, the width the test expects after loading.
        line.SetWidth(40);
        line.SetColour(CRefColour(RGB(255, 0, 0), nullptr));
        ar.WriteObject(&line);
        WinDEFillSolid fill(CRefColour(RGB(0, 0, 255), nullptr));
        ar.WriteObject(&fill);
        // The empty slot of the transparency, which the older record still has to contain.
        ar.WriteObject(nullptr);
        ar << DWORD(0);
        CCurveList curves;
        auto* triangle = new CCurve;
        triangle->MoveTo(0, 0);
        // One inch across and half an inch up: 1440 x 50 = 72000 and 720 x 50 = 36000, the bounds
        // expected after loading.
        triangle->LineTo(1440, 0);
        triangle->LineTo(0, 720);
        triangle->Close();
        curves.Add(triangle);
        curves.Serialize(ar);
        ar << DWORD(1);
    }
};

// The frames of two previews hold the same pictures and delays.
void ExpectSameFrames(const CAnimationInfo& a, const CAnimationInfo& b)
{
    // Asserted first, because the loop below indexes both lists with the count of one of them.
    ASSERT_EQ(a.GetFrameCount(), b.GetFrameCount());
    for (UINT i = 0; i < a.GetFrameCount(); ++i) {
        SCOPED_TRACE(i);
        IMGBITMAPHANDLE x, y;
        // Handles are initialised before the library fills them in.
        ImgInitBitmapHandle(&x);
        ImgInitBitmapHandle(&y);
        ASSERT_EQ(ImgGetBitmapListItem(a.GetFrames(), i, &x), IMG_SUCCESS);
        ASSERT_EQ(ImgGetBitmapListItem(b.GetFrames(), i, &y), IMG_SUCCESS);
        // The row comparison below takes three bytes a pixel, so both pictures must have 24 bits
        // before it means anything.
        ASSERT_EQ(x.BitsPerPixel, 24);
        ASSERT_EQ(y.BitsPerPixel, 24);
        ASSERT_EQ(x.Width, y.Width);
        ASSERT_EQ(x.Height, y.Height);
        EXPECT_EQ(x.Delay, y.Delay);
        // Compares row by row and just the 3 x width bytes that hold pixels, so filler at the end
        // of a row cannot make equal pictures differ.
        for (LONG row = 0; row < x.Height; ++row)
            EXPECT_EQ(std::memcmp(ImgGetRow(&x, row), ImgGetRow(&y, row), size_t(3 * x.Width)), 0) << "row " << row;
    }
}

// Copies the frames so that they outlast the document they come from. The caller gets the new list
// and must pass it on; the tests hand it to SetFrames.
HIMGBITMAPLIST CopyFrames(const CAnimationInfo& info)
{
    HIMGBITMAPLIST copy = nullptr;
    EXPECT_EQ(ImgCopyBitmapListItems(&copy, info.GetFrames(), 0, info.GetFrameCount()), IMG_SUCCESS);
    return copy;
}

// Diverts message boxes to Messages for the length of a test and provides an empty folder. Paths
// come in two spellings: PathOf for the document functions, NativeOf for direct access to the
// file.
class DocFileTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // Messages outlive a test, so the list is emptied here; otherwise a leftover would count
        // against the next test.
        Messages::Shown().clear();
        m_previousHook = VnSetMessageBoxHook(&Messages::Hook);
    }
    void TearDown() override
    {
        // Restores the hook that was set before, so the test's hook does not stay behind for other
        // fixtures.
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

    CString PathOf(const char* name) const { return Win(m_folder.Native(name)); }
    std::string NativeOf(const char* name) const { return m_folder.Native(name); }

    static bool Open(CVectrineDoc& doc, const CString& path) { return doc.OnOpenDocument(path) != FALSE; }

    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

// Goes round twice: the second file is written from a loaded document, and its contents are
// compared with the first document rather than with the loaded one. A loss in either pass
// therefore shows.
TEST_F(DocFileTest, SaveThenOpenGivesTheSameDrawing)
{
    std::unique_ptr<CVectrineDoc> saved = MakeDrawing();
    // Guards the test itself: with fewer spreads the comparison would say little about their order
    // and number.
    ASSERT_GE(saved->GetSpreadCount(), 3);
    const CString path = PathOf("plan.vnd");
    ASSERT_TRUE(saved->OnSaveDocument(path));
    // A successful save clears the modified flag, and opening must not set it again, as the check
    // further down shows.
    EXPECT_FALSE(saved->IsModified());

    CVectrineDoc opened;
    ASSERT_TRUE(Open(opened, path));
    EXPECT_TRUE(Messages::Shown().empty());
    // The version that saving writes; a version loaded from an older file becomes 25 as well once
    // the document is saved.
    EXPECT_EQ(opened.GetFileVersion(), 25u);
    EXPECT_EQ(opened.GetOrigin(), CVectrineDoc::OriginNative);
    EXPECT_FALSE(opened.IsModified());
    ExpectSameDrawing(*saved, opened);
    EXPECT_EQ(opened.GetSpread(0)->GetLayerCount(), 2);
    EXPECT_EQ(ObjectCount(opened), ObjectCount(*saved));

    // Saved again, the file reads the same: nothing is lost on the way round.
    const CString again = PathOf("again.vnd");
    ASSERT_TRUE(opened.OnSaveDocument(again));
    CVectrineDoc reopened;
    ASSERT_TRUE(Open(reopened, again));
    ExpectSameDrawing(*saved, reopened);
}

TEST_F(DocFileTest, OutsideReadersFindTheRootInOrderTheSummaryAndTheHeader)
{
    // Two pages and the title set below return in the summary line that the script prints.
    std::unique_ptr<CVectrineDoc> doc = MakeDrawing(2);
    doc->SetTitle(L"Plan");
    ASSERT_TRUE(doc->OnSaveDocument(PathOf("plan.vnd")));
    // The root's elements in the order written (olefile lists storages with
    // their streams), the summary, and the "DocInfo" header decoded by the
    // block layout with Python's own zlib.
    const std::string script = R"(
import olefile, struct, sys, zlib
ole = olefile.OleFileIO(sys.argv[1])
print(' '.join(sorted(e.name for e in ole.root.kids)))
m = ole.get_metadata()
print(m.title.decode(), m.num_pages, m.revision_number.decode(), m.creating_application.decode(), m.author is not None, len(m.thumbnail) > 40)
raw = ole.openstream('DocInfo').read()
data = b''
while raw:
    size, flags = struct.unpack_from('<HH', raw, 0)
    packed, unpacked, kind, level = struct.unpack_from('<IIHH', raw, 20)
    block = zlib.decompress(raw[size:size + packed])
    assert len(block) == unpacked and flags & 0x8000 and raw[4:19] == b'CompressionFile'
    data += block
    raw = raw[size + packed:]
tag, magic, version = struct.unpack_from('<HII', data, 0)
print(tag, hex(magic), version)
)";
    std::string output;
    if (TestSupport::RunProgram({ "/usr/bin/python3", "-c", script, NativeOf("plan.vnd") }, &output) != 0)
        GTEST_SKIP() << "python3 with olefile is not available: " << output;
    // The directory of a compound file is kept by name, so the elements are
    // listed in that order whatever order they were written in.
    const std::string expected = "\x05SummaryInformation Animation Connection Database DocInfo DrawingScale Preview Spreads Story Tables\n"
                                 "Plan 2 1 Quarn Vectrine 8.0 True True\n"
                                 "0 0xc302855d 25\n";
    // The last printed line is the start of the unpacked header: a two-byte tag of 0, then the
    // magic number and the version 25 as four-byte values, low byte first.
    EXPECT_EQ(output, expected);
}

TEST_F(DocFileTest, VersionsLoadAsTheRulesSay)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(2);
    // A case gives the version and program name to store, the version the document must then
    // report, and the message if it is refused. A null name keeps the fixture's own, and message 0
    // means that none may appear.
    const struct {
        DWORD stored;
        const wchar_t* appName;
        unsigned readAs; // 0: refused
        int message;
    } cases[] = {
        { 17, nullptr, 17, 0 },  { 18, nullptr, 18, 0 },     { 20, nullptr, 20, 0 }, { 21, nullptr, 21, 0 },
        { 23, nullptr, 23, 0 },  { 24, nullptr, 24, 0 },     { 25, nullptr, 25, 0 },
        // Early headers counted from 0: 10 is the twentieth version.
        { 10, nullptr, 20, 0 },
        // Older than the current model: the older document style and colour table.
        { 11, nullptr, 11, 0 }, { 0xFFFF, nullptr, 10, 0 }, { 16, nullptr, 16, 0 },
        // The third generation holds the older style where this one has the model.
        { 25, L"Quarn Vectrine 3.0", 0, 400 },
        // Newer than this program.
        { 26, nullptr, 0, 400 },
        // Another program that names its version.
        { 26, L"Other Draw 2", 0, 175 },
        { 26, L"Other Draw", 0, 400 },
    };
    // One file name serves the whole table, so a case overwrites the file of the one before it.
    // The program name changes the verdict on version 26: one that ends in its own version number
    // gives message 175, one without gives 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.stored << " app " << (c.appName ? CStringA(c.appName).GetString() : "own"));
        Messages::Shown().clear();
        Fixture fixture;
        fixture.version = c.stored;
        if (c.appName)
            fixture.appName = c.appName;
        const CString path = PathOf("version.vnd");
        WriteFixture(path, *source, fixture);
        // Taken before opening and compared at the end, to show that neither a successful nor a
        // refused opening writes to the file.
        const std::vector<char> before = ReadFile(NativeOf("version.vnd"));
        CVectrineDoc doc;
        const bool opened = Open(doc, path);
        EXPECT_EQ(opened, c.readAs != 0);
        if (opened) {
            EXPECT_EQ(doc.GetFileVersion(), c.readAs);
            EXPECT_TRUE(Messages::Shown().empty());
            // The last argument follows the version as read, not as stored: a stored 10 is read as
            // 20 and is compared with false.
            ExpectSameDrawing(*source, doc, c.readAs >= 21);
        } else {
            // Comparing the whole list also demands that exactly one message was shown, not merely
            // that this one was among them.
            EXPECT_EQ(Messages::Ids(), std::vector<int>{ c.message });
            EXPECT_EQ(ObjectCount(doc), 0);
        }
        EXPECT_EQ(ReadFile(NativeOf("version.vnd")), before);
    }
}

// Files before the current model hold the older document style, and before
// the colour scheme the older colour table; each opens, saves as a current
// document, and that reopens equal.
TEST_F(DocFileTest, OlderVersionsSaveAsCurrentDocumentsThatReopenEqual)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(2);
    // Leaves one known colour in the table, so the first entry of the older colour table can be
    // recognised after loading.
    source->GetColourTable().RemoveAll();
    source->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(10, 20, 30)));
    // The scheme name shows which route was taken: version 11 ends with "Untitled", version 12
    // with "Older", and 16 and 20 with "Plain".
    const struct {
        DWORD version;
        const wchar_t* scheme;
    } cases[] = { { 11, L"Untitled" }, { 12, L"Older" }, { 16, L"Plain" }, { 20, L"Plain" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Version 20 holds a curve in the older record too.
        CLayer* first = source->GetSpread(0)->GetLayer(0);
        // The extra curve goes into the source for version 20 alone and is taken out again at the
        // end of that case.
        if (c.version == 20)
            first->Add(new COlderCurveDo);
        Fixture fixture;
        fixture.version = c.version;
        WriteFixture(PathOf("older.vnd"), *source, fixture);
        CVectrineDoc opened;
        ASSERT_TRUE(Open(opened, PathOf("older.vnd")));
        EXPECT_EQ(opened.GetFileVersion(), c.version);
        EXPECT_EQ(opened.GetColourScheme().GetName(), CString(c.scheme));
        EXPECT_EQ(opened.GetDocModel().GetDocSheetSize(), source->GetDocModel().GetDocSheetSize());
        EXPECT_EQ(opened.GetDocModel().GetMargins(), source->GetDocModel().GetMargins());
        EXPECT_TRUE(opened.GetDocModel().IsOptionalFacingPages());
        // Below version 13 the colours come from the older table, so its single entry must have
        // become the first colour of the scheme.
        if (c.version < 13) {
            EXPECT_EQ(opened.GetColourScheme().GetAt(0)->GetRGB(), RGB(10, 20, 30)) << "the older table's first colour";
        }
        if (c.version == 20) {
            // The older curve record became a current curve in document units.
            CLayer* layer = opened.GetSpread(0)->GetLayer(0);
            // The curve was added last, so it is read back from the end of the layer.
            auto* curve = dynamic_cast<CPolyCurveDo*>(layer->GetAt(layer->GetCount() - 1));
            ASSERT_NE(curve, nullptr);
            // The triangle of 1440 by 720 at 1440 to the inch, times 50, in document units of
            // 72000 to the inch.
            EXPECT_EQ(curve->GetBoundsRect(0), CRect(0, 0, 72000, 36000));
            // The older width of 40, times 50 like the coordinates.
            EXPECT_DOUBLE_EQ(curve->GetLineStyle()->GetWidth(), 2000);
            const auto* fill = dynamic_cast<const QuarnGDI::CFillSolid*>(&curve->GetFill(false, true));
            ASSERT_NE(fill, nullptr);
            EXPECT_EQ(fill->GetColour()->GetRGB(), RGB(0, 0, 255));
        }
        // Saved under another name, so the older file stays as the fixture wrote it.
        ASSERT_TRUE(opened.OnSaveDocument(PathOf("current.vnd")));
        CVectrineDoc reopened;
        ASSERT_TRUE(Open(reopened, PathOf("current.vnd")));
        EXPECT_EQ(reopened.GetFileVersion(), 25u);
        ExpectSameDrawing(opened, reopened);
        // Counts against the source while it still holds the extra curve, so this check must come
        // before the removal below.
        EXPECT_EQ(ObjectCount(reopened), ObjectCount(*source));
        if (c.version == 20)
            first->RemoveAt(first->GetCount() - 1);
    }
}

// Files before the current model: combinations become their curves (the
// connector following the last), older picture objects become curves with a
// shared bitmap fill (one entry for equal pictures), and linked colours the
// objects use join the colour table.
TEST_F(DocFileTest, OlderVersionsConvertCombinationsPicturesAndLinkedColours)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(1);
    CSpread* spread = source->GetSpread(0);
    Kernel::CPtr<CCombineDo> combine = new CCombineDo;
    // The rectangles are 10000 wide and start at 0, 20000 and 40000, so they do not touch and the
    // curves made from them keep a width of 10000.
    for (int i = 0; i < 3; ++i)
        combine->Add(ObjectsTest::MakeRect(CRect(i * 20000, 0, i * 20000 + 10000, 10000)).Get());
    // Called after the last child is in and before the combination is placed, so that it takes its
    // children into account.
    combine->OnChildrenChanged();
    spread->AddObject(combine.Get());
    Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(CConnectorRouter::KindStraight, connector.Get()));
    router->SetDocument(source.get());
    // The unique_ptr still owns the router; the connector is given the bare pointer, so the router
    // must live as long as the connector uses it.
    connector->SetRouter(router.get(), false);
    // End 1 lies free at a point and end 0 is attached to the combination. The attached end is the
    // one that the conversion has to move to another object.
    connector->SetEndPoint(1, CPoint(90000, 90000));
    ASSERT_TRUE(connector->Connect(0, combine.Get(), 0));
    spread->AddObject(connector.Get());
    TestSupport::Bytes dib;
    // A bitmap header of 40 bytes for 4 x 2 pixels, one plane and 24 bits. A row takes 4 x 3 = 12
    // bytes, already a multiple of four, so the two rows need exactly the 24 bytes that follow,
    // without filler.
    dib.Dword(40).Dword(4).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
    for (int i = 0; i < 2 * 12; ++i)
        dib.Byte(static_cast<BYTE>(i * 9 + 1));
    CDIBitmap picture;
    ASSERT_TRUE(picture.LoadFromPacked(dib.data(), dib.size()));
    // The same picture at two sizes and places: the bounds must survive for each object while the
    // picture itself is to be shared.
    const CRect pictureBounds[] = { CRect(0, 30000, 8000, 34000), CRect(10000, 30000, 14000, 32000) };
    for (const CRect& bounds : pictureBounds) {
        Kernel::CPtr<CBitmapDo> object = new CBitmapDo;
        object->SetPicture(picture, false);
        object->SetBounds(bounds);
        spread->AddObject(object.Get());
    }
    const QuarnGDI::CRGBColour base(RGB(1, 2, 3));
    // A colour that refers to a base colour; an object uses it below, but it is not put into the
    // colour table here.
    const CLinkedColour linked(&base, L"Linked Mine", 20);
    Kernel::CPtr<CPolyCurveDo> painted = ObjectsTest::MakeRect(CRect(0, 50000, 9000, 59000));
    painted->SetFill(QuarnGDI::CFillSolid(linked), false, true);
    spread->AddObject(painted.Get());
    // AddObject chooses the layer, so the test asks the combination where it ended up.
    CLayer* layer = combine->GetParent() != nullptr ? dynamic_cast<CLayer*>(combine->GetParent()) : nullptr;
    ASSERT_NE(layer, nullptr);
    // Position and count are noted before conversion, because the loaded layer is checked against
    // them.
    const int combineAt = layer->IndexOf(combine.Get());
    const int objects = layer->GetCount();

    // 24 is the last version that is converted and 25 the first that is not, so the two cases lie
    // on both sides of the limit.
    const struct {
        DWORD version;
        bool converted;
    } cases[] = { { 17, true }, { 24, true }, { 25, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The bitmap table outlives documents. Without emptying it, pictures from the previous
        // case would be counted at the end of this one.
        CBitmapTableVn::Instance().RemoveAll();
        Fixture fixture;
        fixture.version = c.version;
        WriteFixture(PathOf("older.vnd"), *source, fixture);
        CVectrineDoc doc;
        ASSERT_TRUE(Open(doc, PathOf("older.vnd")));
        CLayer* read = doc.GetSpread(0)->GetLayer(source->GetSpread(0)->IndexOfLayer(layer));
        ASSERT_NE(read, nullptr);
        // Checks both directions: the colour joins the table on conversion and stays out of it in
        // a current file.
        EXPECT_EQ(doc.GetColourTable().Find(linked) >= 0, c.converted);
        // A current file keeps its combination as one object in its old place, so the checks on
        // converted objects do not apply.
        if (!c.converted) {
            EXPECT_EQ(read->GetCount(), objects);
            EXPECT_NE(dynamic_cast<CCombineDo*>(read->GetAt(combineAt)), nullptr);
            continue;
        }
        // Three curves where the combination was; the two pictures became curves too.
        ASSERT_EQ(read->GetCount(), objects + 2);
        std::vector<CSharedBitmap*> shared;
        CConnectorDo* readConnector = nullptr;
        for (int i = 0; i < read->GetCount(); ++i) {
            CBaseDo* object = read->GetAt(i);
            EXPECT_EQ(dynamic_cast<CCombineDo*>(object), nullptr);
            EXPECT_EQ(dynamic_cast<CBitmapDo*>(object), nullptr);
            if (auto* found = dynamic_cast<CConnectorDo*>(object))
                readConnector = found;
            auto* filled = dynamic_cast<CFilledDo*>(object);
            // An object that is not filled, or is filled in another way, gives null here and is
            // passed over; what remains are the curves made from pictures.
            if (const auto* fill = filled ? dynamic_cast<const CFillSharedBitmap*>(&filled->GetFill(false, false)) : nullptr) {
                const CRect bounds = object->GetBoundsRect(0);
                // A converted picture must lie exactly where one of the two picture objects was.
                EXPECT_TRUE(bounds == pictureBounds[0] || bounds == pictureBounds[1]) << bounds.left << "," << bounds.top;
                shared.push_back(fill->GetSharedBitmap());
                ASSERT_NE(fill->GetBitmap(), nullptr);
                EXPECT_EQ(fill->GetBitmap()->Width(), 4);
            }
        }
        for (int i = 0; i < 3; ++i) {
            // The three curves stand one after another from the combination's old position, so the
            // objects above and below keep their stacking order.
            auto* curve = dynamic_cast<CPolyCurveDo*>(read->GetAt(combineAt + i));
            ASSERT_NE(curve, nullptr);
            EXPECT_EQ(curve->GetBoundsRect(0).Width(), 10000);
        }
        ASSERT_NE(readConnector, nullptr);
        // The third and last curve takes over the connection, at the combination's position plus
        // two.
        EXPECT_EQ(readConnector->GetConnectedObject(0), read->GetAt(combineAt + 2));
        ASSERT_EQ(shared.size(), 2u);
        // The same object twice and a single table entry: equal pictures are recognised instead of
        // being stored once for each object.
        EXPECT_EQ(shared[0], shared[1]);
        EXPECT_EQ(CBitmapTableVn::Instance().GetCount(), 1);
    }
}

TEST_F(DocFileTest, ColoursFollowTheVersion)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(1);
    source->GetColourTable().RemoveAll();
    // A named colour, so equality of the tables depends on more than the three colour components.
    source->GetColourTable().Add(QuarnGDI::CRGBColour(RGB(1, 2, 3), L"Mine", 0));
    // The colour table is taken from the file from version 25 on. A null scheme name means that
    // the name is not checked for that version.
    const struct {
        DWORD version;
        bool tableFromFile;
        const wchar_t* schemeName;
    } cases[] = { { 23, false, L"Plain" }, { 24, false, nullptr }, { 25, true, nullptr } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Fixture fixture;
        fixture.version = c.version;
        WriteFixture(PathOf("colours.vnd"), *source, fixture);
        CVectrineDoc doc;
        ASSERT_TRUE(Open(doc, PathOf("colours.vnd")));
        // For versions 23 and 24 this demands that the tables differ, so taking over the table too
        // early fails as well.
        EXPECT_EQ(doc.GetColourTable() == source->GetColourTable(), c.tableFromFile);
        if (c.schemeName) {
            EXPECT_EQ(doc.GetColourScheme().GetName(), CString(c.schemeName));
        }
    }
}

TEST_F(DocFileTest, BadInputGivesAMessageAndLeavesTheFileAsItWas)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(2);
    // Builds a damage function: it packs the payload as usual and then overwrites four bytes at
    // the offset, low byte first. Offset 20 holds the packed size and 24 the unpacked size, so the
    // data stays intact and just the announced size is wrong.
    const auto patchHeader = [](int offset, DWORD value) {
        return [=](const Bytes& payload) {
            Bytes stream = Block(payload);
            for (int i = 0; i < 4; ++i)
                stream[offset + i] = static_cast<BYTE>(value >> (8 * i));
            return stream;
        };
    };
    // A case names a damage to a default fixture and the message it must give: 401 where the file
    // is not recognised as a document, 400 where it is one but cannot be loaded.
    const struct {
        const char* name;
        std::function<void(Fixture&)> damage;
        int message;
    } cases[] = {
        { "wrong magic", [](Fixture& f) { f.magic = 0x12345678; }, 401 },
        { "no header stream", [](Fixture& f) { f.docInfo = false; }, 401 },
        { "no database", [](Fixture& f) { f.database = false; }, 400 },
        { "no spreads", [](Fixture& f) { f.spreads = false; }, 400 },
        { "huge page count", [](Fixture& f) { f.pageCount = 0xFFFFFFFF; }, 400 },
        { "huge spread count", [](Fixture& f) { f.spreadCount = 0x7FFFFFFF; }, 400 },
        { "spreads other than the model's", [](Fixture& f) { f.spreadCount = 1; }, 400 },
        { "newer model class", [](Fixture& f) { f.modelClassSchema = 9; }, 400 },
        { "huge unpacked size", [&](Fixture& f) { f.damageDocInfo = patchHeader(24, 0x7FFFFFF0); }, 400 },
        { "packed size past the stream", [&](Fixture& f) { f.damageDocInfo = patchHeader(20, 0x00FFFFFF); }, 400 },
        { "damaged packed bytes",
          [](Fixture& f) {
              f.damageDocInfo = [](const Bytes& payload) {
                  Bytes stream = Block(payload);
                  // Starts behind the sizes at 20 and 24, so these still look right and the damage
                  // comes to light in unpacking.
                  for (size_t i = 34; i < stream.size(); ++i)
                      stream[i] ^= 0x5A;
                  return stream;
              };
          },
          400 },
        { "truncated header stream",
          [](Fixture& f) {
              f.damageDocInfo = [](const Bytes& payload) {
                  Bytes stream = Block(payload);
                  // Cuts the stream after the damage-free block was built, so the header is there
                  // but half of the stream is not.
                  stream.resize(stream.size() / 2);
                  return stream;
              };
          },
          400 },
        // Zeros that really expand to sixty-four times a block's size.
        { "header stream one block far larger than a block",
          [](Fixture& f) { f.damageDocInfo = [](const Bytes&) { return Block(Bytes(size_t(64) << 20)); }; }, 400 },
        { "first spread one block far larger than a block",
          [](Fixture& f) { f.replace[L"Spreads/Spread 0"] = Block(Bytes(size_t(64) << 20)); }, 400 },
        { "raw bytes that start with an object",
          [](Fixture& f) { f.damageDocInfo = [](const Bytes&) { return Bytes().Word(0xFFFF).Word(1).Word(7).Ascii("CObject"); }; },
          400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages::Shown().clear();
        Fixture fixture;
        // The damage is applied to a fresh fixture, so a case differs from a good file in this one
        // respect.
        c.damage(fixture);
        WriteFixture(PathOf("bad.vnd"), *source, fixture);
        const std::vector<char> before = ReadFile(NativeOf("bad.vnd"));
        CVectrineDoc doc;
        EXPECT_FALSE(Open(doc, PathOf("bad.vnd")));
        EXPECT_EQ(Messages::Ids(), std::vector<int>{ c.message });
        // An empty document of its kind, nothing half read.
        EXPECT_EQ(ObjectCount(doc), 0);
        // After the refusal the document must have as many spreads as its own model demands; a
        // half-loaded one would have the counts of the file in one place and not in the other.
        EXPECT_EQ(doc.GetSpreadCount(), doc.GetDocModel().GetSpreadCount());
        EXPECT_EQ(ReadFile(NativeOf("bad.vnd")), before);
    }

    // Files that are no document at all, and compound files damaged below
    // the document: each refused for its own cause, named as it was typed.
    std::unique_ptr<CVectrineDoc> good = MakeDrawing(2);
    // Written by the program itself, so cutting it or changing a few bytes gives damage below the
    // level of the streams.
    ASSERT_TRUE(good->OnSaveDocument(PathOf("good.vnd")));
    const std::vector<char> whole = ReadFile(NativeOf("good.vnd"));
    std::vector<char> random(4096);
    // A fixed formula instead of real chance, so a failure can be repeated. The first byte is 13,
    // which is not the start of a compound file signature.
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    std::vector<char> png = { '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n' };
    // A correct picture signature with meaningless bytes behind it: another known kind of file,
    // refused like plain text.
    png.insert(png.end(), random.begin(), random.begin() + 600);
    std::vector<char> badSectors = whole;
    // Byte 30 of the header holds the sector size as a power of two, so a reader that used it
    // unchecked would work with absurd offsets.
    badSectors[30] = 40;  // sectors of 2^40 bytes
    std::vector<char> badDirectory = whole;
    // Fills the four bytes with 0xEE, a sector number far beyond the end of this file.
    std::fill(badDirectory.begin() + 48, badDirectory.begin() + 52, '\xEE');  // the first directory sector
    // 401 is for files without the signature of a compound file; 402 is for those that begin like
    // one and turn out to be cut short or damaged.
    const struct {
        const char* name;
        std::vector<char> bytes;
        int message;
    } files[] = {
        { "text", std::vector<char>{ 'h', 'e', 'l', 'l', 'o' }, 401 },
        { "random bytes", random, 401 },
        { "a picture", png, 401 },
        { "half", std::vector<char>(whole.begin(), whole.begin() + whole.size() / 2), 402 },
        { "header only", std::vector<char>(whole.begin(), whole.begin() + 512), 402 },
        { "sector size out of range", badSectors, 402 },
        { "directory beyond the file", badDirectory, 402 },
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        Messages::Shown().clear();
        WriteFile(NativeOf("cut.vnd"), c.bytes);
        CVectrineDoc doc;
        EXPECT_FALSE(Open(doc, PathOf("cut.vnd")));
        EXPECT_EQ(Messages::Ids(), std::vector<int>{ c.message });
        ASSERT_EQ(Messages::Shown().size(), 1u);
        // The message must name the file by its own path, so that the user can tell which one was
        // refused.
        EXPECT_NE(Messages::Shown()[0].find(VnFileNameToWide(NativeOf("cut.vnd"))), std::wstring::npos) << "the path as typed";
        EXPECT_EQ(ObjectCount(doc), 0);
        EXPECT_EQ(ReadFile(NativeOf("cut.vnd")), c.bytes);
    }
    // A file that is not there, and one that may not be read.
    Messages::Shown().clear();
    CVectrineDoc missing;
    EXPECT_FALSE(Open(missing, PathOf("missing.vnd")));
    ASSERT_EQ(Messages::Shown().size(), 1u);
    EXPECT_NE(Messages::Shown()[0].find(VnFileNameToWide(NativeOf("missing.vnd"))), std::wstring::npos);
    // The superuser may read a file whatever its permissions say, so the refusal cannot be
    // produced when the test runs as root.
    if (::geteuid() != 0) {
        Messages::Shown().clear();
        std::filesystem::copy_file(NativeOf("good.vnd"), NativeOf("private.vnd"));
        // A copy is closed off instead of the good file, because that one is opened again at the
        // end.
        std::filesystem::permissions(NativeOf("private.vnd"), std::filesystem::perms::none);
        CVectrineDoc closed;
        EXPECT_FALSE(Open(closed, PathOf("private.vnd")));
        // Lack of permission has an id of its own, apart from the damaged and unrecognised files
        // above.
        EXPECT_EQ(Messages::Ids(), std::vector<int>{ 403 });
    }
    // The document that was open all along is untouched.
    CVectrineDoc reopened;
    ASSERT_TRUE(Open(reopened, PathOf("good.vnd")));
    ExpectSameDrawing(*good, reopened);
}

TEST_F(DocFileTest, DamagedOptionalPartsOpenWithTheirDefaultsAndOneReport)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(2);
    // A block that unpacks to bytes no record starts with, and raw bytes
    // where the stream is not compressed.
    const Bytes broken = Block(Bytes().Word(0x7FFF).Ascii("broken"));
    // The bitmap table is stored without block compression, so its damaged bytes are written as
    // they are. Packed, they would test another failure than the one the other streams get.
    const Bytes brokenRaw = Bytes().Word(0x7FFF).Ascii("broken");
    const struct {
        const wchar_t* stream;
        Bytes bytes;
        UINT entry;
    } cases[] = {
        { L"Animation", broken, IDS_LOAD_ANIMATION },
        { L"Connection", broken, IDS_LOAD_CONNECTION },
        { L"DrawingScale", broken, IDS_LOAD_DRAWING_SCALE },
        { L"Tables/Bitmaps", brokenRaw, IDS_LOAD_BITMAPS },
        { L"Tables/Defaults", broken, IDS_LOAD_DEFAULTS },
    };
    // Writes a fixture, opens it and expects success: damage in an optional part may cost that
    // part but not the drawing. The expected entries are compared in order, and together they may
    // produce one message at most.
    const auto openWith = [&](const Fixture& fixture, std::vector<UINT> expected) {
        WriteFixture(PathOf("partly.vnd"), *source, fixture);
        const std::vector<char> before = ReadFile(NativeOf("partly.vnd"));
        Messages::Shown().clear();
        CVectrineDoc doc;
        ASSERT_TRUE(Open(doc, PathOf("partly.vnd")));
        // The drawing itself is whole.
        EXPECT_EQ(ObjectCount(doc), ObjectCount(*source));
        EXPECT_EQ(doc.GetLoadReport().GetEntries(), expected);
        // No entry, no message; one or more entries, exactly one message. A box for each damaged
        // part would fail here.
        ASSERT_EQ(Messages::Shown().size(), expected.empty() ? 0u : 1u);
        for (UINT entry : expected)
            EXPECT_NE(Messages::Shown()[0].find(QCResString(entry).GetString()), std::wstring::npos) << entry;
        EXPECT_EQ(ReadFile(NativeOf("partly.vnd")), before);
    };
    // The undamaged fixture first, to show that the reports below come from the damage and not
    // from the fixture itself.
    openWith(Fixture(), {});
    Fixture all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        Fixture one;
        one.replace[c.stream] = c.bytes;
        openWith(one, { c.entry });
        // Collects the same damage in a second fixture for the last run, in which the five parts
        // fail together.
        all.replace[c.stream] = c.bytes;
    }
    // Everything at once: one message naming every part, in reading order.
    openWith(all, { IDS_LOAD_ANIMATION, IDS_LOAD_CONNECTION, IDS_LOAD_DRAWING_SCALE, IDS_LOAD_BITMAPS,
                    IDS_LOAD_DEFAULTS });
}

TEST_F(DocFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoNewOne)
{
    std::unique_ptr<CVectrineDoc> old = MakeDrawing(2);
    // The document stays alive and its file open, so the failing save below meets an existing file
    // with known contents.
    ASSERT_TRUE(old->OnSaveDocument(PathOf("kept.vnd")));
    const std::vector<char> before = ReadFile(NativeOf("kept.vnd"));

    // An object that cannot be written stops the save part-way.
    std::unique_ptr<CVectrineDoc> changed = MakeDrawing(4);
    // Placed on the second of the spreads, so part of the drawing has been written by the time the
    // exception comes. The temporary pointer holds the object until the call is over.
    changed->GetSpread(1)->AddObject(Kernel::CPtr<CBaseDo>(new CUnwritableDo).Get());
    // Saves once over an existing file and once to a new name. The first must leave the old
    // contents, the second must not leave a file.
    EXPECT_FALSE(changed->DoSave(PathOf("kept.vnd"), TRUE));
    EXPECT_FALSE(changed->DoSave(PathOf("new.vnd"), FALSE));
    EXPECT_EQ(Messages::Shown().size(), 2u);
    EXPECT_EQ(ReadFile(NativeOf("kept.vnd")), before);
    EXPECT_FALSE(std::filesystem::exists(NativeOf("new.vnd")));
    // Neither failed save may give the document a path; otherwise a later save would go there
    // without asking.
    EXPECT_TRUE(changed->GetPathName().IsEmpty());
    // Only the document's own file was in the folder, and still is.
    int files = 0;
    // Counts whatever is in the folder, so a temporary file left behind by a failed save would be
    // noticed as well.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.Root()))
        ++files;
    EXPECT_EQ(files, 1);
}

// A drawing whose file storage counts the commits made while the document
// is written into it, then fails the save's own commit as the test says.
class CFaultyCommitDoc : public CVectrineDoc
{
public:
    // Puts a counting storage around the one the document is to be written into, lets the base
    // class write, and notes the commits up to that point. The error is set afterwards, so the
    // writing succeeds and the commit that follows is the step that fails.
    void SaveToStorage(CObject* pObject) override
    {
        auto* pStorage = new TestSupport::CFaultyStorage(m_lpRootStg);
        // The wrapper stays in place after this function returns, since the save's own commit must
        // also pass through it.
        m_lpRootStg = pStorage;
        CVectrineDoc::SaveToStorage(pObject);
        m_commitsWhileWriting = pStorage->m_commits;
        pStorage->m_commitError = m_commitError;
    }
    HRESULT m_commitError { S_OK };
    // -1 means that SaveToStorage was never reached, which the tests can thus tell from a save
    // without commits, 0.
    int m_commitsWhileWriting { -1 };
};

TEST_F(DocFileTest, ASaveCommitsOnceAndAFailedSaveLeavesTheOldFile)
{
    std::unique_ptr<CVectrineDoc> old = MakeDrawing(2);
    ASSERT_TRUE(old->OnSaveDocument(PathOf("kept.vnd")));
    // Copied, so that the documents below can use the model after the old document is gone.
    const CVnDocModel model = old->GetDocModel();
    old.reset();  // lets go of the file it holds open
    const std::vector<char> before = ReadFile(NativeOf("kept.vnd"));
    // A full disk and a refused write give different messages, so the error code of the commit
    // must reach the user's message.
    const struct {
        const char* name;
        HRESULT error;
        int message;
    } cases[] = {
        { "disk full", STG_E_MEDIUMFULL, 404 },
        { "write refused", STG_E_ACCESSDENIED, 405 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages::Shown().clear();
        CFaultyCommitDoc changed;
        changed.SetDocModel(model);
        // Set by hand, so the check that the flag is still there afterwards means something: a
        // failed save must not mark the changes as saved.
        changed.SetModifiedFlag(TRUE);
        changed.m_commitError = c.error;
        EXPECT_FALSE(changed.OnSaveDocument(PathOf("kept.vnd")));
        // The document was written whole before anything reached the file.
        EXPECT_EQ(changed.m_commitsWhileWriting, 0);
        EXPECT_EQ(ReadFile(NativeOf("kept.vnd")), before);
        EXPECT_TRUE(changed.IsModified());
        EXPECT_EQ(Messages::Ids(), std::vector<int>{ c.message });
        ASSERT_EQ(Messages::Shown().size(), 1u);
        EXPECT_NE(Messages::Shown()[0].find(VnFileNameToWide(NativeOf("kept.vnd"))), std::wstring::npos);
    }
    // The same class with its error left at S_OK. A save that succeeds this way shows that the
    // failures above come from the error code and not from the wrapper.
    CFaultyCommitDoc saved;
    saved.SetDocModel(model);
    EXPECT_TRUE(saved.OnSaveDocument(PathOf("kept.vnd")));
    EXPECT_EQ(saved.m_commitsWhileWriting, 0);
    CVectrineDoc reopened;
    EXPECT_TRUE(Open(reopened, PathOf("kept.vnd")));

    // A folder no one may make files in, where the system has one.
    const bool closedFolder = [] {
        // Asks the system by trying instead of assuming it. The folder counts as closed if
        // creating the file fails with EACCES; where it works, the probe is removed again and the
        // part below is left out.
        std::FILE* probe = std::fopen("/sys/vectrine-probe", "w");
        if (probe == nullptr)
            return errno == EACCES;
        std::fclose(probe);
        std::remove("/sys/vectrine-probe");
        return false;
    }();
    if (closedFolder) {
        Messages::Shown().clear();
        EXPECT_FALSE(saved.OnSaveDocument(L"C:\\sys\\drawing.vnd"));
        EXPECT_EQ(Messages::Ids(), std::vector<int>{ 405 });
        ASSERT_EQ(Messages::Shown().size(), 1u);
        // The message shows the native spelling although the path was given with a drive letter
        // and backslashes.
        EXPECT_NE(Messages::Shown()[0].find(L"/sys/drawing.vnd"), std::wstring::npos);
    }
}

TEST_F(DocFileTest, ASaveKilledPartWayLeavesTheOldFileWhole)
{
    std::unique_ptr<CVectrineDoc> old = MakeDrawing(2);
    ASSERT_TRUE(old->OnSaveDocument(PathOf("big.vnd")));
    // Forty pages against two: writing takes longer, which makes it likelier that the signal falls
    // into a save, and the page count later tells the two drawings apart.
    std::unique_ptr<CVectrineDoc> big = MakeDrawing(40);
    // The waits are 30, 75 and 120 milliseconds, so the child is stopped at different points of
    // its work.
    for (int kill = 0; kill < 3; ++kill) {
        // The child gets a copy of the prepared document and stays in its loop until it is killed,
        // so it does not return into the test framework.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves over the file again and again until killed.
            for (;;)
                big->OnSaveDocument(PathOf("big.vnd"));
        }
        ::usleep(30000 + kill * 45000);
        ::kill(child, SIGKILL);
        // Waiting until the child is really gone comes before opening the file, as it could
        // otherwise still be writing.
        int status = 0;
        ::waitpid(child, &status, 0);
        CVectrineDoc doc;
        // Whatever moment the signal hit, the file must open; which of the two drawings it holds
        // depends on whether a save had finished.
        ASSERT_TRUE(Open(doc, PathOf("big.vnd")));
        // Either drawing, whole.
        if (doc.GetPageCount() == old->GetPageCount())
            ExpectSameDrawing(*old, doc);
        else
            ExpectSameDrawing(*big, doc);
    }
}

TEST_F(DocFileTest, SavingIntoAStorageRemovesALeftoverSelection)
{
    std::unique_ptr<CVectrineDoc> doc = MakeDrawing(1);
    IStorage* root = nullptr;
    // Opened as transacted, so what is written reaches the file with the Commit below and not
    // before.
    ASSERT_EQ(StgCreateDocfile(PathOf("carried.vnd"), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &root), S_OK);
    {
        // In a block of its own, so that this wrapper is gone before the document writes into the
        // same storage.
        CKStorage storage(root, false);
        // Plants the stream that an earlier use of the storage could have left.
        WriteStream(storage, L"Selection", Bytes().Dword(0));
    }
    doc->m_lpRootStg = root;
    // A null argument means the whole document and no selection, so a stream that announces a
    // selection may not remain.
    doc->SaveToStorage(nullptr);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // The storage was lent to the document for this call. The pointer is cleared before the
    // release, so the document does not keep one to a storage the test has given up.
    doc->m_lpRootStg = nullptr;
    root->Release();

    CKStorage reread(PathOf("carried.vnd"), CKStorage::modeOpen);
    ASSERT_TRUE(reread.IsOpen());
    EXPECT_EQ(reread.OpenStreamFile(L"Selection", CKStorage::modeOpen), nullptr);
    COleStreamFile* docInfo = reread.OpenStreamFile(L"DocInfo", CKStorage::modeOpen);
    // Shows that the other streams were written, so the missing selection is not simply the sign
    // of an empty storage.
    EXPECT_NE(docInfo, nullptr);
    CKStorage::CloseFile(docInfo);
}

TEST_F(DocFileTest, ASelectionCarriedInAStorageBecomesADocumentOfItsOwn)
{
    std::unique_ptr<CVectrineDoc> source = MakeDrawing(1);
    CSpread* spread = source->GetSpread(0);
    // The two boxes together reach from 100000, 200000 to 172000, 254000. That is 72000 by 54000,
    // the sheet size expected at the end.
    Kernel::CPtr<CPolyCurveDo> a = ObjectsTest::MakeRect(CRect(100000, 200000, 136000, 218000));
    Kernel::CPtr<CPolyCurveDo> b = ObjectsTest::MakeRect(CRect(150000, 210000, 172000, 254000));
    spread->AddObject(a.Get());
    spread->AddObject(b.Get());
    // Counted after the two were added, as the basis for checking that carrying a selection takes
    // nothing out of the source.
    const int objects = ObjectCount(*source);
    // A selection of its own, apart from the document's, so the state of the source document's
    // selection is not involved.
    CSelection selection(source.get());
    selection.Add(a.Get());
    selection.Add(b.Get());

    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(PathOf("carried.vnd"), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &root), S_OK);
    source->m_lpRootStg = root;
    source->SaveToStorage(&selection);
    // Committed before the failing attempt, so the file holds the good selection. What the attempt
    // writes is not committed and is dropped with the transacted storage.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);

    // A selection that cannot be written fails, and the drawing it came
    // from keeps every object.
    Kernel::CPtr<CBaseDo> unwritable(new CUnwritableDo);
    spread->AddObject(unwritable.Get());
    CSelection failing(source.get());
    failing.Add(unwritable.Get());
    bool failed = false;
    try {
        source->SaveToStorage(&failing);
    } catch (CException* e) {
        // MFC exceptions caught by pointer have to be deleted by the one who catches them.
        e->Delete();
        failed = true;
    }
    EXPECT_TRUE(failed);
    // The count from before plus the unwritable object: neither the successful nor the failed
    // attempt removed anything from the source.
    EXPECT_EQ(ObjectCount(*source), objects + 1);
    source->m_lpRootStg = nullptr;
    root->Release();

    CVectrineDoc carried;
    ASSERT_EQ(StgOpenStorage(PathOf("carried.vnd"), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED, nullptr, 0, &root), S_OK);
    carried.m_lpRootStg = root;
    carried.LoadFromStorage();
    ASSERT_EQ(carried.GetSpreadCount(), 1);
    // Just the two selected rectangles, without what MakeDrawing had put on the spread.
    EXPECT_EQ(ObjectCount(carried), 2);
    // The sheet is the selection's box, the objects moved to its corner.
    EXPECT_EQ(carried.GetDocModel().GetDocSheetSize(), CSize(72000, 54000));
    const CRect first = carried.GetSpread(0)->GetCurrentLayer()->GetItem(0)->GetBoundsRect(0);
    // The first rectangle lay at the corner of the common box, so after the move its distance from
    // the corner of the spread must be zero.
    EXPECT_EQ(first.TopLeft() - carried.GetSpread(0)->GetBounds().TopLeft(), CSize(0, 0));
}

TEST_F(DocFileTest, AnEmptyFileOpensAsANewDocumentBoundToIt)
{
    // No bytes at all, unlike the file with five letters of text, which is refused with message
    // 401.
    WriteFile(NativeOf("empty.vnd"), {});
    CVectrineDoc doc;
    ASSERT_TRUE(Open(doc, PathOf("empty.vnd")));
    EXPECT_FALSE(doc.IsModified());
    // The ten characters are the slash and the nine of the name, so the check does not depend on
    // the folder in front.
    EXPECT_EQ(doc.GetPathName().Right(10), CString(L"/empty.vnd"));
    // A new document has something to draw on; it must not be left without a spread because the
    // file had none.
    EXPECT_GE(doc.GetSpreadCount(), 1);
    EXPECT_TRUE(Messages::Shown().empty());
}

TEST_F(DocFileTest, ProbeTellsDocumentsFromOtherFiles)
{
    std::unique_ptr<CVectrineDoc> doc = MakeDrawing(1);
    ASSERT_TRUE(doc->OnSaveDocument(PathOf("doc.vnd")));
    WriteFile(NativeOf("text.txt"), { 'a' });
    Fixture noHeader;
    // A correct compound file without the header stream. The probe must therefore look for the
    // document's own stream and not just for the file signature.
    noHeader.docInfo = false;
    WriteFixture(PathOf("other.vnd"), *doc, noHeader);
    const struct {
        CString path;
        int kind;
    } cases[] = {
        { PathOf("doc.vnd"), CVectrineDoc::ProbeDocument },
        { PathOf("other.vnd"), CVectrineDoc::ProbeOther },
        { PathOf("text.txt"), CVectrineDoc::ProbeOther },
        { PathOf("missing.vnd"), CVectrineDoc::ProbeOther },
        { CString(), CVectrineDoc::ProbeOther },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVectrineDoc::ProbeFile(c.path), c.kind) << CStringA(c.path).GetString();
    // A null path must be answered like an empty one, not dereferenced.
    EXPECT_EQ(CVectrineDoc::ProbeFile(nullptr), CVectrineDoc::ProbeOther);
}

// Checks the size calculation by itself first and then the preview that a real save stores, which
// must have the size calculated for a sheet twice as wide as high.
TEST_F(DocFileTest, PreviewKeepsTheDrawingsAspectInFourHundredPixels)
{
    // The longer side becomes 400. Exact halving would make the shorter one 200; 206 is what a
    // margin of 6 pixels on each side gives, since 400 - 12 = 388, half of it is 194, and 194 + 12
    // = 206. An empty drawing must give a square instead of a division by zero.
    const struct {
        CSize drawing;
        CSize preview;
    } cases[] = {
        { CSize(8 * 72000, 4 * 72000), CSize(400, 206) },
        { CSize(4 * 72000, 8 * 72000), CSize(206, 400) },
        { CSize(0, 0), CSize(400, 400) },
        { CSize(72000, 72000), CSize(400, 400) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVectrineDoc::GetPreviewSize(c.drawing), c.preview) << c.drawing.cx << " x " << c.drawing.cy;

    // Saving stores the preview beside the document's parts, as a JPEG.
    std::unique_ptr<CVectrineDoc> doc = MakeDrawing(1);
    const CString path = PathOf("preview.vnd");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc.reset();  // the document keeps its file open
    CKStorage root(path, CKStorage::modeOpen);
    ASSERT_TRUE(root.IsOpen());
    QCFFPreview* pPreview = nullptr;
    ASSERT_TRUE(QCFFStorage::StoragePreview(root.GetStorage(), pPreview, nullptr, TRUE));
    // The pointer comes back through an output argument; from here on the test owns the preview
    // and it is deleted also when an assertion ends the test early.
    std::unique_ptr<QCFFPreview> owned(pPreview);
    auto* pBitmapPreview = dynamic_cast<QCFFBitmapPreview*>(pPreview);
    ASSERT_NE(pBitmapPreview, nullptr);
    auto* pBitmap = dynamic_cast<QuarnGDI::CLtBitmap*>(pBitmapPreview->GetBitmap());
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(CSize(pBitmap->Width(), pBitmap->Height()), CSize(400, 206));
    EXPECT_EQ(pBitmap->GetSerializeFormat(), QuarnGDI::CLtBitmap::FormatJPEG);
    // The margin is paper white (JPEG leaves it close to white).
    const DWORD corner = pBitmap->GetPixel(1, 1);
    // Looks at the three colour bytes one after another; above 240 leaves room for the loss in
    // JPEG compression.
    for (int shift : { 0, 8, 16 })
        EXPECT_GT(int((corner >> shift) & 0xFF), 240) << shift;
}

TEST_F(DocFileTest, AnAnimationKeepsItsFramesInTheFile)
{
    auto saved = std::make_unique<CVectrineDoc>();
    // The type of the model makes this document an animation; an ordinary drawing keeps no frames,
    // as the end of the test shows.
    CVnDocModel model(QuarnUiGdi::DocModel::TypeAnimation);
    model.SetDocSheetSize(CSize(144000, 72000));
    saved->SetDocModel(model);
    CSpread* spread = saved->GetSpread(0);
    ASSERT_NE(spread, nullptr);
    spread->AddLayer(new CLayer(L"Frame 2"));
    // The square lies in the left half on the first layer and in the right half on the second, so
    // the two frames differ and a mix-up of their order would show.
    for (int i = 0; i < 2; ++i)
        spread->GetLayer(i)->Add(ObjectsTest::MakeRect(CRect(i * 72000, 0, (i + 1) * 72000, 72000)).Get());
    const CString path = PathOf("walk.vna");
    ASSERT_TRUE(saved->OnSaveDocument(path));
    // Saving captured the preview: one frame per layer.
    ASSERT_EQ(saved->GetAnimationInfo().GetFrameCount(), 2u);
    CAnimationInfo captured;
    // Copied, because the document that owns the frames is destroyed before the file is read
    // again.
    captured.SetFrames(CopyFrames(saved->GetAnimationInfo()));
    // The document holds its file open while it lives.
    saved.reset();

    // Read back without the document, as file dialogs do, and with it.
    {
        // The storage is closed at the end of this block, before the document opens the same file.
        CKStorage root(path, CKStorage::modeOpen);
        ASSERT_TRUE(root.IsOpen());
        CAnimationInfo preview;
        ASSERT_TRUE(preview.ReadFromStorage(root));
        ExpectSameFrames(captured, preview);
    }
    CVectrineDoc opened;
    ASSERT_TRUE(Open(opened, path));
    EXPECT_TRUE(Messages::Shown().empty());
    EXPECT_EQ(opened.GetAnimationInfo().GetFirstValue(), CAnimationInfo::kDefaultFirst);
    EXPECT_EQ(opened.GetAnimationInfo().GetSecondValue(), CAnimationInfo::kDefaultSecond);
    ExpectSameFrames(captured, opened.GetAnimationInfo());

    // A drawing keeps no frames; a file without the stream opens with none
    // in place of the ones the document had.
    std::unique_ptr<CVectrineDoc> drawing = MakeDrawing(1);
    ASSERT_TRUE(drawing->OnSaveDocument(PathOf("plan.vnd")));
    // An ordinary save must not capture frames, although it does store a preview picture.
    EXPECT_EQ(drawing->GetAnimationInfo().GetFrameCount(), 0u);
    const CString bare = PathOf("bare.vnd");
    WriteFixture(bare, *drawing, Fixture {});
    CVectrineDoc fromFixture;
    // Fills the document with two frames beforehand. Zero frames after opening then shows that
    // they were removed, and not that there were none to begin with.
    fromFixture.GetAnimationInfo().SetFrames(CopyFrames(opened.GetAnimationInfo()));
    ASSERT_EQ(fromFixture.GetAnimationInfo().GetFrameCount(), 2u);
    ASSERT_TRUE(Open(fromFixture, bare));
    EXPECT_TRUE(Messages::Shown().empty());
    EXPECT_EQ(fromFixture.GetAnimationInfo().GetFrameCount(), 0u);
}

TEST_F(DocFileTest, SharedBitmapsInUseAreWrittenOnceAndRegisteredOnOpening)
{
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    // Starts from an empty table, since bitmaps registered by earlier tests would otherwise count
    // here.
    table.RemoveAll();
    const CString path = PathOf("tiles.vnd");
    {
        Kernel::CPtr<QuarnGDI::CLtBitmap> picture = new QuarnGDI::CLtBitmap(4, 4, 24);
        std::vector<DWORD> pixels(16, 0xFFC83214u);
        picture->SetARGB(4, 4, pixels.data(), false);
        // The two shared bitmaps have the same picture and different names, so finding both in the
        // file shows that names keep them apart.
        Kernel::CPtr<CSharedBitmap> brick = new CSharedBitmap(L"{brick}", picture.Get());
        std::unique_ptr<CVectrineDoc> doc = MakeDrawing(1);
        // Two objects with the same bitmap, which must still appear once in the stored table.
        for (int i = 0; i < 2; ++i) {
            Kernel::CPtr<CPolyCurveDo> tile = ObjectsTest::MakeRect(CRect(i * 20000, 0, i * 20000 + 10000, 10000));
            tile->SetFill(CFillSharedBitmap(brick.Get()), false, true);
            doc->GetSpread(0)->AddObject(tile.Get());
        }
        // A bitmap only the defaults use is written too.
        Kernel::CPtr<CSharedBitmap> stone = new CSharedBitmap(L"{stone}", picture.Get());
        doc->GetObjectDefaults().SetFill(CObjectDefaults::KindOther, CFillSharedBitmap(stone.Get()));
        ASSERT_TRUE(doc->OnSaveDocument(path));
    }
    // Emptied after the document is gone, so what is found later must come from the file.
    table.RemoveAll();

    // The table holds each bitmap once, stored as it is (not block-compressed):
    // the drawing's first, then the defaults'.
    {
        CKStorage root(path, CKStorage::modeOpen);
        CKStorage tables(root, L"Tables", CKStorage::modeOpen);
        ASSERT_TRUE(tables.IsOpen());
        // The last argument is false because this stream is stored without the block compression
        // of the others; reading it as compressed would not give the records.
        CArchive* pArchive = tables.OpenArchive(L"Bitmaps", nullptr, CKStorage::modeOpen, false);
        ASSERT_NE(pArchive, nullptr);
        CSerializeUsedBitmapsVisitor stored;
        {
            // The session ends with this inner block, before the archive it works on is closed.
            Persist::CPtrMapsSession session(*pArchive);
            stored.Serialize(*pArchive);
        }
        CKStorage::CloseArchive(pArchive);
        ASSERT_EQ(stored.GetBitmaps().size(), 2u);
        EXPECT_EQ(stored.GetBitmaps()[0]->GetName(), CString(L"{brick}"));
        EXPECT_EQ(stored.GetBitmaps()[1]->GetName(), CString(L"{stone}"));
    }
    // Emptied a second time, so the entry found below was registered by opening the document and
    // not by the reading just done.
    table.RemoveAll();

    CVectrineDoc opened;
    ASSERT_TRUE(Open(opened, path));
    EXPECT_TRUE(Messages::Shown().empty());
    EXPECT_NE(table.Find(L"{brick}"), nullptr);
    CSerializeUsedBitmapsVisitor used;
    used.VisitDocument(&opened);
    // Visiting the opened drawing gives the bitmap its objects use. The one that was stored for
    // the defaults' sake is not among them.
    ASSERT_EQ(used.GetBitmaps().size(), 1u);
    EXPECT_EQ(used.GetBitmaps()[0]->GetName(), CString(L"{brick}"));
    table.RemoveAll();
}

TEST_F(DocFileTest, ConnectorSettingsOfTheOlderSchemaAreInTwips)
{
    CVectrineDoc doc;
    CConnectorMan& connectors = doc.GetConnectorMan();
    // The built-in value, which the older record below happens to repeat; the gap and the radius
    // are also read back after it.
    EXPECT_EQ(connectors.GetStandoff(), 7200);
    // Schema 12 counts 1440 to the inch and the document 72000, so the values are multiplied by
    // 50: 144 gives 7200, 72 gives 3600 and 36 gives 1800.
    TestSupport::LoadArchive(Bytes().Dword(12).Dword(144).Dword(72).Dword(36), [&](CArchive& ar) { connectors.Serialize(ar); });
    EXPECT_EQ(connectors.GetStandoff(), 7200);
    EXPECT_EQ(connectors.GetBridgeGap(), 3600);
    EXPECT_EQ(connectors.GetBridgeRadius(), 1800);
    // Schema 13 is still accepted, but a distance of 0xFFFFFFFF is not, so the cause is a bad
    // index and not a bad schema.
    EXPECT_EQ(TestSupport::LoadCause(Bytes().Dword(13).Dword(0xFFFFFFFF).Dword(1).Dword(1),
                                     [&](CArchive& ar) { connectors.Serialize(ar); }),
              CArchiveException::badIndex);
    // The values themselves are harmless here, so the refusal is due to the number 14 alone.
    EXPECT_EQ(TestSupport::LoadCause(Bytes().Dword(14).Dword(1).Dword(1).Dword(1), [&](CArchive& ar) { connectors.Serialize(ar); }),
              CArchiveException::badSchema);
    // Both refused records had 1 as their radius. The 1800 of the last good load shows that a
    // failed load does not leave part of its values behind.
    EXPECT_EQ(connectors.GetBridgeRadius(), 1800);
}

} // namespace
