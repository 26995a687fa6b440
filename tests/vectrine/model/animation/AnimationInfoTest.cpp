/*
 * Checks how an animation's two values and list of frames are stored, loaded, captured from a
 * document and read back from a storage file, and how frames with alpha are flattened onto a
 * colour. The helpers build small frame lists and pass a CAnimationInfo through a memory archive
 * in either direction. Tests of bad input write the stored bytes by hand: a schema number, two
 * signed values and a frame count, then for a frame its byte count, a PNG and a closing 32-bit
 * value. Loading is tried on objects that already hold frames, so leftovers from before a failure
 * would show.
 */
#include "../CoreTestSupport.h"
#include "../objects/ObjectsTestSupport.h"

#include "model/animation/AnimationInfo.h"
#include "model/animation/FlattenBitmapListAlpha.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/file/KStorage.h"


#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ObjectsTest;

namespace {

// A 24-bit frame whose pixel (x, y) is (x * 7, y * 11, x + y) in blue, green, red.
void AppendFrame(HIMGBITMAPLIST list, LONG width, LONG height, UINT delay)
{
    // The ASSERT macros return from the function they stand in, which must be void. A failure here
    // ends this helper alone, and its caller carries on.
    IMGBITMAPHANDLE frame;
    ImgInitBitmapHandle(&frame);
    ASSERT_EQ(ImgCreateBitmap(&frame, width, height, 24), IMG_SUCCESS);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            // Three bytes a pixel, with the row's start asked for afresh so row padding does not
            // matter. Pixel (4, 2), for example, holds 28, 22, 6.
            BYTE* p = ImgGetRow(&frame, y) + 3 * x;
            p[0] = BYTE(x * 7);
            p[1] = BYTE(y * 11);
            p[2] = BYTE(x + y);
        }
    frame.Delay = delay;
    ASSERT_EQ(ImgInsertBitmapListItem(list, IMG_APPEND, &frame), IMG_SUCCESS);
}

// The frames differ in size and delay, so a mix-up of their order is noticed. EXPECT is used
// because a function that returns a value cannot hold an ASSERT.
HIMGBITMAPLIST TwoFrames()
{
    HIMGBITMAPLIST list = nullptr;
    EXPECT_EQ(ImgCreateBitmapList(&list), IMG_SUCCESS);
    AppendFrame(list, 5, 3, 10);
    AppendFrame(list, 4, 4, 25);
    return list;
}

IMGBITMAPHANDLE Frame(const CAnimationInfo& info, UINT index)
{
    IMGBITMAPHANDLE frame;
    ImgInitBitmapHandle(&frame);
    EXPECT_EQ(ImgGetBitmapListItem(info.GetFrames(), index, &frame), IMG_SUCCESS);
    return frame;
}

std::vector<BYTE> Stored(CAnimationInfo& info)
{
    CMemFile memory;
    {
        // The archive buffers its output, so it is closed before the length is taken; otherwise
        // the last bytes could be missing.
        CArchive ar(&memory, CArchive::store);
        info.Serialize(ar);
        ar.Close();
    }
    // The length is read before Detach, which hands over the buffer and leaves the file empty. The
    // buffer then belongs to this function and is released with free, matching CMemFile's own
    // allocation.
    const auto length = static_cast<size_t>(memory.GetLength());
    BYTE* data = memory.Detach();
    std::vector<BYTE> bytes(data, data + length);
    std::free(data);
    return bytes;
}

// Loads the bytes; false when the archive raised an exception.
bool Load(CAnimationInfo& info, const std::vector<BYTE>& bytes)
{
    // The cast is harmless because a loading archive only reads from the buffer. The file is
    // attached to the vector's memory, so the vector must outlive it.
    CMemFile memory(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&memory, CArchive::load);
        info.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        // MFC exceptions are thrown by pointer and must be deleted by whoever catches them.
        // Anything else thrown passes through and fails the test.
        e->Delete();
        return false;
    }
}

// Lowest byte first, as the archive stores a DWORD: 100 becomes 100, 0, 0, 0.
void Put32(std::vector<BYTE>& bytes, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(BYTE(value >> (8 * i)));
}

class AnimationInfoTest : public CoreTest
{
};

TEST_F(AnimationInfoTest, FramesAndValuesComeBackAsStored)
{
    CAnimationInfo info;
    info.SetValues(7, -3);
    info.SetFrames(TwoFrames());
    const std::vector<BYTE> bytes = Stored(info);
    // Schema, the two values, the frame count.
    ASSERT_GT(bytes.size(), 16u);
    // -3 is 0xFFFFFFFD, hence FD FF FF FF with the low byte first.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 16),
              (std::vector<BYTE> { 12, 0, 0, 0, 7, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0 }));
    // Then the first frame's byte count and its picture, a PNG.
    ASSERT_GT(bytes.size(), 28u);
    // Bytes 16 to 19 are the frame's byte count, whose value depends on the PNG encoder and is not
    // checked; the picture starts at 20.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 20, bytes.begin() + 28),
              (std::vector<BYTE> { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' }));

    CAnimationInfo loaded;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetFirstValue(), 7);
    EXPECT_EQ(loaded.GetSecondValue(), -3);
    ASSERT_EQ(loaded.GetFrameCount(), 2u);
    for (UINT i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const IMGBITMAPHANDLE original = Frame(info, i), copy = Frame(loaded, i);
        EXPECT_EQ(copy.BitsPerPixel, 24);
        EXPECT_EQ(copy.Order, IMG_ORDER_BGR);
        ASSERT_EQ(copy.Width, original.Width);
        ASSERT_EQ(copy.Height, original.Height);
        EXPECT_EQ(copy.Delay, original.Delay);
        // Compares 3 * Width bytes, 15 and 12 for these frames, leaving out any padding at the
        // row's end.
        for (LONG y = 0; y < copy.Height; ++y)
            EXPECT_EQ(std::memcmp(ImgGetRow(&copy, y), ImgGetRow(&original, y), size_t(3 * copy.Width)), 0) << y;
    }
}

TEST_F(AnimationInfoTest, OlderSchemaHasNoFramesAndNewerIsRefused)
{
    std::vector<BYTE> bytes;
    Put32(bytes, 11);
    Put32(bytes, 5);
    Put32(bytes, 6);
    CAnimationInfo info;
    // Frames are set first so that the null list after loading proves the load dropped them.
    info.SetFrames(TwoFrames());
    ASSERT_TRUE(Load(info, bytes));
    EXPECT_EQ(info.GetFrames(), nullptr);
    EXPECT_EQ(info.GetFirstValue(), 5);
    EXPECT_EQ(info.GetSecondValue(), 6);

    // The low byte comes first, so this alone turns schema 11 into 13. The added zero count makes
    // the stream as long as a schema 12 one without frames, so shortness does not explain the
    // refusal.
    bytes[0] = 13;
    Put32(bytes, 0);
    EXPECT_FALSE(Load(info, bytes));
}

TEST_F(AnimationInfoTest, DamagedFramesRaiseAndLeaveNoFrames)
{
    CAnimationInfo good;
    good.SetFrames(TwoFrames());
    const std::vector<BYTE> stored = Stored(good);
    auto header = [](DWORD count) {
        std::vector<BYTE> bytes;
        Put32(bytes, 12);
        Put32(bytes, 100);
        Put32(bytes, DWORD(-1));
        Put32(bytes, count);
        return bytes;
    };
    // A PNG that states a picture of 100000 x 1 in a few bytes.
    std::vector<BYTE> huge = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0, 1, 0x86, 0xA0, 0, 0, 0, 1, 8, 2, 0, 0, 0 };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    // The count promises 0x10000000 frames, yet nothing follows it.
    cases.push_back({ "count beyond the bytes", header(0x10000000) });
    {
        std::vector<BYTE> b = header(1);
        Put32(b, 0x7FFFFFFF);
        cases.push_back({ "frame size beyond the bytes", b });
    }
    {
        std::vector<BYTE> b = header(1);
        // The size is true and the closing value is present, so the four bytes fail as a picture
        // and not for their length.
        Put32(b, 4);
        b.insert(b.end(), { 'j', 'u', 'n', 'k' });
        Put32(b, 10);
        cases.push_back({ "frame that is no picture", b });
    }
    {
        std::vector<BYTE> b = header(1);
        Put32(b, DWORD(huge.size()));
        b.insert(b.end(), huge.begin(), huge.end());
        Put32(b, 10);
        cases.push_back({ "frame too large", b });
    }
    // Six bytes take away the closing 32-bit value and the last two bytes of the second frame's
    // PNG.
    cases.push_back({ "cut short", std::vector<BYTE>(stored.begin(), stored.end() - 6) });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnimationInfo info;
        info.SetFrames(TwoFrames());
        EXPECT_FALSE(Load(info, c.bytes));
        EXPECT_EQ(info.GetFrames(), nullptr);
    }
}

TEST_F(AnimationInfoTest, StoredFramesAreBoundedOnEachSide)
{
    // A well-formed stored picture one pixel past the bound on either side is
    // refused; at the bound it loads.
    const struct {
        LONG width, height;
        bool loads;
    } cases[] = {
        { CAnimationInfo::kMaxFrameSide, 1, true },
        { CAnimationInfo::kMaxFrameSide + 1, 1, false },
        { 1, CAnimationInfo::kMaxFrameSide + 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        IMGBITMAPHANDLE picture;
        ImgInitBitmapHandle(&picture);
        ASSERT_EQ(ImgCreateBitmap(&picture, c.width, c.height, 24), IMG_SUCCESS);
        HGLOBAL hMemory = nullptr;
        size_t size = 0;
        ASSERT_EQ(ImgSaveMemory(&picture, &hMemory, &size, IMG_FILE_PNG, 24, 0), IMG_SUCCESS);
        ImgFreeBitmap(&picture);
        const auto* png = static_cast<const BYTE*>(GlobalLock(hMemory));
        std::vector<BYTE> bytes;
        Put32(bytes, 12);
        Put32(bytes, 100);
        Put32(bytes, DWORD(-1));
        Put32(bytes, 1);
        Put32(bytes, DWORD(size));
        bytes.insert(bytes.end(), png, png + size);
        Put32(bytes, 10);
        GlobalUnlock(hMemory);
        GlobalFree(hMemory);

        CAnimationInfo info;
        EXPECT_EQ(Load(info, bytes), c.loads);
        EXPECT_EQ(info.GetFrameCount(), c.loads ? 1u : 0u);
    }
}

TEST_F(AnimationInfoTest, FlatteningLaysFramesOverTheColour)
{
    HIMGBITMAPLIST list = nullptr;
    ASSERT_EQ(ImgCreateBitmapList(&list), IMG_SUCCESS);
    IMGBITMAPHANDLE frame;
    ImgInitBitmapHandle(&frame);
    ASSERT_EQ(ImgCreateBitmap(&frame, 3, 1, 32), IMG_SUCCESS);
    // The first pixel keeps a red of 200 under zero alpha, so the white result shows that its
    // colour is ignored. For the half pixel, red is 200 * 128 / 255 + 255 * 127 / 255, about 227,
    // and blue and green are 127.
    const BYTE pixels[12] = { 0, 0, 200, 0, 0, 0, 200, 128, 40, 80, 120, 255 };  // BGRA
    std::memcpy(ImgGetRow(&frame, 0), pixels, sizeof(pixels));
    frame.Delay = 33;
    frame.Left = 2;
    ASSERT_EQ(ImgInsertBitmapListItem(list, IMG_APPEND, &frame), IMG_SUCCESS);
    ASSERT_TRUE(FlattenBitmapListAlpha(list, RGB(255, 255, 255)));

    IMGBITMAPHANDLE flat;
    ASSERT_EQ(ImgGetBitmapListItem(list, 0, &flat), IMG_SUCCESS);
    EXPECT_EQ(flat.BitsPerPixel, 24);
    EXPECT_EQ(flat.Delay, 33u);
    EXPECT_EQ(flat.Left, 2);
    const BYTE* row = ImgGetRow(&flat, 0);
    // Transparent: white; half: halfway to white; opaque: itself.
    EXPECT_EQ(std::vector<BYTE>(row, row + 9), (std::vector<BYTE> { 255, 255, 255, 127, 127, 227, 40, 80, 120 }));
    ImgDestroyBitmapList(list);
    EXPECT_FALSE(FlattenBitmapListAlpha(nullptr, 0));
}

TEST_F(AnimationInfoTest, CaptureRendersEachFrameOverWhite)
{
    auto doc = std::make_unique<CVectrineDoc>();
    CVnDocModel model(QuarnUiGdi::DocModel::TypeAnimation);
    model.SetDocSheetSize(CSize(144000, 72000));
    doc->SetDocModel(model);
    CSpread* spread = doc->GetSpread(0);
    ASSERT_NE(spread, nullptr);
    ASSERT_EQ(spread->GetPageCount(), 1);
    spread->AddLayer(new CLayer(L"Frame 2"));
    for (int i = 0; i < 2; ++i) {
        // Box 0 covers the left half of the sheet and box 1 the right half, each on its own layer.
        Kernel::CPtr<CPolyCurveDo> box = MakeRect(CRect(i * 72000, 0, (i + 1) * 72000, 72000));
        spread->GetLayer(i)->Add(box.Get());
    }
    CAnimationInfo info;
    EXPECT_TRUE(info.Capture(*doc));
    ASSERT_EQ(info.GetFrameCount(), 2u);
    for (UINT i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const IMGBITMAPHANDLE frame = Frame(info, i);
        EXPECT_EQ(frame.BitsPerPixel, 24);
        EXPECT_EQ(frame.Width, 100);
        EXPECT_EQ(frame.Height, 50);
        const BYTE* row = ImgGetRow(&frame, 25);
        // The sheet's 144000 units become 100 pixels, 1440 to a pixel, so the halves meet at
        // column 50. Frame 0 is sampled at 25 inside and 75 outside, frame 1 the other way round.
        // White outside shows that a frame holds its own layer alone.
        const int inside = 25 + 50 * int(i), outside = 75 - 50 * int(i);
        EXPECT_EQ(RGB(row[3 * inside + 2], row[3 * inside + 1], row[3 * inside]), RGB(200, 40, 40));
        EXPECT_EQ(RGB(row[3 * outside + 2], row[3 * outside + 1], row[3 * outside]), RGB(255, 255, 255));
    }
}

TEST_F(AnimationInfoTest, PreviewReadFromStorageKeepsBothValues)
{
    const CString path = Win(GetSandbox().DataHome() / "preview.vna");
    {
        CKStorage root(path, CKStorage::modeCreate);
        ASSERT_TRUE(root.IsOpen());
        CAnimationInfo info;
        info.SetValues(3, 4);
        info.SetFrames(TwoFrames());
        CArchive* pArchive = root.OpenArchive(L"Animation", nullptr, CKStorage::modeCreate, true);
        ASSERT_NE(pArchive, nullptr);
        pArchive->WriteObject(&info);
        // The archive is closed before the commit so that its buffered bytes are part of what is
        // committed. The enclosing scope then ends the writing storage before the file is opened
        // again.
        CKStorage::CloseArchive(pArchive);
        root.Commit();
    }
    CKStorage root(path, CKStorage::modeOpen);
    CAnimationInfo preview;
    ASSERT_TRUE(preview.ReadFromStorage(root));
    EXPECT_EQ(preview.GetFirstValue(), 3);
    EXPECT_EQ(preview.GetSecondValue(), 4);
    EXPECT_EQ(preview.GetFrameCount(), 2u);

    const CString empty = Win(GetSandbox().DataHome() / "empty.vna");
    {
        CKStorage created(empty, CKStorage::modeCreate);
        created.Commit();
    }
    CKStorage none(empty, CKStorage::modeOpen);
    // The preview still holds 3, 4 and two frames from the first read. A storage without the
    // animation must give false and also put back the default value and drop the frames.
    EXPECT_FALSE(preview.ReadFromStorage(none));
    EXPECT_EQ(preview.GetFirstValue(), CAnimationInfo::kDefaultFirst);
    EXPECT_EQ(preview.GetFrames(), nullptr);
}

} // namespace
