/*
 * Turns queued media paths into finished waveform files on one worker thread. QueueFile adds a
 * path and sets an event; Go wakes, pops paths in order and runs WriteFile on each, which fetches
 * the sound from the owner's mine step by step and renames a temporary at the end. A path that
 * fails joins the abandoned set, which a running write checks before each step, so AbandonFile
 * from another thread ends it too. The progress part has its own lock, separate from the one over
 * the queue and that set.
 */
#include "caches/waveforms/WaveformFileWriter.h"

#include "caches/CacheTemporaries.h"
#include "caches/MineAnswers.h"
#include "caches/waveforms/WaveformFile.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/frames/AudioFrame.h"
#include "engine/module/LockNow.h"
#include "engine/module/NotifyWnd.h"
#include "readers/mine/Mine.h"
#include "readers/mine/caches/AudioBlocks.h"

#include <Common/FileName.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace QuarnAV {

void CWaveformFileWriterProgress::SetNotifyWnd(HWND window, UINT message)
{
    CLockNow lock(&m_lock);
    // Both change under one lock, so a post never pairs the old window with the new message.
    m_window = window;
    m_message = message;
}

void CWaveformFileWriterProgress::SetProgress(const CString& mediaPath, int percent)
{
    CLockNow lock(&m_lock);
    // Successive steps can round down to the same percent, and those post nothing. The message has
    // no data, so its receiver calls GetProgress.
    if (mediaPath == m_path && percent == m_percent)
        return;
    m_path = mediaPath;
    m_percent = percent;
    if (m_window)
        PostToWindow(m_window, m_message, 0, 0);
}

void CWaveformFileWriterProgress::GetProgress(CString& mediaPath, int& percent)
{
    CLockNow lock(&m_lock);
    mediaPath = m_path;
    percent = m_percent;
}

CWaveformFileWriter::CWaveformFileWriter(IWaveformFileOwner* owner)
    : m_owner(owner), m_newWork(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    SetPriority(0);
}

CWaveformFileWriter::~CWaveformFileWriter()
{
    // The thread waits on m_newWork, so it must have ended before the handle is closed.
    Stop();
    ::CloseHandle(m_newWork);
}

void CWaveformFileWriter::QueueFile(const CString& mediaPath)
{
    {
        CLockNow lock(&m_lock);
        // A path already waiting is not added twice. The one being written has left the queue, so
        // queueing it again gives it another run.
        if (std::find(m_queue.begin(), m_queue.end(), mediaPath) == m_queue.end())
            m_queue.push_back(mediaPath);
    }
    ::SetEvent(m_newWork);
}

bool CWaveformFileWriter::PopFile(CString& mediaPath)
{
    CLockNow lock(&m_lock);
    if (m_queue.empty())
        return false;
    mediaPath = m_queue.front();
    m_queue.pop_front();
    return true;
}

bool CWaveformFileWriter::IsAbandoned(const CString& mediaPath)
{
    CLockNow lock(&m_lock);
    return m_abandoned.count(mediaPath) != 0;
}

void CWaveformFileWriter::AbandonFile(const CString& mediaPath)
{
    CLockNow lock(&m_lock);
    m_abandoned.insert(mediaPath);
    m_queue.remove(mediaPath);
}

void CWaveformFileWriter::Stop()
{
    {
        CLockNow lock(&m_lock);
        m_queue.clear();
    }
    Abort();
    WaitUntilFinished(INFINITE);
}

void CWaveformFileWriter::Go()
{
    const HANDLE events[] = { GetAbortEvent(), m_newWork };
    // The event resets itself when a wait takes it, and several QueueFile calls may leave it set
    // just once, so each wake drains the whole queue.
    for (;;) {
        // With both events set the wait reports the lower index, so an abort wins over new work.
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return;
        CString path;
        while (::WaitForSingleObject(GetAbortEvent(), 0) != WAIT_OBJECT_0 && PopFile(path)) {
            const bool ok = WriteFile(path);
            // A failure during an abort is put down to the abort: the path is neither abandoned
            // nor reported.
            if (!ok && ::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
                return;
            if (!ok)
                AbandonFile(path);
            m_owner->NotifyCreatedFile(path, ok);
        }
    }
}

bool CWaveformFileWriter::WriteFile(const CString& mediaPath)
{
    CMine* mine = m_owner->GetMine();
    if (!mine)
        return false;

    // The file's primary sound stream.
    const CAudioStreamInfo* sound = nullptr;
    LONG stream = 0;
    const Kernel::CPtr<CMediaFileStreamsInfo> streams = GetPrimarySound(mine, mediaPath, kMineWait, sound, stream);
    if (!sound)
        return false;
    const CPCMFormat& format = sound->GetPCMFormat();
    const LONG channels = format.GetChannelCount(), bits = format.GetBitsPerSample();
    if (channels <= 0 || bits <= 0)
        return false;

    const CString target = m_owner->GetWaveformFilePath(mediaPath, stream);
    if (target.IsEmpty())
        return false;
    CMediaFileKey key;
    if (!MakeMediaFileKey(mediaPath, stream, key))
        return false;
    // Written beside its final name and put in place once complete, so a
    // failure or an end part way leaves what was there.
    const CString temporary = MakeTemporaryName(target);
    bool ok = true;
    {
        CWaveformFile file;
        if (!file.Open(temporary, true))
            return false;
        if (!file.WriteHeader(*sound, key)) {
            file.Close();
            ::DeleteFileW(temporary);
            return false;
        }
        // Ten audio blocks' worth of frames. With 16-bit stereo a frame takes 32 bits, so blocks
        // of 4096 bytes would give 10 * 4096 * 8 / 32 = 10240 frames a step.
        const LONGLONG step = 10LL * GetAudioBlockBytes() * 8 / (LONGLONG(channels) * bits);
        const LONGLONG total = sound->GetSampleCount();
        for (LONGLONG position = 0; ok && position < total;) {
            SetProgress(mediaPath, int(position * 100 / total));
            // Ending between steps: the file goes, the path is not abandoned.
            if (IsAbandoned(mediaPath) || ::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0) {
                ok = false;
                break;
            }
            const LONGLONG end = std::min(position + step, total);
            std::vector<CContextPtr<CAudioFrame>> frames;
            ok = FetchSoundFrames(mine, mediaPath, stream, *sound, position, end, kMineWait, frames);
            // Only the asked samples that each block holds: blocks may reach
            // beyond the range either side.
            for (size_t f = 0; ok && f < frames.size(); ++f) {
                const CAudioFrame* frame = frames[f];
                const CAudioBuffer* buffer = frame ? frame->GetBuffer() : nullptr;
                if (!buffer) {
                    ok = false;
                    break;
                }
                const LONGLONG first = frame->GetLogicalRange().GetLeft().Ticks();
                const LONGLONG held = std::min<LONGLONG>(buffer->GetSampleCount(), frame->GetValidRange().GetRight());
                // For a step from 1000 to 2000, a block starting at 900 with 600 frames gives 1000
                // to 1500: 500 frames from index 100. A frame added twice would shift all the
                // peaks after it.
                const LONGLONG from = std::max(first, position), to = std::min(first + held, end);
                if (to > from)
                    ok = file.AddSamples(*buffer, DWORD(from - first), DWORD(to - from));
            }
            position = end;
        }
        SetProgress(CString(), 0);
        // Finish stands first so that it runs even after a failed step; the earlier failure still
        // decides the result.
        ok = file.Finish() && ok;
        file.Close();
    }
    if (!ok || !::MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(temporary);
        return false;
    }
    return true;
}

void CWaveformFileWriter::RemoveStaleTemporaries(const CString& folder)
{
    // The qualified name reaches the namespace's function; unqualified, it would find this
    // one-argument member.
    QuarnAV::RemoveStaleTemporaries(folder, _T(".mwf"));
}

} // namespace QuarnAV
