// Photo CD discs in the program: pictures written as bitmap files that
// ImageMagick reads at their size, the overview found on the first disc that
// holds one, and the gallery of an overview written by the test picking the
// picture that the filter then imports.
#include "../../model/CoreTestSupport.h"

#include "Vectrine/PictureFiltersRes.h"
#include "dialogs/AnsweredDialog.h"
#include "importexport/filters/PhotoCDFilter.h"
#include "importexport/filters/PhotoCdFiles.h"
#include "model/base/LibraryLoader.h"
#include "model/pictures/DIBitmap.h"

#include <TestSupport/PhotoCdDisc.h>
#include <TestSupport/Programs.h>

#include <QApplication>
#include <QWidget>
#include <afxwin.h>
#include <vndrives.h>
#include <vnpath.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using TestSupport::RunProgram;

// Texts of the boxes raised while CancelBox is the hook, oldest first. The hook's signature has no
// room for user data, so the texts are kept at namespace scope; a test empties the list before the
// calls whose boxes it counts.
std::vector<std::wstring> g_boxes;

int CancelBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    // A wstring must not be built from a null pointer, so a box without text is recorded as an
    // empty one and still counts.
    g_boxes.emplace_back(text ? text : L"");
    return IDCANCEL;
}

// The transform the library holds each time it reports progress.
struct Reports {
    // Set this and getTransform before Record is handed to the library: Record calls through both
    // without a check.
    HPCD image { nullptr };
    PCDgetTransform_t getTransform { nullptr };
    // One entry for each report, so a transform that changed in the middle of a write shows, not
    // just the last one.
    std::vector<int> transforms;
    USHORT lastDone { 0 };
    USHORT total { 0 };
};

// data is the address of a Reports given to PCDsetProgress. That object has to outlive each
// report, so the test keeps it alive until after PCDclose.
void Record(USHORT done, USHORT total, LPARAM data)
{
    auto* reports = reinterpret_cast<Reports*>(data);
    // If the query fails, -1 is recorded, which the comparison with 7 then rejects.
    int transform = -1;
    reports->getTransform(reports->image, &transform);
    reports->transforms.push_back(transform);
    reports->lastDone = done;
    reports->total = total;
}

class PhotoCdTest : public CoreTest
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so Entry can count on a loaded
    // library.
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_TRUE(m_library.Load(L"pcdlib32.dll"));
    }
    // The clean-up stands here and not at the end of the tests because TearDown also runs after a
    // failed ASSERT has left the test body early.
    void TearDown() override
    {
        for (wchar_t letter : { L'D', L'E', L'F' })
            VnMapDrive(letter, std::string(), 0);
        CAnsweredDialog::SetAnswer(IDD_PHOTOCD_GALLERY, {});
        CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, {});
        CoreTest::TearDown();
    }
    std::string Native(const std::string& name) const { return (GetSandbox().Root() / name).string(); }
    // T is the caller's word for the signature: the name is only a string, so the compiler cannot
    // tell when the two do not belong together.
    template <typename T> T Entry(const char* name) { return m_library.GetEntryAs<T>(name); }

    // ASSERT cannot be used in a function that returns a value, so a failed open is only recorded
    // and the handle may be null. The caller owns the handle and ends with PCDclose.
    HPCD OpenPack(const std::string& path)
    {
        HPCD image = nullptr;
        EXPECT_EQ(Entry<PCDopen_t>("PCDopen")(Win(path), &image), PCD_OK);
        return image;
    }
    // The library's own rows of a rectangle, blue first, rows from the top.
    std::vector<BYTE> Block(HPCD image, const RECT& rect)
    {
        // Three bytes a pixel and no padding. The right and bottom edges are exclusive, so 10 to
        // 33 is 23 pixels, or 69 bytes.
        const size_t row = size_t(rect.right - rect.left) * 3;
        std::vector<BYTE> rows(row * size_t(rect.bottom - rect.top));
        EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &rect, rows.data(), LONG(row)), PCD_OK);
        return rows;
    }
    // ImageMagick's reading of a file: its size and pixels, blue first.
    static std::string Identify(const std::string& path)
    {
        std::string size;
        // The exit status is not looked at, since a failed run does not give the text a test
        // expects. %z is the depth of a channel: both the colour and the grey file give 8.
        RunProgram({ "identify", "-format", "%w %h %z", path }, &size);
        return size;
    }
    std::vector<BYTE> MagickBgr(const std::string& path)
    {
        // Each call writes over the same scratch file, so it is read whole into memory before
        // returning. The bytes have no header and no row padding, which lets them be compared
        // directly with Block.
        const std::string raw = Native("magick.bgr");
        EXPECT_EQ(RunProgram({ "convert", path, "-depth", "8", "bgr:" + raw }), 0);
        std::ifstream in(raw, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }

    CLibraryLoader m_library;
};

TEST_F(PhotoCdTest, BitmapsAreWrittenAtTheirSizeWithRowsFromTheBottom)
{
    const std::string pack = Native("pack.pcd");
    ASSERT_EQ(RunProgram({ "convert", "logo:", "-resize", "768x512!", pack }), 0);
    HPCD image = OpenPack(pack);
    ASSERT_NE(image, nullptr);
    // This resolution is 384 x 256. An odd number of quarter turns swaps the sides, hence 256 x
    // 384 in the checks below.
    Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE_4);
    // Three quarter turns: written mirrored (7), then put back.
    ASSERT_EQ(Entry<PCDsetTransform_t>("PCDsetTransform")(image, 6), PCD_OK);
    Reports reports;
    reports.image = image;
    reports.getTransform = Entry<PCDgetTransform_t>("PCDgetTransform");
    Entry<PCDsetProgress_t>("PCDsetProgress")(image, Record, reinterpret_cast<LPARAM>(&reports));
    const std::string whole = Native("whole.bmp");
    ASSERT_EQ(WritePhotoCdBitmap(m_library, image, nullptr, Win(whole)), 0);
    EXPECT_EQ(Identify(whole), "256 384 8");
    // Without this the loop would also pass when no report came.
    ASSERT_FALSE(reports.transforms.empty());
    for (int transform : reports.transforms)
        EXPECT_EQ(transform, 7);
    // The total is ten more than the rows, and the last report is of the final row: 384 of 394.
    EXPECT_EQ(reports.total, 384 + 10);
    EXPECT_EQ(reports.lastDone, 384);
    int transform = -1;
    // The mirrored transform served the write alone. Transform and callback must both be back as
    // the caller set them.
    Entry<PCDgetTransform_t>("PCDgetTransform")(image, &transform);
    EXPECT_EQ(transform, 6);
    PCDPROGRESSPROC progress = nullptr;
    LPARAM data = 0;
    Entry<PCDgetProgress_t>("PCDgetProgress")(image, &progress, &data);
    EXPECT_EQ(progress, &Record);
    // Block reads with the restored transform 6 from the top row, while the file was written from
    // the bottom with 7. Equal pixels show that mirroring and row order cancel out.
    EXPECT_EQ(MagickBgr(whole), Block(image, RECT { 0, 0, 256, 384 }));

    // A rectangle whose rows need padding in the file.
    const RECT part { 10, 20, 33, 41 };
    // A row of 23 pixels is 69 bytes, which the file pads to 72.
    const std::string cut = Native("part.bmp");
    ASSERT_EQ(WritePhotoCdBitmap(m_library, image, &part, Win(cut)), 0);
    EXPECT_EQ(Identify(cut), "23 21 8");
    EXPECT_EQ(MagickBgr(cut), Block(image, part));

    // Grey levels: 8 bits with their table.
    Entry<PCDsetFormat_t>("PCDsetFormat")(image, PCD_FORMAT_GREY);
    const std::string grey = Native("grey.bmp");
    ASSERT_EQ(WritePhotoCdBitmap(m_library, image, nullptr, Win(grey)), 0);
    EXPECT_EQ(Identify(grey), "256 384 8");
    int format = 0;
    Entry<PCDgetFormat_t>("PCDgetFormat")(image, &format);
    EXPECT_EQ(format, PCD_FORMAT_GREY);

    // A folder that is not there: 2, nothing changed. A rectangle past the
    // picture fails in the library and leaves no partial file.
    EXPECT_EQ(WritePhotoCdBitmap(m_library, image, nullptr, Win(Native("no-folder/x.bmp"))), 2);
    Entry<PCDgetTransform_t>("PCDgetTransform")(image, &transform);
    EXPECT_EQ(transform, 6);
    // Only the bottom edge is wrong: 400 is past the 384 rows of the turned picture.
    const RECT outside { 0, 300, 10, 400 };
    EXPECT_EQ(WritePhotoCdBitmap(m_library, image, &outside, Win(Native("outside.bmp"))), PCD_ERROR_PARAMETER);
    EXPECT_FALSE(std::filesystem::exists(Native("outside.bmp")));
    Entry<PCDgetTransform_t>("PCDgetTransform")(image, &transform);
    EXPECT_EQ(transform, 6);
    Entry<PCDclose_t>("PCDclose")(image);
}

TEST_F(PhotoCdTest, TheFirstDiscHoldingAnOverviewIsFound)
{
    for (const char* disc : { "d", "e", "f" })
        std::filesystem::create_directories(Native(std::string(disc) + "/PHOTO_CD"));
    // The contents differ so that the test can tell which disc's file was reached. D's folder
    // stays without one for now.
    std::ofstream(Native("e/PHOTO_CD/OVERVIEW.PCD")) << "an overview";
    std::ofstream(Native("f/PHOTO_CD/OVERVIEW.PCD")) << "another";
    CString path;
    // No disc drive at all.
    EXPECT_FALSE(FindPhotoCdOverview(path));
    VnMapDrive(L'D', Native("d"), DRIVE_CDROM);
    VnMapDrive(L'E', Native("e"), DRIVE_CDROM);
    VnMapDrive(L'F', Native("f"), DRIVE_CDROM);
    // Emptied right before the search, so that the size counts the boxes of that search alone.
    g_boxes.clear();
    const VN_MESSAGEBOX_HOOK old = VnSetMessageBoxHook(&CancelBox);
    // D's disc has none: the user is asked for it, gives up, and E's is taken.
    ASSERT_TRUE(FindPhotoCdOverview(path));
    // F holds an overview too, but the search ends at E.
    EXPECT_EQ(path, CString(L"E:\\PHOTO_CD\\OVERVIEW.PCD"));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(L"Please insert the CD-ROM containing your photos and press Retry."), std::wstring::npos);
    std::ifstream in(VnToNativePath(path.GetString()));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an overview");
    // With both holding one, only the first is looked at.
    std::ofstream(Native("d/PHOTO_CD/OVERVIEW.PCD")) << "the first";
    g_boxes.clear();
    ASSERT_TRUE(FindPhotoCdOverview(path));
    EXPECT_EQ(path, CString(L"D:\\PHOTO_CD\\OVERVIEW.PCD"));
    EXPECT_TRUE(g_boxes.empty());
    VnSetMessageBoxHook(old);
}

TEST_F(PhotoCdTest, TheGalleryPicksThePictureTheFilterImports)
{
    // A disc of three pictures and its overview.
    std::filesystem::create_directories(Native("disc/PHOTO_CD/IMAGES"));
    std::vector<TestSupport::PhotoCdThumbnail> thumbnails;
    const char* const sources[] = { "logo:", "rose:", "granite:" };
    for (int i = 0; i < 3; ++i) {
        const std::string name = "IMG000" + std::to_string(i + 1) + ".PCD";
        const std::string pack = Native("disc/PHOTO_CD/IMAGES/" + name);
        ASSERT_EQ(RunProgram({ "convert", sources[i], "-resize", "768x512!", pack }), 0);
        // The thumbnail is taken from the pack itself, so the pack has to be written first.
        thumbnails.push_back({ name, 0, TestSupport::PhotoCdPackThumbnail(pack) });
    }
    TestSupport::WritePhotoCdOverview(Native("disc/PHOTO_CD/OVERVIEW.PCD"), thumbnails);
    // QApplication keeps a reference to argc and uses argv, so both are declared before it and
    // outlive it. It must exist before the dialogs make widgets.
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name };
    QApplication application(argc, argv);
    // Stays -1 when the gallery is never answered, which differs from a gallery with no lines.
    int shown = -1;
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_GALLERY, [&](CDialog& dialog) {
        shown = int(dialog.SendDlgItemMessage(IDC_PHOTOCD_THUMBNAILS, LB_GETCOUNT, 0, 0));
        dialog.SendDlgItemMessage(IDC_PHOTOCD_THUMBNAILS, LB_SETCURSEL, 0, 0);
        // The dialog's window handle leads to the Qt widget that can be grabbed as an image. If no
        // widget matches, no image is saved and the test goes on.
        const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(dialog.GetSafeHwnd()));
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->property("vn_hwnd") == wanted) {
                std::filesystem::create_directories(VN_TEST_OUTPUT);
                EXPECT_TRUE(widget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/photo_cd_gallery.png")));
            }
        return IDOK;
    });
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_OPTIONS, [](CDialog& dialog) {
        dialog.SendDlgItemMessage(IDC_PHOTOCD_RESOLUTION, CB_SETCURSEL, 0, 0);
        return IDOK;
    });
    CPhotoCDFilter filter;
    filter.Init(CPhotoCDFilter::DisplayName(), CPhotoCDFilter::Description());
    CGdiFile* picture = nullptr;
    const CString overview = Win(Native("disc/PHOTO_CD/OVERVIEW.PCD"));
    ASSERT_EQ(filter.Import(overview, picture, 0, nullptr), CFilter::Done);
    // held keeps its own pointer, so the later Import can be given picture again without the first
    // result being lost.
    std::unique_ptr<CGdiFile> held(picture);
    EXPECT_EQ(shown, 3);
    // The first thumbnail is picture 1: its smallest resolution came in.
    const BITMAPINFO* dib = static_cast<CDIBitmap*>(picture)->GetDib();
    ASSERT_EQ(dib->bmiHeader.biWidth, 192);
    ASSERT_EQ(std::abs(dib->bmiHeader.biHeight), 128);
    HPCD image = OpenPack(Native("disc/PHOTO_CD/IMAGES/IMG0001.PCD"));
    Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE_16);
    const std::vector<BYTE> expected = Block(image, RECT { 0, 0, 192, 128 });
    Entry<PCDclose_t>("PCDclose")(image);
    // The pixels are taken to follow the header directly, as in a 24-bit picture without a colour
    // table. A row is 192 x 3 = 576 bytes, already a multiple of four, so there is no padding to
    // skip.
    const BYTE* rows = reinterpret_cast<const BYTE*>(dib) + dib->bmiHeader.biSize;
    bool same = true;
    // A positive height means that the bottom row is stored first, so y = 0 is compared with
    // stored row 127. The loop stops at the first row that differs.
    for (int y = 0; y < 128 && same; ++y)
        same = std::equal(expected.begin() + y * 576, expected.begin() + (y + 1) * 576,
                          rows + (dib->bmiHeader.biHeight > 0 ? 127 - y : y) * 576);
    EXPECT_TRUE(same);
    // Cancelling the gallery imports nothing.
    CAnsweredDialog::SetAnswer(IDD_PHOTOCD_GALLERY, [](CDialog&) { return IDCANCEL; });
    EXPECT_EQ(filter.Import(overview, picture, 0, nullptr), CFilter::Cancelled);
}

} // namespace
