// A paddock: the sheds of one field, stacked along it (the farm owns them).
#pragma once

#include <QUI/Dock/DockForward.h>

#include <afxwin.h>

#include <memory>
#include <vector>

namespace QUI::Dock {

class Paddock
{
public:
    explicit Paddock(Field* pField) : m_pField(pField) {}
    virtual ~Paddock();
    Paddock(const Paddock&) = delete;
    Paddock& operator=(const Paddock&) = delete;

    // Takes the shed, before pSuccessor (at the end when null), with its
    // extent along the paddock and its width.
    void AddChild(Shed* pShed, Shed* pSuccessor, CSize size, bool update);
    // Gives the shed back to the caller (its window stays).
    Shed* RemoveChild(Shed* pShed);
    const std::vector<Shed*>& GetChildren() const { return m_sheds; }
    Field* GetField() const { return m_pField; }

private:
    Field* m_pField;
    std::vector<Shed*> m_sheds;
};

} // namespace QUI::Dock
