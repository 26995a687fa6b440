/*
 * Builds the shared start-up objects in one constructor and serves them through the accessors at
 * the end. Each step there ends with Made, which records the name and, for owned objects, a
 * function that frees it. The destructor walks those records backwards and tells the observer
 * about each object freed. The accessors all go through StartupObjects(), whose local static holds
 * the single instance, so they share its state and its lifetime.
 */
#include "model/stdobj/StartupGlobals.h"

#include "model/file/Progress.h"

#include <QuarnGDI/colour/RGBColour.h>

#include <winuserclip.h>

#include <functional>
#include <memory>

namespace {

// The made objects in order; the destructor frees them last first.
class CStartupObjects
{
public:
    CStartupObjects();
    ~CStartupObjects();
    // Not copyable, because the free functions in m_entries capture this and a copy's would reset
    // the members of the first object.
    CStartupObjects(const CStartupObjects&) = delete;
    CStartupObjects& operator=(const CStartupObjects&) = delete;

    CStartupFormats m_formats {};
    CStartupMessages m_messages {};
    std::unique_ptr<Q2DLtGeneral[]> m_shadowPresets;
    std::unique_ptr<QuarnGDI::CRGBColour> m_sliceColour;
    std::unique_ptr<CProgress> m_defaultProgress;
    std::vector<const char*> m_order;
    StartupGlobals::ExitObserver m_observer { nullptr };

private:
    struct Entry
    {
        const char* name;
        std::function<void()> free;  // empty for registered names
    };
    void Made(const char* name, std::function<void()> free = {});
    std::vector<Entry> m_entries;
};

CStartupObjects::CStartupObjects()
{
    // Registering a name that the session already knows returns the existing number, which is how
    // programs that share a name agree on the format.
    CStartupFormats& f = m_formats;
    f.selection = ::RegisterClipboardFormatW(L"Quarn Vectrine 8.0 Selection");
    f.positionalSelection = ::RegisterClipboardFormatW(L"Quarn Vectrine 8.0 Positional Selection");
    f.text = ::RegisterClipboardFormatW(L"Quarn Vectrine 8.0 Text");
    f.richText = ::RegisterClipboardFormatW(L"Rich Text Format");
    f.transparentDib = ::RegisterClipboardFormatW(L"Quarn Transparent DIB");
    f.embeddedObject = ::RegisterClipboardFormatW(L"Embedded Object");
    f.linkObject = ::RegisterClipboardFormatW(L"Link Object");
    f.objectDescriptor = ::RegisterClipboardFormatW(L"Object Descriptor");
    Made("clipboard formats");

    CStartupMessages& m = m_messages;
    m.paletteRButtonUp = ::RegisterWindowMessageW(L"PALETTERBUTTONUP");
    m.sizeToDockBar = ::RegisterWindowMessageW(L"SIZETODOCKBAR");
    m.studioEmptied = ::RegisterWindowMessageW(L"STUDIOEMPTIED");
    m.dockBarTooSmall = ::RegisterWindowMessageW(L"DOCKBARTOOSMALL");
    m.floatingPaletteClosed = ::RegisterWindowMessageW(L"FLOATINGPALETTECLOSED");
    m.unitEditFocusHasChanged = ::RegisterWindowMessageW(L"UINTEDITFOCUSHASCHANGED");
    m.toolbarClosed = ::RegisterWindowMessageW(L"TOOLBARCLOSED");
    m.toolbarVisible = ::RegisterWindowMessageW(L"TOOLBARVISIBLE");
    m.unitEditFocusChange = ::RegisterWindowMessageW(L"UNITEDITFOCUSCHANGE");
    Made("window messages");

    // (XX, XY, XOffset, YX, YY, YOffset) against the bounds as a unit square:
    // offset below right, four small and four larger offsets, six slants
    // (sheared and flattened behind or in front), none, and two enlarged.
    static constexpr double kPresets[StartupGlobals::kShadowPresetCount][6] = {
        { 1, 0, 0.2, 0, 1, 0.2 },
        { 1, 0, -0.05, 0, 1, -0.05 }, { 1, 0, 0.05, 0, 1, -0.05 }, { 1, 0, -0.05, 0, 1, 0.05 }, { 1, 0, 0.05, 0, 1, 0.05 },
        { 1, 0, -0.1, 0, 1, -0.1 }, { 1, 0, 0.1, 0, 1, -0.1 }, { 1, 0, -0.1, 0, 1, 0.1 }, { 1, 0, 0.1, 0, 1, 0.1 },
        { 1, 0.5, 0, 0, 0.5, 0 }, { 1, -0.5, 0, 0, 0.5, 0 }, { 1, 0.75, 0, 0, 0.75, 0 },
        { 1, -0.75, 0, 0, 0.75, 0 }, { 1, 0.75, 0, 0, -0.75, 0 }, { 1, -0.75, 0, 0, -0.75, 0 },
        { 1, 0, 0, 0, 1, 0 },
        { 1.1, 0, 0, 0, 1.1, 0.05 },
        { 1.2, 0, 0, 0, 1.2, 0.1 },
    };
    // Callers ask for a preset by its row, so the order of the rows matters: row 0 shifts by 0.2,
    // which is 20 units for an object 100 wide, and row 15 is the identity.
    m_shadowPresets = std::make_unique<Q2DLtGeneral[]>(StartupGlobals::kShadowPresetCount);
    for (int i = 0; i < StartupGlobals::kShadowPresetCount; ++i) {
        const double* v = kPresets[i];
        m_shadowPresets[i] = Q2DLtGeneral(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    Made("shadow presets", [this] { m_shadowPresets.reset(); });

    m_sliceColour = std::make_unique<QuarnGDI::CRGBColour>(RGB(128, 192, 255));
    Made("slice colour", [this] { m_sliceColour.reset(); });

    m_defaultProgress = std::make_unique<CProgress>();
    Made("default progress", [this] { m_defaultProgress.reset(); });
}

CStartupObjects::~CStartupObjects()
{
    // The body runs before the members are destroyed, so the free functions can still reach them.
    // The progress reporter goes first, then the slice colour, then the shadow presets. Formats
    // and messages have no free function and are passed over without a call to the observer.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (!entry->free)
            continue;
        entry->free();
        if (m_observer)
            m_observer(entry->name);
    }
}

void CStartupObjects::Made(const char* name, std::function<void()> free)
{
    // Only the pointer to the name is kept, here and in the copies GetConstructionOrder gives out,
    // so the name must be a string literal or last as long.
    m_entries.push_back({ name, std::move(free) });
    m_order.push_back(name);
}

CStartupObjects& StartupObjects()
{
    // Built on the first call, so a static initialiser elsewhere that asks before
    // s_startupObjectsMade is set still gets finished objects. Nothing the constructor runs may
    // call back here, since re-entering the initialisation of a local static is undefined.
    static CStartupObjects s_objects;
    return s_objects;
}

// Made when the library is loaded, before the application object runs.
const bool s_startupObjectsMade = (StartupObjects(), true);

} // namespace

namespace StartupGlobals {

const CStartupFormats& GetClipboardFormats() { return StartupObjects().m_formats; }

const CStartupMessages& GetWindowMessages() { return StartupObjects().m_messages; }

const Q2DLtGeneral* GetShadowPreset(int index)
{
    const CStartupObjects& objects = StartupObjects();
    // The pointer returned lies inside the shared array, so the caller must not free it.
    if (index < 0 || index >= kShadowPresetCount || !objects.m_shadowPresets)
        return nullptr;
    return &objects.m_shadowPresets[index];
}

const QuarnGDI::CRGBColour& GetSliceColour() { return *StartupObjects().m_sliceColour; }

CProgress& GetDefaultProgress() { return *StartupObjects().m_defaultProgress; }

std::vector<const char*> GetConstructionOrder() { return StartupObjects().m_order; }

// One observer is held at a time: a later call replaces it, and null turns the reports off.
void SetExitObserver(ExitObserver observer) { StartupObjects().m_observer = observer; }

} // namespace StartupGlobals
