// The file kinds and the symbol library they draw from: without a symbols
// file every query answers "Missing" and the fallback square; with one (a
// library of categories given in memory) the handle picks a category's
// symbol, which is stretched to fill the design rectangle.
#include "QuickShapesTestSupport.h"

#include "model/objects/quickshapes/file/QuickShapeFile.h"
#include "model/tables/gallery/SymbolLibrary.h"

#include <gtest/gtest.h>

using namespace QuickShapesTest;

// Leaves the process-wide library empty, as the other tests expect it.
class SymbolLibraryTest : public testing::Test
{
protected:
    void TearDown() override { CSymbolLibrary::Instance().AdoptCategories(nullptr); }
};

TEST_F(SymbolLibraryTest, AnEmptyLibraryAnswersMissingAndTheFallbackSquare)
{
    const CSymbolLibrary& library = CSymbolLibrary::Instance();
    EXPECT_EQ(library.GetCategoryCount(), 0);
    EXPECT_EQ(library.GetSymbolCount(0), 0);
    EXPECT_EQ(library.GetCategoryName(0), CString(L"Missing"));
    EXPECT_EQ(library.GetCategoryName(-1), CString(L"Missing"));
    EXPECT_EQ(library.GetSymbolName(3, 0), CString(L"Missing"));
    CBaseDo* pFallback = library.GetSymbol(0, 0);
    ASSERT_NE(pFallback, nullptr);
    EXPECT_EQ(pFallback->GetBoundsRect(0), CRect(0, 0, 1000, 1000));
    EXPECT_EQ(library.GetSymbol(-1, 5), pFallback);
}

TEST_F(SymbolLibraryTest, FileKindsPickAndStretchTheLibrarysSymbols)
{
    CSymbolLibrary::Instance().AdoptCategories(TestCategories());
    const CSymbolLibrary& library = CSymbolLibrary::Instance();
    EXPECT_EQ(library.GetCategoryCount(), 2);
    EXPECT_EQ(library.GetCategoryName(1), CString(L"Flags"));
    EXPECT_EQ(library.GetSymbolName(0, 2), CString(L"left"));
    EXPECT_EQ(library.GetCategoryName(-1), CString(L"Missing"));

    CString name;
    GetKindName(name, 31);
    EXPECT_EQ(name, CString(L"Arrows"));
    // Three variants: the handle runs 0..2 and the label names the variant.
    const CRect bounds(10000, 20000, 70000, 50000);
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(31);
    shape->SetBounds(bounds);
    EXPECT_EQ(shape->GetTypeName(), CString(L"Arrows"));
    EXPECT_EQ(shape->GetHandleMax(0), 2);
    shape->SetHandleValue(0, 1);
    CString label;
    shape->GetHandleLabel(label, 0);
    EXPECT_EQ(label, CString(L"Arrows:down"));
    // The symbol fills the design rectangle whatever its own size.
    EXPECT_EQ(shape->GetBoundsRect(0), bounds);
    Q2DPolyPolyCurve curves;
    shape->GetCurves(&curves);
    ASSERT_EQ(CurveCount(curves), 1);
    const auto down = Vertices(*curves.GetAt(0)->GetAt(0));
    ASSERT_EQ(down.size(), 3u);
    EXPECT_EQ(down[2], CPoint(40000, 50000));  // the point at the bottom middle

    // A copy keeps the file shape, its maximum and the variant.
    std::unique_ptr<CQuickShapeInfo> copy(CloneGeometry(*shape->GetGeometry()));
    auto* pFile = dynamic_cast<CQuickShapeFile*>(copy.get());
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->GetFileIndex(), 0);
    EXPECT_EQ(pFile->GetHandle(0).maximum, 2);
    EXPECT_EQ(pFile->GetHandle(0).value, 1);

    // A kind beyond the library's categories draws the fallback square.
    Kernel::CPtr<CQShapeDo> beyond = new CQShapeDo;
    beyond->SetKind(34);
    beyond->SetBounds(bounds);
    EXPECT_EQ(beyond->GetHandleMax(0), 0);
    EXPECT_EQ(beyond->GetTypeName(), CString(L"Missing"));
    Q2DPolyPolyCurve square;
    beyond->GetCurves(&square);
    EXPECT_EQ(Vertices(*square.GetAt(0)->GetAt(0)).size(), 4u);
    EXPECT_EQ(beyond->GetBoundsRect(0), bounds);
}
