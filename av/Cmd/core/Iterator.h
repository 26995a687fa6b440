// The base of the graph walks: the command a walk stands on, null once it is over.
#pragma once

namespace QuarnAV {

template <class Item, class Base>
class CIterator
{
public:
    explicit CIterator(Item* first = nullptr) : m_current(first) {}
    virtual ~CIterator() = default;

    virtual void Next() = 0;
    virtual bool IsDone() const { return m_current == nullptr; }
    virtual Item* Current() const { return m_current; }

protected:
    Item* m_current;
};

} // namespace QuarnAV
