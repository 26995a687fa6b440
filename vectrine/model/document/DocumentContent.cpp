#include "model/document/DocumentContent.h"

#include <cstring>
#include <string_view>

namespace {

// Classes are named by their literal archive names (the rendering library's
// with its namespace, which is left off here): a name is what an archive
// names. Each is a base whose every derived class is content.
constexpr std::string_view kContentRoots[] = {
    // Drawing objects and their older style parts.
    "CBaseDo", "CObjectWa", "CDrawObject", "COleDoCntrItem",
    // Text.
    "CTextAtt", "CTextAtts", "CAtt", "CParaAtts", "CGlyphAtts", "CStory",
    // Fills, transparencies, colours and lines.
    "CFill", "CColour", "CLineStyle", "CChain", "CStroke_Pressure", "CStroke_Brush", "CGradient", "CGradientFill",
    "CTransparencyAttributes", "CColourCurve", "Grabba", "WinDEFill", "WinDETrans", "CMesh", "CMesh_Net", "CScanMesh",
    // Geometry.
    "Q2DLtBase", "Q2DCurve", "Q2DPolyCurve", "Q2DEnvelope", "CKArrayG", "CLtBase", "PPt",
    // Pictures and picture settings.
    "CRefBitmap", "CSharedBitmap", "CDIBitmap", "CBaseBitmap", "DocResource", "LockedBitmap", "CFilterParams",
    // Effects.
    "CDo3dBaseEffects",
    // The framework's collections, which objects may store; what they hold
    // passes this test again.
    "CObArray", "CObList", "CStringArray", "CStringList", "CDWordArray", "CWordArray", "CByteArray", "CMapStringToOb",
    "CMapStringToString", "CMapWordToOb",
};

bool IsRoot(LPCSTR name)
{
    if (name == nullptr)
        return false;
    std::string_view view(name);
    // The rendering library names its classes with its namespace.
    constexpr std::string_view kRendering = "QuarnGDI::";
    if (view.substr(0, kRendering.size()) == kRendering)
        view.remove_prefix(kRendering.size());
    for (std::string_view root : kContentRoots)
        if (view == root)
            return true;
    return false;
}

} // namespace

BOOL IsDocumentContentClass(const CRuntimeClass* pClassRef)
{
    // Bounded: a class chain is short, and a damaged chain must not loop.
    int depth = 0;
    for (const CRuntimeClass* p = pClassRef; p != nullptr && depth < 64; p = p->m_pBaseClass, ++depth)
        if (IsRoot(p->m_lpszClassName))
            return TRUE;
    return FALSE;
}
