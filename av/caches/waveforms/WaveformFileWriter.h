// The thread that builds waveform files: it decodes each queued media file's
// primary sound stream through the mine in steps, feeds the samples to a
// waveform file written beside its final name, and puts the file in place
// only when it is complete. Clients watch its progress; its owner hears of
// each file done.
#pragma once

#include <Common/WorkerThread.h>

#include <afx.h>
#include <afxmt.h>
#include <windows.h>

#include <list>
#include <set>

namespace QuarnAV {

class CMine;

// The progress of the writing, read by any thread; a change is told to a
// window by a posted message without data.
class CWaveformFileWriterProgress
{
public:
    virtual ~CWaveformFileWriterProgress() = default;

    void SetNotifyWnd(HWND window, UINT message);
    // Posts the message when the file or the percent changed.
    void SetProgress(const CString& mediaPath, int percent);
    void GetProgress(CString& mediaPath, int& percent);

    virtual void AbandonFile(const CString& mediaPath) = 0;

private:
    CCriticalSection m_lock;
    HWND m_window { nullptr };
    UINT m_message { 0 };
    int m_percent { 0 };
    CString m_path;
};

// What the writer asks of the service that owns it.
class IWaveformFileOwner
{
public:
    virtual CMine* GetMine() = 0;
    // The waveform file's path for the media file's stream; empty when there is none.
    virtual CString GetWaveformFilePath(const CString& mediaPath, LONG stream) = 0;
    // Called on the writer's thread, holding none of its locks.
    virtual void NotifyCreatedFile(const CString& mediaPath, bool ok) = 0;

protected:
    ~IWaveformFileOwner() = default;
};

class CWaveformFileWriter : public QCWorkerThread, public CWaveformFileWriterProgress
{
public:
    // Each wait on the mine.
    static constexpr DWORD kMineWait = 5000;
    explicit CWaveformFileWriter(IWaveformFileOwner* owner);
    ~CWaveformFileWriter() override;

    void QueueFile(const CString& mediaPath);
    bool PopFile(CString& mediaPath);
    bool IsAbandoned(const CString& mediaPath);
    void AbandonFile(const CString& mediaPath) override;
    // Empties the queue and ends the thread after the step being written; the
    // file it was writing goes.
    void Stop();
    // Writes one media file's waveform file now, on the calling thread.
    bool WriteFile(const CString& mediaPath);
    // Removes the stale temporaries of a waveform folder.
    static void RemoveStaleTemporaries(const CString& folder);

protected:
    void Go() override;

private:
    IWaveformFileOwner* m_owner;
    std::list<CString> m_queue;
    std::set<CString> m_abandoned;
    CCriticalSection m_lock;
    HANDLE m_newWork;
};

} // namespace QuarnAV
