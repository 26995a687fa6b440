// Gives every stroke that uses the brush of an identity a new brush (after
// the user edits a brush). The objects change in place: the caller records
// the undo state before the walk and redraws after it.
#pragma once

#include "model/tables/brushes/ObjectStrokeBrushVisitorBase.h"

#include <Common/CryptoID.h>

class CObjectStrokeBrushUpdateVisitor : public CObjectStrokeBrushVisitorBase
{
public:
    // The brush is borrowed; the strokes take their own references.
    CObjectStrokeBrushUpdateVisitor(const QCCryptoID& id, QuarnGDI::CStroke_Brush* pBrush) : m_id(id), m_pBrush(pBrush) {}

    bool IsChanged() const { return (m_changed & 1) != 0; }

protected:
    void VisitStrokeObject(CFilledDo* pObject, QuarnGDI::CLineStyleStroke* pStyle) override;

private:
    QCCryptoID m_id;
    QuarnGDI::CStroke_Brush* m_pBrush;
    BYTE m_changed { 0 };
};
