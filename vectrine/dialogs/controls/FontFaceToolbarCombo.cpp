/*
 * Fills a font combo box with the face names of the screen font set, leaving out fonts flagged as
 * hidden, and then sets the preview heights, once the control has been created.
 */
#include "dialogs/controls/FontFaceToolbarCombo.h"

#include "dialogs/controls/ScreenFonts.h"

// The class macros paste the base's name: name it without its namespace.
using CFontPreviewCombo = QuarnUiGdi::CFontPreviewCombo;
IMPLEMENT_DYNCREATE(CFontFaceToolbarCombo, CFontPreviewCombo)

void CFontFaceToolbarCombo::FillFaces()
{
    const QCFontManager& fonts = ScreenFontSet();
    for (int i = 0; i < fonts.GetNumFonts(); ++i) {
        const QCFontRecord* pFont = fonts.GetFont(i);
        if (pFont && (pFont->flags & QCFontRecord::FlagHidden) == 0)
            AddString(pFont->faceName);
    }
}

void CFontFaceToolbarCombo::OnCreated()
{
    FillFaces();
    SetPreviewHeights();
}
