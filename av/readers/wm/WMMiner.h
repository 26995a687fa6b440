// The base of the readers of Windows Media files through the synchronous
// reader: the reader made on the thread's first request, the file of the
// target kept open, the output of the target's stream selected in the format
// that matches its description, and the sample last read kept between
// requests.
#pragma once

#include "readers/Miner.h"

#include <atlbase.h>
#include <wmsdk.h>

namespace QuarnAV {

class CWMMiner : public CMiner
{
public:
    ~CWMMiner() override;

protected:
    CWMMiner(CMineThread* owner, CBitmapAllocator* allocator, LONGLONG window)
        : CMiner(owner, allocator), m_window(window) {}

    void OnExit() override;
    // The reader made and the target's file open: S_OK, else the status to deliver.
    HRESULT OpenTarget(const CMineRequestTarget& target, bool testChanged);
    // Selects output o alone and remembers its stream number.
    HRESULT SelectOutput(DWORD output);
    // The first output format for which accept holds is set; false when none.
    template <class Accept>
    bool ChooseFormat(DWORD output, Accept accept);
    void ReleaseSample() { m_sample.Release(); }

    CComPtr<IWMSyncReader> m_reader;
    LONG m_stream { -1 };
    WORD m_streamNumber { 0 };
    // How far past the current position a request may lie and still read on.
    LONGLONG m_window;
    CComPtr<INSSBuffer> m_sample;
    LONGLONG m_sampleTime { 0 };

private:
    void CloseFile();

    bool m_comInitialised { false };
    CString m_openPath;
};

template <class Accept>
bool CWMMiner::ChooseFormat(DWORD output, Accept accept)
{
    DWORD count = 0;
    if (FAILED(m_reader->GetOutputFormatCount(output, &count)))
        return false;
    for (DWORD f = 0; f < count; ++f) {
        CComPtr<IWMOutputMediaProps> props;
        DWORD size = 0;
        if (FAILED(m_reader->GetOutputFormat(output, f, &props)) || !props || FAILED(props->GetMediaType(nullptr, &size))
            || size < sizeof(WM_MEDIA_TYPE))
            return false;
        std::vector<BYTE> bytes(size);
        auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(bytes.data());
        if (FAILED(props->GetMediaType(type, &size)))
            return false;
        if (accept(*type))
            return SUCCEEDED(m_reader->SetOutputProps(output, props));
    }
    return false;
}

} // namespace QuarnAV
