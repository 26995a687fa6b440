// Reads the bytes after the first as a brush file (first byte even) or as a
// document's brush table (odd). What reads is written back, must read
// again, and must then write the same bytes.
#include "model/tables/brushes/StrokeBrushManager_Doc.h"

#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Runs body over an archive of the file with the pointer maps open; false
// when the archive refuses the bytes.
template <class Body> bool Run(CFile& file, UINT mode, Body&& body)
{
    CArchive ar(&file, mode);
    Persist::CArchiveMaps::Instance().OpenArchive(ar);
    try {
        body(ar);
    } catch (CException* e) {
        e->Delete();
        Persist::CArchiveMaps::Instance().CloseArchive(ar);
        ar.Abort();
        return false;
    }
    Persist::CArchiveMaps::Instance().CloseArchive(ar);
    ar.Close();
    return true;
}

template <class Body> Bytes Written(Body&& body)
{
    CMemFile output;
    if (!Run(output, CArchive::store, body))
        abort();
    const auto size = static_cast<size_t>(output.GetLength());
    BYTE* bytes = output.Detach();
    Bytes copy(bytes, bytes + size);
    free(bytes);
    return copy;
}

// Reads with a new object of T, writes it, reads that again and writes it
// once more: both writings must agree.
template <class T, class Serialize> void RoundTrip(const BYTE* data, size_t size, Serialize&& serialize)
{
    CMemFile input(const_cast<BYTE*>(data), static_cast<UINT>(size));
    auto first = std::make_unique<T>();
    if (!Run(input, CArchive::load, [&](CArchive& ar) { serialize(*first, ar); }))
        return;
    Bytes written = Written([&](CArchive& ar) { serialize(*first, ar); });
    CMemFile again(written.data(), static_cast<UINT>(written.size()));
    auto second = std::make_unique<T>();
    if (!Run(again, CArchive::load, [&](CArchive& ar) { serialize(*second, ar); }))
        abort();
    if (Written([&](CArchive& ar) { serialize(*second, ar); }) != written)
        abort();
}

// Written as the document writes it, every brush the table holds taken as
// used (there is no document here to ask).
void SerializeTable(StrokeBrushManager_Doc& table, CArchive& ar)
{
    if (ar.IsLoading()) {
        table.Serialize(ar, nullptr);
        return;
    }
    int schema = 0, count = table.GetCount();
    QCFF::SerializeSchema(ar, schema);
    QCFF::SerializeAsDWord(ar, count);
    for (auto it = table.Begin(); it != table.End(); ++it)
        ar.WriteObject(it->second.Get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0) {
        // A brush file is the brush's own archive form.
        RoundTrip<QuarnGDI::CStroke_Brush>(data + 1, size - 1,
                                           [](QuarnGDI::CStroke_Brush& brush, CArchive& ar) { brush.Serialize(ar); });
    } else {
        RoundTrip<StrokeBrushManager_Doc>(data + 1, size - 1, SerializeTable);
    }
    return 0;
}
