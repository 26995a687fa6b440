// Picture Properties: the sizes in bytes, kilobytes and megabytes, a picture
// held in the document against one read from a file (its path, dates and
// format), and the dimensions a picture has as placed.
#include "../../commands/RunningProgram.h"

#include "dialogs/objects/ImagePropertiesDlg.h"
#include "model/objects/pictures/NewBitmapDo.h"

#include <Vectrine/TextPictureCmdsRes.h>

#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <filesystem>

namespace {

// A 40 x 20 picture at 96 dpi placed over the rectangle.
Kernel::CPtr<CNewBitmapDo> PictureObject(const CRect& placed, LPCTSTR file, bool embedded)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap(40, 20, 24));
    auto* pResource = new QuarnGDI::BitmapResource(bitmap.Get(), 96, 96);
    if (file != nullptr)
        pResource->SetFileName(file);
    pResource->SetEmbedded(embedded);
    Kernel::CPtr<CNewBitmapDo> picture(new CNewBitmapDo(pResource));
    picture->SetBounds(placed);
    return picture;
}

std::vector<std::wstring> Lines(const CNewBitmapDo& picture)
{
    std::vector<std::wstring> lines;
    for (const CImagePropertiesDlg::Line& line : CImagePropertiesDlg::Describe(picture))
        lines.push_back(std::wstring(size_t(line.depth) * 2, L' ') + line.text.GetString());
    return lines;
}

bool Has(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

} // namespace

TEST(PictureProperties, SizesAreShownInBytesKilobytesOrMegabytes)
{
    struct Case { ULONGLONG bytes; const wchar_t* text; };
    const Case cases[] = { { 0, L"0 bytes" },        { 1023, L"1023 bytes" },   { 1024, L"1 KB" },
                           { 1048575, L"1023 KB" },   { 1048576, L"1.00 MB" },   { 5u * 1048576 / 2, L"2.50 MB" } };
    for (const Case& c : cases)
        EXPECT_EQ(CImagePropertiesDlg::SizeText(c.bytes), CString(c.text)) << c.bytes;
}

class PicturePropertiesDialog : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_IMAGE_PROPERTIES }; }
};

// Held in the document: its size in memory, no path and no dates. Read from a
// PNG file: the path, the file's size and dates, and what the file is. Placed
// at half its width: half the pixels across at twice the resolution.
TEST_F(PicturePropertiesDialog, MemoryOrFileAndThePlacedDimensions)
{
    const auto embedded = PictureObject(CRect(0, 0, 15000, 15000), L"C:\\gone\\logo.png", true);
    std::vector<std::wstring> lines = Lines(*embedded);
    EXPECT_TRUE(Has(lines, L"  Size : 2 KB (Memory)")) << "40 x 20 at 3 bytes: 2400 bytes";
    EXPECT_FALSE(Has(lines, L"  Path : C:\\gone\\logo.png"));
    EXPECT_TRUE(Has(lines, L"    Width : 20px")) << "placed at half the width";
    EXPECT_TRUE(Has(lines, L"    X Resolution : 192dpi"));
    EXPECT_TRUE(Has(lines, L"    Height : 20px"));
    EXPECT_TRUE(Has(lines, L"    Y Resolution : 96dpi"));
    EXPECT_EQ(CImagePropertiesDlg::InfoText(*embedded), CString(L"40x20px"));

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vn-picture-properties";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "logo.png";
    ASSERT_TRUE(QuarnGDI::CLtBitmap(40, 20, 24).Save(CString(file.c_str())));
    const auto onDisk = PictureObject(CRect(0, 0, 30000, 15000), CString(file.c_str()), false);
    lines = Lines(*onDisk);
    EXPECT_TRUE(Has(lines, L"  Path : " + file.wstring()));
    EXPECT_TRUE(Has(lines, L"  Size : " + std::wstring(CImagePropertiesDlg::SizeText(std::filesystem::file_size(file)))));
    EXPECT_TRUE(Has(lines, L"  Date Information"));
    EXPECT_TRUE(Has(lines, L"  Format : Portable Network Graphics"));
    EXPECT_TRUE(Has(lines, L"  Compression : Deflate"));
    EXPECT_TRUE(Has(lines, L"    Width : 40px"));
    EXPECT_EQ(CImagePropertiesDlg::InfoText(*onDisk).Find(L"Portable Network Graphics"), 0);

    CAnsweredDialog::SetAnswer(IDD_IMAGE_PROPERTIES, [](CDialog& dialog) {
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/picture-properties.png")));
        return IDCANCEL;
    });
    CImagePropertiesDlg dialog(*onDisk, view);
    dialog.DoModal();
    std::filesystem::remove_all(folder);
}

// The preview holds the whole picture, as large as fits, in its middle.
TEST(PictureProperties, ThePreviewFitsThePictureInItsMiddle)
{
    struct Case { CRect image, client, fit; };
    const Case cases[] = {
        { CRect(0, 0, 40, 20), CRect(0, 0, 200, 100), CRect(0, 0, 200, 100) },
        { CRect(0, 0, 40, 20), CRect(0, 0, 100, 100), CRect(0, 25, 100, 75) },
        { CRect(0, 0, 10, 30), CRect(0, 0, 90, 60), CRect(35, 0, 55, 60) },
        { CRect(0, 0, 0, 0), CRect(0, 0, 90, 60), CRect(0, 0, 0, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPicturePreviewWnd::FitRect(c.image, c.client), c.fit);
}
