/*
 * Supplies new stories with their importer, exporter and colour attribute. Format names and
 * extensions come from string resources with built-in text as the fallback, and the program's own
 * formats are added ahead of the engine's defaults.
 */
#include "model/objects/StoryFactory.h"

#include "model/objects/text/TextFillAtt.h"

#include "Vectrine/TextRes.h"

#include <Story/Formats.h>
#include <Story/GlyphAtts.h>

using Story::CFactory;
IMPLEMENT_DYNAMIC(CStoryFactory, CFactory)

namespace {

CString FactoryString(UINT id, const wchar_t* fallback)
{
    CString s;
    // A failed load is no error here: the caller's fallback stands in, so a format gets its names
    // even where the resource is absent.
    if (!s.LoadString(id))
        s = fallback;
    return s;
}

} // namespace

Story::CImporter* CStoryFactory::MakeImporter(Story::CRoot* pRoot) const
{
    auto* p = new Story::CImporter(pRoot);
    p->AddFormat(new Story::CImportFormatNative(FactoryString(IDS_TEXT_NATIVE_DESCRIPTION, L"Vectrine Text"),
                                                FactoryString(IDS_TEXT_NATIVE_CLIPBOARD_NAME, L"QuarnStoryTextVn8"),
                                                FactoryString(IDS_TEXT_NATIVE_EXTENSIONS, L".vnt")));
    // Import only: MakeExporter adds no counterpart, so this older text can be taken in but is not
    // offered for writing.
    p->AddFormat(new Story::CImportFormatNative(FactoryString(IDS_TEXT_OLD_DESCRIPTION, L"Vectrine 7 Text"),
                                                FactoryString(IDS_TEXT_OLD_CLIPBOARD_NAME, L"VectrineText"), L""));
    p->AddDefaultFormats(false);
    return p;
}

Story::CExporter* CStoryFactory::MakeExporter(Story::CRoot* pRoot) const
{
    auto* p = new Story::CExporter(pRoot);
    p->AddFormat(new Story::CExportFormatNative(FactoryString(IDS_TEXT_NATIVE_DESCRIPTION, L"Vectrine Text"),
                                                FactoryString(IDS_TEXT_NATIVE_CLIPBOARD_NAME, L"QuarnStoryTextVn8"),
                                                FactoryString(IDS_TEXT_NATIVE_EXTENSIONS, L".vnt")));
    p->AddDefaultFormats(false);
    return p;
}

Story::CColorAtt* CStoryFactory::MakeColorAtt(COLORREF colour) const
{
    return new CTextFillAtt(colour);
}

void CStoryFactory::SetDefaultAtts(Story::CGlyphAtts& atts) const
{
    Kernel::CPtr<CTextFillAtt> fill(new CTextFillAtt);
    // Locked before it is handed over, so atts is not given a fill that is still open to change.
    fill->MakeImmutable();
    atts.SetColorAtt(fill);
}
