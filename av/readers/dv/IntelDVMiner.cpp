/*
 * Keeps one AVI file open across requests and reads single frames of it into a shared buffer.
 * OpenTarget must succeed before ReadFrame, which reads from whatever file is open.
 */
#include "readers/dv/IntelDVMiner.h"

#include "readers/mine/requests/MineRequestTarget.h"

namespace QuarnAV {

CIntelDVMiner::~CIntelDVMiner()
{
    // The thread reads the parser and the decoder: it ends before they go.
    StopAndWait();
}

void CIntelDVMiner::OnExit()
{
    m_file.Close();
    CMiner::OnExit();
}

HRESULT CIntelDVMiner::OpenTarget(const CMineRequestTarget& target)
{
    if (!m_currentPath.IsEmpty() && target.GetPath() == m_currentPath)
        return S_OK;
    m_file.Close();
    // Emptied before the open, so a failed open or a changed file leaves no path to match and the
    // next request opens again.
    m_currentPath.Empty();
    if (!m_file.Open(target.GetPath()))
        return E_FAIL;
    if (target.HasFileChanged()) {
        m_file.Close();
        SetSourceFailed();
        return OLE_E_NOTRUNNING;
    }
    m_currentPath = target.GetPath();
    return S_OK;
}

bool CIntelDVMiner::ReadFrame(LONG stream, LONG frame, DWORD& size)
{
    if (!m_file.GetFrameSize(stream, frame, size))
        return false;
    // The buffer only grows, so it can be longer than the frame: size, not m_frame.size(), gives
    // the frame's length. Clearing first avoids holding or copying the old block.
    if (m_frame.size() < size) {
        m_frame.clear();
        m_frame.shrink_to_fit();
        m_frame.resize(size);
    }
    return m_file.ReadFrame(stream, frame, m_frame.data(), size);
}

} // namespace QuarnAV
