/*
 * Fills the shared font manager once, in two passes over the screen's fonts. The first pass
 * collects a record for each accepted face; the second enumerates each face by name and adds its
 * style flags to that record. Later calls return at once as long as the manager has fonts.
 */
#include "dialogs/controls/ScreenFonts.h"

#include <afxwin.h>

#include <cwchar>
#include <utility>
#include <vector>

namespace {

// Each style of a face, as the faces are enumerated face by face.
int CALLBACK AddStyle(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD, LPARAM lParam)
{
    auto& record = *reinterpret_cast<QCFontRecord*>(lParam);
    // A face of weight 700 that is slanted sets both the italic and the bold flag, but not the
    // regular one.
    const bool bold = pFont->lfWeight >= 600, italic = pFont->lfItalic != 0;
    if (italic)
        record.styles |= QCFontRecord::StyleItalic;
    if (bold)
        record.styles |= QCFontRecord::StyleBold;
    if (!bold && !italic)
        record.styles |= QCFontRecord::StyleRegular;
    // A nonzero result keeps the enumeration going.
    return 1;
}

int CALLBACK AddFace(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    // The faces the text engine draws: TrueType, no vertical variants.
    if ((type & TRUETYPE_FONTTYPE) == 0 || pFont->lfFaceName[0] == L'@')
        return 1;
    QCFontRecord record;
    record.faceName = pFont->lfFaceName;
    record.charSet = pFont->lfCharSet;
    record.pitchAndFamily = pFont->lfPitchAndFamily;
    reinterpret_cast<std::vector<QCFontRecord>*>(lParam)->push_back(record);
    return 1;
}

} // namespace

const QCFontManager& ScreenFontSet()
{
    QCFontManager& fonts = QCFontManager::Instance();
    if (fonts.HasFonts())
        return fonts;
    CClientDC screen(static_cast<CWnd*>(nullptr));
    LOGFONTW all {};
    all.lfCharSet = DEFAULT_CHARSET;
    std::vector<QCFontRecord> faces;
    ::EnumFontFamiliesExW(screen.GetSafeHdc(), &all, AddFace, reinterpret_cast<LPARAM>(&faces), 0);
    // The callback writes through a pointer to the element, so the vector must not grow during
    // this pass.
    for (QCFontRecord& face : faces) {
        LOGFONTW one {};
        one.lfCharSet = DEFAULT_CHARSET;
        // The structure starts zeroed, so copying one character less than the field holds keeps
        // the name terminated.
        wcsncpy(one.lfFaceName, face.faceName.GetString(), LF_FACESIZE - 1);
        ::EnumFontFamiliesExW(screen.GetSafeHdc(), &one, AddStyle, reinterpret_cast<LPARAM>(&face), 0);
    }
    fonts.SetFonts(std::move(faces));
    return fonts;
}

