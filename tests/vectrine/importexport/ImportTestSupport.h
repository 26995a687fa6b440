// Metafiles for the import tests: Windows metafiles recorded through the GDI
// layer or written record by record (damage of our choosing), enhanced
// metafiles recorded or read from fixtures, and what an import built.
#pragma once

#include "model/objects/metafile/ImportGdiFile.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/pictures/EnhMetafile.h"
#include "model/pictures/Metafile.h"

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <TestSupport/ArchiveBytes.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ImportTest {

using TestSupport::Bytes;

// A Windows metafile picture recorded by drawing on a recording DC.
inline std::unique_ptr<CMetafile> RecordMetafile(const std::function<void(HDC)>& draw)
{
    HDC dc = ::CreateMetaFileW(nullptr);
    draw(dc);
    HMETAFILE handle = ::CloseMetaFile(dc);
    auto picture = std::make_unique<CMetafile>();
    const UINT size = ::GetMetaFileBitsEx(handle, 0, nullptr);
    std::vector<BYTE> bits(size);
    ::GetMetaFileBitsEx(handle, size, bits.data());
    ::DeleteMetaFile(handle);
    picture->LoadFromBits(size, bits.data());
    return picture;
}

// One record: size in words (header included), function, parameters.
inline Bytes MetaRecord(WORD function, std::initializer_list<int> params)
{
    Bytes b;
    b.Dword(static_cast<DWORD>(3 + params.size())).Word(function);
    for (int p : params)
        b.Word(static_cast<WORD>(p));
    return b;
}

// The bits of a metafile holding the records, with its header and end record.
inline Bytes MetaBits(std::initializer_list<Bytes> records)
{
    Bytes body;
    DWORD largest = 3;
    for (const Bytes& r : records) {
        body.Append(r);
        largest = std::max<DWORD>(largest, static_cast<DWORD>(r.size() / 2));
    }
    body.Append(MetaRecord(0, {}));
    Bytes bits;
    bits.Word(1).Word(9).Word(0x300).Dword(static_cast<DWORD>(9 + body.size() / 2)).Word(0).Dword(largest).Word(0);
    bits.Append(body);
    return bits;
}

inline std::unique_ptr<CMetafile> MetafileOf(const Bytes& bits)
{
    auto picture = std::make_unique<CMetafile>();
    if (!picture->LoadFromBits(static_cast<UINT>(bits.size()), bits.data()))
        return nullptr;
    return picture;
}

inline std::unique_ptr<CEnhMetafile> RecordEnhMetafile(const RECT& frame, const std::function<void(HDC)>& draw)
{
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    draw(dc);
    HENHMETAFILE handle = ::CloseEnhMetaFile(dc);
    const UINT size = ::GetEnhMetaFileBits(handle, 0, nullptr);
    std::vector<BYTE> bits(size);
    ::GetEnhMetaFileBits(handle, size, bits.data());
    ::DeleteEnhMetaFile(handle);
    auto picture = std::make_unique<CEnhMetafile>();
    picture->LoadFromBits(size, bits.data());
    return picture;
}

inline std::vector<BYTE> EnhBits(const CEnhMetafile& picture)
{
    const UINT size = ::GetEnhMetaFileBits(picture.GetHandle(), 0, nullptr);
    std::vector<BYTE> bits(size);
    ::GetEnhMetaFileBits(picture.GetHandle(), size, bits.data());
    return bits;
}

// The offset of the first record of the type, or 0.
inline size_t FindEnhRecord(const std::vector<BYTE>& bits, DWORD type)
{
    size_t at = 0;
    while (at + 8 <= bits.size()) {
        DWORD t, n;
        std::memcpy(&t, &bits[at], 4);
        std::memcpy(&n, &bits[at + 4], 4);
        if (t == type)
            return at;
        if (n < 8)
            break;
        at += n;
    }
    return 0;
}

inline void PutDword(std::vector<BYTE>& bits, size_t at, DWORD value)
{
    std::memcpy(&bits[at], &value, 4);
}

inline std::vector<BYTE> ReadFixture(const char* name)
{
    std::ifstream in(std::string(VN_EMF_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

inline CBaseDoVector Import(const CGdiFile& picture, const CRect& target)
{
    CBaseDoVector objects;
    ImportGdiFile(objects, target, &picture, nullptr);
    return objects;
}

template <class T>
T* As(const CBaseDoVector& objects, size_t i)
{
    return i < objects.size() ? dynamic_cast<T*>(objects[i].Get()) : nullptr;
}

// The first and last points of a curve object's first curve.
inline std::pair<CPoint, CPoint> Ends(const CBaseDo* pObject)
{
    const auto* pCurve = dynamic_cast<const CPolyCurveDo*>(pObject);
    if (pCurve == nullptr || pCurve->GetCurveCount() == 0)
        return {};
    Q2DPolyPolyCurve curves;
    pCurve->GetCurves(&curves);
    const Q2DCurve* c = curves.GetAt(0)->GetAt(0);
    return { c->GetPoint(0), c->GetPoint(c->GetPointCount() - 1) };
}

}  // namespace ImportTest
