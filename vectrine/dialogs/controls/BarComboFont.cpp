/*
 * Builds one shared font from a face name in the resources; callers must not delete it.
 */
#include "dialogs/controls/BarComboFont.h"

#include "Vectrine/StdObjRes.h"

CFont* GetBarComboFont()
{
    static CFont font;
    if (!font.GetSafeHandle()) {
        CString face;
        face.LoadString(IDS_CONTROL_FONT_FACE);
        LOGFONT logFont {};
        logFont.lfHeight = -12;
        logFont.lfWeight = FW_NORMAL;
        logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        wcsncpy(logFont.lfFaceName, face, LF_FACESIZE - 1);
        // The static font stays empty on failure, so the next call tries again.
        if (face.IsEmpty() || !font.CreateFontIndirect(&logFont))
            return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(SYSTEM_FONT)));
    }
    return &font;
}
