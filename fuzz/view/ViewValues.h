// The drawing view's stored values as the fuzzer reads them: the first byte
// of an input chooses the value, the rest are its stored bytes.
#pragma once

#include <afx.h>

#include <cstddef>
#include <vector>

namespace ViewValues {

enum Kind : unsigned char { SnapGrid = 0, PrintInfo = 1, Selection = 2, Placement = 3, KindCount = 4 };

using Bytes = std::vector<unsigned char>;

// Runs the archive function over the bytes as a loading archive (with the
// document's object maps when asked); false when it throws an exception.
template <class Function>
bool Load(const unsigned char* data, size_t size, Function function)
{
    try {
        CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
        CArchive ar(&file, CArchive::load);
        function(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

template <class Function>
Bytes Store(Function function)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        function(ar);
        ar.Close();
    }
    const auto length = static_cast<size_t>(file.GetLength());
    BYTE* pBytes = file.Detach();
    Bytes bytes(pBytes, pBytes + length);
    std::free(pBytes);
    return bytes;
}

} // namespace ViewValues
