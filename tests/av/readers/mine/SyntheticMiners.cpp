/*
 * Fabricates media reads for tests: makers for three request kinds go into the reader factory, and
 * the readers they make build their results instead of decoding a file. A maker logs its letter,
 * then each request passes through Serve to Read, which waits, logs and may fail as the settings
 * say, and on to the kind's Make; Deliver hands back the outcome. Settings are atomics shared by
 * the readers of a kind, so a test can change them while reads run, and one mutex guards the three
 * logs. Register has to run before requests can reach these readers, and Reset leaves the
 * registration alone.
 */
#include "SyntheticMiners.h"

#include "readers/MinerFactory.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Common/FileName.h>

#include <windows.h>

#include <random>
#include <sstream>

namespace MineTest {

using namespace QuarnAV;

ReaderSettings Synthetic::probe, Synthetic::video, Synthetic::audio;
std::atomic<int> Synthetic::busy { 0 };
std::mutex Synthetic::s_mutex;
std::vector<std::wstring> Synthetic::s_reads, Synthetic::s_made, Synthetic::s_destroyed;

// The fields are set one by one, so a read running meanwhile can see some old and some new values.
// Clearing gateClosed also releases reads that wait at the gate.
void ReaderSettings::Reset()
{
    delayMs = 0;
    randomDelayMs = 0;
    failure = 0;
    failOneIn = 0;
    gateClosed = false;
    stuck = false;
}

namespace {

// The casts rely on GetType matching the target's class. An audio range from 0 to 480 gives "A
// path [0, 480)", and frame 7 gives "V path #7", with " stream 1" added only for a stream other
// than 0. A type without a case gives an empty string.
std::wstring Describe(const CMineRequestTarget& target)
{
    std::wostringstream text;
    switch (target.GetType()) {
    case MINE_REQUEST_FORMATS:
        text << L"F " << target.GetPath().GetString();
        break;
    case MINE_REQUEST_AUDIO: {
        const auto& audio = static_cast<const CAudioRequestTarget&>(target);
        text << L"A " << target.GetPath().GetString() << L" [" << audio.GetRange().GetLeft().Ticks() << L", "
             << audio.GetRange().GetRight().Ticks() << L")";
        break;
    }
    case MINE_REQUEST_VIDEO: {
        const auto& video = static_cast<const CVideoRequestTarget&>(target);
        text << L"V " << target.GetPath().GetString() << L" #" << video.GetFrame();
        if (video.GetStream() != 0)
            text << L" stream " << video.GetStream();
        break;
    }
    }
    return text.str();
}

int RandomBelow(int n)
{
    // One generator per thread, so readers on different threads share no random state and need no
    // lock.
    thread_local std::mt19937 random { std::random_device {}() };
    // For n = 5 the result is 0 to 4; zero or a negative n gives 0 and avoids a division by zero.
    return n > 0 ? int(random() % unsigned(n)) : 0;
}

// The reader of one kind: waits as set, logs, fails as set, or makes the result.
class SyntheticMiner : public CMiner
{
public:
    SyntheticMiner(CMineThread* mine, CBitmapAllocator* allocator, ReaderSettings& settings)
        : CMiner(mine, allocator), m_settings(settings)
    {
    }
    ~SyntheticMiner() override
    {
        // The base waits for the body; the log wants the name while it is there.
        Abort();
        // Abort comes first so that a read still in Wait leaves its delay or gate early. With
        // stuck set it does not, and this call lasts until the delay is over and the gate is open.
        WaitUntilFinished(INFINITE);
        // A reader destroyed before its first read logs an empty name.
        Synthetic::LogDestroyed(m_first);
    }

protected:
    void Serve(CMineRequest* request) override
    {
        const LONG status = Read(*request, m_object, m_range);
        Deliver(request, status, status < 0 ? nullptr : m_object.Get(), m_range);
        // Object and range are members that outlive the request, so both are cleared: the reader
        // keeps no reference to a delivered result, and the next request starts from nothing.
        m_object.Reset();
        m_range = CTRange();
    }

    LONG Read(const CMineRequest& entry, Kernel::CPtr<Kernel::CRefCount>& object, CTRange& range)
    {
        const std::wstring what = Describe(entry.GetTarget());
        if (m_first.empty())
            m_first = what;
        // The count goes up before the wait and down after the log entry, so a test that sees Busy
        // fall finds the read in Reads. Reads that then fail are logged as well.
        ++Synthetic::busy;
        Wait();
        Synthetic::Log(what);
        --Synthetic::busy;
        if (m_settings.failure < 0)
            return m_settings.failure;
        // A set failure code has already returned, so it takes precedence. A value of 1 fails each
        // read, since RandomBelow(1) is 0; 4 fails about one in four.
        if (m_settings.failOneIn > 0 && RandomBelow(m_settings.failOneIn) == 0)
            return E_FAIL;
        return Make(entry.GetTarget(), object, range);
    }

    // Fills the object and returns a status, negative for failure. A range left untouched is
    // delivered as the empty default one.
    virtual LONG Make(const CMineRequestTarget& target, Kernel::CPtr<Kernel::CRefCount>& object, CTRange& range) = 0;

private:
    bool Stopping() const { return !m_settings.stuck && IsAborted(); }

    void Wait()
    {
        // The added 1 makes the upper bound inclusive: a setting of 5 adds 0 to 5 milliseconds,
        // and 0 adds none.
        int ms = m_settings.delayMs + RandomBelow(m_settings.randomDelayMs + 1);
        for (; ms > 0 && !Stopping(); --ms)
            ::Sleep(1);
        // The gate comes after the delay and is read again at each step, so opening it from the
        // test's thread lets the read go on.
        while (m_settings.gateClosed && !Stopping())
            ::Sleep(1);
    }

    ReaderSettings& m_settings;
    std::wstring m_first;
    Kernel::CPtr<Kernel::CRefCount> m_object;
    CTRange m_range;
};

class ProbeMiner : public SyntheticMiner
{
public:
    ProbeMiner(CMineThread* mine, CBitmapAllocator* allocator) : SyntheticMiner(mine, allocator, Synthetic::probe) {}

protected:
    LONG Make(const CMineRequestTarget& target, Kernel::CPtr<Kernel::CRefCount>& object, CTRange&) override
    {
        FILETIME created {}, accessed {}, written {};
        // The file's times are the one thing taken from disk, so any file will do, whatever it
        // holds; a path without readable times fails the probe.
        if (!QCFileName::GetFileTime(target.GetPath(), &created, &accessed, &written))
            return E_FAIL;
        Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
        info->SetFilePath(target.GetPath());
        info->SetModifiedTime(written);
        CVideoStreamInfo videoInfo = Synthetic::VideoInfo();
        videoInfo.SetModifiedTime(written);
        CAudioStreamInfo audioInfo = Synthetic::AudioInfo();
        audioInfo.SetModifiedTime(written);
        CVideoStreamInfoArray videoStream;
        videoStream.AddFormat(&videoInfo);
        CAudioStreamInfoArray audioStream;
        audioStream.AddFormat(&audioInfo);
        info->SetFileStreamCount(2);
        info->SetStream(0, &videoStream);
        info->SetStream(1, &audioStream);
        object = info.Get();
        return 0;
    }
};

class VideoMiner : public SyntheticMiner
{
public:
    VideoMiner(CMineThread* mine, CBitmapAllocator* allocator) : SyntheticMiner(mine, allocator, Synthetic::video) {}

protected:
    LONG Make(const CMineRequestTarget& target, Kernel::CPtr<Kernel::CRefCount>& object, CTRange&) override
    {
        const auto& video = static_cast<const CVideoRequestTarget&>(target);
        // A request by time uses its tick count as the frame number: 40 ticks gives frame 40. The
        // frame size comes from the stream info in the request, not from VideoInfo.
        const LONG frame = video.IsRequestByTime() ? LONG(video.GetTime().Ticks()) : video.GetFrame();
        const CDIBFormat& format = video.GetStreamInfo().GetDIBFormat();
        object = MakeVideoFrame(target.GetPath().GetString(), frame, format.GetWidth(), format.GetHeight(),
                                GetAllocator());
        return 0;
    }
};

class AudioMiner : public SyntheticMiner
{
public:
    AudioMiner(CMineThread* mine, CBitmapAllocator* allocator) : SyntheticMiner(mine, allocator, Synthetic::audio) {}

protected:
    LONG Make(const CMineRequestTarget& target, Kernel::CPtr<Kernel::CRefCount>& object, CTRange& range) override
    {
        const auto& audio = static_cast<const CAudioRequestTarget&>(target);
        // The delivered range is the requested one unchanged, so audio is never cut short at an
        // end of file.
        range = audio.GetRange();
        object = MakeAudioBlock(range, audio.GetStreamInfo().GetPCMFormat().GetChannelCount());
        return 0;
    }
};

// The letter is a template argument because the factory takes a plain function pointer, which
// could not carry it as captured data.
template <class T, wchar_t Kind>
CMiner* Create(CMineThread* mine, CBitmapAllocator* allocator)
{
    Synthetic::LogMade(std::wstring(1, Kind));
    return new T(mine, allocator);
}

} // namespace

void Synthetic::Register()
{
    CMinerFactory::Register(MINE_REQUEST_FORMATS, CMinerFactory::AnyType, &Create<ProbeMiner, L'F'>);
    CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, &Create<VideoMiner, L'V'>);
    CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, &Create<AudioMiner, L'A'>);
}

void Synthetic::Unregister()
{
    // A null maker under the same kind and type replaces the one Register entered.
    CMinerFactory::Register(MINE_REQUEST_FORMATS, CMinerFactory::AnyType, nullptr);
    CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, nullptr);
    CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, nullptr);
}

void Synthetic::Reset()
{
    probe.Reset();
    video.Reset();
    audio.Reset();
    // Settings are reset before the logs are cleared, without waiting for running readers: a read
    // that is still under way can log after this. The busy count is left alone because such a read
    // will still lower it.
    std::lock_guard lock(s_mutex);
    s_reads.clear();
    s_made.clear();
    s_destroyed.clear();
}

std::vector<std::wstring> Synthetic::Reads()
{
    // The copy is made under the lock, so the caller can go through it while readers keep logging.
    std::lock_guard lock(s_mutex);
    return s_reads;
}

size_t Synthetic::ReadCount()
{
    std::lock_guard lock(s_mutex);
    return s_reads.size();
}

std::vector<std::wstring> Synthetic::Made()
{
    std::lock_guard lock(s_mutex);
    return s_made;
}

std::vector<std::wstring> Synthetic::Destroyed()
{
    std::lock_guard lock(s_mutex);
    return s_destroyed;
}

int Synthetic::Busy()
{
    return busy.load();
}

void Synthetic::Log(const std::wstring& read)
{
    std::lock_guard lock(s_mutex);
    s_reads.push_back(read);
}

void Synthetic::LogMade(const std::wstring& reader)
{
    std::lock_guard lock(s_mutex);
    s_made.push_back(reader);
}

void Synthetic::LogDestroyed(const std::wstring& reader)
{
    std::lock_guard lock(s_mutex);
    s_destroyed.push_back(reader);
}

CVideoStreamInfo Synthetic::VideoInfo()
{
    CVideoStreamInfo info;
    info.SetFrameRate(25.0);
    info.SetDIBFormat(CDIBFormat(CSize(64, 48)));
    return info;
}

CAudioStreamInfo Synthetic::AudioInfo()
{
    return CAudioStreamInfo(CPCMFormat(48000, 16, 2));
}

} // namespace MineTest
