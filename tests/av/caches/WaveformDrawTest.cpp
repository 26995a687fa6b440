// Waveform tiles drawn into a memory device context: rows and columns of the
// peak and sample kinds, bands per channel, frames skipped, and the pen given
// back.
#include "caches/MediaFileKey.h"
#include "caches/waveforms/Waveform.h"
#include "caches/waveforms/WaveformFile.h"
#include "engine/formats/AudioStreamInfo.h"

#include <QuarnGDI/bitmaps/DevicePainter.h>

#include <afxdc.h>
#include <afxgdiobj.h>
#include <vngdi.h>

#include "GdiTestUtil.h"

#include <TestSupport/TempFolder.h>

#include <vnpath.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <string>

#include <vector>

using namespace QuarnAV;

namespace {

// The memory surface with the tile's view of it: grey pixels by column.
class CMemoryDC
{
public:
    CMemoryDC(int width, int height) : m_surface(width, height)
    {
        QuarnGDI::InstallDevicePainter();
        m_dc.Attach(m_surface.dc());
    }
    ~CMemoryDC() { m_dc.Detach(); }
    CDC* DC() { return &m_dc; }
    bool Grey(int x, int y)
    {
        ::GdiFlush();
        return (m_surface.at(x, y) & 0xFFFFFF) == 0x808080;
    }
    // The rows of a column that are grey.
    std::vector<int> GreyRows(int x, int height)
    {
        std::vector<int> rows;
        for (int y = 0; y < height; ++y)
            if (Grey(x, y))
                rows.push_back(y);
        return rows;
    }
    int GreyCount(int height)
    {
        int count = 0;
        for (int x = 0; x < m_surface.width(); ++x)
            count += int(GreyRows(x, height).size());
        return count;
    }

    // The surface as a picture for people to look at.
    void Save(const std::string& name)
    {
        ::GdiFlush();
        QImage image(m_surface.width(), m_surface.height(), QImage::Format_RGB32);
        for (int y = 0; y < m_surface.height(); ++y)
            for (int x = 0; x < m_surface.width(); ++x)
                image.setPixel(x, y, m_surface.at(x, y) | 0xFF000000u);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        image.save(QString::fromStdString(std::string(VN_TEST_OUTPUT) + "/" + name), "PNG");
    }

private:
    Surface m_surface;
    CDC m_dc;
};

std::vector<int> Span(int first, int last)
{
    std::vector<int> rows;
    for (int y = first; y <= last; ++y)
        rows.push_back(y);
    return rows;
}

// An interleaved frame holding the given samples from sample position first.
CContextPtr<CAudioFrame> Frame(LONGLONG first, int channels, AudioSampleDataType type, const std::vector<int>& values)
{
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    const DWORD samples = DWORD(values.size() / size_t(channels));
    EXPECT_TRUE(buffer->Create(samples, channels, type, AudioLayout_Interleaved, true));
    for (DWORD s = 0; s < samples; ++s)
        for (int c = 0; c < channels; ++c) {
            BYTE* at = buffer->GetInterleavedData(s);
            const int v = values[size_t(s) * size_t(channels) + size_t(c)];
            if (type == AudioSample_Int16)
                reinterpret_cast<short*>(at)[c] = short(v);
            else
                at[c] = BYTE(v);
        }
    auto* frame = new CAudioFrame;
    frame->SetBuffer(buffer.Get());
    frame->SetLogicalRange(CTRange(CTPos(first), CTPos(first + LONGLONG(samples))));
    return CContextPtr<CAudioFrame>(frame);
}

} // namespace

TEST(PeakWaveform, ColumnsRowsAndBands)
{
    // One channel, a band of 100 rows from row 10: centre line 60.
    CMemoryDC memory(8, 130);
    Kernel::CPtr<CPeakWaveform> tile(new CPeakWaveform(100, 1));
    tile->SetChannel(0, { -32768, 0, -100 }, { 32767, 0, 100 });
    EXPECT_EQ(tile->GetDataSize(), 12);
    tile->Draw(memory.DC(), CRect(2, 10, 8, 110), 100);
    EXPECT_EQ(memory.GreyRows(2, 130), Span(60 - 49, 60 + 50)) << "full scale: 49 above, 50 below";
    EXPECT_EQ(memory.GreyRows(3, 130), Span(60, 60)) << "silence is one pixel on the centre line";
    EXPECT_EQ(memory.GreyRows(4, 130), Span(60, 60)) << "100 of 32768 rounds to the centre line";
    EXPECT_TRUE(memory.GreyRows(5, 130).empty()) << "columns past the tile";

    // Two channels in 101 rows: bands of 50, centre lines 25 and 75 (a full
    // scale minimum reaches one row past its band). The visible range starts
    // one column into the tile.
    CMemoryDC two(4, 101);
    Kernel::CPtr<CPeakWaveform> stereo(new CPeakWaveform(0, 2));
    stereo->SetChannel(0, { 0, -32768 }, { 0, 32767 });
    stereo->SetChannel(1, { 0, -32768 }, { 0, 32767 });
    EXPECT_EQ(stereo->GetDataSize(), 16);
    stereo->Draw(two.DC(), CRect(0, 0, 4, 101), 1);
    std::vector<int> both = Span(25 - 24, 25 + 25);
    for (int y : Span(75 - 24, 75 + 25))
        both.push_back(y);
    EXPECT_EQ(two.GreyRows(0, 101), both);
    EXPECT_TRUE(two.GreyRows(1, 101).empty());

    Kernel::CPtr<CPeakWaveform> wide(new CPeakWaveform(0, 2));
    wide->SetChannel(0, std::vector<short>(128), std::vector<short>(128));
    wide->SetChannel(1, std::vector<short>(128), std::vector<short>(128));
    EXPECT_EQ(wide->GetDataSize(), 1024);
}

TEST(PeakWaveform, RangesOutsideTheTileDrawNothingAndThePenComesBack)
{
    CMemoryDC memory(20, 40);
    CPen own;
    own.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* before = memory.DC()->SelectObject(&own);
    Kernel::CPtr<CPeakWaveform> tile(new CPeakWaveform(50, 1));
    tile->SetChannel(0, { -1000, -1000 }, { 1000, 1000 });
    for (LONGLONG first : { 0LL, 30LL, 52LL, 1000LL }) {
        tile->Draw(memory.DC(), CRect(0, 0, 20, 40), first);
        EXPECT_EQ(memory.GreyCount(40), 0) << first;
        EXPECT_EQ(memory.DC()->SelectObject(&own), &own) << "the caller's pen is selected again";
    }
    tile->Draw(memory.DC(), CRect(0, 0, 20, 40), 45);
    EXPECT_FALSE(memory.GreyRows(5, 40).empty());
    EXPECT_FALSE(memory.GreyRows(6, 40).empty());
    EXPECT_EQ(memory.GreyCount(40), int(memory.GreyRows(5, 40).size() + memory.GreyRows(6, 40).size()));
    memory.DC()->SelectObject(before);
}

TEST(SampleWaveform, SamplesLandOnTheirColumns)
{
    // Samples alternating up and down: each point a line starts from is drawn,
    // so the columns of the samples show at their rows.
    struct Case
    {
        double samplesPerPixel;
        std::vector<int> columns; // of sample positions 0, 1, 2, 3
    };
    for (const Case& c : { Case { 0.25, { 0, 4, 8, 12 } }, Case { 0.625, { 0, 2, 3, 5 } }, Case { 1.0, { 0, 1, 2, 3 } } }) {
        CMemoryDC memory(20, 100);
        Kernel::CPtr<CSampleWaveform> tile(new CSampleWaveform(c.samplesPerPixel, 1));
        tile->SetFrames({ Frame(0, 1, AudioSample_Int16, { 16384, -16384, 16384, -16384, 16384 }) });
        tile->Draw(memory.DC(), CRect(0, 0, 20, 100), 0);
        // Centre 50, band 100: +16384 at row 25, -16384 at row 75.
        for (int s = 0; s < 4; ++s)
            EXPECT_TRUE(memory.Grey(c.columns[size_t(s)], s % 2 == 0 ? 25 : 75))
                << c.samplesPerPixel << " sample " << s;
    }

    // Eight bits: 128 on the centre line, 255 (h x 127) / 256 rows above it.
    CMemoryDC bytes(10, 100);
    Kernel::CPtr<CSampleWaveform> tile(new CSampleWaveform(1.0, 1));
    tile->SetFrames({ Frame(0, 1, AudioSample_UInt8, { 128, 255, 255 }) });
    tile->Draw(bytes.DC(), CRect(0, 0, 10, 100), 0);
    EXPECT_TRUE(bytes.Grey(0, 50));
    EXPECT_TRUE(bytes.Grey(1, 50 - 100 * 127 / 256));
}

TEST(SampleWaveform, FramesOfAnotherFormOrOutOfSightAreSkipped)
{
    CMemoryDC memory(40, 100);
    Kernel::CPtr<CSampleWaveform> tile(new CSampleWaveform(1.0, 2));
    const CContextPtr<CAudioFrame> mono = Frame(0, 1, AudioSample_Int16, { 16384, 16384, 16384, 16384 });
    const CContextPtr<CAudioFrame> stereo = Frame(10, 2, AudioSample_Int16, { 0, 0, 0, 0, 0, 0, 0, 0 });
    const CContextPtr<CAudioFrame> later = Frame(1000, 2, AudioSample_Int16, { 8192, 8192, 8192, 8192 });
    tile->SetFrames({ mono, stereo, later });
    EXPECT_EQ(tile->GetDataSize(), mono->GetDataSize() + stereo->GetDataSize() + later->GetDataSize());
    EXPECT_EQ(stereo->GetContextCount(), 2) << "the tile holds the frames it draws";
    tile->Draw(memory.DC(), CRect(0, 0, 40, 100), 0);
    // Only the stereo frame: columns 10 to 12 on both centre lines (25, 75);
    // its last sample ends the line and is not drawn.
    EXPECT_EQ(memory.GreyRows(10, 100), (std::vector<int> { 25, 75 }));
    EXPECT_EQ(memory.GreyRows(12, 100), (std::vector<int> { 25, 75 }));
    EXPECT_TRUE(memory.GreyRows(13, 100).empty());
    EXPECT_EQ(memory.GreyCount(100), 6);
    tile->SetFrames({});
    EXPECT_EQ(stereo->GetContextCount(), 1);
}

TEST(PeakWaveform, AStripOfTilesFromAWaveformFile)
{
    // Four seconds of a swelling tone and a decaying one, written to a
    // waveform file, read back as four tiles of 128 columns at 1500 samples a
    // column and drawn side by side into 512 x 160.
    TestSupport::TempFolder folder;
    const std::wstring path = VnFromNativePath(folder.Native("strip.mwf"));
    {
        CWaveformFile file;
        ASSERT_TRUE(file.Open(path.c_str(), true));
        CPCMFormat format;
        format.SetChannelCount(2);
        format.SetSampleRate(48000);
        format.SetBitsPerSample(16);
        ASSERT_TRUE(file.WriteHeader(CAudioStreamInfo(format), CMediaFileKey()));
        Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
        constexpr DWORD kFrames = 4 * 48000 * 4;
        ASSERT_TRUE(buffer->Create(kFrames, 2, AudioSample_Int16, AudioLayout_Interleaved, false));
        for (DWORD k = 0; k < kFrames; ++k) {
            const double t = double(k) / 48000.0;
            auto* frame = reinterpret_cast<short*>(buffer->GetInterleavedData(k));
            frame[0] = short(30000.0 * (t / 16.0) * std::sin(2 * 3.14159265 * 220 * t));
            frame[1] = short(30000.0 * std::exp(-t / 4.0) * std::sin(2 * 3.14159265 * 110 * t));
        }
        ASSERT_TRUE(file.AddSamples(*buffer));
        ASSERT_TRUE(file.Finish());
    }
    CWaveformFile file;
    ASSERT_TRUE(file.Open(path.c_str(), false));
    CMemoryDC memory(512, 160);
    for (int tile = 0; tile < 4; ++tile) {
        Kernel::CPtr<CWaveform> waveform;
        ASSERT_TRUE(file.CreatePeakWaveform(0, 1500.0, tile * 128, 128, waveform));
        waveform->Draw(memory.DC(), CRect(tile * 128, 0, tile * 128 + 128, 160), tile * 128);
    }
    // Every column shows both channels (bands of 80 rows); the swelling one
    // grows from left to right.
    for (int x = 0; x < 512; x += 37) {
        const std::vector<int> rows = memory.GreyRows(x, 160);
        ASSERT_FALSE(rows.empty()) << x;
        EXPECT_LT(rows.front(), 80) << x;
        EXPECT_GE(rows.back(), 80) << x;
    }
    EXPECT_LT(memory.GreyRows(20, 80).size(), memory.GreyRows(500, 80).size());
    memory.Save("waveform_strip.png");
}
