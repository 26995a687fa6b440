// Drawings for the document-file tests, their comparison, the messages a
// load shows, and a writer of document files from the format's layouts
// (versions and damage of our choosing).
#pragma once

#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTable.h"
#include "model/colour/ColourTableVn.h"
#include "model/document/DrawingScale.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/objects/ConnectorMan.h"
#include "model/objects/ImageMapDo.h"
#include "model/tables/database/Database.h"
#include "model/tables/oldstyles/DocStyle.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "model/document/VnDocPrintInfo.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/colour/Colour.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/TempFolder.h>

#include <Story/Root.h>
#include <afxole.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DocFileTest {

using TestSupport::Bytes;

// Message boxes shown while a test runs, by their text.
struct Messages {
    // The list is a static inside an inline function, so each source file that includes this
    // header shares the same one. It keeps what earlier tests left in it, which is why the
    // fixtures clear it in SetUp.
    static std::vector<std::wstring>& Shown()
    {
        static std::vector<std::wstring> shown;
        return shown;
    }
    // Has the signature the message box hook asks for, so a test can install it through
    // VnSetMessageBoxHook. It answers IDOK at once and no box waits for a user. A null text is
    // kept as an empty string, so the number of entries still equals the number of boxes.
    static int Hook(HWND, LPCWSTR text, LPCWSTR, UINT)
    {
        Shown().emplace_back(text ? text : L"");
        return IDOK;
    }
    // The message's resource id, known by its first words; 0 for another.
    static int IdOf(const std::wstring& text)
    {
        // No opening is the beginning of another: "This file:" and "This file is damaged:" part
        // right after "file". The order of the table therefore doesn't matter; a new entry must
        // keep it so or stand before the shorter one.
        const std::pair<const wchar_t*, int> openings[] = {
            { L"This document:", 400 },
            { L"This file:", 401 },
            { L"This file is damaged:", 402 },
            { L"You do not have permission to read", 403 },
            { L"There is not enough room on the disk", 404 },
            { L"You do not have permission to save", 405 },
            { L"Unable to load drawing:", 175 },
        };
        for (const auto& [opening, id] : openings)
            if (text.rfind(opening, 0) == 0)
                return id;
        return 0;
    }
    // Keeps the order of the boxes and their repeats, with 0 for an unknown text. Comparing the
    // result with a list of one id therefore also fails when a second box or an unexpected one was
    // shown.
    static std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const std::wstring& text : Shown())
            ids.push_back(IdOf(text));
        return ids;
    }
};

// Gives an empty vector for a file that can't be opened, just as for an empty one. Binary mode
// keeps line ends as they are, which the byte comparisons of the tests need.
inline std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held before. An empty vector leaves a file of no bytes, which one of the
// host tests opens.
inline void WriteFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A spread's record as a file holds it: the object tree, pages, layers,
// guides and hints, byte for byte.
inline Bytes SpreadRecord(CSpread* pSpread)
{
    // The session is opened on the archive before the spread is written and ends with the lambda,
    // so each call starts afresh. Two spreads with the same content can then give the same bytes,
    // which ExpectSameDrawing relies on.
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        ar.WriteObject(pSpread);
    });
}

// What two documents must share to be the same drawing.
inline void ExpectSameDrawing(CVectrineDoc& a, CVectrineDoc& b, bool printInfo = true)
{
    // The cast makes the left side a reference to the base class, so the comparison is looked up
    // there and not in the class of the document.
    EXPECT_TRUE(static_cast<const QuarnUiGdi::CDocModel&>(a.GetDocModel()) == b.GetDocModel());
    EXPECT_EQ(a.GetPageCount(), b.GetPageCount());
    // The loop below uses one index for both documents, so differing counts must end the
    // comparison here. The assertion returns from this function only; the calling test goes on,
    // marked as failed.
    ASSERT_EQ(a.GetSpreadCount(), b.GetSpreadCount());
    for (int i = 0; i < a.GetSpreadCount(); ++i) {
        const Bytes x = SpreadRecord(a.GetSpread(i)), y = SpreadRecord(b.GetSpread(i));
        // Where two records part, with a little of each from there.
        size_t at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at])
            ++at;
        // Both ends are held to the record's size, so a record that ends early gives an empty or
        // shorter text. With records of 100 and 120 bytes that agree in the first 100, the parting
        // is at 100: the first shows nothing, the second its bytes 100 to 119.
        const auto from = [&](const Bytes& bytes) {
            return TestSupport::Hex(Bytes(bytes.begin() + std::min(at, bytes.size()), bytes.begin() + std::min(at + 48, bytes.size())));
        };
        EXPECT_TRUE(x == y) << "spread " << i << " parts at byte " << at << " of " << x.size() << " and " << y.size()
                            << ": " << from(x) << " / " << from(y);
    }
    EXPECT_TRUE(a.GetDrawingScale() == b.GetDrawingScale());
    // A caller passes false to leave the print settings out, as the test of the oldest format does
    // after saving and reopening.
    if (printInfo) {
        EXPECT_TRUE(static_cast<const QuarnUiGdi::CDocPrintInfo&>(a.GetPrintInfo()) == b.GetPrintInfo());
    }
    EXPECT_TRUE(a.GetDatabase() == b.GetDatabase());
    EXPECT_TRUE(a.GetColourTable() == b.GetColourTable());
    EXPECT_EQ(a.GetConnectorMan().GetStandoff(), b.GetConnectorMan().GetStandoff());
    EXPECT_EQ(a.GetConnectorMan().GetBridgeGap(), b.GetConnectorMan().GetBridgeGap());
    EXPECT_EQ(a.GetConnectorMan().GetBridgeRadius(), b.GetConnectorMan().GetBridgeRadius());
}

// Adds up the counts of all layers on all spreads, so it is zero only when no layer holds an
// object.
inline int ObjectCount(CVectrineDoc& doc)
{
    int count = 0;
    for (int i = 0; i < doc.GetSpreadCount(); ++i)
        for (int l = 0; l < doc.GetSpread(i)->GetLayerCount(); ++l)
            count += doc.GetSpread(i)->GetLayer(l)->GetCount();
    return count;
}

// A drawing of facing pages (several spreads), two layers on the first
// spread, curves, a group, a hotspot of the web layer, and settings of its
// own in every part the file keeps.
inline std::unique_ptr<CVectrineDoc> MakeDrawing(int pages = 4)
{
    auto doc = std::make_unique<CVectrineDoc>();
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    // Lengths are in 1/72000 inch: the sheet is 8 by 4 inches, 576000 by 288000, and each margin
    // is a tenth of an inch.
    model.SetDocSheetSize(CSize(8 * 72000, 4 * 72000));
    model.SetMargins(CRect(7200, 7200, 7200, 7200));
    model.SetIsOptionalFacingPages(true);
    // The model goes in before any page is added, so the pages are laid out with facing pages
    // already on.
    doc->SetDocModel(model);
    // The count passed is one less than asked for, as the new document already has its first page:
    // the default of 4 inserts 3. For one page nothing is inserted.
    if (pages > 1)
        doc->InsertPages(1, pages - 1);
    for (int i = 0; i < doc->GetSpreadCount(); ++i) {
        CSpread* spread = doc->GetSpread(i);
        // Objects are placed from the corner of the spread's first page and not from zero, so they
        // lie on the page wherever its rectangle starts.
        const CRect page = spread->GetPageRect(0);
        spread->AddObject(ObjectsTest::MakeRect(CRect(page.left + 1000, page.top + 1000, page.left + 50000, page.top + 40000), 720).Get());
        spread->AddObject(ObjectsTest::MakeGroup({ ObjectsTest::MakeRect(CRect(page.left, page.top, page.left + 9000, page.top + 9000)).Get(),
                                                   ObjectsTest::MakeLine(page.TopLeft(), page.BottomRight(), 360).Get() })
                              .Get());
    }
    // The extra layer and the hotspot go to the first spread only, after the loop has given each
    // spread its rectangle and its group.
    CSpread* first = doc->GetSpread(0);
    first->AddLayer(new CLayer(CString(L"Notes")));
    Q2DCurve curve;
    curve.AddRect(CRect(0, 0, 36000, 36000));
    Kernel::CPtr<CImageMapDo> hotspot = new CImageMapDo(curve);
    hotspot->SetURL(L"https://example.org/");
    first->AddObject(hotspot.Get());
    // From here on each setting is one that ExpectSameDrawing compares, so a part lost between
    // saving and loading shows up as a difference there.
    doc->GetDrawingScale().Set(1, 1.0, 2, 100.0);
    doc->GetConnectorMan().SetStandoff(3600);
    doc->GetConnectorMan().SetBridgeGap(1800);
    doc->GetConnectorMan().SetBridgeRadius(900);
    doc->GetPrintInfo().SetCopies(3);
    doc->GetPrintInfo().SetBestFit(true);
    CField field;
    field.SetName(L"Name");
    field.SetDescriptor(L"Text,Name,");
    // The field comes before the record: the record is made for one value, and its value 0 belongs
    // to this first field.
    doc->GetDatabase().AddField(field);
    CRecord record(1);
    record.SetAt(0, L"Ann");
    doc->GetDatabase().AddRecord(record);
    return doc;
}

// A compressed stream's bytes: one block of the payload behind its header.
inline Bytes Block(const Bytes& payload)
{
    // compressBound gives the largest size the packed data can take, so the buffer is big enough
    // even for a payload that doesn't shrink. compress2 then changes the variable to the size
    // really used, and the buffer is cut to that.
    uLongf packed = compressBound(static_cast<uLong>(payload.size()));
    Bytes data(packed);
    compress2(data.data(), &packed, payload.data(), static_cast<uLong>(payload.size()), 9);
    data.resize(packed);
    Bytes header;
    // The fields of the header come to 32 bytes, the number in its first word: 2 + 2 for the
    // words, 16 for the name with its closing zero, 4 + 4 for the sizes, 2 + 2 for the last words.
    // The packed size stands before the plain one.
    header.Word(32).Word(0x8000).Ascii(std::string("CompressionFile", 15)).Byte(0);
    header.Dword(static_cast<DWORD>(data.size())).Dword(static_cast<DWORD>(payload.size())).Word(2).Word(11);
    header.Append(data);
    return header;
}

// Runs the given writer on a storing archive within one session and returns the bytes, not yet
// compressed. Objects written by one call share the archive's object map; the next call begins
// with a new one.
inline Bytes ArchiveBytes(const std::function<void(CArchive&)>& write)
{
    return TestSupport::StoreArchive([&](CArchive& ar) {
        Persist::CPtrMapsSession session(ar);
        write(ar);
    });
}

// A document file laid out by the format for a given version, from a
// drawing's parts, with the damage a case asks for.
struct Fixture {
    // The number is written to the file as it stands, while WriteFixture derives from it which
    // layout each stream gets. The default takes the newest branch everywhere.
    DWORD version { 25 };
    DWORD magic { CVectrineDoc::kDocInfoMagic };
    CString appName { CVectrineDoc::GetFullProductName() };
    // When set, this count is written instead of the drawing's own, and the spread streams stay as
    // they are. The stated number can so disagree with what the file holds; the same goes for the
    // spread count.
    std::optional<DWORD> pageCount;
    std::optional<DWORD> spreadCount;
    // The model's class written with this schema instead of its own.
    std::optional<WORD> modelClassSchema;
    // False leaves the whole stream or storage out of the file, which is another case than one
    // that is there but empty.
    bool database { true };
    bool spreads { true };
    bool docInfo { true };
    // Replaces the stored "DocInfo" stream when not empty.
    std::function<Bytes(const Bytes& payload)> damageDocInfo;
    // Streams written with these bytes instead of their own ("Connection",
    // "DrawingScale", "Animation", "Tables/Bitmaps", "Tables/Defaults",
    // "Spreads/Spread 0").
    std::map<std::wstring, Bytes> replace;
};

// Creates the stream and writes the bytes without compressing them, so callers pass them through
// Block where the format wants that. No bytes give a stream of zero length. As the assertion only
// leaves this function, a caller goes on with its next stream after a failure.
inline void WriteStream(CKStorage& storage, LPCTSTR name, const Bytes& bytes)
{
    COleStreamFile* file = storage.OpenStreamFile(name, CKStorage::modeCreate);
    ASSERT_NE(file, nullptr);
    file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
    CKStorage::CloseFile(file);
}

inline void WriteFixture(const CString& path, CVectrineDoc& source, const Fixture& f)
{
    IStorage* root = nullptr;
    // The storage is transacted: what is written below reaches the file only with the Commit at
    // the end of this function. The create flag replaces a file of the same name.
    ASSERT_EQ(StgCreateDocfile(path, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0, &root), S_OK);
    CKStorage storage(root, true);
    CSummaryInfo summary(f.appName);
    summary.SetAppName(f.appName);
    ASSERT_TRUE(summary.WriteToStorage(storage));

    const DWORD pages = f.pageCount.value_or(DWORD(source.GetPageCount()));
    const DWORD spreads = f.spreadCount.value_or(DWORD(source.GetSpreadCount()));
    // The version as the rules read it: the layout of what follows.
    const DWORD read = f.version == 0xFFFF ? 10 : f.version <= 10 ? f.version + 10 : f.version;
    // The order is fixed: a null object, magic and version, the document model, the two counts
    // and, from 21 on, the print settings. The bytes stay uncompressed here so that a case can
    // damage them first.
    const Bytes docInfo = ArchiveBytes([&](CArchive& ar) {
        ar.WriteObject(nullptr);
        ar << f.magic << f.version;
        if (f.modelClassSchema) {
            // Writes by hand what WriteObject would put before an object of a class new to the
            // archive: the new class tag 0xFFFF, the schema, the length of the name and its 11
            // letters. WriteObject would always use the class's own schema. The body follows from
            // a direct call of Serialize.
            ar << WORD(0xFFFF) << *f.modelClassSchema << WORD(11);
            ar.Write("CVnDocModel", 11);
            source.GetDocModel().CVnDocModel::Serialize(ar);
        } else if (read < 17) {
            // Before the current model: the older document style, in 1/1440 inch.
            const CVnDocModel& model = source.GetDocModel();
            CDocStyle style;
            // Dividing by 50 turns 1/72000 inch into 1/1440 inch. A sheet of 576000 by 288000
            // becomes 11520 by 5760, and a margin of 7200 becomes 144.
            style.SetSheetSize(CSize(model.GetDocSheetSize().cx / 50, model.GetDocSheetSize().cy / 50));
            const CRect margins = model.GetMargins();
            style.SetMargins(CRect(margins.left / 50, margins.top / 50, margins.right / 50, margins.bottom / 50));
            style.SetPageLayout((model.IsOptionalFacingPages() ? CDocStyle::LayoutFacingPages : 0) |
                                (model.GetType() == QuarnUiGdi::DocModel::TypeAnimation ? CDocStyle::LayoutDocumentKind : 0));
            ar.WriteObject(&style);
        } else {
            ar.WriteObject(&source.GetDocModel());
        }
        ar << pages << spreads;
        if (read >= 21)
            ar.WriteObject(&source.GetPrintInfo());
    });
    // The damage function gets the plain payload, and its result is stored untouched. A case that
    // wants a readable block around changed content has to call Block itself.
    if (f.docInfo)
        WriteStream(storage, L"DocInfo", f.damageDocInfo ? f.damageDocInfo(docInfo) : Block(docInfo));
    WriteStream(storage, L"Story", Block(ArchiveBytes([&](CArchive& ar) { source.GetStoryRoot().SerializeMain(ar, 0); })));
    // The function that makes the drawing's own bytes runs only when the case gives no
    // replacement. Replacements are stored as they are, without compression.
    const auto own = [&](const wchar_t* name, auto&& make) {
        const auto found = f.replace.find(name);
        return found != f.replace.end() ? found->second : make();
    };
    WriteStream(storage, L"Connection",
                own(L"Connection", [&] { return Block(ArchiveBytes([&](CArchive& ar) { source.GetConnectorMan().Serialize(ar); })); }));
    WriteStream(storage, L"DrawingScale",
                own(L"DrawingScale", [&] { return Block(ArchiveBytes([&](CArchive& ar) { source.GetDrawingScale().Serialize(ar); })); }));
    // This stream has no content taken from the drawing, so it exists only when a case supplies
    // its bytes.
    if (f.replace.count(L"Animation"))
        WriteStream(storage, L"Animation", f.replace.at(L"Animation"));
    if (f.database)
        WriteStream(storage, L"Database", Block(ArchiveBytes([&](CArchive& ar) { ar.WriteObject(&source.GetDatabase()); })));
    {
        // The storage lives in its own block, so it is committed and closed before the root is
        // committed at the end.
        CKStorage tables(storage, L"Tables", CKStorage::modeCreate);
        if (read >= 13 && read <= 23) {
            // These layouts get a scheme with default colours; the drawing's own colour table
            // isn't written for them.
            CColourScheme scheme(L"Plain");
            scheme.SetDefaults();
            WriteStream(tables, L"Colours", Block(ArchiveBytes([&](CArchive& ar) { scheme.Serialize(ar); })));
        } else if (read < 13) {
            // The older colour table; the last version before the scheme names it.
            CColourTable table;
            // Takes at most the first ten colours, each as a plain RGB value without the name or
            // other data of its entry.
            for (int i = 0; i < source.GetColourTable().GetCount() && i < 10; ++i)
                table.Add(CRefColour(source.GetColourTable().GetAt(i)->GetRGB(), nullptr));
            WriteStream(tables, L"Colours", Block(ArchiveBytes([&](CArchive& ar) {
                            table.Serialize(ar);
                            // Both version 12 and version 2 come here, since 2 is read as 12.
                            if (read == 12)
                                ar << CString(L"Older");
                        })));
        } else if (read == 24) {
            // For 24 the stream is there but has no bytes at all, not even the header of a
            // compressed block.
            WriteStream(tables, L"Colours", Bytes());
        } else {
            WriteStream(tables, L"Colours", Block(ArchiveBytes([&](CArchive& ar) { source.GetColourTable().Serialize(ar); })));
        }
        for (const wchar_t* name : { L"Bitmaps", L"Defaults" })
            if (const auto found = f.replace.find(std::wstring(L"Tables/") + name); found != f.replace.end())
                WriteStream(tables, name, found->second);
        tables.Commit();
    }
    if (f.spreads) {
        CKStorage spreadStorage(storage, L"Spreads", CKStorage::modeCreate);
        for (int i = 0; i < source.GetSpreadCount(); ++i) {
            CString name;
            name.Format(L"Spread %d", i);
            // Stand-ins for the objects the reader maps first; only their
            // places in the archive's map matter.
            CDrawingScale scheme, document, story;
            if (const auto found = f.replace.find(std::wstring(L"Spreads/") + name.GetString()); found != f.replace.end()) {
                WriteStream(spreadStorage, name, found->second);
                continue;
            }
            WriteStream(spreadStorage, name, Block(ArchiveBytes([&](CArchive& ar) {
                            // MapObject gives an object a number in the archive's map and writes
                            // nothing. Later references in the record are such numbers, so the
                            // count and order must match the layout: none below 14, one for 14 to
                            // 17, three for 18 to 23, two from 24 on.
                            if (read >= 14 && read <= 23)
                                ar.MapObject(&scheme);
                            if (read >= 18) {
                                ar.MapObject(&document);
                                ar.MapObject(&story);
                            }
                            ar.WriteObject(source.GetSpread(i));
                        })));
        }
        spreadStorage.Commit();
    }
    // Comes last, after both inner storages have committed, as only this puts the transacted
    // content into the file.
    storage.Commit();
}

} // namespace DocFileTest
