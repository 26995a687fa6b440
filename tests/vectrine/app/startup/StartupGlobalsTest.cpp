// The names and objects the program's library makes when it is loaded: the
// clipboard formats and window messages under their names, the eighteen
// shadow presets, the serial classes archives recreate by name, and the
// reverse order in which the objects go at exit.
#include "importexport/VectrineDataSource.h"
#include "model/file/Progress.h"
#include "model/stdobj/StartupGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(StartupGlobals, ClipboardFormatsAndWindowMessagesAreRegisteredUnderTheirNames)
{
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
        SCOPED_TRACE(std::wstring(n.name).size());
        EXPECT_NE(n.number, 0u);
        EXPECT_EQ(::RegisterClipboardFormatW(n.name), n.number) << "registered already";
        wchar_t text[64] {};
        ASSERT_GT(::GetClipboardFormatNameW(n.number, text, 64), 0);
        EXPECT_EQ(std::wstring(text), std::wstring(n.name));
    }
    EXPECT_EQ(CVectrineDataSource::GetSelectionFormat(), formats.selection);
    EXPECT_EQ(CVectrineDataSource::GetPositionalSelectionFormat(), formats.positionalSelection);
    EXPECT_EQ(CVectrineDataSource::GetTransparentDibFormat(), formats.transparentDib);

    const CStartupMessages& messages = StartupGlobals::GetWindowMessages();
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
        EXPECT_GE(n.number, 0xC000u);
        EXPECT_EQ(::RegisterWindowMessageW(n.name), n.number);
        seen.push_back(n.number);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each name its own message";
}

TEST(StartupGlobals, ShadowPresetsPlaceTheShadowAgainstTheBounds)
{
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
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[k], presets[i][k]) << "preset " << i << " value " << k;
    }
    EXPECT_EQ(StartupGlobals::GetShadowPreset(-1), nullptr);
    EXPECT_EQ(StartupGlobals::GetShadowPreset(StartupGlobals::kShadowPresetCount), nullptr);
    EXPECT_EQ(&CProgress::Default(), &StartupGlobals::GetDefaultProgress());
}

// Archives recreate these by name: each that the program has is found under
// its literal name and makes a new object of its class.
TEST(StartupGlobals, SerialClassesAreCreatableByTheirNames)
{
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
        CRuntimeClass* pClass = CRuntimeClass::FromName(name);
        if (!pClass) {
            missing.push_back(name);
            continue;
        }
        EXPECT_STREQ(pClass->m_lpszClassName, name);
        if (!pClass->m_pfnCreateObject)
            continue;  // an abstract base of the list
        CObject* pObject = pClass->CreateObject();
        ASSERT_NE(pObject, nullptr) << name;
        EXPECT_TRUE(pObject->IsKindOf(pClass)) << name;
        delete pObject;
        ++creatable;
    }
    std::string list;
    for (const std::string& name : missing)
        list += " " + name;
    std::printf("%d of %zu classes creatable; not in the program:%s\n", creatable, std::size(names), list.c_str());
    EXPECT_GE(creatable, 100);
}

void PrintFreed(const char* name)
{
    std::fprintf(stderr, "freed %s\n", name);
}

// The objects are made in one order when the library is loaded and go at
// exit, after everything the program made later, last first.
TEST(StartupGlobals, ObjectsGoAtExitInTheReverseOrderOfTheirMaking)
{
    const std::vector<const char*> made = StartupGlobals::GetConstructionOrder();
    const std::vector<std::string> order(made.begin(), made.end());
    EXPECT_EQ(order, (std::vector<std::string> { "clipboard formats", "window messages", "shadow presets",
                                                 "slice colour", "default progress" }));
    EXPECT_EXIT(
        {
            StartupGlobals::SetExitObserver(&PrintFreed);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "freed default progress\nfreed slice colour\nfreed shadow presets\n");
}

} // namespace
