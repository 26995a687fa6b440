// A mine for the readers' tests: asks for one frame and waits for its answer.
#pragma once

#include "readers/mine/Mine.h"

#include "engine/bitmaps/BitmapAllocator.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/frames/ContextPtr.h"
#include "engine/frames/VideoFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ReaderTest {

struct VideoAnswer {
    LONG status { 1 };
    QuarnAV::CContextPtr<QuarnAV::CVideoFrame> frame;
};

class ReaderMine
{
public:
    ReaderMine();
    // Asks a mine that another owner made, started and shuts down.
    explicit ReaderMine(QuarnAV::CMine* mine);
    ~ReaderMine();
    ReaderMine(const ReaderMine&) = delete;
    ReaderMine& operator=(const ReaderMine&) = delete;

    VideoAnswer Video(const std::string& path, const QuarnAV::CVideoStreamInfo& info, LONG frame, LONG stream = 0);
    VideoAnswer Video(const CString& path, const QuarnAV::CVideoStreamInfo& info, LONG frame, LONG stream = 0);
    // Samples [start, end) of an audio stream as interleaved bytes; the status.
    LONG Audio(const CString& path, const QuarnAV::CAudioStreamInfo& info, LONGLONG start, LONGLONG end,
               std::vector<uint8_t>& samples, LONG stream = 0);
    // The stream descriptions of a file; status and result.
    LONG Formats(const CString& path, Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo>& info);
    void SetOptions(const QuarnAV::CMineOptions& options) { m_mine->SetOptions(options); }
    size_t GetReaderCount() const { return m_mine->GetReaderCount(); }
    // The readers' bitmaps come from here: a test may force their format.
    QuarnAV::CBitmapAllocator& Allocator() { return m_allocator; }

private:
    QuarnAV::CBitmapAllocator m_allocator;
    QuarnAV::CMine* m_mine;
    bool m_own { true };
};

// The rows of a frame's valid rectangle as blue, green, red, alpha, top row first.
std::vector<uint8_t> FramePixels(const QuarnAV::CVideoFrame& frame);
// The peak signal-to-noise ratio in dB of two equal-sized BGRA pictures over
// their blue, green and red bytes; infinity when they are equal.
double PsnrBGR(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Runs a program with its arguments; true when it exited with 0.
bool RunTool(const std::vector<std::string>& args, std::string* output = nullptr);

} // namespace ReaderTest
