// Writes one input for each reader of the effects fuzz target into the folder
// given: every layer-effect slot on, a 3-D effect of each kind, and a
// presets file of two presets.
#include "ObjectEffectsReaders.h"

#include "model/tables/gallery/InstantEffect.h"

#include <Kernel/PtrMapsSession.h>
#include <Raster/BevelEffect.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>

#include <cstdio>
#include <string>

namespace {

// The first byte is the number that WithReader uses to choose a type, so kind must name the reader
// that T really is; otherwise the fuzz target would read the bytes as another format.
template <class T>
bool Write(const std::string& path, unsigned char kind, T& reader)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        Persist::CPtrMapsSession maps(ar);
        reader.Serialize(ar);
        // Close flushes the archive's buffer into the memory file. Without it the length read
        // below could miss the last bytes.
        ar.Close();
    }
    // Taken before Detach, which resets the length to zero and leaves the buffer for this function
    // to free.
    const ULONGLONG size = mem.GetLength();
    BYTE* pBytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fputc(kind, f) != EOF &&
              std::fwrite(pBytes, 1, static_cast<size_t>(size), f) == size;
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    free(pBytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CDoFX fx(nullptr);
    for (int slot = 0; slot < Raster::CLayerEffects::s_nSlots; ++slot)
        fx.GetEffect(slot)->SetEnabled(true);
    // The cast is unchecked and relies on slot 0 holding the drop shadow.
    static_cast<Raster::CDropShadowEffect*>(fx.GetEffect(0))->SetSlant(1.0, -0.5, 0.0, 0.75);
    bool ok = Write(folder + "/holder.fx", ObjectEffectsFuzz::Holder, fx);

    CDo3dEffects effects;
    effects.SetOn(true);
    ok = Write(folder + "/effect.3d", ObjectEffectsFuzz::Effect3d, effects) && ok;
    CDo3dGroupEffects group;
    group.SetOn(true);
    ok = Write(folder + "/group.3d", ObjectEffectsFuzz::Group3d, group) && ok;

    CInstantEffectsTable table;
    // Takes the effects from fx, so it has to come after the loop that turns the slots on. The
    // second preset has no effects at all, which covers the null case.
    table.Add(new CInstantEffect(L"Every slot", fx.FindLayerEffects(), true));
    table.Add(new CInstantEffect(L"None", nullptr, false));
    ok = Write(folder + "/presets.ief", ObjectEffectsFuzz::Presets, table) && ok;
    return ok ? 0 : 1;
}
