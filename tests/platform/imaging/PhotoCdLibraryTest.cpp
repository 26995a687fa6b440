// The Photo CD library, loaded by name as the program loads it: the base
// resolutions of packs ImageMagick writes, close to its own decoding, turned
// as the pack says and mirrored when asked; overview files; damaged and
// foreign files.
#include "ImagingTestSupport.h"

#include <TestSupport/PhotoCdDisc.h>
#include <TestSupport/TempFolder.h>
#include <vnpcdlib.h>

#include <gtest/gtest.h>
#include <libloaderapi.h>
#include <winbase.h>

#include <fstream>
#include <iterator>

using namespace ImagingTest;
using TestSupport::PhotoCdThumbnail;
using TestSupport::RunProgram;
using TestSupport::TempFolder;

namespace {

// Loads the library afresh for each test and reaches it only through exported names. Read gives
// the library's picture and Magick the reference one, both as tightly packed red, green, blue
// rows, so that Psnr can compare them byte by byte.
class PhotoCdLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        m_library = LoadLibraryW(L"pcdlib32.dll");
        ASSERT_TRUE(m_library);
    }
    void TearDown() override { FreeLibrary(m_library); }
    // The cast is unchecked: T must match the export's real signature. A missing name gives null,
    // and calling that would crash, which is why the names have a test of their own.
    template <typename T> T Entry(const char* name) { return reinterpret_cast<T>(GetProcAddress(m_library, name)); }

    // The picture at a resolution, red, green, blue from the top.
    std::vector<BYTE> Read(HPCD image, int resolution, LONG& width, LONG& height)
    {
        // The resolution stays set on the image after this call. It has to come before PCDgetSize,
        // whose answer depends on it and on the transform.
        Entry<PCDsetResolution_t>("PCDsetResolution")(image, resolution);
        LONG stride = 0;
        Entry<PCDgetSize_t>("PCDgetSize")(image, &width, &height, &stride);
        // Sized by the stride, which may be longer than width times 3 because of padding.
        std::vector<BYTE> rows(size_t(stride) * size_t(height));
        const RECT whole { 0, 0, width, height };
        EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &whole, rows.data(), stride), PCD_OK);
        std::vector<BYTE> rgb;
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                // The library stores blue first. The padding is stepped over by the stride and the
                // three bytes are swapped to match ImageMagick's raw output.
                const BYTE* p = &rows[size_t(y) * size_t(stride) + size_t(x) * 3];
                rgb.insert(rgb.end(), { p[2], p[1], p[0] });
            }
        return rgb;
    }

    // Runs ImageMagick's convert with the given arguments and returns headerless 8-bit RGB. The
    // output file has a fixed name, so each call in the same folder overwrites the one before, and
    // the result is read into memory at once.
    static std::vector<BYTE> Magick(const std::vector<std::string>& args, TempFolder& folder)
    {
        std::vector<std::string> command { "convert" };
        command.insert(command.end(), args.begin(), args.end());
        command.push_back("-depth");
        command.push_back("8");
        command.push_back("rgb:" + folder.Native("magick.rgb"));
        EXPECT_EQ(RunProgram(command), 0);
        std::ifstream in(folder.Native("magick.rgb"), std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
    }

    // Peak signal to noise in decibels. Pictures of different sizes, or empty ones, score 0 and so
    // fail a threshold instead of being read out of bounds; identical ones score 99, since the
    // formula would divide by zero.
    static double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
    {
        if (a.size() != b.size() || a.empty())
            return 0;
        double sum = 0;
        // The bytes are promoted to int before subtracting, so a negative difference does not
        // wrap.
        for (size_t i = 0; i < a.size(); ++i)
            sum += double(a[i] - b[i]) * double(a[i] - b[i]);
        return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
    }

    HMODULE m_library { nullptr };
};

// The expectations are not fatal, so one run lists every missing name.
TEST_F(PhotoCdLibrary, EveryEntryIsThere)
{
    for (const char* name : { "PCDopen", "PCDclose", "PCDgetSize", "PCDgetFormat", "PCDgetTransform",
                              "PCDsetTransform", "PCDsetProgress", "PCDsetFormat", "PCDsetPalette", "PCDgetBlock",
                              "PCDgetProgress", "PCDgetAllowance", "PCDsetAllowance", "PCDloadImage", "PCDOopen",
                              "PCDOsetSelect", "PCDOloadImage", "PCDOclose", "PCDOgetCount", "PCDOgetFriend",
                              "PCDgetResolution", "PCDgetCount", "PCDlistResolution", "PCDsetResolution",
                              "PCDcreatePalette", "PCDOsetResolution", "PCDfreeBitmap", "PCDOsetFormat" })
        EXPECT_TRUE(GetProcAddress(m_library, name)) << name;
}

TEST_F(PhotoCdLibrary, BaseResolutionsAndTurnsMatchImageMagick)
{
    TempFolder folder;
    const std::string pack = folder.Native("pack.pcd");
    // The exclamation mark forces exactly 768 by 512, ignoring the source's proportions.
    ASSERT_EQ(RunProgram({ "convert", "logo:", "-resize", "768x512!", pack }), 0);
    // The same pack with each quarter-turn code in its information sector.
    std::ifstream in(pack, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const std::string turned = folder.Native("turned" + std::to_string(turns) + ".pcd");
        // Clears the low two bits and puts the turn code there, keeping the other six. Clearing
        // first lets the same buffer serve all four rounds.
        bytes[0xE02] = char((bytes[0xE02] & ~3) | turns);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the library opens it.
        std::ofstream(turned, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        HPCD image = nullptr;
        ASSERT_EQ(Entry<PCDopen_t>("PCDopen")(Wide(turned).c_str(), &image), PCD_OK);
        DWORD mask = 0;
        int count = 0;
        Entry<PCDgetCount_t>("PCDgetCount")(image, &mask, &count);
        // One bit for each resolution: 1 + 2 + 4 for the three sizes.
        EXPECT_EQ(mask, 7u);
        EXPECT_EQ(count, 3);
        const LONG widths[] = { 192, 384, 768 };
        // The library counts these resolutions from 0, while the matching ImageMagick picture
        // index is one higher: 0 is read against [1].
        for (int resolution = 0; resolution < 3; ++resolution) {
            LONG width = 0, height = 0;
            const std::vector<BYTE> ours = Read(image, resolution, width, height);
            // Odd codes lay the picture on its side, so the width becomes the short side, two
            // thirds of the long one: 768 gives 512 and 192 gives 128.
            EXPECT_EQ(width, turns % 2 ? widths[resolution] * 2 / 3 : widths[resolution]);
            // ImageMagick turns codes 1 and 3 as we do and leaves 2 upright:
            // turned half round by it for the comparison.
            std::vector<std::string> args { turned + "[" + std::to_string(resolution + 1) + "]" };
            if (turns == 2)
                args.insert(args.end(), { "-rotate", "180" });
            // 50 dB allows a mean squared error of about 0.65. Being off by one in every byte
            // would give 48.1 dB and fail, so only scattered rounding differences pass.
            EXPECT_GE(Psnr(ours, Magick(args, folder)), 50.0) << resolution;
        }
        Entry<PCDclose_t>("PCDclose")(image);
    }
}

TEST_F(PhotoCdLibrary, DamagedAndForeignFilesAreRefused)
{
    TempFolder folder;
    const std::string pack = folder.Native("pack.pcd");
    ASSERT_EQ(RunProgram({ "convert", "-size", "768x512", "xc:teal", pack }), 0);
    std::ifstream in(pack, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    auto open = Entry<PCDopen_t>("PCDopen");
    auto close = Entry<PCDclose_t>("PCDclose");
    HPCD image = nullptr;
    // A file that cannot be opened has its own code, apart from one that opens but is not a pack.
    EXPECT_EQ(open(Wide(folder.Native("missing.pcd")).c_str(), &image), PCD_ERROR_OPEN);
    // Cut after Base/4: two resolutions are whole, Base is refused.
    const std::string cut = folder.Native("cut.pcd");
    // Keeps 96 whole sectors of 2048 bytes and 100 bytes more, 196708 in all.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), 96 * 2048 + 100);
    ASSERT_EQ(open(Wide(cut).c_str(), &image), PCD_OK);
    DWORD mask = 0;
    int count = 0;
    Entry<PCDgetCount_t>("PCDgetCount")(image, &mask, &count);
    // Bits 0 and 1 only: the bit for Base is gone, yet the open itself succeeded.
    EXPECT_EQ(mask, 3u);
    EXPECT_EQ(count, 2);
    LONG width = 0, height = 0;
    EXPECT_FALSE(Read(image, 1, width, height).empty());
    // The result of this call is not checked; the refusal is expected from the calls that fetch
    // pixels.
    Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE);
    // Room for a whole Base picture, 768 by 512 at 3 bytes. The smaller requests further down
    // reuse it.
    std::vector<BYTE> rows(768 * 3 * 512);
    const RECT base { 0, 0, 768, 512 };
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &base, rows.data(), 768 * 3), PCD_ERROR_FORMAT);
    HGLOBAL dib = nullptr;
    EXPECT_EQ(Entry<PCDloadImage_t>("PCDloadImage")(image, &dib), PCD_ERROR_FORMAT);
    EXPECT_EQ(dib, nullptr);
    // Rows past the picture, a short stride and unknown settings.
    Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE_16);
    // Base/16 is 192 by 128, so a bottom of 129 is a single row too far. The one-row rectangle is
    // valid in itself and needs 576 bytes, but is passed with a stride of 10. The last has its
    // left edge right of its right edge.
    const RECT pastBottom { 0, 100, 192, 129 }, oneRow { 0, 0, 192, 1 }, inverted { 10, 0, 5, 1 };
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &pastBottom, rows.data(), 192 * 3), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &oneRow, rows.data(), 10), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &inverted, rows.data(), 192 * 3), PCD_ERROR_PARAMETER);
    // One past the resolutions 0 to 2.
    EXPECT_EQ(Entry<PCDsetResolution_t>("PCDsetResolution")(image, 3), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDsetFormat_t>("PCDsetFormat")(image, 12), PCD_ERROR_PARAMETER);
    // The variable keeps its old value after this, so the null check further down shows that a
    // refused open clears the handle.
    close(image);
    // Not an image pack: a PNG, and a pack without its information sector.
    const std::string png = folder.Native("picture.png");
    ASSERT_EQ(RunProgram({ "convert", "-size", "8x8", "xc:red", png }), 0);
    EXPECT_EQ(open(Wide(png).c_str(), &image), PCD_ERROR_FORMAT);
    // The first byte of the second sector, where the information sector starts. The rest of the
    // pack stays as written.
    bytes[2048] = 'X';
    const std::string foreign = folder.Native("foreign.pcd");
    std::ofstream(foreign, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_EQ(open(Wide(foreign).c_str(), &image), PCD_ERROR_FORMAT);
    EXPECT_EQ(image, nullptr);
    // An image pack is no overview.
    HPCDO overview = nullptr;
    // This is the undamaged pack on disk; only the copy in memory was changed.
    EXPECT_EQ(Entry<PCDOopen_t>("PCDOopen")(Wide(pack).c_str(), &overview), PCD_ERROR_FORMAT);
    EXPECT_EQ(overview, nullptr);
}

TEST_F(PhotoCdLibrary, MirroredOrientationsAndRectangles)
{
    TempFolder folder;
    const std::string pack = folder.Native("pack.pcd");
    ASSERT_EQ(RunProgram({ "convert", "logo:", "-resize", "768x512!", pack }), 0);
    HPCD image = nullptr;
    ASSERT_EQ(Entry<PCDopen_t>("PCDopen")(Wide(pack).c_str(), &image), PCD_OK);
    LONG width = 0, height = 0;
    // Read before any transform is set, so it shows the pack's own orientation. The rectangle
    // check at the end compares against it, which needs transform 0 to give the same picture.
    const std::vector<BYTE> upright = Read(image, PCD_BASE_16, width, height);
    // Each transform and its mirror: rows in the other order, the same size.
    for (int transform = 0; transform < 8; transform += 2) {
        SCOPED_TRACE(transform);
        // The loop takes the even codes 0, 2, 4 and 6; the mirror flag is then added to each.
        ASSERT_EQ(Entry<PCDsetTransform_t>("PCDsetTransform")(image, transform), PCD_OK);
        LONG w = 0, h = 0;
        const std::vector<BYTE> turned = Read(image, PCD_BASE_16, w, h);
        Entry<PCDsetTransform_t>("PCDsetTransform")(image, transform | PCD_TRANSFORM_MIRRORED);
        LONG mw = 0, mh = 0;
        const std::vector<BYTE> mirrored = Read(image, PCD_BASE_16, mw, mh);
        // Fatal, because the row comparison below indexes both pictures with w and h and would run
        // outside a smaller one.
        ASSERT_EQ(mw, w);
        ASSERT_EQ(mh, h);
        bool flipped = true;
        // Row y of the turned picture must equal row h - 1 - y of the mirrored one: with 128 rows,
        // row 0 is held against row 127. The loop stops at the first mismatch, so a bad transform
        // is reported once, not for every row.
        for (LONG y = 0; y < h && flipped; ++y)
            flipped = std::equal(turned.begin() + y * w * 3, turned.begin() + (y + 1) * w * 3,
                                 mirrored.begin() + (h - 1 - y) * w * 3);
        EXPECT_TRUE(flipped);
    }
    EXPECT_EQ(Entry<PCDsetTransform_t>("PCDsetTransform")(image, 8), PCD_ERROR_PARAMETER);
    // A rectangle is the same pixels as the whole picture's.
    Entry<PCDsetTransform_t>("PCDsetTransform")(image, 0);
    // Right and bottom are exclusive: 11 pixels by 3 rows.
    const RECT part { 5, 7, 16, 10 };
    // A row of 11 pixels takes 33 bytes and the stride is 36. The filler keeps bytes that were
    // never written from passing as black; the 3 padding bytes are not compared.
    std::vector<BYTE> rows(3 * 36, 0xEE);
    ASSERT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, &part, rows.data(), 36), PCD_OK);
    // The index 2 - c turns blue-first into red-first. For the first pixel's red, rows[2] is held
    // against upright[(7 * 192 + 5) * 3], which is byte 4047.
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 11; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rows[size_t(y * 36 + x * 3 + 2 - c)], upright[size_t(((7 + y) * width + 5 + x) * 3 + c)]);
    Entry<PCDclose_t>("PCDclose")(image);
}

TEST_F(PhotoCdLibrary, OverviewThumbnailsNamesAndTurns)
{
    TempFolder folder;
    std::vector<PhotoCdThumbnail> pictures;
    const char* const sources[] = { "logo:", "rose:", "granite:" };
    for (int i = 0; i < 3; ++i) {
        const std::string pack = folder.Native("p" + std::to_string(i) + ".pcd");
        ASSERT_EQ(RunProgram({ "convert", sources[i], "-resize", "768x512!", pack }), 0);
        // Only the third picture gets turn code 1; its pack itself is written upright.
        pictures.push_back({ "IMG000" + std::to_string(i + 1) + ".PCD", i == 2 ? 1 : 0,
                             TestSupport::PhotoCdPackThumbnail(pack) });
    }
    const std::string path = folder.Native("OVERVIEW.PCD");
    TestSupport::WritePhotoCdOverview(path, pictures);
    HPCDO overview = nullptr;
    ASSERT_EQ(Entry<PCDOopen_t>("PCDOopen")(Wide(path).c_str(), &overview), PCD_OK);
    int count = 0;
    Entry<PCDOgetCount_t>("PCDOgetCount")(overview, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Entry<PCDOsetResolution_t>("PCDOsetResolution")(overview, PCD_OVERVIEW_RESOLUTION), PCD_OK);
    // An overview refuses Base, though an image pack accepts it.
    EXPECT_EQ(Entry<PCDOsetResolution_t>("PCDOsetResolution")(overview, PCD_BASE), PCD_ERROR_PARAMETER);
    wchar_t name[16] = {};
    HGLOBAL dib = nullptr;
    // Nothing selected yet; numbers run from 1.
    EXPECT_EQ(Entry<PCDOgetFriend_t>("PCDOgetFriend")(overview, name, 16), PCD_ERROR_PARAMETER);
    // Without a selection there is no default picture, so a caller must call PCDOsetSelect first.
    EXPECT_EQ(Entry<PCDOloadImage_t>("PCDOloadImage")(overview, &dib), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDOsetSelect_t>("PCDOsetSelect")(overview, 0), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDOsetSelect_t>("PCDOsetSelect")(overview, 4), PCD_ERROR_PARAMETER);
    // Each thumbnail is its pack's smallest picture, turned as its entry says.
    const auto bytesOf = [](HGLOBAL memory) {
        // Copies the whole memory block, header and pixels, so the bytes outlive the handle, which
        // is freed right after.
        const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(memory));
        std::vector<BYTE> copy(bytes, bytes + GlobalSize(memory));
        GlobalUnlock(memory);
        return copy;
    };
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        ASSERT_EQ(Entry<PCDOsetSelect_t>("PCDOsetSelect")(overview, number), PCD_OK);
        ASSERT_EQ(Entry<PCDOgetFriend_t>("PCDOgetFriend")(overview, name, 16), PCD_OK);
        EXPECT_EQ(std::wstring(name), L"IMG000" + std::to_wstring(number) + L".PCD");
        // The name has 11 characters and a terminator, so 4 is too short; it is refused, not
        // truncated.
        EXPECT_EQ(Entry<PCDOgetFriend_t>("PCDOgetFriend")(overview, name, 4), PCD_ERROR_PARAMETER);
        ASSERT_EQ(Entry<PCDOloadImage_t>("PCDOloadImage")(overview, &dib), PCD_OK);
        const std::vector<BYTE> thumbnail = bytesOf(dib);
        Entry<PCDfreeBitmap_t>("PCDfreeBitmap")(dib);
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(thumbnail.data());
        // The third lies on its side.
        EXPECT_EQ(info->biWidth, number == 3 ? 128 : 192);
        EXPECT_EQ(info->biHeight, number == 3 ? 192 : 128);
        HPCD image = nullptr;
        // The packs on disk are numbered from 0 and the overview's pictures from 1.
        ASSERT_EQ(Entry<PCDopen_t>("PCDopen")(Wide(folder.Native("p" + std::to_string(number - 1) + ".pcd")).c_str(), &image),
                  PCD_OK);
        Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE_16);
        // Turn code 1 in the overview entry corresponds to transform 2 here. It is set by hand
        // because the pack does not carry the turn.
        Entry<PCDsetTransform_t>("PCDsetTransform")(image, number == 3 ? 2 : 0);
        ASSERT_EQ(Entry<PCDloadImage_t>("PCDloadImage")(image, &dib), PCD_OK);
        // Compares the headers as well as the pixels, so both ways of loading must build the same
        // bitmap byte for byte.
        EXPECT_EQ(thumbnail, bytesOf(dib));
        Entry<PCDfreeBitmap_t>("PCDfreeBitmap")(dib);
        Entry<PCDclose_t>("PCDclose")(image);
    }
    // Grey thumbnails on asking.
    ASSERT_EQ(Entry<PCDOsetFormat_t>("PCDOsetFormat")(overview, PCD_FORMAT_GREY), PCD_OK);
    // Picture 3 is still selected from the last round of the loop; the new format applies without
    // selecting again.
    ASSERT_EQ(Entry<PCDOloadImage_t>("PCDOloadImage")(overview, &dib), PCD_OK);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))->biBitCount, 8);
    // Balances the lock taken inside the expectation above, before the memory is freed.
    GlobalUnlock(dib);
    Entry<PCDfreeBitmap_t>("PCDfreeBitmap")(dib);
    Entry<PCDOclose_t>("PCDOclose")(overview);
}

TEST_F(PhotoCdLibrary, DamagedOverviewsAreRefused)
{
    TempFolder folder;
    const std::string pack = folder.Native("p.pcd");
    ASSERT_EQ(RunProgram({ "convert", "-size", "768x512", "xc:teal", pack }), 0);
    const PhotoCdThumbnail picture { "IMG0001.PCD", 0, TestSupport::PhotoCdPackThumbnail(pack) };
    // Writes the bytes over the same file each time, opens it and returns the result code. An
    // overview that did open is closed here, so the next call can rewrite the file.
    auto open = [&](const std::vector<char>& bytes) {
        const std::string path = folder.Native("OVERVIEW.PCD");
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        HPCDO overview = nullptr;
        const int result = Entry<PCDOopen_t>("PCDOopen")(Wide(path).c_str(), &overview);
        // The handle must be set exactly when the open succeeds, and this is checked for every
        // case below.
        EXPECT_EQ(result == PCD_OK, overview != nullptr);
        if (overview)
            Entry<PCDOclose_t>("PCDOclose")(overview);
        return result;
    };
    EXPECT_EQ(open(TestSupport::PhotoCdOverviewBytes({ picture })), PCD_OK);
    // An overview with no pictures is valid, not damaged.
    EXPECT_EQ(open(TestSupport::PhotoCdOverviewBytes({})), PCD_OK);
    std::vector<char> cut = TestSupport::PhotoCdOverviewBytes({ picture, picture });
    // One byte less leaves the second thumbnail incomplete, and the whole file is refused, not
    // just that picture.
    cut.resize(cut.size() - 1);
    std::vector<char> foreign = TestSupport::PhotoCdOverviewBytes({ picture });
    foreign[0] = 'X';
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    // The names are judged when the file is opened, before PCDOgetFriend could hand one out: a
    // path that climbs, a separator and an empty name are each refused. The pixels in those three
    // entries are whole, so the name is what differs from the overview that opened above.
    const Case cases[] = {
        { "empty", {} },
        { "header only", std::vector<char>(foreign.begin(), foreign.begin() + 100) },
        { "not an overview", foreign },
        { "a thumbnail short", cut },
        { "more pictures than bytes", TestSupport::PhotoCdOverviewBytes({ picture }, 0xFFFF) },
        { "a name climbing out", TestSupport::PhotoCdOverviewBytes({ { "../../x", 0, picture.pixels } }) },
        { "a name with a separator", TestSupport::PhotoCdOverviewBytes({ { "A\\B.PCD", 0, picture.pixels } }) },
        { "an empty name", TestSupport::PhotoCdOverviewBytes({ { "", 0, picture.pixels } }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(open(c.bytes), PCD_ERROR_FORMAT) << c.what;
    HPCDO overview = nullptr;
    // A missing overview gives the open error, as a missing pack does, and not the format error of
    // the cases above.
    EXPECT_EQ(Entry<PCDOopen_t>("PCDOopen")(Wide(folder.Native("missing.pcd")).c_str(), &overview), PCD_ERROR_OPEN);
}

} // namespace
