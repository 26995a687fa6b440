#include "importexport/export/AnimationExport.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/filters/FilterLeadTools.h"
#include "importexport/web/WebExport.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"

#include <vnimaging.h>

bool WriteAnimationExport(CVectrineDoc* pDoc, int spread, CExportOptions& options, const CString& path)
{
    CSpread* pSpread = pDoc != nullptr && pDoc->IsAnimation() ? pDoc->GetSpread(spread) : nullptr;
    if (pSpread == nullptr || pSpread->GetObjectCount() == 0)
        return false;
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    if (options.m_nFilterIndex < 0 || options.m_nFilterIndex >= filters.GetSize())
        return false;
    auto* pWriter = dynamic_cast<CFilterLeadTools*>(filters[options.m_nFilterIndex]);
    if (pWriter == nullptr || options.m_nFormat == CFilterRegistry::TypeVideo)
        return false;

    // The frames (background layers left out), each with its duration; an
    // animated picture keeps only what changes from frame to frame.
    options.m_nLoopCount = pDoc->GetAnimationInfo().GetSecondValue();
    const int dpi = options.m_nResolution > 0 ? options.m_nResolution : 96;
    HIMGBITMAPLIST frames = pSpread->RenderThumbnail(nullptr, dpi, options.m_bAnimatedGif != 0, !options.m_bTransparent);
    if (frames == nullptr)
        return false;
    const bool written = pWriter->SaveBitmapList(path, frames, 0, &options) != 0;
    ImgDestroyBitmapList(frames);
    if (!written)
        return false;
    return !options.m_bHtmlPage || WriteAnimationWebPage(path, options.m_nWidth, options.m_nHeight);
}
