// Writes one record of each kind the older-styles reader takes into the
// folder given: the first byte is the kind, the rest the record.
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "model/tables/oldstyles/Ink.h"
#include "model/tables/oldstyles/OldFillStyles.h"
#include "model/tables/oldstyles/OldLineEnds.h"
#include "model/tables/oldstyles/OldLineStyles.h"
#include "model/tables/oldstyles/OldPenLines.h"
#include "model/tables/oldstyles/OldShadowStyles.h"
#include "model/tables/oldstyles/RichText.h"

#include <Kernel/PtrMapsSession.h>
#include <afx.h>
#include <afxarchive.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Sets up fills, an ink, line ends, line styles, shadows, a database, character attributes and a
// rich text, and saves them as seeds. main hands Write a kind and a callback; Write gathers the
// record in memory under an archive and a pointer-map session, then saves it behind the kind byte.
// Kind and way of storing must agree with the switch in OldStylesFuzzer.cpp: kinds 1, 5 and 7 use
// a bare Serialize, the others WriteObject, which adds the class that ReadObject needs.
bool Write(const std::string& path, BYTE kind, const std::function<void(CArchive&)>& write)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        // Declared after the archive and so destroyed before it; the fuzzer sets up its loading
        // side in the same order.
        Persist::CPtrMapsSession session(ar);
        write(ar);
        ar.Close();
    }
    // Taken after the archive has closed, so its buffered bytes are counted, and before Detach,
    // which resets the length.
    const ULONGLONG size = mem.GetLength();
    BYTE* bytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(&kind, 1, 1, f) == 1 && std::fwrite(bytes, 1, size, f) == size;
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    free(bytes);
    return ok;
}

} // namespace

// Returns 2 without a folder, 1 if a file could not be written, otherwise 0. The folder must exist
// already, since fopen creates no directories.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    CFsNone clear;
    CFsSolid solid(RGB(200, 40, 10));
    solid.SetIntensity(60);
    CFsLinear linear;
    linear.AddStop(RGB(0, 255, 0), 80, 40);
    linear.SortStops();
    linear.SetAngle(3000);
    CFsRadial radial;
    radial.SetCentreOffset(CPoint(20, -30));
    bool ok = true;
    int n = 0;
    // The casts give the list one element type, as the four classes differ. The files are named
    // fill-0 to fill-3 in this order.
    for (CFsBase* style : { static_cast<CFsBase*>(&clear), static_cast<CFsBase*>(&solid), static_cast<CFsBase*>(&linear),
                            static_cast<CFsBase*>(&radial) })
        ok = Write(folder + "fill-" + std::to_string(n++), 0, [&](CArchive& ar) { ar.WriteObject(style); }) && ok;
    CInk ink(RGB(1, 2, 3), 70);
    // Calling Write before testing ok keeps one failure from suppressing the later seeds.
    ok = Write(folder + "ink", 1, [&](CArchive& ar) { ink.Serialize(ar); }) && ok;
    CDatabase database;
    CField field;
    field.SetName(L"Name");
    field.SetDescriptor(L"Text,Name,");
    database.AddField(field);
    CRecord record(1);
    // Index 0 holds the value for the single field added above.
    record.SetAt(0, L"Ann");
    database.AddRecord(record);
    CLeTable arrow(4);
    CLeBase plain;
    ok = Write(folder + "end-table", 2, [&](CArchive& ar) { ar.WriteObject(&arrow); }) && ok;
    // A plain base end gets its own record, because the reader accepts CLeBase itself as well as
    // classes derived from it.
    ok = Write(folder + "end-base", 2, [&](CArchive& ar) { ar.WriteObject(&plain); }) && ok;
    CLsSolid line;
    line.SetWidth(40);
    line.SetStartEnd(new CLeTable(3));
    CLsNone noLine;
    ok = Write(folder + "line-solid", 3, [&](CArchive& ar) { ar.WriteObject(&line); }) && ok;
    ok = Write(folder + "line-none", 3, [&](CArchive& ar) { ar.WriteObject(&noLine); }) && ok;
    CLsDotted dotted(3);
    dotted.SetWidth(30);
    dotted.SetFinishEnd(new CLeTable(9));
    CLsCallig callig;
    callig.SetNibAngle(12000);
    ok = Write(folder + "line-dotted", 3, [&](CArchive& ar) { ar.WriteObject(&dotted); }) && ok;
    ok = Write(folder + "line-callig", 3, [&](CArchive& ar) { ar.WriteObject(&callig); }) && ok;
    CSsSimple simpleShadow;
    simpleShadow.SetOffset(10, 20);
    CSsSlanted slantedShadow;
    ok = Write(folder + "shadow-simple", 4, [&](CArchive& ar) { ar.WriteObject(&simpleShadow); }) && ok;
    ok = Write(folder + "shadow-slanted", 4, [&](CArchive& ar) { ar.WriteObject(&slantedShadow); }) && ok;
    // Kind 5 has no case label in the fuzzer; its default branch reads the database.
    ok = Write(folder + "database", 5, [&](CArchive& ar) { database.Serialize(ar); }) && ok;
    CCharAttributes atts;
    atts.SetOffsets(0.25f, -0.5f);
    atts.SetLeading(300, true);
    atts.SetStyle(0x1F, 0x1F);
    ok = Write(folder + "char-attributes", 6, [&](CArchive& ar) { ar.WriteObject(&atts); }) && ok;
    CKRichText rich;
    rich.InsertString(0, 0, L"Older\ntext", CCharAttributes());
    // The second string goes in with atts, set up above, so the record carries more than default
    // attributes.
    rich.InsertString(3, 0, L"rich", atts);
    ok = Write(folder + "rich-text", 7, [&](CArchive& ar) { rich.Serialize(ar); }) && ok;
    return ok ? 0 : 1;
}
