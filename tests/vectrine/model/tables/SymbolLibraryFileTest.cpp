// The symbol library read from a symbols file: a drawing the test writes
// itself, named by the registry value "Symbols" of "Misc". Each layer of its
// first spread is a category of the objects touching the pages.
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/tables/gallery/SymbolLibrary.h"

#include <Common/Registry.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

int HookMessage(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

class SymbolLibraryFileTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_previousHook = VnSetMessageBoxHook(&HookMessage);
    }
    void TearDown() override
    {
        CSymbolLibrary::Instance().AdoptCategories(nullptr);
        VnSetMessageBoxHook(m_previousHook);
        CoreTest::TearDown();
    }

    // Two layers: "Arrows" with two named shapes on the page, "Flags" with
    // one on the page and one far off it.
    CString WriteSymbols()
    {
        CVectrineDoc doc;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(4 * 72000, 4 * 72000));
        doc.SetDocModel(model);
        CSpread* spread = doc.GetSpread(0);
        const CRect page = spread->GetPageRect(0);
        spread->GetLayer(0)->SetName(L"Arrows");
        for (const wchar_t* name : { L"up", L"down" }) {
            Kernel::CPtr<CPolyCurveDo> shape = ObjectsTest::MakeRect(CRect(page.left + 1000, page.top + 1000, page.left + 9000, page.top + 5000));
            shape->SetName(name);
            spread->AddObject(shape.Get());
        }
        auto* flags = new CLayer(CString(L"Flags"));
        spread->AddLayer(flags);
        Kernel::CPtr<CPolyCurveDo> flag = ObjectsTest::MakeRect(CRect(page.left + 2000, page.top + 2000, page.left + 6000, page.top + 6000));
        flag->SetName(L"flag");
        flags->Add(flag.Get());
        Kernel::CPtr<CPolyCurveDo> away = ObjectsTest::MakeRect(CRect(page.right + 500000, page.top, page.right + 600000, page.top + 9000));
        away->SetName(L"away");
        flags->Add(away.Get());
        const CString path = Win(m_folder.Native("symbols.vnd"));
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }

    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previousHook { nullptr };
};

}  // namespace

TEST_F(SymbolLibraryFileTest, LayersBecomeCategoriesOfTheObjectsOnThePages)
{
    const CString path = WriteSymbols();
    CSymbolLibrary& library = CSymbolLibrary::Instance();
    ASSERT_TRUE(library.LoadFile(path));
    ASSERT_EQ(library.GetCategoryCount(), 2);
    EXPECT_EQ(library.GetCategoryName(0), CString(L"Arrows"));
    EXPECT_EQ(library.GetCategoryName(1), CString(L"Flags"));
    EXPECT_EQ(library.GetSymbolCount(0), 2);
    EXPECT_EQ(library.GetSymbolName(0, 1), CString(L"down"));
    ASSERT_EQ(library.GetSymbolCount(1), 1);  // the object off the page is in neither
    EXPECT_EQ(library.GetSymbolName(1, 0), CString(L"flag"));
    EXPECT_EQ(library.GetCategoryName(-1), CString(L"Missing"));
}

TEST_F(SymbolLibraryFileTest, TheRegistryNamesTheFileTheFileKindsLoad)
{
    CSymbolLibrary& library = CSymbolLibrary::Instance();
    // No value: a file kind finds nothing to load and draws the fallback.
    {
        Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
        shape->SetKind(31);
        EXPECT_EQ(library.GetCategoryCount(), 0);
        EXPECT_EQ(library.GetSymbol(0, 0)->GetBoundsRect(0), CRect(0, 0, 1000, 1000));
        EXPECT_EQ(library.GetCategoryName(0), CString(L"Missing"));
    }
    // A value naming a file that is not there, then the real one.
    ASSERT_TRUE(QCAppRegistry::Instance().GetRegistry().Set(L"Misc", L"Symbols", Win(m_folder.Native("none.vnd"))));
    Kernel::CPtr<CQShapeDo>(new CQShapeDo)->SetKind(31);
    EXPECT_EQ(library.GetCategoryCount(), 0);

    ASSERT_TRUE(QCAppRegistry::Instance().GetRegistry().Set(L"Misc", L"Symbols", WriteSymbols()));
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(31);
    EXPECT_EQ(library.GetCategoryCount(), 2);
    EXPECT_EQ(shape->GetTypeName(), CString(L"Arrows"));
    EXPECT_EQ(shape->GetHandleMax(0), 1);
}

TEST_F(SymbolLibraryFileTest, PathsThatDoNotOpenAsDrawingsLoadNothing)
{
    CSymbolLibrary& library = CSymbolLibrary::Instance();
    EXPECT_FALSE(library.LoadFile(CString()));
    EXPECT_FALSE(library.LoadFile(Win(m_folder.Native("missing.vnd"))));
    const std::string junk = m_folder.Native("junk.vnd");
    { std::ofstream(junk) << "not a drawing"; }
    EXPECT_FALSE(library.LoadFile(Win(junk)));
    EXPECT_EQ(library.GetCategoryCount(), 0);
}
