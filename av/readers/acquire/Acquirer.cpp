/*
 * Routes a client's calls to one stream of a source, with a state object deciding what may happen
 * now. Queries about formats go straight to the stream, while SetFormat, SetCallback and
 * RequestFrame pass through the state object, so they fail until a first SetState has succeeded
 * and supplied one. The active state forwards callbacks and frame requests to the stream, whose
 * base stores clones of formats and acquires no frames. Only the request counter is guarded by the
 * lock.
 */
#include "readers/acquire/Acquirer.h"

#include "readers/acquire/AcquirerState.h"
#include "readers/acquire/AcquirerStream.h"

#include "engine/module/LockNow.h"

namespace QuarnAV {

CAcquirer::~CAcquirer()
{
    m_stateObject = nullptr;
}

bool CAcquirer::SetState(AcquirerState state)
{
    if (!CanChangeState(m_state, state))
        return false;
    m_state = state;
    // Asked for only once the change is allowed and m_state holds the new state. A null answer
    // makes formats, callbacks and requests fail in that state.
    m_stateObject = GetStateObject(state);
    return true;
}

CAcquirerStream* CAcquirer::GetStream(int index)
{
    return index >= 0 && index < GetStreamCount() ? m_streams[size_t(index)].Get() : nullptr;
}

const CAcquirerStream* CAcquirer::GetStream(int index) const
{
    return index >= 0 && index < GetStreamCount() ? m_streams[size_t(index)].Get() : nullptr;
}

bool CAcquirer::GetMediaType(int index, MediaType& type) const
{
    const CAcquirerStream* stream = GetStream(index);
    if (!stream)
        return false;
    type = stream->GetMediaType();
    return true;
}

const CMediaFormat* CAcquirer::GetNativeFormat(int index) const
{
    const CAcquirerStream* stream = GetStream(index);
    return stream ? stream->GetNativeFormat() : nullptr;
}

const CMediaFormat* CAcquirer::GetFormat(int index) const
{
    const CAcquirerStream* stream = GetStream(index);
    return stream ? stream->GetFormat() : nullptr;
}

const CMediaFormatList* CAcquirer::GetFormatList(int index) const
{
    const CAcquirerStream* stream = GetStream(index);
    return stream ? &stream->GetFormatList() : nullptr;
}

bool CAcquirer::SetFormat(int index, const CMediaFormat& format)
{
    CAcquirerStream* stream = GetStream(index);
    return m_stateObject && stream && m_stateObject->SetFormat(stream, format);
}

bool CAcquirer::SetCallback(int index, CFrameCallback* callback, DWORD value)
{
    CAcquirerStream* stream = GetStream(index);
    if (!m_stateObject || !stream)
        return false;
    // True tells that the state object was asked, not that the callback was stored: the base state
    // ignores the call.
    m_stateObject->SetCallback(stream, callback, value);
    return true;
}

bool CAcquirer::RequestFrame(int index, CVideoFrame* frame, DWORD& requestId)
{
    CAcquirerStream* stream = GetStream(index);
    return m_stateObject && stream && m_stateObject->RequestFrame(stream, frame, requestId);
}

DWORD CAcquirer::GetCurrentRequestId() const
{
    CLockNow lock(&m_idLock);
    return m_requestId;
}

DWORD CAcquirer::GetNextRequestId()
{
    CLockNow lock(&m_idLock);
    // Answers the value before the step: the first two calls give 0 and 1, after which
    // GetCurrentRequestId gives 2, the id to be handed out next.
    return m_requestId++;
}

bool CAcquirerStream::SetFormat(const CMediaFormat& format)
{
    if (!IsFormatAcceptable(format))
        return false;
    // A refused format has left the earlier choice in place; the clone leaves the caller free to
    // change or drop its own object.
    m_format = Kernel::CPtr<CMediaFormat>(format.Clone());
    return true;
}

void CAcquirerStream::SetNativeFormat(const CMediaFormat& format)
{
    m_native = Kernel::CPtr<CMediaFormat>(format.Clone());
}

void CAcquirerStream::SetCallback(CAcquirer::CFrameCallback* callback, DWORD value)
{
    // The new reference is taken before the old one goes.
    m_callback = callback;
    m_callbackValue = value;
}

bool CAcquirerStream::RequestFrame(CVideoFrame*, DWORD&)
{
    return false;
}

void CAcquirerStateActive::SetCallback(CAcquirerStream* stream, CAcquirer::CFrameCallback* callback, DWORD value)
{
    if (stream)
        stream->SetCallback(callback, value);
}

bool CAcquirerStateActive::RequestFrame(CAcquirerStream* stream, CVideoFrame* frame, DWORD& requestId)
{
    return stream && stream->RequestFrame(frame, requestId);
}

} // namespace QuarnAV
