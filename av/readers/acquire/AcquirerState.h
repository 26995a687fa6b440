// What an acquirer lets a client do in one of its states. The base allows
// nothing; the active state passes callbacks and frame requests to the
// streams. Choosing a format needs a state object of the derived acquirer.
#pragma once

#include "readers/acquire/Acquirer.h"

namespace QuarnAV {

class CAcquirerState
{
public:
    explicit CAcquirerState(CAcquirer* owner) : m_owner(owner) {}
    CAcquirerState(const CAcquirerState&) = default;
    CAcquirerState& operator=(const CAcquirerState&) = default;
    virtual ~CAcquirerState() = default;

    virtual bool SetFormat(CAcquirerStream* stream, const CMediaFormat& format) { return false; }
    virtual void SetCallback(CAcquirerStream* stream, CAcquirer::CFrameCallback* callback, DWORD value) {}
    virtual bool RequestFrame(CAcquirerStream* stream, CVideoFrame* frame, DWORD& requestId) { return false; }

protected:
    CAcquirer* m_owner;
};

class CAcquirerStateActive : public CAcquirerState
{
public:
    explicit CAcquirerStateActive(CAcquirer* owner) : CAcquirerState(owner) {}

    void SetCallback(CAcquirerStream* stream, CAcquirer::CFrameCallback* callback, DWORD value) override;
    bool RequestFrame(CAcquirerStream* stream, CVideoFrame* frame, DWORD& requestId) override;
};

} // namespace QuarnAV
