// Writes one record of each QuickShape kind and class into the folder
// given: at the defaults, and with every handle at its maximum.
#include "model/objects/quickshapes/QsGroup1Do.h"
#include "model/objects/quickshapes/QsGroup2Do.h"
#include "model/objects/quickshapes/QsGroup3Do.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <afx.h>

#include <cstdio>
#include <string>

namespace {

// Builds shapes and turns each into a record file. The loops in main run over four classes, 37
// kinds and two handle settings, and hand each finished shape to Write, which serializes it into
// memory and then copies that buffer to disk. A failed file does not stop the run but makes the
// exit code 1; a missing folder argument gives 2.
bool Write(const std::string& path, CBaseDo* pObject)
{
    CMemFile mem;
    {
        // The archive and its pointer maps must be gone before the buffer is taken from the memory
        // file, hence the inner scope.
        CArchive ar(&mem, CArchive::store);
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
        ar.Close();
    }
    // The length is read before Detach gives up the buffer, which from then on must be freed here,
    // whether or not the file opens.
    const ULONGLONG size = mem.GetLength();
    BYTE* pBytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(pBytes, 1, static_cast<size_t>(size), f) == size;
    // Closing flushes buffered bytes and can fail by itself, so fclose stands before ok and runs
    // even after a short write.
    if (f != nullptr)
        ok = std::fclose(f) == 0 && ok;
    free(pBytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CRuntimeClass* const classes[] = { RUNTIME_CLASS(CQShapeDo), RUNTIME_CLASS(CQsGroup1Do), RUNTIME_CLASS(CQsGroup2Do),
                                       RUNTIME_CLASS(CQsGroup3Do) };
    bool ok = true;
    int written = 0;
    for (CRuntimeClass* pClass : classes) {
        for (int kind = 0; kind <= 36; ++kind) {
            for (int extreme = 0; extreme < 2; ++extreme) {
                CBaseDoPtr object = static_cast<CBaseDo*>(pClass->CreateObject());
                auto* pShape = static_cast<CQShapeDo*>(object.Get());
                pShape->SetKind(kind);
                // The height grows with the kind, from 36000 at kind 0 to 72000 at kind 36, where
                // the bounds are square.
                pShape->SetBounds(CRect(0, 0, 72000, 36000 + kind * 1000));
                if (extreme != 0)
                    for (int i = 0; i < pShape->GetHandleCount(); ++i)
                        pShape->SetHandleValue(i, pShape->GetHandleMax(i));
                pShape->SetFill(QuarnGDI::CFillSolid(RGB(200, 100, 0)), false, true);
                pShape->SetLineStyle(QuarnGDI::CLineStyleSolid(700), QuarnGDI::CLineStyle::MaskAll);
                pShape->Transform(Q2DLtGeneral(CPoint(0, 0), Q2DLtRotate(1000 * kind)));
                // A name looks like CQsGroup1Do-12-max.rec, so no two combinations share a file.
                const std::string name = folder + "/" + pClass->m_lpszClassName + "-" + std::to_string(kind) +
                                         (extreme != 0 ? "-max" : "") + ".rec";
                ok = Write(name, pShape) && ok;
                // Attempts are counted, failed ones too: 4 * 37 * 2 = 296.
                ++written;
            }
        }
    }
    std::printf("%d records\n", written);
    return ok ? 0 : 1;
}
