// The enumerator of a storage's elements. Internal.
#pragma once
#include <objidl.h>
#include <string>
#include <vector>

namespace oleimpl {

// An enumerator over a snapshot of elements; each Next hands out its own names.
struct StatItem {
    STATSTG st;  // pwcsName unused
    std::wstring name;
};
HRESULT MakeStatStgEnum(std::vector<StatItem> items, IEnumSTATSTG **ppenum);

} // namespace oleimpl
