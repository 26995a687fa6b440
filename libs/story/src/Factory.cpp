/*
 * Makes importers and exporters with the default formats already added, and colour attributes for
 * glyphs.
 */
#include "Story/Factory.h"

#include "Story/Atts.h"
#include "Story/Formats.h"
#include "Story/GlyphAtts.h"

namespace Story {

IMPLEMENT_DYNAMIC(CFactory, CObject)

CImporter* CFactory::MakeImporter(CRoot* pRoot) const
{
    auto* p = new CImporter(pRoot);
    p->AddDefaultFormats(true);
    return p;
}

CExporter* CFactory::MakeExporter(CRoot* pRoot) const
{
    auto* p = new CExporter(pRoot);
    p->AddDefaultFormats(true);
    return p;
}

CColorAtt* CFactory::MakeColorAtt(COLORREF colour) const
{
    return new CColorAtt(colour);
}

void CFactory::SetDefaultAtts(CGlyphAtts& atts) const
{
    // The counted pointer holds the new black colour while it is made immutable, which happens
    // before the glyph attributes take it.
    Kernel::CPtr<CColorAtt> colour(MakeColorAtt(RGB(0, 0, 0)));
    colour->MakeImmutable();
    atts.SetColorAtt(colour);
}

} // namespace Story
