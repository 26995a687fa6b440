// One stream of an acquirer: its native format, the formats it offers, the
// one chosen, and where acquired frames go. A derived stream says which
// formats it accepts and acquires frames.
#pragma once

#include "readers/acquire/Acquirer.h"
#include "readers/formats/MediaFormat.h"
#include "readers/formats/MediaFormatList.h"

namespace QuarnAV {

class CAcquirerStream : public Kernel::CRefCount
{
public:
    explicit CAcquirerStream(CAcquirer* owner) : m_owner(owner) {}
    // The copy shares the list's formats and the callback, with a count of its own.
    CAcquirerStream(const CAcquirerStream& other) = default;
    CAcquirerStream& operator=(const CAcquirerStream& other) = default;

    // A clone of the format becomes the chosen one when the stream accepts it.
    virtual bool SetFormat(const CMediaFormat& format);
    virtual void SetCallback(CAcquirer::CFrameCallback* callback, DWORD value);
    // The base acquires nothing.
    virtual bool RequestFrame(CVideoFrame* frame, DWORD& requestId);

    void SetNativeFormat(const CMediaFormat& format);
    const CMediaFormat* GetFormat() const { return m_format.Get(); }
    const CMediaFormat* GetNativeFormat() const { return m_native.Get(); }
    MediaType GetMediaType() const { return m_native ? m_native->GetMediaType() : MediaType(0); }
    const CMediaFormatList& GetFormatList() const { return m_formats; }
    // A deep copy of the list.
    void SetFormatList(const CMediaFormatList& list) { m_formats.CopyContents(list); }
    CAcquirer::CFrameCallback* GetCallback() const { return m_callback.Get(); }
    DWORD GetCallbackValue() const { return m_callbackValue; }

protected:
    ~CAcquirerStream() override = default;
    virtual bool IsFormatAcceptable(const CMediaFormat& format) = 0;

    CAcquirer* m_owner;

private:
    Kernel::CPtr<CMediaFormat> m_format;
    Kernel::CPtr<CMediaFormat> m_native;
    CMediaFormatList m_formats;
    Kernel::CPtr<CAcquirer::CFrameCallback> m_callback;
    DWORD m_callbackValue { 0 };
};

} // namespace QuarnAV
