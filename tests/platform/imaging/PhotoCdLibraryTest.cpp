// The Photo CD library, loaded by name as the program loads it: the base
// resolutions of packs ImageMagick writes, close to its own decoding, turned
// as the pack says; damaged and foreign files.
#include "ImagingTestSupport.h"

#include <TestSupport/TempFolder.h>
#include <vnpcdlib.h>

#include <gtest/gtest.h>
#include <libloaderapi.h>
#include <winbase.h>

#include <fstream>
#include <iterator>

using namespace ImagingTest;
using TestSupport::RunProgram;
using TestSupport::TempFolder;

namespace {

class PhotoCdLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        m_library = LoadLibraryW(L"pcdlib32.dll");
        ASSERT_TRUE(m_library);
    }
    void TearDown() override { FreeLibrary(m_library); }
    template <typename T> T Entry(const char* name) { return reinterpret_cast<T>(GetProcAddress(m_library, name)); }

    // The picture at a resolution, red, green, blue from the top.
    std::vector<BYTE> Read(HPCD image, int resolution, LONG& width, LONG& height)
    {
        Entry<PCDsetResolution_t>("PCDsetResolution")(image, resolution);
        LONG stride = 0;
        Entry<PCDgetSize_t>("PCDgetSize")(image, &width, &height, &stride);
        std::vector<BYTE> rows(size_t(stride) * size_t(height));
        EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, 0, height, rows.data(), stride), PCD_OK);
        std::vector<BYTE> rgb;
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                const BYTE* p = &rows[size_t(y) * size_t(stride) + size_t(x) * 3];
                rgb.insert(rgb.end(), { p[2], p[1], p[0] });
            }
        return rgb;
    }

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

    static double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
    {
        if (a.size() != b.size() || a.empty())
            return 0;
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += double(a[i] - b[i]) * double(a[i] - b[i]);
        return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
    }

    HMODULE m_library { nullptr };
};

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
    ASSERT_EQ(RunProgram({ "convert", "logo:", "-resize", "768x512!", pack }), 0);
    // The same pack with each quarter-turn code in its information sector.
    std::ifstream in(pack, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const std::string turned = folder.Native("turned" + std::to_string(turns) + ".pcd");
        bytes[0xE02] = char((bytes[0xE02] & ~3) | turns);
        std::ofstream(turned, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        HPCD image = nullptr;
        ASSERT_EQ(Entry<PCDopen_t>("PCDopen")(Wide(turned).c_str(), &image), PCD_OK);
        int count = 0;
        Entry<PCDgetCount_t>("PCDgetCount")(image, &count);
        EXPECT_EQ(count, 3);
        const LONG widths[] = { 192, 384, 768 };
        for (int resolution = 0; resolution < 3; ++resolution) {
            LONG width = 0, height = 0;
            const std::vector<BYTE> ours = Read(image, resolution, width, height);
            EXPECT_EQ(width, turns % 2 ? widths[resolution] * 2 / 3 : widths[resolution]);
            // ImageMagick turns codes 1 and 3 as we do and leaves 2 upright:
            // turned half round by it for the comparison.
            std::vector<std::string> args { turned + "[" + std::to_string(resolution + 1) + "]" };
            if (turns == 2)
                args.insert(args.end(), { "-rotate", "180" });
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
    EXPECT_EQ(open(Wide(folder.Native("missing.pcd")).c_str(), &image), PCD_ERROR_OPEN);
    // Cut after Base/4: two resolutions are whole, Base is refused.
    const std::string cut = folder.Native("cut.pcd");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), 96 * 2048 + 100);
    ASSERT_EQ(open(Wide(cut).c_str(), &image), PCD_OK);
    int count = 0;
    Entry<PCDgetCount_t>("PCDgetCount")(image, &count);
    EXPECT_EQ(count, 2);
    LONG width = 0, height = 0;
    EXPECT_FALSE(Read(image, 1, width, height).empty());
    Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE);
    std::vector<BYTE> rows(768 * 3 * 512);
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, 0, 512, rows.data(), 768 * 3), PCD_ERROR_FORMAT);
    HGLOBAL dib = nullptr;
    EXPECT_EQ(Entry<PCDloadImage_t>("PCDloadImage")(image, &dib), PCD_ERROR_FORMAT);
    EXPECT_EQ(dib, nullptr);
    // Rows past the picture, a short stride and unknown settings.
    Entry<PCDsetResolution_t>("PCDsetResolution")(image, PCD_BASE_16);
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, 100, 29, rows.data(), 192 * 3), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDgetBlock_t>("PCDgetBlock")(image, 0, 1, rows.data(), 10), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDsetResolution_t>("PCDsetResolution")(image, 3), PCD_ERROR_PARAMETER);
    EXPECT_EQ(Entry<PCDsetFormat_t>("PCDsetFormat")(image, 12), PCD_ERROR_PARAMETER);
    close(image);
    // Not an image pack: a PNG, and a pack without its information sector.
    const std::string png = folder.Native("picture.png");
    ASSERT_EQ(RunProgram({ "convert", "-size", "8x8", "xc:red", png }), 0);
    EXPECT_EQ(open(Wide(png).c_str(), &image), PCD_ERROR_FORMAT);
    bytes[2048] = 'X';
    const std::string foreign = folder.Native("foreign.pcd");
    std::ofstream(foreign, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    EXPECT_EQ(open(Wide(foreign).c_str(), &image), PCD_ERROR_FORMAT);
    EXPECT_EQ(image, nullptr);
    // Overviews are for a later version.
    HPCDO overview = nullptr;
    EXPECT_EQ(Entry<PCDOopen_t>("PCDOopen")(Wide(pack).c_str(), &overview), PCD_ERROR_NOT_SUPPORTED);
}

} // namespace
