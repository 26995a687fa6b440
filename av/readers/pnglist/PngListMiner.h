// Reads "stv" image lists: image n of the list is frame n. The list stays open
// between requests for the same path, its first image checked against the request
// once when it is opened; the image read last is held and refilled by each request.
#pragma once

#include "readers/Miner.h"
#include "readers/pnglist/PngListFile.h"

namespace QuarnAV {

class CVideoStreamInfo;

class CPngListMiner : public CMiner
{
public:
    CPngListMiner(CMineThread* owner, CBitmapAllocator* allocator);
    ~CPngListMiner() override;

    // Fills the description of an image list this reader can read; false otherwise.
    static bool GetListFileFormat(LPCTSTR path, CVideoStreamInfo& info);

protected:
    void Serve(CMineRequest* request) override;

private:
    // Opens the target's list and checks it against the request; a status to
    // deliver on failure, S_OK when the list is open.
    HRESULT OpenList(const CVideoRequestTarget& target);
    void CloseList();

    CString m_path;
    CPngListFile m_list;
    IMGBITMAPHANDLE* m_image { nullptr };
};

} // namespace QuarnAV
