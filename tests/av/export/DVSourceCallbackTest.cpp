// The DV source callback: a DV frame of the stream's standard goes into its
// sample byte for byte, one of the other standard and any plain picture are
// encoded to the stream's standard, the preview gets decoded pictures, and a
// frame larger than the sample fails the stream without touching it.
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/VideoFrame.h"
#include "export/push/DVSourceCallback.h"
#include "readers/dv/DVUtils.h"

#include <dvcodec.h>
#include <gtest/gtest.h>

#include <vector>

using namespace QuarnAV;

namespace {

// A 720-wide picture of that many lines: left half red, right half blue.
Kernel::CPtr<CVideoFrame> PlainFrame(LONG lines)
{
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    EXPECT_TRUE(bitmap->CreateEx(720, lines, Kernel::PixelFormat_32Opaque, false, true));
    // The pointer runs through the whole picture without a stride step, which relies on rows being
    // packed at 720 * 4 = 2880 bytes.
    BYTE* p = bitmap->GetBits();
    for (LONG y = 0; y < lines; ++y)
        for (LONG x = 0; x < 720; ++x, p += 4) {
            const bool left = x < 360;
            // Bytes lie in the order blue, green, red, alpha, so red is at offset 2 and blue at
            // offset 0. Column 359 is the last red one and 360 the first blue.
            p[0] = left ? 0 : 200;
            p[1] = 0;
            p[2] = left ? 200 : 0;
            p[3] = 255;
        }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    const CRect rect(0, 0, 720, lines);
    frame->SetLogicalRect(rect);
    frame->SetHighResRect(rect);
    frame->SetValidRect(rect);
    return frame;
}

// The same picture as a DV frame of its standard, as the DV reader gives it.
Kernel::CPtr<CVideoFrame> DVFrame(bool pal, std::vector<BYTE>& data)
{
    const LONG lines = pal ? 576 : 480;
    std::vector<BYTE> rows(size_t(720) * 3 * size_t(lines));
    // Here i counts bytes, three to a pixel: i = 1080 is pixel 360, the first blue one of the top
    // row. Green is never written, as the vector starts at zero.
    for (size_t i = 0; i < rows.size(); i += 3) {
        const bool left = (i / 3) % 720 < 360;
        rows[i] = left ? 0 : 200;
        rows[i + 2] = left ? 200 : 0;
    }
    // The caller's vector is resized to one frame of the chosen standard and keeps the encoded
    // bytes, so a test can compare them with what the callback put out.
    data.assign(pal ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525, 0);
    EXPECT_EQ(DVCodecEncode(rows.data(), 720 * 3, 720, lines, DVCODEC_FOURCC_BGR3, 0, data.data(), DWORD(data.size())),
              int(data.size()));
    Kernel::CPtr<CBitmap> bitmap(new CBitmap);
    EXPECT_TRUE(bitmap->CreateEx(720, lines, Kernel::PixelFormat_DVFrame, false, true));
    // The bitmap holds compressed data rather than pixels, so its size is checked against the DV
    // frame before the copy.
    EXPECT_GE(bitmap->GetByteCount(), data.size());
    std::memcpy(bitmap->GetBits(), data.data(), data.size());
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    const CRect rect(0, 0, 720, lines);
    frame->SetValidRect(rect);
    frame->SetHighResRect(rect);
    return frame;
}

// Drives the callback directly, without a filter graph: a frame goes into the input warehouse,
// FillBuffer writes it to a sample from a real allocator, and the preview warehouse receives the
// picture to show. bufferBytes sets the sample's size, so a test can make it too small on purpose.
struct DVFixture
{
    Kernel::CPtr<CVideoWarehouse> input = new CVideoWarehouse;
    Kernel::CPtr<CVideoWarehouse> preview = new CVideoWarehouse;
    CDVSourceCallback* callback = nullptr;
    ::CMemAllocator* allocator = nullptr;

    DVFixture(bool pal, LONG bufferBytes)
    {
        input->SetCapacity(4);
        preview->SetCapacity(4);
        input->Pause();
        preview->Pause();
        callback = new CDVSourceCallback(input.Get(), nullptr);
        // The raw pointers to the callback and the allocator each own one reference, which the
        // destructor releases.
        callback->NonDelegatingAddRef();
        callback->SetPreviewWarehouse(preview.Get());
        // Without a source only the standard is kept, which is all a fill needs.
        EXPECT_EQ(callback->SetupDV(nullptr, pal, false), E_POINTER);
        HRESULT hr = S_OK;
        allocator = new ::CMemAllocator(L"dv test", nullptr, &hr);
        allocator->NonDelegatingAddRef();
        // The values are one buffer, its size, an alignment of 1 and no prefix. They must be set
        // before Commit, which allocates the memory. With a single buffer, every sample has to be
        // released before the next can be had.
        ALLOCATOR_PROPERTIES want { 1, bufferBytes, 1, 0 }, got {};
        allocator->SetProperties(&want, &got);
        allocator->Commit();
    }
    ~DVFixture()
    {
        allocator->Decommit();
        allocator->NonDelegatingRelease();
        callback->NonDelegatingRelease();
        input->Stop();
        preview->Stop();
    }
    // data is the part the sample reports as used, while whole is the entire buffer, including
    // bytes that should not have been written.
    struct Out
    {
        HRESULT hr;
        std::vector<BYTE> data;
        std::vector<BYTE> whole;
    };
    // Queues one frame and has the callback fill one sample from it. The results are copied out
    // before the sample is released, because its memory then returns to the allocator.
    Out Fill(CVideoFrame* frame)
    {
        EXPECT_TRUE(input->Push(frame, CTRange(CTPos(0), CTPos(352800000))));
        IMediaSample* sample = nullptr;
        EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        // A known pattern in every byte makes any write by the callback visible, even when it
        // reports failure.
        std::fill_n(p, sample->GetSize(), BYTE(0xA5));
        Out out {};
        out.hr = callback->FillBuffer(sample);
        out.data.assign(p, p + sample->GetActualDataLength());
        out.whole.assign(p, p + sample->GetSize());
        sample->Release();
        return out;
    }
};

TEST(DVSourceCallback, FramesBecomeDVOfTheStreamsStandard)
{
    struct Case
    {
        const char* name;
        bool streamPal;
        int input; // 0 plain picture, 1 PAL DV, 2 NTSC DV
        // True just where the DV input already has the stream's standard; the output must then
        // equal the input byte for byte.
        bool asItIs;
    };
    const Case cases[] = {
        { "PAL DV into PAL", true, 1, true },      { "NTSC DV into NTSC", false, 2, true },
        { "PAL DV into NTSC", false, 1, false },   { "NTSC DV into PAL", true, 2, false },
        { "a picture into PAL", true, 0, false },  { "a picture into NTSC", false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer has the larger PAL size for both standards, so for an NTSC stream the
        // callback must itself set the shorter data length, which is checked below.
        DVFixture f(c.streamPal, LONG(DVCODEC_FRAME_BYTES_625));
        std::vector<BYTE> dv;
        // These are the stream's lines, used for the plain picture and for decoding the output. A
        // DV input has the line count of its own standard, so the mixed cases also change the
        // height.
        const LONG lines = c.streamPal ? 576 : 480;
        Kernel::CPtr<CVideoFrame> frame = c.input == 0 ? PlainFrame(lines) : DVFrame(c.input == 1, dv);
        const auto out = f.Fill(frame.Get());
        ASSERT_EQ(out.hr, S_OK);
        const size_t bytes = c.streamPal ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525;
        ASSERT_EQ(out.data.size(), bytes);
        EXPECT_EQ(DVUtils::FrameIs50Hz(out.data.data(), out.data.size()), c.streamPal ? 1 : 0);
        // The standard is the 50-field flag: bit 5 of byte 451.
        EXPECT_EQ((out.data[451] & 0x20) != 0, c.streamPal);
        if (c.asItIs) {
            EXPECT_EQ(out.data, dv);
        }
        // The preview gets a picture it can show, never the DV data.
        Kernel::CPtr<CMediaFrame> shown;
        CTRange range;
        ASSERT_TRUE(f.preview->GetItem(shown, &range, 0));
        auto* picture = dynamic_cast<CVideoFrame*>(shown.Get());
        ASSERT_TRUE(picture && picture->GetBitmap());
        EXPECT_EQ(picture->GetBitmap()->GetPixelFormat(), Kernel::PixelFormat_32Opaque);
        // Decoding what went out gives back the red left and blue right halves.
        std::vector<BYTE> back(size_t(720) * 4 * size_t(lines));
        ASSERT_EQ(DVCodecDecode(out.data.data(), DWORD(out.data.size()), back.data(), 720 * 4, 720, lines, 0,
                                DVCODEC_FOURCC_BGRA, nullptr, 0),
                  0);
        // The middle row is sampled; for PAL it starts at 288 * 2880 = 829440 bytes.
        const BYTE* mid = back.data() + size_t(lines / 2) * 720 * 4;
        // Columns 100 and 600 lie far from the edge at 360. DV is lossy, so the limits of 150 and
        // 60 leave room around the original values of 200 and 0.
        EXPECT_GT(mid[100 * 4 + 2], 150);
        EXPECT_LT(mid[100 * 4 + 0], 60);
        EXPECT_GT(mid[600 * 4 + 0], 150);
        EXPECT_LT(mid[600 * 4 + 2], 60);
    }
}

TEST(DVSourceCallback, AFrameLargerThanItsSampleFailsTheStreamUntouched)
{
    // Both routes are tried, the plain picture that needs encoding and the PAL DV frame that could
    // be copied, as each must respect the sample's size.
    for (const int input : { 0, 1 }) {
        SCOPED_TRACE(input);
        // 100000 bytes is less than the 144000 of a PAL DV frame.
        DVFixture f(true, 100000);
        std::vector<BYTE> dv;
        Kernel::CPtr<CVideoFrame> frame = input == 0 ? PlainFrame(576) : DVFrame(true, dv);
        const auto out = f.Fill(frame.Get());
        EXPECT_TRUE(FAILED(out.hr));
        // The comparison covers the whole buffer, so even a partial write before the failure would
        // show.
        EXPECT_EQ(out.whole, std::vector<BYTE>(100000, 0xA5));
    }
}

TEST(DVSourceCallback, TheTypeIsDVOfTheStandard)
{
    for (const bool pal : { true, false }) {
        CMediaType type;
        CDVSourceCallback::MakeDVType(type, pal);
        EXPECT_EQ(*type.Subtype(), MEDIASUBTYPE_dvsd);
        // The format block is read as a VIDEOINFOHEADER, so the type must carry one at its start.
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.Format());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->bmiHeader.biWidth, 720);
        EXPECT_EQ(info->bmiHeader.biHeight, pal ? 576 : 480);
        EXPECT_EQ(info->bmiHeader.biCompression, 0x64737664u);
        // Frame times are in units of 100 ns: 10,000,000 / 25 = 400000 for PAL, and 10,000,000 *
        // 1001 / 30000 = 333666.7, rounded up to 333667, for NTSC.
        EXPECT_EQ(info->AvgTimePerFrame, pal ? 400000 : 333667);
        EXPECT_EQ(type.GetSampleSize(), pal ? DVCODEC_FRAME_BYTES_625 : DVCODEC_FRAME_BYTES_525);
    }
}

} // namespace
