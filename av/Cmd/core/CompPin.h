// A pin of a composite command. The outer side is seen by the commands around
// the composite; the inner side, of the opposite direction, is joined to a
// command inside. A configuration or a data item crosses from one side to the other.
#pragma once

#include "Pin.h"

namespace QuarnAV::Cmd {

class CCompPin;

class CInternalPin : public CPin
{
public:
    CInternalPin(Direction direction, CCompPin* outer);
    // Carries a configuration set inside on to the producer outside.
    void SetConfig(const CConfig* config) override;
    CCompPin* GetCompPin() const { return m_outer; }

private:
    CCompPin* m_outer;
};

class CCompPin : public CPin
{
public:
    CCompPin(Direction direction, CCmd* owner, CRuntimeClass* dataClass = nullptr);
    ~CCompPin() override;

    // A fresh composite pin, owned only when the new owner is a composite.
    CPin* Clone(CCmd* newOwner) const override;
    // Carries a configuration asked of the composite on to the command inside.
    void SetConfig(const CConfig* config) override;

    CInternalPin* GetInner() { return &m_inner; }
    const CInternalPin* GetInner() const { return &m_inner; }

private:
    CInternalPin m_inner;
};

} // namespace QuarnAV::Cmd
