/*
 * Turns the asynchronous requests of a CMine into plain calls for the tests. A request carries a
 * callback and the address of a Waiter on the caller's stack; the callback stores the result and
 * sets an event, and the caller, woken by it, fetches the answer by the request's id. Negative
 * results are handed on without fetching. The rest are helpers that bring frames into packed
 * bytes, compare pictures, and read, write or produce files.
 */
#include "ReaderMine.h"

#include "readers/mine/requests/AudioRequest.h"
#include "readers/mine/requests/FormatRequest.h"
#include "readers/mine/requests/VideoRequest.h"

#include <TestSupport/Programs.h>

#include <windows.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <iterator>

using namespace QuarnAV;

namespace ReaderTest {

namespace {

struct Waiter {
    // Manual reset and not yet set: if the answer arrives before the wait begins, the event stays
    // set and the wait returns at once.
    HANDLE done { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    // Neither S_OK nor a failure until OnAnswer replaces it.
    LONG status { 1 };
    ~Waiter() { CloseHandle(done); }
};

// The result is stored before the event is set, as the waiting thread reads it as soon as it
// wakes.
void OnAnswer(LONG, const CMineRequestTarget&, LONG result, ULONG_PTR user)
{
    auto* waiter = reinterpret_cast<Waiter*>(user);
    waiter->status = result;
    SetEvent(waiter->done);
}

} // namespace

ReaderMine::ReaderMine() : m_mine(new CMine)
{
    m_mine->AddRef();
    // Given before StartUp, so the mine never runs without the allocator.
    m_mine->SetFrameAllocator(&m_allocator);
    m_mine->StartUp();
}

// Joins a mine that someone else started: it takes a reference, but leaves allocator, start and
// shutdown to the owner.
ReaderMine::ReaderMine(CMine* mine) : m_mine(mine), m_own(false)
{
    m_mine->AddRef();
}

ReaderMine::~ReaderMine()
{
    // Shut down while m_allocator still exists, since members are destroyed only after this body.
    if (m_own)
        m_mine->Shutdown();
    m_mine->Release();
}

VideoAnswer ReaderMine::Video(const std::string& path, const CVideoStreamInfo& info, LONG frame, LONG stream)
{
    return Video(CString(path.c_str()), info, frame, stream);
}

VideoAnswer ReaderMine::Video(const CString& path, const CVideoStreamInfo& info, LONG frame, LONG stream)
{
    Waiter waiter;
    LONG id = 0;
    CVideoRequest request(path, stream, info, frame, &OnAnswer, reinterpret_cast<ULONG_PTR>(&waiter), true, 0, 0);
    m_mine->RequestVideoFrame(request, id);
    VideoAnswer answer;
    if (WaitForSingleObject(waiter.done, 20000) != WAIT_OBJECT_0)
        return answer;
    answer.status = waiter.status;
    // Only an answer that is no failure has a frame to fetch; otherwise the frame stays as
    // VideoAnswer sets it up.
    if (answer.status >= 0)
        answer.frame = m_mine->FetchVideoFrame(id);
    return answer;
}

// Returns the request's result, 1 if no answer came within 20 s, or 2 if the blocks could not be
// fetched.
LONG ReaderMine::Audio(const CString& path, const CAudioStreamInfo& info, LONGLONG start, LONGLONG end,
                       std::vector<uint8_t>& samples, LONG stream)
{
    Waiter waiter;
    LONG id = 0;
    CAudioRequest request(path, stream, info, CTRange(CTPos(start), CTPos(end)), &OnAnswer,
                          reinterpret_cast<ULONG_PTR>(&waiter), true, 0, 0);
    m_mine->RequestAudioSamples(request, id);
    samples.clear();
    if (WaitForSingleObject(waiter.done, 20000) != WAIT_OBJECT_0)
        return 1;
    if (waiter.status < 0)
        return waiter.status;
    std::vector<CContextPtr<CAudioFrame>> frames;
    if (!m_mine->FetchAudioSamples(id, frames))
        return 2;
    // The blocks cover the range and more: only [start, end) is kept.
    for (const auto& frame : frames) {
        const CAudioBuffer* buffer = frame->GetBuffer();
        const LONGLONG first = frame->GetLogicalRange().GetLeft().GetSamples();
        const LONGLONG valid = frame->GetValidRange().GetRight();
        const DWORD bytes = buffer->GetFrameBytes();
        // A block at 1000 with 500 valid samples, asked for 1200 to 1400, gives n from 1200 to
        // 1399, read at offsets 200 to 399. Gaps between blocks are not filled, so the callers
        // compare sizes.
        for (LONGLONG n = std::max(first, start); n < std::min(first + valid, end); ++n) {
            const BYTE* p = buffer->GetInterleavedData(DWORD(n - first));
            samples.insert(samples.end(), p, p + bytes);
        }
    }
    return waiter.status;
}

LONG ReaderMine::Formats(const CString& path, Kernel::CPtr<CMediaFileStreamsInfo>& info)
{
    Waiter waiter;
    LONG id = 0;
    CFormatRequest request(path, 0, &OnAnswer, reinterpret_cast<ULONG_PTR>(&waiter), 0, 0);
    m_mine->RequestFormats(request, id);
    // Cleared first, so a failure leaves no description from an earlier call.
    info.Reset();
    if (WaitForSingleObject(waiter.done, 20000) != WAIT_OBJECT_0)
        return 1;
    if (waiter.status >= 0)
        info = m_mine->FetchFormats(id);
    return waiter.status;
}

// Packs the valid area row by row without the padding between rows; a frame without a bitmap gives
// an empty vector.
std::vector<uint8_t> FramePixels(const CVideoFrame& frame)
{
    std::vector<uint8_t> pixels;
    const CBitmap* bitmap = frame.GetBitmap();
    if (!bitmap)
        return pixels;
    const CRect valid = frame.GetValidRect();
    const LONG bytes = bitmap->GetBytesPerPixel();
    for (LONG y = valid.top; y < valid.bottom; ++y) {
        const BYTE* row = bitmap->GetBits(CPoint(valid.left, y));
        pixels.insert(pixels.end(), row, row + valid.Width() * bytes);
    }
    return pixels;
}

// Signal-to-noise ratio in decibels: a mean squared error of 1 gives about 48.1, equal pictures
// infinity, and empty or unequally sized ones 0.
double PsnrBGR(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The fourth byte of each pixel is left out of both the sum and the count.
        if (i % 4 == 3)
            continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
        ++n;
    }
    if (sum == 0.0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool RunTool(const std::vector<std::string>& args, std::string* output)
{
    return TestSupport::RunProgram(args, output) == 0;
}

} // namespace ReaderTest
