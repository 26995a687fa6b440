// The base of the readers that decode DV pictures of AVI files with the
// engine's own decoder: the file of the current target, kept open between
// requests, the frame buffer and the decoder, made on the first request.
#pragma once

#include "readers/Miner.h"
#include "readers/avi/AviFile.h"
#include "readers/dv/DVSoftwareDecoder.h"

#include <memory>
#include <vector>

namespace QuarnAV {

class CIntelDVMiner : public CMiner
{
public:
    ~CIntelDVMiner() override;

protected:
    CIntelDVMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}

    void OnExit() override;
    // The target's file open and unchanged since it was described: S_OK; else
    // the status to deliver.
    HRESULT OpenTarget(const CMineRequestTarget& target);
    // The frame's bytes in the frame buffer; false when it cannot be read.
    bool ReadFrame(LONG stream, LONG frame, DWORD& size);

    std::vector<BYTE> m_frame;
    std::unique_ptr<CDVSoftwareDecoder> m_decoder;

private:
    CString m_currentPath;
    CAviFile m_file;
};

} // namespace QuarnAV
