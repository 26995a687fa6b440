// CImageSliceDo: a rectangle the HTML export cuts out as its own image, with
// the rollover states exported for it. It stays an axis-aligned rectangle:
// a transform moves and sizes it but never rotates or shears it.
#pragma once

#include "model/objects/WebDo.h"

class CImageSliceDo : public CWebDo
{
    DECLARE_SERIAL(CImageSliceDo)
public:
    enum { ContextId = 33261 };
    // Rollover state bits; Normal is always exported.
    enum { StateNormal = 1, StateOver = 2, StateDown = 4, StateDownOver = 8 };

    CImageSliceDo() = default;
    // The rectangle with the slice look.
    explicit CImageSliceDo(const CRect& rect);

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }
    CBaseDo* CopyFrom(const CBaseDo& other) override;
    void Transform(const Q2DLtGeneral& t) override;

    int GetRolloverStates() const { return m_states; }
    void SetRolloverStates(int states) { m_states = states | StateNormal; }
    // False for Normal, true for Down.
    bool GetInitialState() const { return m_initialState != 0; }
    void SetInitialState(bool down) { m_initialState = down ? 1 : 0; }

private:
    void ApplySliceLook();
    void SetRect(const CRect& rect);

    int m_states { StateNormal };
    int m_initialState { 0 };
};
