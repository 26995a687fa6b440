// The program's own story factory: the text engine's, with the program's
// native text formats (".vnt" and the older generation's clipboard text)
// and its colour attribute, a text fill, for every new story.
#pragma once

#include <Story/Factory.h>

class CStoryFactory : public Story::CFactory
{
    DECLARE_DYNAMIC(CStoryFactory)
public:
    CStoryFactory() = default;
    ~CStoryFactory() override = default;

    Story::CImporter* MakeImporter(Story::CRoot* pRoot) const override;
    Story::CExporter* MakeExporter(Story::CRoot* pRoot) const override;
    Story::CColorAtt* MakeColorAtt(COLORREF colour) const override;
    void SetDefaultAtts(Story::CGlyphAtts& atts) const override;
};
