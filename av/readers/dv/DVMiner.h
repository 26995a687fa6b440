// Reads DV pictures stored in AVI files through the engine's own parser and the
// DV codec library (loaded on first use, its decoding entry by ordinal), at the
// size and depth the request asks for; pixel format 8 is the DV frame itself,
// handed over unchanged.
#pragma once

#include "readers/Miner.h"
#include "readers/avi/AviFile.h"

#include <vector>

namespace QuarnAV {

class CDVMiner : public CMiner
{
public:
    CDVMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}
    ~CDVMiner() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override;
    void OnExit() override;

private:
    CString m_currentPath;
    CAviFile m_file;
    std::vector<BYTE> m_frame;
};

} // namespace QuarnAV
