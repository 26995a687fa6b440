// A framework for sources that deliver frames on request, stream by stream,
// in a format chosen from what each stream offers (a capture device is the
// kind of source it fits). What a client may do at a moment is decided by the
// state object the derived acquirer supplies for its state. For clients of the
// engine's exported interface, which derive from it.
#pragma once

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

#include <afxmt.h>

#include <vector>

namespace QuarnAV {

class CAcquirerState;
class CAcquirerStream;
class CMediaFormat;
class CMediaFormatList;
class CVideoFrame;
enum MediaType : LONG;

class CAcquirer : public Kernel::CRefCount
{
public:
    // Only 0, the first state, is the framework's; the others are the derived class's.
    enum AcquirerState : LONG { AcquirerState_Initial = 0 };

    // How a stream hands acquired frames back; the framework only keeps it.
    class CFrameCallback : public Kernel::CRefCount
    {
    };

    AcquirerState GetState() const { return m_state; }
    // False, nothing changed, when the derived class does not allow the change.
    bool SetState(AcquirerState state);

    int GetStreamCount() const { return int(m_streams.size()); }
    bool GetMediaType(int index, MediaType& type) const;
    const CMediaFormat* GetNativeFormat(int index) const;
    const CMediaFormat* GetFormat(int index) const;
    const CMediaFormatList* GetFormatList(int index) const;
    // Through the current state object; false without one or for a bad index.
    bool SetFormat(int index, const CMediaFormat& format);
    bool SetCallback(int index, CFrameCallback* callback, DWORD value);
    bool RequestFrame(int index, CVideoFrame* frame, DWORD& requestId);

    DWORD GetCurrentRequestId() const;
    // The counter, then one more: the first id is 0.
    DWORD GetNextRequestId();

protected:
    CAcquirer() = default;
    ~CAcquirer() override;

    virtual CAcquirerState* GetStateObject(AcquirerState state) = 0;
    virtual bool CanChangeState(AcquirerState from, AcquirerState to) = 0;

    CAcquirerStream* GetStream(int index);
    const CAcquirerStream* GetStream(int index) const;

    std::vector<Kernel::CPtr<CAcquirerStream>> m_streams;

private:
    AcquirerState m_state { AcquirerState_Initial };
    CAcquirerState* m_stateObject { nullptr };
    mutable CCriticalSection m_idLock;
    DWORD m_requestId { 0 };
};

} // namespace QuarnAV
