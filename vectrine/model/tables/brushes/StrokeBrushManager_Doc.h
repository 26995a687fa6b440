// The brushes a document's strokes use, keyed by identity. Strokes share the
// table's brush; the table is saved with the document, holding only the
// brushes that the document's objects use.
#pragma once

#include <Common/CryptoObjectManager.h>

#include <QuarnGDI/QuarnGDIForward.h>

class CVectrineDoc;

class StrokeBrushManager_Doc : public QCCryptoObjectManager
{
public:
    StrokeBrushManager_Doc() = default;
    // The brushes no longer name this table as theirs.
    ~StrokeBrushManager_Doc() override;

    // Keeps the brush unless one of its identity is kept already (true
    // then as well); false for null.
    bool Add(QCCryptoObject* pBrush) override;
    // Forgets the brush only when nothing but the table holds it; false when
    // the identity is not kept.
    bool Remove(const QCCryptoID& id) override;

    QuarnGDI::CStroke_Brush* GetBrush(const QCCryptoID& id) const;
    // Takes the brush the table keeps under its identity, adding it first
    // when there is none yet; null for null.
    QuarnGDI::CStroke_Brush* Share(QuarnGDI::CStroke_Brush* pBrush);

    // Empties the table; its brushes no longer name it.
    void RemoveAll();
    // Every stroke of the document takes the table's brush of its brush's
    // identity; a brush the table lacks joins it. Run once the objects are
    // read.
    void ShareStrokes(CVectrineDoc* pDoc);

    // Storing: the brushes the document's objects use (the document the
    // archive belongs to). Loading: the brushes join the table; a newer
    // schema than written is refused.
    void Serialize(CArchive& ar) override;
    // The same, with the document given.
    void Serialize(CArchive& ar, CVectrineDoc* pDoc);
};
