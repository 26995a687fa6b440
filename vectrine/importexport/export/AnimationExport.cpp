#include "importexport/export/AnimationExport.h"

#include "Vectrine/ExportAnimationRes.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/filters/FilterLeadTools.h"
#include "importexport/web/WebExport.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"

#include <AVUI/ExportBitmapList.h>
#include <Common/ResString.h>
#include <vnimaging.h>

#include <algorithm>
#include <vector>

namespace {

// The frames as a video, written beside the target under a name of its own
// and put in its place only when the whole video is there: a cancelled or
// failed export leaves the target as it was.
bool WriteVideo(CSpread& spread, HIMGBITMAPLIST frames, const CString& path)
{
    // One delay a frame, in milliseconds (frames keep hundredths of a
    // second), background frames left out as the rendering leaves them out.
    std::vector<int> delays;
    for (int i = 0; i < spread.GetLayerCount(); ++i)
        if (spread.GetLayer(i)->GetFrameStyle() != CLayer::FrameBackground)
            delays.push_back(10 * std::max(0, spread.GetLayer(i)->GetFrameDuration()));
    UINT count = 0;
    if (ImgGetBitmapListCount(frames, &count) != IMG_SUCCESS || count != delays.size())
        return false;

    const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    const CString folder = slash >= 0 ? path.Left(slash + 1) : CString(L".");
    wchar_t reserved[MAX_PATH + 1] = {};
    if (::GetTempFileNameW(folder, L"vnv", 0, reserved) == 0)
        return false;
    // The exporter names its file for its type: the reserved name is kept
    // until the video has a name beside it.
    const CString partial = CString(reserved) + L".avi";
    QuarnAV::UI::CExportBitmapListToFile exporter(frames, delays.data(), QCResString(IDS_EXPORT_TO_VIDEO));
    const bool exported = exporter.Export(partial);
    const bool written = exported && ::MoveFileExW(partial, path, MOVEFILE_REPLACE_EXISTING);
    if (!written)
        ::DeleteFileW(partial);
    ::DeleteFileW(reserved);
    return written;
}

} // namespace

bool WriteAnimationExport(CVectrineDoc* pDoc, int spread, CExportOptions& options, const CString& path)
{
    CSpread* pSpread = pDoc != nullptr && pDoc->IsAnimation() ? pDoc->GetSpread(spread) : nullptr;
    if (pSpread == nullptr || pSpread->GetObjectCount() == 0)
        return false;
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    if (options.m_nFilterIndex < 0 || options.m_nFilterIndex >= filters.GetSize())
        return false;
    auto* pWriter = dynamic_cast<CFilterLeadTools*>(filters[options.m_nFilterIndex]);
    const bool video = options.m_nFormat == CFilterRegistry::TypeVideo;
    if (pWriter == nullptr && !video)
        return false;

    // The frames (background layers left out), each with its duration; an
    // animated picture keeps only what changes from frame to frame.
    options.m_nLoopCount = pDoc->GetAnimationInfo().GetSecondValue();
    const int dpi = options.m_nResolution > 0 ? options.m_nResolution : 96;
    // A video shows every frame whole, on white.
    HIMGBITMAPLIST frames = pSpread->RenderThumbnail(nullptr, dpi, !video && options.m_bAnimatedGif != 0,
                                                     video || !options.m_bTransparent);
    if (frames == nullptr)
        return false;
    const bool written = video ? WriteVideo(*pSpread, frames, path) : pWriter->SaveBitmapList(path, frames, 0, &options) != 0;
    ImgDestroyBitmapList(frames);
    if (!written)
        return false;
    return !options.m_bHtmlPage || WriteAnimationWebPage(path, options.m_nWidth, options.m_nHeight);
}
