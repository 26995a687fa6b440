// Reads the bytes as a gradient mesh stream, a fill evaluator object or a
// transparency evaluator object (the first byte modulo 3 chooses), then
// uses what loaded: a mesh is scanned, copied, compared and stored again;
// an evaluator paints itself every way, is cloned and is stored.
#include "model/fills/WinDEFill.h"
#include "model/mesh/MeshNode.h"
#include "model/mesh/ScanMesh.h"
#include "model/transparency/WinDETrans.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Three channels from each junction's position and value.
class FuzzMesh : public CScanMesh
{
public:
    // Must match the channels that GetJunctionValue answers, 0 to 2.
    int GetSamplesDimension() const override { return 3; }
    double GetJunctionValue(const CMesh_Node* node, int channel) const override
    {
        // A position of 0.5 gives 127.5 in the first two channels; the third keeps only the low
        // byte of the value.
        return channel == 0 ? node->m_x * 255 : channel == 1 ? node->m_y * 255 : double(node->m_value & 0xFF);
    }
    double GetMaxParametricDiff() const override { return 16; }
    double GetParametricDiff(const CMesh_Node* a, const CMesh_Node* b) const override
    {
        // The subtraction is widened to 64 bits so that it cannot overflow, and its low byte is
        // kept. The result lies in 0 to 255 but depends on the order: 5 and 3 give 2, while 3 and
        // 5 give 254. A missing junction counts as no difference.
        return a && b ? double(((long long)a->m_value - b->m_value) & 0xFF) : 0.0;
    }
    double GetMaxSegmentLength() const override { return 12; }
};

// WriteObject puts the class ahead of the contents, so that a reader can create the right object;
// Serialize writes the contents alone, for a reader that already has one. The bytes are dropped
// with the memory file.
void Store(CObject& object, bool asObject)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    if (asObject)
        ar.WriteObject(&object);
    else
        object.Serialize(ar);
    ar.Close();
}

void UseMesh(const uint8_t* data, size_t size)
{
    FuzzMesh mesh;
    // CMemFile wants a writable pointer, hence the cast; a loading archive only reads from it.
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    try {
        CArchive ar(&file, CArchive::load);
        mesh.Serialize(ar);
    } catch (CException* e) {
        // MFC throws exceptions by pointer, so the handler has to delete them. A damaged stream
        // simply ends this input.
        e->Delete();
        return;
    }
    QuarnGDI::CLtBitmap bitmap(48, 40, 32);
    for (LONG interpolation : { 0, 1, 2 }) {
        mesh.SetInterpolation(interpolation);
        mesh.Draw(&bitmap, CRect(2, 3, 44, 37));
    }
    // The clip is only 4 by 3 pixels, while the rectangle drawn next reaches past the 48 by 40
    // bitmap on every side.
    bitmap.SetClipRect(CRect(20, 20, 24, 23));
    mesh.Draw(&bitmap, CRect(-30, -10, 90, 60));
    FuzzMesh copy;
    copy.CopyFrom(mesh);
    copy.IsEqual(mesh);
    // Only the copy is regularised, so the mesh stored below does not carry that change.
    copy.Regularise();
    Store(mesh, false);
}

void UseFill(const uint8_t* data, size_t size)
{
    std::unique_ptr<WinDEFill> fill;
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    try {
        CArchive ar(&file, CArchive::load);
        // The pointer lives outside the try block and takes ownership here, so the object is freed
        // on every way out. It can still be null without an exception, which is tested below.
        fill.reset(ReadFillObject(ar));
    } catch (CException* e) {
        e->Delete();
        return;
    }
    if (!fill)
        return;
    QuarnGDI::CLtBitmap bitmap(32, 24, 32);
    fill->Render(&bitmap, false, false, false);
    fill->Render(&bitmap, true, false, false);
    bitmap.SetClipRect(CRect(3, 4, 20, 9));
    fill->Render(&bitmap, false, true, false);
    std::unique_ptr<WinDEFill> clone(fill->Clone());
    if (clone)
        clone->IsEqual(*fill);
    // The two boxes differ, 305 by 8993 and then 64 by 64, so the second call does not just undo
    // the first. The clone is compared before this, while neither fill has been converted.
    fill->ToRelative(CRect(-5, 7, 300, 9000));
    fill->FromRelative(CRect(0, 0, 64, 64));
    Store(*fill, true);
}

// Takes the same course as UseFill, except that the clone is only made, not compared, and the
// clipped render also sets the last flag.
void UseTrans(const uint8_t* data, size_t size)
{
    std::unique_ptr<WinDETrans> trans;
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    try {
        CArchive ar(&file, CArchive::load);
        trans.reset(ReadTransObject(ar));
    } catch (CException* e) {
        e->Delete();
        return;
    }
    if (!trans)
        return;
    QuarnGDI::CLtBitmap bitmap(32, 24, 32);
    trans->Render(&bitmap, false, false, false);
    trans->Render(&bitmap, true, false, false);
    bitmap.SetClipRect(CRect(3, 4, 20, 9));
    trans->Render(&bitmap, false, true, true);
    std::unique_ptr<WinDETrans> clone(trans->Clone());
    trans->ToRelative(CRect(-5, 7, 300, 9000));
    trans->FromRelative(CRect(0, 0, 64, 64));
    Store(*trans, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The selector is not passed on: a first byte of 4 gives 1, and the fill reader starts at the
    // second byte. With nothing after the selector, the reader gets an empty stream.
    switch (data[0] % 3) {
    case 0: UseMesh(data + 1, size - 1); break;
    case 1: UseFill(data + 1, size - 1); break;
    default: UseTrans(data + 1, size - 1); break;
    }
    return 0;
}
