/*
 * Keeps one string object per listed id in a map and hands out references to it. The constant
 * table is the source for both views: the map is filled from it once, while the count and the
 * lookups by index read it directly. The map does not change after it is built, so a reference
 * stays valid until the process tears down its statics.
 */
#include "model/base/ResourceTexts.h"

#include <iterator>
#include <map>

namespace {

// The group only serves lookups by index; finding a text by id ignores it.
struct Entry
{
    UINT id;
    ResourceTexts::Group group;
};

using G = ResourceTexts::Group;

// The order here is the order callers see by index: index 0 is 230 and index 1 is 231. Inserting
// an entry shifts the index of those after it. An id must appear once, since the map would hold a
// repeated one once while GetCount counted it twice.
const Entry kEntries[] = {
    // Object kinds: free text, unknown object, bitmap, border, combination,
    // connector, curved text, envelope, hotspot, image slice, OLE object,
    // perspective, roughened object, web object; the program's selection and
    // a picture file placed, and a picture missing from an older document.
    { 230, G::ObjectKind }, { 231, G::ObjectKind }, { 232, G::ObjectKind }, { 235, G::ObjectKind },
    { 236, G::ObjectKind }, { 1008, G::ObjectKind }, { 240, G::ObjectKind }, { 244, G::ObjectKind },
    { 1044, G::ObjectKind }, { 1043, G::ObjectKind }, { 265, G::ObjectKind }, { 1120, G::ObjectKind },
    { 77, G::ObjectKind }, { 1042, G::ObjectKind }, { 266, G::ObjectKind }, { 267, G::ObjectKind },
    { 389, G::ObjectKind },
    // QuickShape handle labels, shape by shape.
    { 321, G::QuickShapeLabel }, { 322, G::QuickShapeLabel }, { 323, G::QuickShapeLabel },
    { 324, G::QuickShapeLabel }, { 325, G::QuickShapeLabel }, { 326, G::QuickShapeLabel },
    { 327, G::QuickShapeLabel }, { 328, G::QuickShapeLabel }, { 329, G::QuickShapeLabel },
    { 330, G::QuickShapeLabel }, { 331, G::QuickShapeLabel }, { 332, G::QuickShapeLabel },
    { 333, G::QuickShapeLabel }, { 334, G::QuickShapeLabel }, { 335, G::QuickShapeLabel },
    { 336, G::QuickShapeLabel }, { 337, G::QuickShapeLabel }, { 338, G::QuickShapeLabel },
    { 339, G::QuickShapeLabel }, { 340, G::QuickShapeLabel }, { 341, G::QuickShapeLabel },
    { 342, G::QuickShapeLabel }, { 343, G::QuickShapeLabel }, { 344, G::QuickShapeLabel },
    { 345, G::QuickShapeLabel }, { 346, G::QuickShapeLabel }, { 347, G::QuickShapeLabel },
    { 352, G::QuickShapeLabel }, { 353, G::QuickShapeLabel }, { 354, G::QuickShapeLabel },
    { 355, G::QuickShapeLabel }, { 356, G::QuickShapeLabel }, { 357, G::QuickShapeLabel },
    { 358, G::QuickShapeLabel }, { 2049, G::QuickShapeLabel }, { 2050, G::QuickShapeLabel },
    { 359, G::QuickShapeLabel }, { 360, G::QuickShapeLabel }, { 361, G::QuickShapeLabel },
    { 362, G::QuickShapeLabel }, { 363, G::QuickShapeLabel }, { 364, G::QuickShapeLabel },
    { 365, G::QuickShapeLabel }, { 366, G::QuickShapeLabel }, { 367, G::QuickShapeLabel },
    { 2051, G::QuickShapeLabel }, { 373, G::QuickShapeLabel }, { 374, G::QuickShapeLabel },
    { 379, G::QuickShapeLabel }, { 375, G::QuickShapeLabel }, { 376, G::QuickShapeLabel },
    { 378, G::QuickShapeLabel }, { 380, G::QuickShapeLabel }, { 382, G::QuickShapeLabel },
    { 383, G::QuickShapeLabel }, { 384, G::QuickShapeLabel }, { 385, G::QuickShapeLabel },
    { 386, G::QuickShapeLabel }, { 387, G::QuickShapeLabel }, { 388, G::QuickShapeLabel },
    { 1777, G::QuickShapeLabel },
    // The built-in picture formats: names, then the filter descriptors.
    { 6071, G::PictureFormat }, { 6072, G::PictureFormat }, { 6073, G::PictureFormat }, { 6074, G::PictureFormat },
    { 6148, G::PictureFormat }, { 6075, G::PictureFormat }, { 6076, G::PictureFormat }, { 6077, G::PictureFormat },
    { 6088, G::PictureFormat }, { 6149, G::PictureFormat },
    // The export options dialog's buttons.
    { 999, G::ExportDialog }, { 1000, G::ExportDialog },
};

struct Texts
{
    Texts()
    {
        // Only the id is stored at this point, so building the map reads no resource.
        for (const Entry& entry : kEntries)
            strings.emplace(entry.id, CResourceString(entry.id));
    }
    std::map<UINT, CResourceString> strings;
    // Gives Get something lasting to refer to when the id is not in the list.
    const CResourceString none;
};

Texts& AllTexts()
{
    // A function-local static is built by whichever call comes first, so a static initialiser
    // elsewhere may ask for a text regardless of the order in which files are initialised.
    static Texts s_texts;
    return s_texts;
}

// Made when the library is loaded, before the application object runs.
const bool s_resourceTextsMade = (AllTexts(), true);

} // namespace

namespace ResourceTexts {

// For 230 this gives the listed entry; for 1, which is not listed, it gives the shared empty one.
const CResourceString& Get(UINT id)
{
    const Texts& texts = AllTexts();
    const auto found = texts.strings.find(id);
    return found == texts.strings.end() ? texts.none : found->second;
}

bool Contains(UINT id) { return AllTexts().strings.count(id) != 0; }

int GetCount() { return static_cast<int>(std::size(kEntries)); }

// An index out of range gives 0, which no entry uses as its id.
UINT GetId(int index) { return index >= 0 && index < GetCount() ? kEntries[index].id : 0; }

// The result for a bad index is also a real group, so the index has to be checked against GetCount
// to tell them apart.
Group GetGroup(int index) { return index >= 0 && index < GetCount() ? kEntries[index].group : Group::ObjectKind; }

} // namespace ResourceTexts
