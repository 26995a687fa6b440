/*
 * Turns stored settings into filters that edit a bitmap's pixels in place. A parameter object
 * keeps its values in range, compares and serialises them, and CreateFilter hands the caller a new
 * filter built from those values. Brightness/contrast and levels both reduce to a 256-byte table
 * for CTableFilter, alpha level has a filter of its own, and a composite builds one filter per
 * entry and runs them in list order. The pixel filters call RowDone after a row, which reports
 * progress and says whether to carry on. In an archive, an object's own schema number goes ahead
 * of its values and is checked on loading.
 */
#include "TableFilter.h"

#include <Kernel/BaseBitmap.h>
#include <Raster/AlphaLevelParams.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/EffectFilterProgress.h>
#include <Raster/LevelsParams.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The filter of a list: each entry's filter in turn on the same bitmap,
// stopping at the first that does not succeed.
class CCompositeFilter : public CEffectFilter
{
public:
    explicit CCompositeFilter(std::vector<std::unique_ptr<CEffectFilter>> filters)
        : m_filters(std::move(filters))
    {
    }
    int Apply(Kernel::CBaseBitmap& bitmap) override
    {
        // Each entry works on the pixels left by the one before, so order matters. A failure or
        // cancel part way returns that entry's code with the earlier changes still in the bitmap;
        // an empty list succeeds and changes nothing.
        for (auto& filter : m_filters) {
            // Entries report to this filter's progress object, so a cancel reaches whichever one
            // is running. The percentage climbs afresh for each entry.
            filter->SetProgress(GetProgress());
            const int result = filter->Apply(bitmap);
            if (result != Success)
                return result;
        }
        return Success;
    }

private:
    std::vector<std::unique_ptr<CEffectFilter>> m_filters;
};

class CAlphaLevelFilter : public CEffectFilter
{
public:
    explicit CAlphaLevelFilter(int level) : m_level(level) {}
    int Apply(Kernel::CBaseBitmap& bitmap) override
    {
        if (bitmap.GetBitsPerPixel() != 32)
            return UnsupportedDepth;
        if (bitmap.GetBits() == nullptr)
            return NoPixels;
        const long rows = bitmap.Height();
        // Alpha is scaled by level / 255, and adding 127 rounds to the nearest value: alpha 200 at
        // level 128 gives (25600 + 127) / 255 = 100. Level 255 leaves alpha as it was.
        for (long y = 0; y < rows; ++y) {
            BYTE* p = bitmap.GetBits(CPoint(0, y));
            for (long x = 0; x < bitmap.Width(); ++x, p += 4)
                p[3] = static_cast<BYTE>((p[3] * m_level + 127) / 255);
            if (!RowDone(y, rows))
                return Cancelled;
        }
        return Success;
    }

private:
    int m_level;
};

int ClampByte(double v)
{
    // Clamping comes before rounding because full contrast yields values far beyond what lround
    // can return in a long.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

void CheckLoadedSchema(CArchive& ar, int schema)
{
    if (schema != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    (void)ar;
}

}  // namespace

// ---- progress --------------------------------------------------------------------------

void CEffectFilterProgress::SetProgressDesiredRange(int lowest, int highest)
{
    m_lowest = lowest;
    m_highest = highest;
}

void CEffectFilterProgress::SetProgress(int percent)
{
    m_percent = std::clamp(percent, 0, 100);
}

int CEffectFilterProgress::GetProgress() const
{
    const int lowest = m_lowest, highest = m_highest;
    // Halfway through a range of 20 to 60 this gives 20 + 40 * 50 / 100 = 40. The span is widened
    // before the subtraction, so limits far apart do not overflow int.
    return lowest + static_cast<int>((static_cast<long long>(highest) - lowest) * m_percent / 100);
}

bool CEffectFilter::RowDone(long row, long rows) const
{
    // True means carry on, so a filter without a progress object runs to its end.
    if (m_pProgress == nullptr)
        return true;
    // A row counts once it is finished: row 0 of 4 reports 25 and the last row reports 100. The
    // test keeps zero rows from dividing by zero.
    if (rows > 0)
        m_pProgress->SetProgress(static_cast<int>((row + 1) * 100LL / rows));
    return !m_pProgress->IsCancelled();
}

// ---- table filter ----------------------------------------------------------------------

CTableFilter::CTableFilter(const unsigned char table[256])
{
    // The size must come from the member array; the parameter is really a pointer, and its sizeof
    // would copy only a few bytes.
    std::memcpy(m_table, table, sizeof m_table);
}

int CTableFilter::Apply(Kernel::CBaseBitmap& bitmap)
{
    const LONG bpp = bitmap.GetBitsPerPixel();
    if (bpp != 8 && bpp != 24 && bpp != 32)
        return UnsupportedDepth;
    if (bitmap.GetBits() == nullptr)
        return NoPixels;
    // Colour bytes of a pixel; the fourth byte of a 32-bit pixel is alpha.
    const int step = bpp / 8, colours = bpp == 8 ? 1 : 3;
    const long rows = bitmap.Height();
    for (long y = 0; y < rows; ++y) {
        BYTE* p = bitmap.GetBits(CPoint(0, y));
        for (long x = 0; x < bitmap.Width(); ++x, p += step)
            for (int c = 0; c < colours; ++c)
                p[c] = m_table[p[c]];
        if (!RowDone(y, rows))
            return Cancelled;
    }
    return Success;
}

// ---- parameters ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFilterParams, CObject)
IMPLEMENT_SERIAL(CCompositeFilterParams, CFilterParams, 1)
IMPLEMENT_SERIAL(CBrightnessContrastParams, CFilterParams, 1)
IMPLEMENT_SERIAL(CLevelsParams, CFilterParams, 1)
IMPLEMENT_SERIAL(CAlphaLevelParams, CFilterParams, 1)

CArchive& AFXAPI operator>>(CArchive& ar, CFilterParams*& pParams)
{
    // ReadObject throws when the stored class does not derive from CFilterParams, which is what
    // makes the static_cast valid. A stored null comes back as null, and the composite's load
    // rejects it.
    pParams = static_cast<CFilterParams*>(ar.ReadObject(RUNTIME_CLASS(CFilterParams)));
    return ar;
}

CCompositeFilterParams::CCompositeFilterParams(const CCompositeFilterParams& other)
{
    for (const auto& entry : other.m_entries)
        m_entries.emplace_back(entry->Clone());
}

void CCompositeFilterParams::Add(CFilterParams* pEntry)
{
    // The list takes ownership of the entry and deletes it later, so the caller must not. Null is
    // ignored, which lets the other methods dereference entries unchecked.
    if (pEntry != nullptr)
        m_entries.emplace_back(pEntry);
}

CEffectFilter* CCompositeFilterParams::CreateFilter() const
{
    std::vector<std::unique_ptr<CEffectFilter>> filters;
    for (const auto& entry : m_entries)
        filters.emplace_back(entry->CreateFilter());
    return new CCompositeFilter(std::move(filters));
}

bool CCompositeFilterParams::CanApplyAtDrawTime() const
{
    // One entry that cannot be applied at draw time rules out the whole list; an empty list gives
    // true.
    return std::all_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->CanApplyAtDrawTime(); });
}

bool CCompositeFilterParams::IsEqual(const CFilterParams& other) const
{
    const auto* o = dynamic_cast<const CCompositeFilterParams*>(&other);
    if (o == nullptr || o->m_entries.size() != m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i]->IsEqual(*o->m_entries[i]))
            return false;
    return true;
}

void CCompositeFilterParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(1) << static_cast<int>(m_entries.size());
        // Storing through the object pointer records each entry's runtime class, from which
        // loading recreates the right type.
        for (const auto& entry : m_entries)
            ar << entry.get();
        return;
    }
    int schema = 0, count = 0;
    ar >> schema >> count;
    CheckLoadedSchema(ar, schema);
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    m_entries.clear();
    // Each entry takes at least a tag's bytes, so a count beyond what is
    // left stops at the archive's end rather than reserving memory for it.
    for (int i = 0; i < count; ++i) {
        CFilterParams* pEntry = nullptr;
        ar >> pEntry;
        if (pEntry == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex);
        m_entries.emplace_back(pEntry);
    }
}

CBrightnessContrastParams::CBrightnessContrastParams(int brightness, int contrast)
{
    SetBrightness(brightness);
    SetContrast(contrast);
}

void CBrightnessContrastParams::SetBrightness(int brightness)
{
    m_brightness = std::clamp(brightness, -100, 100);
}

void CBrightnessContrastParams::SetContrast(int contrast)
{
    m_contrast = std::clamp(contrast, -100, 100);
}

void CBrightnessContrastParams::MakeTable(unsigned char table[256]) const
{
    // The slope k turns about mid-grey 128. Contrast -100 gives 0, so all values meet at 128
    // before the shift; contrast 50 gives 100 / 50 = 2, so value 100 becomes (100 - 128) * 2 + 128
    // = 72. Contrast 100 would divide by zero, so a huge slope stands in and sends values below
    // 128 to 0 and those above to 255, barring an extreme shift.
    const double k = m_contrast < 0 ? (100.0 + m_contrast) / 100.0
                     : m_contrast < 100 ? 100.0 / (100.0 - m_contrast)
                                        : 1e9;
    const double shift = m_brightness * 255.0 / 100.0;
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<unsigned char>(ClampByte((v - 128) * k + 128 + shift));
}

CEffectFilter* CBrightnessContrastParams::CreateFilter() const
{
    unsigned char table[256];
    MakeTable(table);
    return new CTableFilter(table);
}

bool CBrightnessContrastParams::IsEqual(const CFilterParams& other) const
{
    const auto* o = dynamic_cast<const CBrightnessContrastParams*>(&other);
    return o != nullptr && o->m_brightness == m_brightness && o->m_contrast == m_contrast;
}

void CBrightnessContrastParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(1) << m_brightness << m_contrast;
        return;
    }
    int schema = 0, brightness = 0, contrast = 0;
    ar >> schema >> brightness >> contrast;
    CheckLoadedSchema(ar, schema);
    // Loaded values go through the setters so that an archive cannot bring in a contrast above
    // 100, which would make the slope negative.
    SetBrightness(brightness);
    SetContrast(contrast);
}

CLevelsParams::CLevelsParams(int inBlack, int inWhite, double gamma, int outBlack, int outWhite)
    : m_inBlack(inBlack), m_inWhite(inWhite), m_gamma(gamma), m_outBlack(outBlack), m_outWhite(outWhite)
{
    Normalise();
}

void CLevelsParams::Normalise()
{
    // The order matters: holding black to 254 first leaves room for white to be at least one
    // higher, and MakeTable divides by that difference. Gamma is tested for being finite because
    // clamp lets NaN through. The output ends may be in either order; black above white inverts
    // the picture.
    m_inBlack = std::clamp(m_inBlack, 0, 254);
    m_inWhite = std::clamp(m_inWhite, m_inBlack + 1, 255);
    m_gamma = std::isfinite(m_gamma) ? std::clamp(m_gamma, 0.1, 10.0) : 1.0;
    m_outBlack = std::clamp(m_outBlack, 0, 255);
    m_outWhite = std::clamp(m_outWhite, 0, 255);
}

void CLevelsParams::MakeTable(unsigned char table[256]) const
{
    for (int v = 0; v < 256; ++v) {
        // Input 50 to 200 with gamma 2 and full output takes value 100 to f = 50 / 150 = 0.333,
        // whose square root 0.577 times 255 gives 147. Values outside the input range are held at
        // its ends.
        const double f = std::clamp((v - m_inBlack) / static_cast<double>(m_inWhite - m_inBlack), 0.0, 1.0);
        table[v] = static_cast<unsigned char>(ClampByte(m_outBlack + (m_outWhite - m_outBlack) * std::pow(f, 1.0 / m_gamma)));
    }
}

CEffectFilter* CLevelsParams::CreateFilter() const
{
    unsigned char table[256];
    MakeTable(table);
    return new CTableFilter(table);
}

bool CLevelsParams::IsEqual(const CFilterParams& other) const
{
    const auto* o = dynamic_cast<const CLevelsParams*>(&other);
    return o != nullptr && o->m_inBlack == m_inBlack && o->m_inWhite == m_inWhite && o->m_gamma == m_gamma &&
           o->m_outBlack == m_outBlack && o->m_outWhite == m_outWhite;
}

void CLevelsParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(1) << m_inBlack << m_inWhite << m_gamma << m_outBlack << m_outWhite;
        return;
    }
    int schema = 0;
    ar >> schema >> m_inBlack >> m_inWhite >> m_gamma >> m_outBlack >> m_outWhite;
    CheckLoadedSchema(ar, schema);
    Normalise();
}

CAlphaLevelParams::CAlphaLevelParams(int level) : m_level(std::clamp(level, 0, 255)) {}

CEffectFilter* CAlphaLevelParams::CreateFilter() const
{
    return new CAlphaLevelFilter(m_level);
}

bool CAlphaLevelParams::IsEqual(const CFilterParams& other) const
{
    const auto* o = dynamic_cast<const CAlphaLevelParams*>(&other);
    return o != nullptr && o->m_level == m_level;
}

void CAlphaLevelParams::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(1) << m_level;
        return;
    }
    int schema = 0, level = 255;
    ar >> schema >> level;
    CheckLoadedSchema(ar, schema);
    m_level = std::clamp(level, 0, 255);
}
