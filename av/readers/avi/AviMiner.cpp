/*
 * Holds one open file, matched by path, and one chunk, matched by stream and number. OpenTarget
 * must succeed before ReadChunk, because it opens the file and forgets the chunk read from the
 * previous one.
 */
#include "readers/avi/AviMiner.h"

#include "readers/mine/requests/MineRequestTarget.h"

namespace QuarnAV {

CAviMiner::CAviMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}

CAviMiner::~CAviMiner()
{
    // The thread reads the parser: it ends before the parser goes.
    StopAndWait();
}

void CAviMiner::OnExit()
{
    m_file.Close();
    CMiner::OnExit();
}

void CAviMiner::ForgetChunk()
{
    m_chunkStream = -1;
    m_chunkNumber = -1;
    m_chunkSize = 0;
}

HRESULT CAviMiner::OpenTarget(const CMineRequestTarget& target)
{
    if (!m_currentPath.IsEmpty() && target.GetPath() == m_currentPath)
        return S_OK;
    // Cleared before the attempt, so that after a failed open or a changed file the comparison
    // above has no path to match.
    m_currentPath.Empty();
    m_currentStream = -1;
    ForgetChunk();
    m_file.Close();
    if (!m_file.Open(target.GetPath()))
        return OLE_E_ADVF;
    if (target.HasFileChanged()) {
        m_file.Close();
        SetSourceFailed();
        return OLE_E_NOTRUNNING;
    }
    m_currentPath = target.GetPath();
    return S_OK;
}

bool CAviMiner::ReadChunk(LONG stream, LONG chunk)
{
    if (stream == m_chunkStream && chunk == m_chunkNumber)
        return true;
    DWORD size = 0;
    if (!m_file.GetFrameSize(stream, chunk, size))
        return false;
    // The buffer grows but is not shrunk for a smaller chunk, so m_chunkSize gives the valid
    // length. Emptying it first avoids copying old bytes.
    if (m_chunk.size() < size) {
        m_chunk.clear();
        m_chunk.shrink_to_fit();
        m_chunk.resize(size);
    }
    if (!m_file.ReadFrame(stream, chunk, m_chunk.data(), DWORD(m_chunk.size()))) {
        ForgetChunk();
        return false;
    }
    m_chunkStream = stream;
    m_chunkNumber = chunk;
    m_chunkSize = size;
    return true;
}

} // namespace QuarnAV
