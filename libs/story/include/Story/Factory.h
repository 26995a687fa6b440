// Makes what a root's stories need: the importer and exporter with their
// formats, colour attributes and the default glyph attributes of a new
// story. A program derives its own factory to give stories its own formats
// and colour attribute.
#pragma once

#include "StoryForward.h"

#include <afx.h>

namespace Story {

class CFactory : public CObject
{
    DECLARE_DYNAMIC(CFactory)
public:
    CFactory() = default;
    ~CFactory() override = default;

    virtual CImporter* MakeImporter(CRoot* pRoot) const;
    virtual CExporter* MakeExporter(CRoot* pRoot) const;
    virtual CColorAtt* MakeColorAtt(COLORREF colour) const;
    // Sets the attributes every new story starts with (face, size, colour).
    virtual void SetDefaultAtts(CGlyphAtts& atts) const;
};

} // namespace Story
