// The record the envelope wizard's pages share: whether the selection is
// enveloped or some new text, that text, and the envelope style chosen.
#pragma once

#include <afxstr.h>

class CEnvelopeDo;
class CSelection;

class CEnvelopeWizardInfo
{
public:
    // Style -1 removes the envelope.
    enum { StyleRemove = -1 };

    explicit CEnvelopeWizardInfo(CSelection* pSelection);

    // The selected envelope when the selection is one, else null.
    CEnvelopeDo* GetSelectedEnvelope() const;

    CSelection* m_pSelection { nullptr };
    int m_useSelection { 0 };
    CString m_text;
    int m_style { 0 };
    int m_useNextTime { 1 };
};
