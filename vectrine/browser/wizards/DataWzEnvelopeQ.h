// The data wizard's envelope question: six envelope buttons (the first for
// no envelope) and, when the question covers the text after it, the line of
// text to put into the envelope.
#pragma once

#include "browser/wizards/DataWizard.h"

class CDataWzEnvelopeQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzEnvelopeQ)
public:
    CDataWzEnvelopeQ();

    BOOL OnSetActive() override;
    void ChooseRandomAnswer() override;

    static const int kChoices = 6;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void SetEnvelopes();
    void Choose(int index);

    // -1 for no envelope, else an entry of the default envelope styles.
    int m_envelopes[kChoices] {};
};
