/*
 * Finds installed fonts for requested ones through fontconfig. MapFont turns a family name, PANOSE
 * digits, weight and slant into a search pattern and returns the best matching family, remembering
 * each answer until Close. GetStandIn instead accepts only families strongly tied to a missing
 * name by the configuration's rules. Open must succeed before the lookups give anything; until
 * then they return empty or false. One mutex guards the configuration and the cache, and it is not
 * recursive, so the locking methods must not call one another; shared work sits in free functions
 * such as ListsFamily.
 */
#include "Common/PanoseMapper.h"

#include <afx.h>
#include <vntext.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace {

// PANOSE digit positions.
enum { kFamilyType, kSerifStyle, kWeight, kProportion, kContrast, kStroke, kArmStyle, kLetterform, kMidline, kXHeight };

const char* GenericFamily(const BYTE* panose)
{
    // Fixed pitch is tested before the family type, so a monospaced face with serifs still maps to
    // monospace.
    if (panose[kProportion] == 9)
        return "monospace";
    switch (panose[kFamilyType]) {
    case 3: return "cursive";  // hand written
    case 4: return "fantasy";  // decorative
    case 2:
        // Serif styles 11 to 13 are the sans ones. The rest from 2 up count as serif, while 0 and
        // 1 say nothing about the shape and fall through to sans-serif.
        if (panose[kSerifStyle] >= 11 && panose[kSerifStyle] <= 13)
            return "sans-serif";
        if (panose[kSerifStyle] >= 2)
            return "serif";
        break;
    default: break;
    }
    return "sans-serif";
}

int WeightOf(const QCPanoseMapper::Request& request)
{
    if (request.weight > 0)
        return request.weight;
    // Very light (2) to extra black (11).
    static const int kWeights[] = { 100, 200, 300, 400, 500, 600, 700, 800, 900, 950 };
    // Digit 2 takes the first entry, 100, and digit 6 takes 500. Digits 0 and 1, or those above
    // 11, give the regular 400.
    const BYTE digit = request.panose[kWeight];
    return digit >= 2 && digit <= 11 ? kWeights[digit - 2] : 400;
}

std::string KeyOf(const QCPanoseMapper::Request& request)
{
    std::string key = VnWideToUtf8(request.family.GetString());
    // The zero byte ends the family name, so its letters cannot run into the raw PANOSE bytes and
    // make two different requests share a key.
    key += '\0';
    key.append(reinterpret_cast<const char*>(request.panose), sizeof request.panose);
    key += std::to_string(request.weight);
    key += request.italic ? 'i' : 'r';
    return key;
}

bool IsGenericFamily(const char* name)
{
    static const char* const kGeneric[] = { "sans-serif", "serif", "monospace", "cursive", "fantasy", "system-ui", "emoji", "math" };
    for (const char* generic : kGeneric)
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name), reinterpret_cast<const FcChar8*>(generic)) == 0)
            return true;
    return false;
}

bool ListsFamily(FcConfig* config, const char* family)
{
    // FcFontList returns only fonts that carry the family, whereas FcFontMatch would offer the
    // nearest font for an unknown name too. A null config would mean fontconfig's current one, so
    // callers check theirs first.
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    bool found = false;
    if (pattern && objects) {
        if (FcFontSet* set = FcFontList(config, pattern, objects)) {
            found = set->nfont > 0;
            FcFontSetDestroy(set);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return found;
}

} // namespace

struct QCPanoseMapper::State {
    std::mutex mutex;
    FcConfig* config { nullptr };
    std::map<std::string, CString> cache;
};

QCPanoseMapper& QCPanoseMapper::Instance()
{
    static QCPanoseMapper instance;
    return instance;
}

QCPanoseMapper::QCPanoseMapper() : m_state(std::make_unique<State>()) {}

QCPanoseMapper::~QCPanoseMapper()
{
    Close();
}

BOOL QCPanoseMapper::Open()
{
    std::lock_guard lock(m_state->mutex);
    // Opening again keeps the configuration already loaded, so fonts installed meanwhile are
    // picked up only after a Close.
    if (!m_state->config)
        m_state->config = FcInitLoadConfigAndFonts();
    return m_state->config != nullptr;
}

void QCPanoseMapper::Close()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->config)
        FcConfigDestroy(m_state->config);
    m_state->config = nullptr;
    // The cached answers came from the configuration just released and must not outlive it.
    m_state->cache.clear();
}

bool QCPanoseMapper::IsOpen() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->config != nullptr;
}

CString QCPanoseMapper::MapFont(const Request& request)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->config)
        return CString();
    const std::string key = KeyOf(request);
    if (auto found = m_state->cache.find(key); found != m_state->cache.end())
        return found->second;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return CString();
    const std::string family = VnWideToUtf8(request.family.GetString());
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The requested name wins when installed; the generic kind stands behind it.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(GenericFamily(request.panose)));
    // Fontconfig has its own weight scale, so the OpenType value is converted: 400 becomes 80.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(WeightOf(request)));
    const BYTE letterform = request.panose[kLetterform];
    // Letterforms 9 to 15 are the oblique ones, so they ask for a slant even when italic is not
    // set.
    const bool oblique = letterform >= 9 && letterform <= 15;
    FcPatternAddInteger(pattern, FC_SLANT, request.italic || oblique ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (request.panose[kProportion] == 9)
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    // FcFontMatch expects both substitutions to have been made: first the configuration's rules,
    // then the defaults for whatever is still unset.
    FcConfigSubstitute(m_state->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    CString result;
    FcResult status = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(m_state->config, pattern, &status)) {
        FcChar8* name = nullptr;
        // The name belongs to the match pattern, so it is copied into result before that pattern
        // is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            result = VnUtf8ToWide(reinterpret_cast<const char*>(name)).c_str();
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // An empty result is stored as well, so a request that found nothing is not searched for
    // again.
    m_state->cache.emplace(key, result);
    return result;
}

bool QCPanoseMapper::IsInstalled(LPCTSTR family)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->config || !family || !*family)
        return false;
    return ListsFamily(m_state->config, VnWideToUtf8(family).c_str());
}

CString QCPanoseMapper::GetStandIn(LPCTSTR family)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->config || !family || !*family)
        return CString();
    const std::string name = VnWideToUtf8(family);
    if (ListsFamily(m_state->config, name.c_str()))
        return CString();
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, name.c_str(), nullptr);
    if (!pattern)
        return CString();
    // The configuration's alias rules for the name bind their families as
    // strongly as the name itself (the metric-compatible ones); the families
    // every name is padded with, up to the generic one, are bound weakly.
    FcConfigSubstitute(m_state->config, pattern, FcMatchPattern);
    CString result;
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    // The pattern was built with the name as its only family, so the search starts after position
    // 0. It stops at the first weak binding or generic name and otherwise takes the first
    // candidate that is installed.
    for (int i = 1; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (binding == FcValueBindingWeak || value.type != FcTypeString)
            break;
        const char* candidate = reinterpret_cast<const char*>(value.u.s);
        if (IsGenericFamily(candidate))
            break;
        if (ListsFamily(m_state->config, candidate)) {
            result = VnUtf8ToWide(candidate).c_str();
            break;
        }
    }
    FcPatternDestroy(pattern);
    return result;
}

std::vector<CString> QCPanoseMapper::GetInstalledFamilies()
{
    std::lock_guard lock(m_state->mutex);
    std::vector<CString> families;
    if (!m_state->config)
        return families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects) {
        if (FcFontSet* set = FcFontList(m_state->config, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* name = nullptr;
                // A font's first family is its own name; later ones are
                // its style-linked names.
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name)
                    families.emplace_back(VnUtf8ToWide(reinterpret_cast<const char*>(name)).c_str());
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    // unique drops only neighbours, so the sort must ignore case just as it does. "Arial" and
    // "ARIAL" then end up side by side and one is kept.
    std::sort(families.begin(), families.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    families.erase(std::unique(families.begin(), families.end(),
                               [](const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }),
                   families.end());
    return families;
}
