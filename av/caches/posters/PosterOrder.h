// One unit of poster work: what to draw (a recorded timeline, or a media
// file), where, into which box, whom to tell, and how far the work has come.
// A poster is made in two passes through a video pipeline: a draft at the
// lowest quality, then, once the draft is cached and announced, the full
// quality. A file's order first asks the mine for the file's streams and
// describes a one-clip timeline of its primary video itself.
#pragma once

#include "engine/formats/VideoStreamInfo.h"
#include "engine/requests/Notifications.h"
#include "engine/time/TPos.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

#include <afx.h>
#include <atltypes.h>
#include <windows.h>

#include <atomic>
#include <vector>

namespace QuarnAV {

class CMine;
class CMineRequestTarget;
class CPosterServer;
class CVideoFrame;
class CVideoPipeline;
class IEngineServices;

namespace Rec {
class CRecList;
}

// The records (engine/requests/Notifications.h) go by address, valid during
// the call only.
constexpr UINT WM_POSTER_NOTIFY = 0x81B9;      // a POSTERNOTIFY
constexpr UINT WM_FILEPOSTER_NOTIFY = 0x81BA;  // a FILEPOSTERNOTIFY

struct CPosterListener
{
    HWND window { nullptr };
    LONG value { 0 };  // sent back as lParam
    LONG id { 0 };
};

class CPosterOrder : public Kernel::CRefCount
{
public:
    // Process results.
    enum { Process_Failed = 0, Process_Pending = 1, Process_Done = 2 };

    CPosterOrder(CPosterServer* server, const CSize& size, const CTPos& position, Rec::CRecList* records,
                 const CVideoStreamInfo* stream);
    ~CPosterOrder() override;
    CPosterOrder(const CPosterOrder&) = delete;
    CPosterOrder& operator=(const CPosterOrder&) = delete;

    // One step of the work; a frame comes with a reference. Failed (or
    // cancelled), pending (waiting for inputs, or the draft is done: a frame
    // is given and the full quality follows), or done.
    virtual int Process(CVideoFrame** frame);
    virtual DWORD GetHash();
    virtual void Notify(const std::vector<CPosterListener>& listeners, bool hasFrame);
    virtual bool IsReady() const;
    virtual bool IsStarted() const;
    virtual DWORD GetLastActivity() const;
    bool IsSameAs(CPosterOrder& other);
    void Abort() { m_cancelled = true; }
    bool IsBig() const;
    void DropPipeline();

    void AddListener(HWND window, LONG value, LONG id) { m_listeners.push_back({ window, value, id }); }
    bool RemoveListener(LONG id);
    void AppendListeners(const CPosterOrder& other);
    const std::vector<CPosterListener>& GetListeners() const { return m_listeners; }

    const CTPos& GetPosition() const { return m_position; }
    const CSize& GetSize() const { return m_size; }
    int GetPass() const { return m_pass; }
    void SetPass(int pass) { m_pass = pass; }
    // The event to signal when the order can go on; null: the server's.
    void SetEvent(HANDLE event) { m_event = event; }
    HANDLE GetSignalEvent() const;
    IEngineServices* GetEngine() const;
    CMine* GetMine() const;

    // The poster's size in a box: the source's displayed proportions, fitting
    // the box in at least one dimension.
    static CSize FitSize(LONG width, LONG height, double pixelAspect, const CSize& box);

protected:
    void PutNotice(POSTERNOTIFY& notice, bool hasFrame);

    CPosterServer* m_server;
    Kernel::CPtr<CVideoPipeline> m_pipeline;
    // Whether a pipeline is held, for the service's list walks on other threads.
    std::atomic<bool> m_holdsPipeline { false };
    bool m_cancelled { false };
    Kernel::CPtr<Rec::CRecList> m_records;
    CVideoStreamInfo m_stream;
    CTPos m_position;
    CSize m_size;
    int m_pass { 0 };
    DWORD m_hash { 0 };
    HANDLE m_event { nullptr };
    std::vector<CPosterListener> m_listeners;
};

class CFilePosterOrder : public CPosterOrder
{
public:
    CFilePosterOrder(CPosterServer* server, const CSize& size, const CTPos& position, const CString& path);
    ~CFilePosterOrder() override;

    int Process(CVideoFrame** frame) override;
    DWORD GetHash() override;
    void Notify(const std::vector<CPosterListener>& listeners, bool hasFrame) override;
    bool IsReady() const override;
    bool IsStarted() const override;
    DWORD GetLastActivity() const override;

    const CString& GetPath() const { return m_path; }

private:
    enum FormatState { Format_Failed = 0, Format_Requested = 1, Format_Answered = 2, Format_NotRequested = 3 };
    static void OnFormats(LONG id, const CMineRequestTarget& target, LONG result, ULONG_PTR user);

    CString m_path;
    LONG m_streamIndex { -1 };
    LONG m_requestId { 0 };
    std::atomic<int> m_formatState { Format_NotRequested };
    bool m_formatsKnown { false };
    std::atomic<LONG> m_signals { 1 };
    std::atomic<DWORD> m_lastPoll { 0 };
};

} // namespace QuarnAV
