// An undoable change to a document. A record knows how to put the document
// back into the state it captured; performing it returns a new record that
// captures the state it replaced, so that one mechanism serves undo and redo.
// Records are never written to a file.
#pragma once

#include <afx.h>

class CBaseDo;
class CSelection;
class CSpread;
class CVectrineDoc;

class CUndoEvent : public CObject
{
public:
    CUndoEvent(CVectrineDoc* pDoc, int spreadIndex);
    CUndoEvent(CVectrineDoc* pDoc, const CSpread* pSpread);
    ~CUndoEvent() override;

    // Takes the selection's document and spread, then records each selected
    // object, first to last.
    virtual void AddSelection(CSelection& selection);
    // Performs the record; the caller deletes it and keeps the record of
    // the opposite change returned (null from the base).
    virtual CUndoEvent* Undo();
    // Records one object; the base records nothing.
    virtual void Add(CBaseDo* pObject);

    CVectrineDoc* GetDocument() const { return m_pDoc; }
    int GetSpreadIndex() const { return m_nSpread; }
    // The spread at the record's index, or null.
    CSpread* GetSpread() const;

protected:
    void Broadcast(unsigned flags, CObject* pHint = nullptr) const;

    CVectrineDoc* m_pDoc;
    int m_nSpread;
};
