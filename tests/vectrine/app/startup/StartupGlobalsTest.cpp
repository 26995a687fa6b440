// The names and objects the program's library makes when it is loaded: the
// clipboard formats and window messages under their names, the eighteen
// shadow presets, the serial classes archives recreate by name, and the
// reverse order in which the objects go at exit.
#include "importexport/VectrineDataSource.h"
#include "model/base/ResourceTexts.h"
#include "model/file/Progress.h"
#include "model/stdobj/StartupGlobals.h"

#include <TestSupport/PrintCString.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(StartupGlobals, ClipboardFormatsAndWindowMessagesAreRegisteredUnderTheirNames)
{
    // Holds the numbers registered when the library was loaded; the test compares them with what
    // Windows gives for the same names now.
    const CStartupFormats& formats = StartupGlobals::GetClipboardFormats();
    struct Name
    {
        const wchar_t* name;
        UINT number;
    };
    const Name clipboard[] = {
        { L"Quarn Vectrine 8.0 Selection", formats.selection },
        { L"Quarn Vectrine 8.0 Positional Selection", formats.positionalSelection },
        { L"Quarn Vectrine 8.0 Text", formats.text },
        { L"Rich Text Format", formats.richText },
        { L"Quarn Transparent DIB", formats.transparentDib },
        { L"Embedded Object", formats.embeddedObject },
        { L"Link Object", formats.linkObject },
        { L"Object Descriptor", formats.objectDescriptor },
    };
    for (const Name& n : clipboard) {
        // Traces the length of the name in place of its wide text. The eight lengths differ, for
        // example 11 for Link Object and 16 for Rich Text Format, so the number still tells which
        // entry failed.
        SCOPED_TRACE(std::wstring(n.name).size());
        EXPECT_NE(n.number, 0u);
        // Registering a name that is already known returns its existing number, so equality proves
        // that the format was registered under this text.
        EXPECT_EQ(::RegisterClipboardFormatW(n.name), n.number) << "registered already";
        wchar_t text[64] {};
        // Returns the number of characters copied, or 0 on failure. The longest name has 39
        // characters, so 64 leaves room for the closing zero.
        ASSERT_GT(::GetClipboardFormatNameW(n.number, text, 64), 0);
        EXPECT_EQ(std::wstring(text), std::wstring(n.name));
    }
    // The data source must hand out the same numbers, or data put on the clipboard under one would
    // not be found under the other.
    EXPECT_EQ(CVectrineDataSource::GetSelectionFormat(), formats.selection);
    EXPECT_EQ(CVectrineDataSource::GetPositionalSelectionFormat(), formats.positionalSelection);
    EXPECT_EQ(CVectrineDataSource::GetTransparentDibFormat(), formats.transparentDib);

    const CStartupMessages& messages = StartupGlobals::GetWindowMessages();
    // Programs and windows agree on such a message by registering the same text, so the strings
    // here count letter by letter and must not be tidied to match the member names.
    const Name windowMessages[] = {
        { L"PALETTERBUTTONUP", messages.paletteRButtonUp },
        { L"SIZETODOCKBAR", messages.sizeToDockBar },
        { L"STUDIOEMPTIED", messages.studioEmptied },
        { L"DOCKBARTOOSMALL", messages.dockBarTooSmall },
        { L"FLOATINGPALETTECLOSED", messages.floatingPaletteClosed },
        { L"UINTEDITFOCUSHASCHANGED", messages.unitEditFocusHasChanged },
        { L"TOOLBARCLOSED", messages.toolbarClosed },
        { L"TOOLBARVISIBLE", messages.toolbarVisible },
        { L"UNITEDITFOCUSCHANGE", messages.unitEditFocusChange },
    };
    std::vector<UINT> seen;
    for (const Name& n : windowMessages) {
        // Windows gives registered messages numbers from 0xC000 to 0xFFFF and returns 0 on
        // failure, so this check covers failure too.
        EXPECT_GE(n.number, 0xC000u);
        EXPECT_EQ(::RegisterWindowMessageW(n.name), n.number);
        seen.push_back(n.number);
    }
    // std::unique compares neighbours, so the numbers are sorted first. If it returns the old end,
    // nothing was dropped and no two names share a number.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each name its own message";
}

TEST(StartupGlobals, ShadowPresetsPlaceTheShadowAgainstTheBounds)
{
    // Each preset is a matrix of two rows with three values, in the order M11, M12, M13, M21, M22,
    // M23. Preset 15, { 1, 0, 0, 0, 1, 0 }, is the identity; preset 4 differs from it by 0.05 in
    // both third values. The position in the table is the index GetShadowPreset takes, so the
    // order matters. Should the count grow, the added rows here would be zeros and fail the
    // comparison until they are filled in.
    const double presets[StartupGlobals::kShadowPresetCount][6] = {
        { 1, 0, 0.2, 0, 1, 0.2 },        { 1, 0, -0.05, 0, 1, -0.05 }, { 1, 0, 0.05, 0, 1, -0.05 },
        { 1, 0, -0.05, 0, 1, 0.05 },     { 1, 0, 0.05, 0, 1, 0.05 },   { 1, 0, -0.1, 0, 1, -0.1 },
        { 1, 0, 0.1, 0, 1, -0.1 },       { 1, 0, -0.1, 0, 1, 0.1 },    { 1, 0, 0.1, 0, 1, 0.1 },
        { 1, 0.5, 0, 0, 0.5, 0 },        { 1, -0.5, 0, 0, 0.5, 0 },    { 1, 0.75, 0, 0, 0.75, 0 },
        { 1, -0.75, 0, 0, 0.75, 0 },     { 1, 0.75, 0, 0, -0.75, 0 },  { 1, -0.75, 0, 0, -0.75, 0 },
        { 1, 0, 0, 0, 1, 0 },            { 1.1, 0, 0, 0, 1.1, 0.05 },  { 1.2, 0, 0, 0, 1.2, 0.1 },
    };
    for (int i = 0; i < StartupGlobals::kShadowPresetCount; ++i) {
        const Q2DLtGeneral* preset = StartupGlobals::GetShadowPreset(i);
        ASSERT_NE(preset, nullptr) << i;
        const double got[6] = { preset->GetM11(), preset->GetM12(), preset->GetM13(),
                                preset->GetM21(), preset->GetM22(), preset->GetM23() };
        // Compares doubles exactly, which works because the same literals are expected on both
        // sides. A preset calculated from other values could differ in the last bit and fail.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[k], presets[i][k]) << "preset " << i << " value " << k;
    }
    // Indexes just outside the range, -1 and the count itself, give null instead of a neighbouring
    // object.
    EXPECT_EQ(StartupGlobals::GetShadowPreset(-1), nullptr);
    EXPECT_EQ(StartupGlobals::GetShadowPreset(StartupGlobals::kShadowPresetCount), nullptr);
    // Compares addresses: both ways must lead to one shared object, not to two equal ones.
    EXPECT_EQ(&CProgress::Default(), &StartupGlobals::GetDefaultProgress());
}

// Archives recreate these by name: each that the program has is found under
// its literal name and makes a new object of its class.
TEST(StartupGlobals, SerialClassesAreCreatableByTheirNames)
{
    // An MFC archive writes the class name with the first object of a class and looks the class up
    // by that text when reading. Renaming a class would therefore make stored documents
    // unreadable, so the names stand here as literals and not as references to the classes.
    const char* const names[] = {
     "CHistoryItem", "CStoryEditorInfo", "CSelectionInfo", "CCompressedThumbnailInfo", "PressureProfileTable",
     "CQGdiBitmapFile", "StrokeGroup_App", "CSynchroniseDefaultsTable", "CObjectDefaults", "CTextAtts",
     "CSelection", "CSnapGrid", "CSnapGridSlice", "CArtTextDo", "CBitmapDo", "CBorderDo", "CCombineDo",
     "CConnectorDo", "CCurveTextDo", "CDimensionLineDo", "CEnvelopeDo", "CGroupDo", "CImageMapDo", "CImageSliceDo",
     "CNewBitmapDo", "COleDo", "CPolyCurveDo", "CPortholeDo", "CRotate3dDo", "CRoughenDo", "CWebDo", "CQsGroup1Do",
     "CQsGroup2Do", "CQsGroup3Do", "CQShapeDo", "CVnDocModel", "CVnDocPrintInfo", "CDrawingScale", "CGuides",
     "CLayer", "CPage", "CPageHint", "CPageSize", "CPageSizes", "CAnimationSizes", "CSpread", "CAnimationInfo",
     "CField", "CRecordDescriptor", "CRecord", "CDatabase", "CDisplayList", "CFillSharedBitmap",
     "CFillSharedBitmapHq", "CTransparencySharedBitmap", "CLinkedColour", "CSharedBitmap", "CColourScheme",
     "CColourTableVn", "CDisplayListTable", "CFillTableBase", "CTransTable", "CFillTable", "CInstantEffect",
     "CInstantEffectsTable", "CAppLineStyleTable", "CLineTableEntry", "CLineTable", "CDo3dEffects",
     "CDo3dGroupEffects", "CTextAtt", "CTextFillAtt", "CTextLineStyleAtt", "CConnectorRouter",
     "CConnectorRouterDogLeg", "CConnectorRouterGraph", "CConnectorRouterManual", "CDimensionRouter",
     "CDimensionRouterHoriz", "CDimensionRouterVert", "CDimensionRouterDiag", "CDimensionRouterAngle", "CDsBase",
     "CDsLinear", "CDsAngular", "CStyleItem", "CCharAttributes", "CDocStyle", "CVectrineMesh", "CLsDisplayList",
     "CKRichText", "CVectrineCntrItem", "COleDoCntrItem", "CUndoStack", "CFsGraduated", "CInk", "CLsSolid",
     "CLsBase", "CFsRadial", "CFsLinear", "CFsSolid", "CFsNone", "CFsBase", "CLsCallig", "CSsSimple", "CSsSlanted",
     "CSsBase", "CSsNone", "CLsNone", "CLeTable", "CLeBase", "CLsDotted", "CArrayShort", "CArrayLong", "LockedLTB",
     "CRegion", "CArrayPoint", "CLtGeneral", "CEnvelope", "CRefBitmap", "CBitmapTable", "CBitmapTableEntry",
     "CRefColour", "CColourTable", "CMesh_Net", "CMesh", "Grabba", "PPt", "CColourCurve", "WinDEFill",
     "WinDEFillNone", "WinDEFillSolid", "WinDEFillMesh", "WinDEFillGradient", "WinDEFillLinear", "WinDEFillRadial",
     "WinDEFillEllipse", "WinDEFillConical", "WinDEFillBitmap", "WinDEFillFractal", "WinDEFillBlend",
     "WinDEFillSquare", "WinDEFillFourColour", "WinDEFillThreeColour", "WinDEFillColourCurve",
     "WinDEFillColourCurveLinear", "WinDEFillColourCurveRadial", "WinDEFillColourCurveEllipse",
     "WinDEFillColourCurveConical", "WinDEFillColourCurveBitmap", "WinDEFillColourCurveSquare", "WinDETrans",
     "WinDETransNone", "WinDETransSolid", "WinDETransGradient", "WinDETransLinear", "WinDETransRadial",
     "WinDETransEllipse", "WinDETransConical", "WinDETransBitmap", "WinDETransFractal", "WinDETransBlend",
     "WinDETransSquare", "WinDETransFourColour", "WinDETransThreeColour", "CLtScale", "CLtTranslate", "CLtRotate",
     "CLtShearY", "CLtShearX", "LockedDIB", "CDrawObject", "CObjectWa", "CMetafile", "CDIBitmap", "CResourceBitmap",
     "CTransparentBitmap", "CGdiFile", "CLtBitmapFile", "CEnhMetafile",
    };
    std::vector<std::string> missing;
    int creatable = 0;
    for (const char* name : names) {
        // Searches the classes registered in the process and returns null for an unknown name.
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        if (!pClass) {
            // An absent class is not a failure in itself; it is collected for the printed line and
            // the loop goes on.
            missing.push_back(name);
            continue;
        }
        EXPECT_STREQ(pClass->m_lpszClassName, name);
        // Classes declared without dynamic creation have no creating function, so there is nothing
        // to make; such a class is neither counted nor reported as missing.
        if (!pClass->m_pfnCreateObject)
            continue;  // an abstract base of the list
        // The object comes from the heap and belongs to the caller. Deleting it below goes through
        // CObject's virtual destructor, so the destructor of the real class runs as well.
        CObject* pObject = pClass->CreateObject();
        ASSERT_NE(pObject, nullptr) << name;
        // IsKindOf also accepts derived classes, so this asks for an object of the class or of one
        // below it.
        EXPECT_TRUE(pObject->IsKindOf(pClass)) << name;
        delete pObject;
        ++creatable;
    }
    std::string list;
    for (const std::string& name : missing)
        list += " " + name;
    std::printf("%d of %zu classes creatable; not in the program:%s\n", creatable, std::size(names), list.c_str());
    // A lower bound and not an exact number: a few classes may disappear without a failure here
    // and would then show in the printed list alone.
    EXPECT_GE(creatable, 100);
}

// The texts objects share are the program's string table's.
TEST(StartupGlobals, ResourceTextsAreTheStringTablesTexts)
{
    // The rows follow the library's own order, which is not numeric: 1008 stands between 236 and
    // 240. The loop below compares by position, so a new text has to be entered here at the same
    // place. Ids are the key, not texts, as several rows share one text, such as 322 and 339 with
    // "Enclosed Angle:".
    const struct
    {
        UINT id;
        const wchar_t* text;
    } texts[] = {
        { 230, L"Free Text" },
        { 231, L"<unknown object>" },
        { 232, L"Bitmap" },
        { 235, L"Border" },
        { 236, L"Combination" },
        { 1008, L"Connector" },
        { 240, L"Curved Text" },
        { 244, L"Envelope" },
        { 1044, L"Hotspot Object" },
        { 1043, L"Image Slice Object" },
        { 265, L"OLE Object" },
        { 1120, L"Perspective" },
        { 77, L"Roughened Object" },
        { 1042, L"Web Object" },
        { 266, L"Vectrine Selection" },
        { 267, L"Picture" },
        { 389, L"Missing" },
        { 321, L"Radius of Corners:" },
        { 322, L"Enclosed Angle:" },
        { 323, L"Start Angle:" },
        { 324, L"Number of sides:" },
        { 325, L"Start Angle:" },
        { 326, L"Height:" },
        { 327, L"Thickness:" },
        { 328, L"Inset of Arrow Head:" },
        { 329, L"Points:" },
        { 330, L"Minor Radius:" },
        { 331, L"Inner Radius:" },
        { 332, L"Twist:" },
        { 333, L"Total Turns:" },
        { 334, L"Number of Arms:" },
        { 335, L"Peaks:" },
        { 336, L"Top Height:" },
        { 337, L"Bottom Height:" },
        { 338, L"Happiness:" },
        { 339, L"Enclosed Angle:" },
        { 340, L"Radius:" },
        { 341, L"Start Angle:" },
        { 342, L"Number of Rows:" },
        { 343, L"Number of Columns:" },
        { 344, L"Height of Teeth:" },
        { 345, L"Number of Teeth:" },
        { 346, L"Centre Height:" },
        { 347, L"Time: %d o'clock" },
        { 352, L"Time: half past %d" },
        { 353, L"Time : quarter past %d" },
        { 354, L"Time : quarter to %d" },
        { 355, L"Time: 1 minute past %d" },
        { 356, L"Time: %d minutes past %d" },
        { 357, L"Time: 1 minute to %d" },
        { 358, L"Time: %d minutes to %d" },
        { 2049, L"Hour Hand:" },
        { 2050, L"Minutes Hand:" },
        { 359, L"Height:" },
        { 360, L" Radius:" },
        { 361, L"Width:" },
        { 362, L"Height:" },
        { 363, L"Radius of Corners:" },
        { 364, L"Distance from Left:" },
        { 365, L"Number Of Bulges:" },
        { 366, L"Temperature:" },
        { 367, L"Number of Divisions:" },
        { 2051, L"Moon Phase:" },
        { 373, L"Number of Repetitions:" },
        { 374, L"Grill Type:" },
        { 379, L"Tail Position:" },
        { 375, L"Sides:" },
        { 376, L"Start Angle:" },
        { 378, L"Rings:" },
        { 380, L"Number Of Bulges:" },
        { 382, L"Left Indent:" },
        { 383, L"Right Indent:" },
        { 384, L"Style:" },
        { 385, L"Petals:" },
        { 386, L"Radius:" },
        { 387, L"Outer Width:" },
        { 388, L"Inner Width:" },
        { 1777, L"Type:" },
        { 6071, L"Placable Metafile" },
        { 6072, L"Windows Metafile" },
        { 6073, L"Windows Enhanced Metafile" },
        { 6074, L"Windows Bitmap" },
        { 6148, L"Portable Network Graphics" },
        { 6075, L"-,-,WMF,0,0,V" },
        { 6076, L"-,-,WMF,1,1,V" },
        { 6077, L"-,-,EMF,2,2,V" },
        { 6088, L"-,-,BMP,3,3,R" },
        { 6149, L"-,-,PNG,5,5,R" },
        { 999, L"Close" },
        { 1000, L"Export" },
    };
    // Asserted before the loop, which runs to the library's count: a larger count than this table
    // has rows would read past its end.
    ASSERT_EQ(ResourceTexts::GetCount(), static_cast<int>(std::size(texts)));
    for (int i = 0; i < ResourceTexts::GetCount(); ++i) {
        EXPECT_EQ(ResourceTexts::GetId(i), texts[i].id);
        // Get takes the id, while GetId above takes the position. The text is held against the
        // literal first and then against the string table, so a change in either place is noticed.
        EXPECT_EQ(ResourceTexts::Get(texts[i].id).Get(), CString(texts[i].text)) << texts[i].id;
        CString table;
        // Loads the text from the program's resources afresh, past anything ResourceTexts may
        // hold.
        table.LoadString(texts[i].id);
        EXPECT_EQ(ResourceTexts::Get(texts[i].id).Get(), table) << texts[i].id;
    }
    // Checks the two ends of the table: the first row, Free Text, names a kind of object, and the
    // last, Export, belongs to the export dialog.
    EXPECT_EQ(ResourceTexts::GetGroup(0), ResourceTexts::Group::ObjectKind);
    EXPECT_EQ(ResourceTexts::GetGroup(ResourceTexts::GetCount() - 1), ResourceTexts::Group::ExportDialog);
    // The id 4711 is in no row. Contains says so, while Get still returns an object, with an empty
    // text, so a caller need not handle a null.
    EXPECT_FALSE(ResourceTexts::Contains(4711));
    EXPECT_TRUE(ResourceTexts::Get(4711).Get().IsEmpty());
    // Two calls with one id must yield the same address, so users share the object instead of
    // getting copies.
    EXPECT_EQ(&ResourceTexts::Get(244), &ResourceTexts::Get(244)) << "one object for every user";
}

void PrintFreed(const char* name)
{
    // Writes to stderr because the exit test below matches its pattern against what the child
    // process prints there.
    std::fprintf(stderr, "freed %s\n", name);
}

// The objects are made in one order when the library is loaded and go at
// exit, after everything the program made later, last first.
TEST(StartupGlobals, ObjectsGoAtExitInTheReverseOrderOfTheirMaking)
{
    const std::vector<const char*> made = StartupGlobals::GetConstructionOrder();
    // Copies the names into strings so that the comparison is by text; comparing the const char
    // pointers would compare addresses.
    const std::vector<std::string> order(made.begin(), made.end());
    EXPECT_EQ(order, (std::vector<std::string> { "clipboard formats", "window messages", "shadow presets",
                                                 "slice colour", "default progress" }));
    // Runs the block in a child process, so std::exit ends that one and the test run goes on, and
    // the observer is set there too. std::exit runs the destructors of static objects, which is
    // what calls PrintFreed. Five objects are made but three are expected to report: default
    // progress, slice colour and shadow presets, last made first. The pattern is searched for
    // within the output, so other lines before or after do not matter, but the three must follow
    // each other directly.
    EXPECT_EXIT(
        {
            StartupGlobals::SetExitObserver(&PrintFreed);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "freed default progress\nfreed slice colour\nfreed shadow presets\n");
}

} // namespace
