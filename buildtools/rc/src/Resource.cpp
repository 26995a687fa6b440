/*
 * Turns ids into text for messages and defines the strict ordering of resources by type, then
 * name, then language.
 */
#include "Resource.h"

#include "Text.h"

namespace Vnrc {

std::string ResourceId::Describe() const
{
    return isName ? "\"" + Utf16ToUtf8(name) + "\"" : std::to_string(number);
}

bool operator<(const ResourceId &a, const ResourceId &b)
{
    if (a.isName != b.isName) return !a.isName;
    if (!a.isName) return a.number < b.number;
    // UTF-16 units would sort U+10000 (D800 DC00) before U+FFFD; comparing as UTF-32 keeps code
    // point order.
    return Utf16ToUtf32(a.name) < Utf16ToUtf32(b.name);
}

bool ResourceOrder(const Resource &a, const Resource &b)
{
    if (a.type < b.type) return true;
    if (b.type < a.type) return false;
    if (a.name < b.name) return true;
    if (b.name < a.name) return false;
    return a.language < b.language;
}

} // namespace Vnrc
