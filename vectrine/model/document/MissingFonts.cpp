// The check after opening a document: the faces its text uses that this
// system cannot show, neither installed nor substituted through the
// document's font map, are named in a message that offers the font
// substitutions.
#include "model/document/VectrineDoc.h"

#include "model/objects/text/StoryVisitors.h"

#include "Vectrine/DocFileRes.h"
#include "model/base/VersionString.h"
#include "model/host/DocumentHost.h"

#include <Common/PanoseMapper.h>
#include <Story/Root.h>
#include <Story/VisitorLogical.h>

#include <afxwin.h>

#include <algorithm>

std::vector<CString> CVectrineDoc::GetMissingFonts()
{
    // The faces of the text the document's objects show.
    Story::CVAddFontsUsed used;
    CStoryLogicalVisitor(used).VisitDocument(this);
    std::vector<CString> faces = used.GetFaces();
    if (faces.empty())
        return faces;
    QCPanoseMapper& fonts = QCPanoseMapper::Instance();
    // Without the font configuration nothing can be called missing.
    if (!fonts.IsOpen() && !fonts.Open())
        return {};
    // A face the font configuration draws with a metric-compatible alias
    // (Arial with Liberation Sans) lays out as it did where it was made, so
    // it is not called missing; the generic fallback any name gets is no
    // such stand-in.
    GetStoryRoot().GetFontMap().RemoveFontsAvailable(
        faces, [&fonts](LPCTSTR face) { return fonts.IsInstalled(face) || !fonts.GetStandIn(face).IsEmpty(); });
    return faces;
}

void CVectrineDoc::CheckMissingFonts(LPCTSTR lpszPathName)
{
    std::vector<CString> missing = GetMissingFonts();
    if (missing.empty())
        return;
    // Alphabetical, whatever order the stories came in.
    std::sort(missing.begin(), missing.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    CString list;
    for (const CString& face : missing) {
        if (!list.IsEmpty())
            list += L"; ";
        list += face;
    }
    list += L'.';
    const CString path = lpszPathName != nullptr && *lpszPathName != 0 ? CString(lpszPathName) : GetPathName();
    WCHAR title[MAX_PATH] {};
    if (!path.IsEmpty())
        AfxGetFileTitle(path, title, MAX_PATH);
    CString message;
    message.Format(LoadVersionString(IDS_FILE_MISSING_FONTS), title, list.GetString());
    if (AfxMessageBox(message, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    GetDocumentHost().SendCommand(ID_FONT_SUBSTITUTIONS);
}
