// A compiled resource: type, name, language and its bytes in the layout the
// Windows resource functions hand to their callers.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace Vnrc {

enum : uint16_t {
    kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6, kRtFontDir = 7,
    kRtFont = 8, kRtAccelerator = 9, kRtRcData = 10, kRtMessageTable = 11, kRtGroupCursor = 12,
    kRtGroupIcon = 14, kRtVersion = 16, kRtDlgInclude = 17, kRtPlugPlay = 19, kRtVxd = 20,
    kRtAniCursor = 21, kRtAniIcon = 22, kRtHtml = 23, kRtManifest = 24, kRtDlgInit = 240, kRtToolbar = 241,
};

struct ResourceId {
    bool isName { false };
    uint16_t number { 0 };
    std::u16string name; // upper-cased

    static ResourceId Number(uint16_t n) { return ResourceId { false, n, {} }; }
    static ResourceId Name(std::u16string s) { return ResourceId { true, 0, std::move(s) }; }
    std::string Describe() const;

    friend bool operator<(const ResourceId &a, const ResourceId &b);
    friend bool operator==(const ResourceId &a, const ResourceId &b)
    {
        return a.isName == b.isName && a.number == b.number && a.name == b.name;
    }
};

struct Resource {
    ResourceId type;
    ResourceId name;
    uint16_t language { 0 };
    std::vector<uint8_t> data;
};

// The order the loader binary-searches in: numbers before names, numbers by
// value, names by code point, then language.
bool ResourceOrder(const Resource &a, const Resource &b);

} // namespace Vnrc
