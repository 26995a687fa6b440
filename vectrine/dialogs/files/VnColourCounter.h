// The colours a document's printed sheets use: every sheet of an imposition
// drawn at one pixel per 1000 document units through the counting draw mode.
#pragma once

#include <QuarnUiGdi/ColourCounter.h>

class CVectrineDoc;

class CVnColourCounter : public QuarnUiGdi::CColourCounter
{
public:
    explicit CVnColourCounter(CVectrineDoc& doc) : m_doc(doc) {}
    ~CVnColourCounter() override = default;

    int Count(const QuarnUiGdi::CImposition& imposition, bool findDarkest) override;

private:
    CVectrineDoc& m_doc;
};
