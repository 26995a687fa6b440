// CUndoStack: an older container of undo records that documents of earlier
// versions wrote. It holds two lists of records and is read and written as
// its schema number alone; the command stack has taken over its work.
#pragma once

#include "model/base/KPtrArray.h"

#include <afx.h>

class CUndoEvent;

class CUndoStack : public CObject
{
    DECLARE_SERIAL(CUndoStack)
public:
    enum { kSchema = 11, kLevels = 8 };

    CUndoStack() = default;
    ~CUndoStack() override;

    // Writes or reads the schema number; nothing else is stored.
    void Serialize(CArchive& ar) override;

    CKPtrArray<CUndoEvent>& GetUndoList() { return m_undo; }
    CKPtrArray<CUndoEvent>& GetRedoList() { return m_redo; }
    int GetLevels() const { return m_nLevels; }

private:
    CKPtrArray<CUndoEvent> m_undo;
    CKPtrArray<CUndoEvent> m_redo;
    int m_nLevels { kLevels };
    int m_nUndoCount { 0 };
    int m_nRedoCount { 0 };
};
