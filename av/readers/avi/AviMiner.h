// The base of the readers that read AVI files through the engine's own parser: it
// keeps the file of the current target open from one request to the next and the
// last chunk it read in a buffer of its own, so that consecutive requests within
// one chunk read it from the file once.
#pragma once

#include "readers/Miner.h"
#include "readers/avi/AviFile.h"

#include <vector>

namespace QuarnAV {

class CAviMiner : public CMiner
{
public:
    ~CAviMiner() override;

protected:
    CAviMiner(CMineThread* owner, CBitmapAllocator* allocator);

    void OnExit() override;

    // The target's file open and unchanged since it was described: S_OK;
    // OLE_E_ADVF when it does not open (the next request tries again);
    // OLE_E_NOTRUNNING when it changed, after which the reader serves nothing.
    HRESULT OpenTarget(const CMineRequestTarget& target);
    // Reads a chunk (frame) of a stream into the chunk buffer unless it holds it
    // already; false when the parser cannot size or read it.
    bool ReadChunk(LONG stream, LONG chunk);
    const BYTE* GetChunkBuffer() const { return m_chunk.data(); }
    DWORD GetChunkSize() const { return m_chunkSize; }

    CAviFile m_file;
    // -1: none chosen yet.
    LONG m_currentStream { -1 };

private:
    void ForgetChunk();

    CString m_currentPath;
    std::vector<BYTE> m_chunk;
    LONG m_chunkStream { -1 };
    LONG m_chunkNumber { -1 };
    DWORD m_chunkSize { 0 };
};

} // namespace QuarnAV
