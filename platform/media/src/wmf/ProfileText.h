// A profile as text: the XML that profiles are stored in (presets embed it),
// read by a small reader of this layer's own, which takes elements,
// attributes, character references, comments and a leading declaration, and
// refuses document types, CDATA sections and processing instructions, so
// that nothing in a profile reaches outside it. Sizes and nesting are
// bounded.
#pragma once

#include "wmf/StreamConfig.h"

#include <string>
#include <vector>

namespace wmf {

struct ProfileContents {
    WMT_VERSION version { WMT_VER_9_0 };
    std::wstring name;
    std::wstring description;
    std::vector<StreamState> streams;
};

// False for a text that is not a profile (then `out` is unspecified).
bool ReadProfileText(const WCHAR *text, ProfileContents &out);
std::wstring WriteProfileText(const ProfileContents &profile);

} // namespace wmf
