// Symbols every script may use without including a header: window, dialog
// and control styles, virtual keys, menu flags, version and language values,
// the standard command identifiers and the common control class names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Vnrc {

struct NumericConstant {
    const char *name;
    int64_t value;
};

struct TextConstant {
    const char *name;
    const char *text; // a macro body, spelled as in a header
};

std::span<const NumericConstant> BuiltinNumericConstants();
std::span<const TextConstant> BuiltinTextConstants();
// Headers whose content is the built-in table; including them is a no-op
// when no real file of that name is found on the include path.
bool IsBuiltinHeader(std::string_view fileName);

} // namespace Vnrc
