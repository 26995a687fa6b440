/*
 * Holds one run's attributes and answers font metrics for them. SetFont and SetStyle only mark the
 * held glyph set as stale; the next metric call goes through GetGlyphSet, which fetches a matching
 * set from the shared cache. Metrics are measured at one em height and multiplied by Scale, which
 * is why SetSize leaves the set alone. Each object counts its own use of the set it holds, so
 * AddUse and ReleaseUse must stay paired.
 */
#include "model/tables/oldstyles/CharAttributes.h"

#include "model/base/LtBase.h"
#include "model/tables/oldstyles/GlyphCache.h"

#include <Common/FF.h>

#include <cmath>
#include <cwchar>

// VERSIONABLE_SCHEMA keeps MFC from rejecting records with another schema number, so Serialize can
// deal with them.
IMPLEMENT_SERIAL(CCharAttributes, CObjectWa, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kCharAttributesSchema = 10;
// Style bits whose change makes another font.
constexpr DWORD kFontStyles = 0x11F;

} // namespace

// Determined once per process. 7200 applies on the NT platform; otherwise, or when the version
// query fails, it is 375.
int CCharAttributes::GetEmHeight()
{
    static const int height = [] {
        OSVERSIONINFOW info {};
        info.dwOSVersionInfoSize = sizeof info;
        return ::GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 7200 : 375;
    }();
    return height;
}

CObjectWa* CCharAttributes::CopyFrom(const CObjectWa* other)
{
    // An object of another class, or null, leaves the attributes as they are.
    if (const auto* source = dynamic_cast<const CCharAttributes*>(other))
        Copy(*source);
    return this;
}

void CCharAttributes::Clear()
{
    ReleaseGlyphSet();
    m_face.Empty();
    m_size = m_spacing = m_leading = m_extraSpacing = m_offsetX = m_offsetY = 0;
    m_style = 0;
    m_charSet = m_pitchAndFamily = 0;
    m_tenths = 0;
    m_spacingAbsolute = m_leadingAbsolute = m_alignment = 0;
}

void CCharAttributes::SetDefaults()
{
    SetFont(L"Arial", DEFAULT_CHARSET, FF_SWISS);
    // Bits outside the mask, such as 0x20, keep their earlier value when this is called on an
    // object in use.
    SetStyle(0, 0xFF1F);
    m_size = 480;
    SetSpacing(1.0f, false);
    SetLeading(1.1f, false);
    m_extraSpacing = 0;
    m_alignment = 0;
    SetOffsets(0, 0);
    m_tenths = 0;
}

void CCharAttributes::Copy(const CCharAttributes& other)
{
    // Without this, copying onto itself would release the glyph set and lose it.
    if (&other == this)
        return;
    m_face = other.m_face;
    m_size = other.m_size;
    m_spacing = other.m_spacing;
    m_style = other.m_style;
    m_charSet = other.m_charSet;
    m_pitchAndFamily = other.m_pitchAndFamily;
    m_tenths = other.m_tenths;
    m_spacingAbsolute = other.m_spacingAbsolute;
    m_leadingAbsolute = other.m_leadingAbsolute;
    m_leading = other.m_leading;
    m_extraSpacing = other.m_extraSpacing;
    m_alignment = other.m_alignment;
    m_offsetX = other.m_offsetX;
    m_offsetY = other.m_offsetY;
    // The old use is given up before the new one is taken. If both objects share a set, the
    // source's own use still counts meanwhile. A stale set is not copied; this object then looks
    // one up when needed.
    ReleaseGlyphSet();
    if (other.IsGlyphSetCurrent()) {
        m_pGlyphSet = other.m_pGlyphSet;
        m_pGlyphSet->AddUse();
        m_glyphSetValid = 1;
    }
}

// Flags compare as set or not set and the alignment by its low byte, the part Serialize keeps: 1
// and 257 count as equal.
bool CCharAttributes::IsSame(const CCharAttributes& other) const
{
    return m_face == other.m_face && m_size == other.m_size && m_spacing == other.m_spacing &&
           m_style == other.m_style && m_charSet == other.m_charSet && m_pitchAndFamily == other.m_pitchAndFamily &&
           m_tenths == other.m_tenths && (m_spacingAbsolute != 0) == (other.m_spacingAbsolute != 0) &&
           (m_leadingAbsolute != 0) == (other.m_leadingAbsolute != 0) && m_leading == other.m_leading &&
           m_extraSpacing == other.m_extraSpacing && BYTE(m_alignment) == BYTE(other.m_alignment) &&
           m_offsetX == other.m_offsetX && m_offsetY == other.m_offsetY;
}

void CCharAttributes::SetFont(const CString& face, BYTE charSet, BYTE pitchAndFamily)
{
    m_face = face;
    m_charSet = charSet;
    m_pitchAndFamily = pitchAndFamily;
    m_glyphSetValid = 0;
}

void CCharAttributes::SetStyle(DWORD value, DWORD mask)
{
    // Only bits in the mask change: style 3 with value 4 and mask 5 becomes 6. The set goes stale
    // by the mask alone, even if no bit really changed.
    m_style = (m_style & ~mask) | (value & mask);
    if (mask & kFontStyles)
        m_glyphSetValid = 0;
}

// The same sequence reads and writes, so its order and widths are the file format. A new field
// belongs at the end under a higher schema, with a default for older records.
void CCharAttributes::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 1, kCharAttributesSchema);
    QCFF::Serialize(ar, m_face);
    QCFF::Serialize(ar, m_charSet);
    QCFF::Serialize(ar, m_pitchAndFamily);
    QCFF::SerializeAsDWord(ar, m_style);
    QCFF::Serialize(ar, m_size);
    QCFF::Serialize(ar, m_spacing);
    QCFF::SerializeAsByte(ar, m_spacingAbsolute);
    QCFF::SerializeAsByte(ar, m_leadingAbsolute);
    QCFF::Serialize(ar, m_leading);
    QCFF::Serialize(ar, m_extraSpacing);
    QCFF::SerializeAsByte(ar, m_alignment);
    if (schema >= 2) {
        QCFF::Serialize(ar, m_offsetX);
        QCFF::Serialize(ar, m_offsetY);
        QCFF::Serialize(ar, m_tenths);
    } else {
        m_offsetX = m_offsetY = 0;
        m_tenths = 0;
    }
    // The loaded face or style may differ from the font of the set still held.
    if (ar.IsLoading())
        m_glyphSetValid = 0;
}

void CCharAttributes::ReleaseGlyphSet()
{
    if (m_pGlyphSet != nullptr)
        m_pGlyphSet->ReleaseUse();
    m_pGlyphSet = nullptr;
    m_glyphSetValid = 0;
}

CGlyphSet* CCharAttributes::GetGlyphSet()
{
    if (IsGlyphSetCurrent())
        return m_pGlyphSet;
    LOGFONTW key {};
    // A positive height asks Windows for the cell height, not the character height. The size is
    // not in the key, so runs that differ only in size share a set.
    key.lfHeight = GetEmHeight();
    key.lfWeight = (m_style & StyleBold) ? FW_BOLD : FW_NORMAL;
    key.lfItalic = (m_style & StyleItalic) ? 1 : 0;
    key.lfUnderline = (m_style & StyleUnderline) ? 1 : 0;
    key.lfStrikeOut = (m_style & StyleStrikeOut) ? 1 : 0;
    key.lfCharSet = m_charSet;
    key.lfPitchAndFamily = m_pitchAndFamily;
    // At most 31 characters are copied into the zeroed key, so the name stays terminated.
    std::wcsncpy(key.lfFaceName, m_face.GetString(), LF_FACESIZE - 1);
    ReleaseGlyphSet();
    m_pGlyphSet = CGlyphCache::Instance().FindOrCreateSet(key);
    m_pGlyphSet->AddUse();
    m_glyphSetValid = 1;
    return m_pGlyphSet;
}

// At 480 twips and an em height of 7200 the factor is 1/15, so a cached ascent of 6000 comes out
// as 400.
double CCharAttributes::Scale() const
{
    constexpr double kLargest = 1e7;
    return std::isfinite(m_size) && std::abs(m_size) <= kLargest ? m_size / GetEmHeight() : 0.0;
}

int CCharAttributes::GetAscent()
{
    return RoundToInt(Scale() * GetGlyphSet()->GetAscent());
}

int CCharAttributes::GetDescent()
{
    return RoundToInt(Scale() * GetGlyphSet()->GetDescent());
}

int CCharAttributes::GetInternalLeading()
{
    return RoundToInt(Scale() * GetGlyphSet()->GetInternalLeading());
}

// Not rounded, unlike the other three metrics.
double CCharAttributes::GetExternalLeading()
{
    return Scale() * GetGlyphSet()->GetExternalLeading();
}
