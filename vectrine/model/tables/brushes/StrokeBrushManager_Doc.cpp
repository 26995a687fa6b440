/*
 * Lets the strokes of a document share one brush object per identity, and stores the brushes in
 * use. On loading, Serialize must fill the table before ShareStrokes walks the objects, because
 * the first brush kept under an identity wins and later ones are ignored. A brush that Add takes
 * in points back to the table, and that pointer is cleared when the table lets the brush go.
 */
#include "model/tables/brushes/StrokeBrushManager_Doc.h"

#include "model/document/VectrineDoc.h"
#include "model/tables/brushes/ObjectStrokeBrushIDVisitor.h"
#include "model/tables/brushes/ObjectStrokeBrushVisitorBase.h"

#include <Common/FF.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/lines/Stroke_Brush.h>

#include <afx.h>

#include <vector>

namespace {

// The table's only layout so far.
constexpr int kSchema = 0;
// Each brush takes at least an object tag and its class or back reference.
constexpr ULONGLONG kLeastBrushBytes = 2;

// Passes each stroke's brush through Share and gives the stroke the result. The table is held by
// reference and must outlive the walk.
class CShareStrokesVisitor : public CObjectStrokeBrushVisitorBase
{
public:
    explicit CShareStrokesVisitor(StrokeBrushManager_Doc& table) : m_table(table) {}

protected:
    void VisitStrokeObject(CFilledDo*, QuarnGDI::CLineStyleStroke* pStyle) override
    {
        QuarnGDI::CStroke& stroke = pStyle->GetStroke();
        if (QuarnGDI::CStroke_Brush* pBrush = stroke.GetBrush())
            stroke.SetBrush(m_table.Share(pBrush));
    }

private:
    StrokeBrushManager_Doc& m_table;
};

} // namespace

StrokeBrushManager_Doc::~StrokeBrushManager_Doc()
{
    // Strokes may hold a brush longer than the table lives, and its pointer back to the table
    // would then dangle.
    RemoveAll();
}

bool StrokeBrushManager_Doc::Add(QCCryptoObject* pBrush)
{
    if (pBrush == nullptr)
        return false;
    if (Get(pBrush->GetID()) != nullptr)
        return true;
    m_objects.try_emplace(pBrush->GetID(), pBrush);
    pBrush->SetManager(this);
    return true;
}

bool StrokeBrushManager_Doc::Remove(const QCCryptoID& id)
{
    const auto found = m_objects.find(id);
    if (found == m_objects.end() || !found->second)
        return false;
    // A brush that strokes still hold stays.
    if (found->second->GetRefCount() <= 1) {
        // Comes before the erase, which may drop the last reference and destroy the brush.
        found->second->SetManager(nullptr);
        m_objects.erase(found);
    }
    // Also reached when the brush stays: true means that the identity was found, not that the
    // brush has gone.
    return true;
}

QuarnGDI::CStroke_Brush* StrokeBrushManager_Doc::GetBrush(const QCCryptoID& id) const
{
    return dynamic_cast<QuarnGDI::CStroke_Brush*>(Get(id));
}

QuarnGDI::CStroke_Brush* StrokeBrushManager_Doc::Share(QuarnGDI::CStroke_Brush* pBrush)
{
    if (pBrush == nullptr)
        return nullptr;
    if (QuarnGDI::CStroke_Brush* pKept = GetBrush(pBrush->GetID()))
        return pKept;
    // Another kind of object under the brush's identity is no brush to share.
    if (Get(pBrush->GetID()) != nullptr)
        return pBrush;
    Add(pBrush);
    return pBrush;
}

void StrokeBrushManager_Doc::RemoveAll()
{
    // A brush that names another manager by now keeps that pointer.
    for (auto& entry : m_objects)
        if (entry.second && entry.second->GetManager() == this)
            entry.second->SetManager(nullptr);
    m_objects.clear();
}

void StrokeBrushManager_Doc::ShareStrokes(CVectrineDoc* pDoc)
{
    if (pDoc == nullptr)
        return;
    CShareStrokesVisitor share(*this);
    share.VisitDocument(pDoc);
}

void StrokeBrushManager_Doc::Serialize(CArchive& ar)
{
    // Without a Vectrine document the cast gives null; storing then finds no brush in use and
    // writes a count of 0.
    Serialize(ar, dynamic_cast<CVectrineDoc*>(ar.m_pDocument));
}

void StrokeBrushManager_Doc::Serialize(CArchive& ar, CVectrineDoc* pDoc)
{
    QCFF::SerializeSchema(ar, kSchema, kSchema);
    if (ar.IsStoring()) {
        CObjectStrokeBrushIDVisitor used;
        if (pDoc != nullptr)
            used.VisitDocument(pDoc);
        // Gathered first, because the count has to precede the brushes in the archive.
        std::vector<QuarnGDI::CStroke_Brush*> brushes;
        for (const auto& entry : m_objects) {
            auto* pBrush = dynamic_cast<QuarnGDI::CStroke_Brush*>(entry.second.Get());
            if (pBrush != nullptr && used.Contains(entry.first))
                brushes.push_back(pBrush);
        }
        int count = static_cast<int>(brushes.size());
        QCFF::SerializeAsDWord(ar, count);
        for (QuarnGDI::CStroke_Brush* pBrush : brushes)
            ar.WriteObject(pBrush);
        return;
    }
    int count = 0;
    QCFF::SerializeAsDWord(ar, count);
    // If at most 100 bytes remain, no more than 50 brushes can follow, so a count of 51 throws
    // before any brush is read.
    if (count < 0 || ULONGLONG(count) > ar.GetAvailableBound() / kLeastBrushBytes)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    for (int i = 0; i < count; ++i) {
        // ReadObject is told which class to expect, and the cast relies on that.
        Kernel::CPtr<QuarnGDI::CStroke_Brush> brush(
            static_cast<QuarnGDI::CStroke_Brush*>(ar.ReadObject(QuarnGDI::CStroke_Brush::GetThisClass())));
        if (!brush)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        Add(brush.Get());
    }
}
