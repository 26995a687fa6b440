/*
 * Turns a library fill into the simplest pixel source that represents it: empty, one constant, or
 * a callback that paints spans through a painter. Cases that need no painter are settled before
 * one is made.
 */
#include "effects/sources/FillPixelSource.h"

#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/fills/FillPainter.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <memory>

namespace QuarnAV::Sources {

using Cmd::Video::CPixelSource;

CPixelSource FillPixelSource(const QuarnGDI::CFill* fill, const CSize& size, const Q2DLtGeneral& toPixels,
                             const CBitmapAllocator& allocator)
{
    if (!fill)
        return CPixelSource();
    // A none transparency and a none fill mean opposite things, 255 against an empty source, so
    // the two kinds are split first.
    if (fill->IsTransparency()) {
        if (fill->IsNone())
            return CPixelSource::Constant(255);
        if (const auto* flat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(fill)) {
            const int level = flat->GetLevel();
            return level == 0 ? CPixelSource() : CPixelSource::Constant(DWORD(level));
        }
    } else if (fill->IsNone()) {
        return CPixelSource();
    }
    QuarnGDI::CPaintSetup setup;
    setup.toDevice = toPixels;
    // Shared because the callbacks below hold it by value and keep it alive after this function
    // returns.
    std::shared_ptr<QuarnGDI::CFillPainter> painter(fill->CreatePainter(setup));
    if (!painter)
        return CPixelSource();
    if (fill->IsTransparency())
        return CPixelSource::DrawLevels(size, allocator, [painter](int x, int y, int count, BYTE* out) {
            painter->PaintLevels(x, y, count, out);
        });
    DWORD uniform = 0;
    if (fill->IsSolid() && painter->GetUniform(uniform))
        return CPixelSource::Constant(uniform & 0xFFFFFF);
    return CPixelSource::DrawColours(size, allocator, [painter](int x, int y, int count, DWORD* out) {
        painter->PaintSpan(x, y, count, out);
    });
}

} // namespace QuarnAV::Sources
