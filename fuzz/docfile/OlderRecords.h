// A drawing whose objects were stored by older versions of the program: an
// envelope whose shape is the older 13-point envelope (schema 12), and
// pictures whose outlines are older curve lists in 1/1440 inch (schemas 12
// and 13). The writers store those forms under the objects' own class names,
// so the drawing reads as one the older program saved. The document reader's
// tests open it, and it seeds the document fuzzer.
#pragma once

#include "model/base/ArrayPoint.h"
#include "model/base/Curve.h"
#include "model/base/LtGeneral.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/OldEnvelope.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/pictures/DIBitmap.h"

#include <Common/FF.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <cstring>
#include <string>
#include <vector>

namespace OlderRecords {

// Stores an envelope as schema 12 did: the container, the older envelope
// (bounds 0..100 in 1/1440 inch, top side lifted by 30), the transform and
// the style index.
class COlderEnvelopeWriter : public CEnvelopeDo
{
public:
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CEnvelopeDo); }
    void Serialize(CArchive& ar) override
    {
        CEnvelope older;
        older.SetBounds(CRect(0, 0, 100, 100));
        older.GetCurves().GetAt(0)->MovePoint(1, 33, -30);
        older.BuildEdges();
        const Q2DLtGeneral transform;
        ar << 12;
        CContainerDo::Serialize(ar);
        ar << static_cast<CObject*>(&older);
        QCFF::Serialize(ar, const_cast<CObject&>(static_cast<const CObject&>(transform)));
        ar << static_cast<WORD>(1);
    }
};

// Stores a picture as schema 12 or 13 did: the outline a closed curve of
// 120 x 60 (1/1440 inch) with a curved top; schema 13 adds option 7.
class COlderPictureWriter : public CBitmapDo
{
public:
    explicit COlderPictureWriter(int schema) : m_schema(schema) {}
    CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CBitmapDo); }
    void Serialize(CArchive& ar) override
    {
        CLtGeneral transform;
        CArrayPoint points;
        for (const CPoint& p : { CPoint(0, 0), CPoint(100, 0), CPoint(100, 40), CPoint(0, 40) })
            points.Add(p);
        CCurveList outline;
        auto* curve = new CCurve;
        curve->MoveTo(0, 0);
        curve->CurveTo(CPoint(40, -20), CPoint(80, -20), CPoint(120, 0), 1, 1);
        curve->LineTo(120, 60);
        curve->LineTo(0, 60);
        curve->Close();
        outline.Add(curve);
        ar << m_schema;
        CBaseDo::Serialize(ar);
        ar << static_cast<CObject*>(const_cast<CDIBitmap*>(&GetPicture()));
        if (m_schema == 12) {
            ar << 0 << 0 << 4 << 2;
            transform.Serialize(ar);
            points.Serialize(ar);
        } else {
            transform.Serialize(ar);
        }
        outline.Serialize(ar);
        if (m_schema == 13)
            ar << static_cast<WORD>(7);
    }

private:
    int m_schema;
};

// A 4 x 2 pixel 24-bit picture.
inline void SmallPicture(CDIBitmap& picture)
{
    std::vector<BYTE> dib(40 + 24);
    const DWORD header[] = { 40, 4, 2 };
    std::memcpy(dib.data(), header, sizeof header);
    dib[12] = 1;   // planes
    dib[14] = 24;  // bits per pixel
    for (int i = 0; i < 24; ++i)
        dib[40 + i] = static_cast<BYTE>(i * 9);
    picture.LoadFromPacked(dib.data(), dib.size());
    picture.m_rect = RECT { 0, 0, 4, 2 };
}

// Saves the drawing at path (the program's form of a path).
inline bool SaveOlderRecords(const std::wstring& path)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(72000, 36000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);

    Kernel::CPtr<COlderEnvelopeWriter> envelope = new COlderEnvelopeWriter;
    Q2DCurve box;
    box.AddRect(CRect(0, 0, 5000, 5000));
    Kernel::CPtr<CPolyCurveDo> child = new CPolyCurveDo(box);
    child->SetFill(QuarnGDI::CFillSolid(RGB(200, 40, 40)), false, true);
    envelope->Add(child.Get());
    envelope->OnChildrenChanged();
    spread->AddObject(envelope.Get());

    for (int schema : { 12, 13 }) {
        Kernel::CPtr<COlderPictureWriter> picture = new COlderPictureWriter(schema);
        CDIBitmap small;
        SmallPicture(small);
        picture->SetPicture(small, false);
        spread->AddObject(picture.Get());
    }
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}

} // namespace OlderRecords
