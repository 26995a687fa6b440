// The colour-management side of a document: its second base class.
#pragma once

class CColourManagement
{
public:
    CColourManagement() = default;
    CColourManagement(const CColourManagement&) = delete;
    CColourManagement& operator=(const CColourManagement&) = delete;
    virtual ~CColourManagement() = default;
};
