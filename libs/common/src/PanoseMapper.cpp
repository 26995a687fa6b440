#include "Common/PanoseMapper.h"

#include <afx.h>
#include <vntext.h>

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// PANOSE digit positions.
enum { kFamilyType, kSerifStyle, kWeight, kProportion, kContrast, kStroke, kArmStyle, kLetterform, kMidline, kXHeight };

const char* GenericFamily(const BYTE* panose)
{
    if (panose[kProportion] == 9)
        return "monospace";
    switch (panose[kFamilyType]) {
    case 3: return "cursive";  // hand written
    case 4: return "fantasy";  // decorative
    case 2:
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
    const BYTE digit = request.panose[kWeight];
    return digit >= 2 && digit <= 11 ? kWeights[digit - 2] : 400;
}

std::string KeyOf(const QCPanoseMapper::Request& request)
{
    std::string key = VnWideToUtf8(request.family.GetString());
    key += '\0';
    key.append(reinterpret_cast<const char*>(request.panose), sizeof request.panose);
    key += std::to_string(request.weight);
    key += request.italic ? 'i' : 'r';
    return key;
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
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(WeightOf(request)));
    const BYTE letterform = request.panose[kLetterform];
    const bool oblique = letterform >= 9 && letterform <= 15;
    FcPatternAddInteger(pattern, FC_SLANT, request.italic || oblique ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (request.panose[kProportion] == 9)
        FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcConfigSubstitute(m_state->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    CString result;
    FcResult status = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(m_state->config, pattern, &status)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            result = VnUtf8ToWide(reinterpret_cast<const char*>(name)).c_str();
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    m_state->cache.emplace(key, result);
    return result;
}

bool QCPanoseMapper::IsInstalled(LPCTSTR family)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->config || !family || !*family)
        return false;
    const std::string name = VnWideToUtf8(family);
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, name.c_str(), nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    bool found = false;
    if (pattern && objects) {
        if (FcFontSet* set = FcFontList(m_state->config, pattern, objects)) {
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
