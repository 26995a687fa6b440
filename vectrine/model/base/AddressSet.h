// CAddressSet: a set of addresses for passes over many objects (a selection
// of a million, a marquee): one flat table probed in place, with no heap
// block per entry as a node-based set makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAddressSet
{
public:
    explicit CAddressSet(size_t expected = 0) { Reserve(expected); }

    // Room for this many without growing.
    void Reserve(size_t count)
    {
        if (count * 2 > m_slots.size())
            Grow(count);
    }

    // True when the address was not in the set before.
    bool Insert(const void* p)
    {
        if (p == nullptr) {
            const bool added = !m_null;
            m_null = true;
            return added;
        }
        if ((m_count + 1) * 2 > m_slots.size())
            Grow(m_count + 1);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(p) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == p)
                return false;
            if (m_slots[i] == nullptr) {
                m_slots[i] = p;
                ++m_count;
                return true;
            }
        }
    }

    bool Contains(const void* p) const
    {
        if (p == nullptr)
            return m_null;
        if (m_slots.empty())
            return false;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(p) & mask;; i = (i + 1) & mask) {
            if (m_slots[i] == p)
                return true;
            if (m_slots[i] == nullptr)
                return false;
        }
    }

    size_t Size() const { return m_count + (m_null ? 1 : 0); }
    bool IsEmpty() const { return Size() == 0; }

private:
    static size_t Hash(const void* p)
    {
        uint64_t v = reinterpret_cast<uintptr_t>(p);
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdULL;
        v ^= v >> 33;
        return static_cast<size_t>(v);
    }

    // A power of two at least twice the count, the entries placed again.
    void Grow(size_t count)
    {
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        std::vector<const void*> old;
        old.swap(m_slots);
        m_slots.assign(size, nullptr);
        m_count = 0;
        for (const void* p : old)
            if (p != nullptr)
                Insert(p);
    }

    std::vector<const void*> m_slots;
    size_t m_count { 0 };
    bool m_null { false };
};
