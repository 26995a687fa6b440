// Brackets a structural change of the document: one command group, opened
// with DocHint::BeginChange and closed after DocHint::EndChange.
#pragma once

class CVectrineDoc;

class CDocChangeScope
{
public:
    explicit CDocChangeScope(CVectrineDoc& doc);
    ~CDocChangeScope();
    CDocChangeScope(const CDocChangeScope&) = delete;
    CDocChangeScope& operator=(const CDocChangeScope&) = delete;

private:
    CVectrineDoc& m_doc;
};
