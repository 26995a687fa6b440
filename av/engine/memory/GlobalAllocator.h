// The process-wide allocators: a history allocator keeping up to 32 MiB of
// released blocks, which every engine object uses when given no allocator, and
// a pool allocator.
#pragma once

#include <windef.h>

namespace QuarnAV {

class CMemAllocator;
class CHistoryAllocator;
class CPoolAllocator;

inline constexpr DWORD GlobalHistoryBudget = 33554432;

CMemAllocator* GetGlobalAllocator();
CHistoryAllocator* GetGlobalHistoryAllocator();
CPoolAllocator* GetGlobalPoolAllocator();

} // namespace QuarnAV
