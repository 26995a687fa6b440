/*
 * Keeps typed options in a vector sorted by GUID, finds them by binary search and tells observers
 * about changes. Typed reads and writes look the option up, check its class and let the option
 * itself return or store the value. A write that differs raises the change count and calls the
 * observers, highest priority first, with the flags the option has just worked out. The set owns
 * its options but merely borrows its observers, which must stay alive until removed. An id has to
 * be registered before it is used, or calls answer E_NOTIMPL.
 */
#include "export/options/GraphOptions.h"

#include <afx.h>
#include <winerror.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuarnAV {

namespace {

// Packs the 16 bytes of a GUID, in memory order, into four words, lowest byte first. On Windows
// {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}} gives 0x00000001, 0x00030002, 0x07060504 and 0x0B0A0908.
void Words(const GUID* id, ULONG (&words)[4])
{
    unsigned char bytes[16];
    std::memcpy(bytes, &id->Data1, 4);
    std::memcpy(bytes + 4, &id->Data2, 2);
    std::memcpy(bytes + 6, &id->Data3, 2);
    std::memcpy(bytes + 8, id->Data4, 8);
    for (int i = 0; i < 4; ++i)
        words[i] = ULONG(bytes[4 * i]) | ULONG(bytes[4 * i + 1]) << 8 | ULONG(bytes[4 * i + 2]) << 16
            | ULONG(bytes[4 * i + 3]) << 24;
}

} // namespace

// Orders GUIDs by their four words as unsigned numbers. This is not the order of their text form:
// Data3 fills the upper half of the second word and so outweighs Data2. Find and RegisterOption
// both depend on this order, so a change to it must reach them together. Neither pointer may be
// null.
int CompareGUID(const GUID* a, const GUID* b)
{
    ULONG x[4], y[4];
    Words(a, x);
    Words(b, y);
    for (int i = 0; i < 4; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

// Two nulls are equal, and a null differs from any GUID.
bool SafeIsEqualGUID(const GUID* a, const GUID* b)
{
    if (!a || !b)
        return a == b;
    return CompareGUID(a, b) == 0;
}

// Answers the index of the first match or -1. The table must end with an entry whose info is 0;
// that entry is not compared, so a real one needs a nonzero info.
int FindGUIDInfo(const _guidinfo* table, const GUID* id)
{
    for (int i = 0; table[i].info != 0; ++i)
        if (SafeIsEqualGUID(table[i].guid, id))
            return i;
    return -1;
}

// The entries delete their options; the observers are plain pointers and are left alone.
CGraphOptions::~CGraphOptions() = default;

// Needs m_options sorted by CompareGUID with no key twice. The entry found may hold no option
// after DeleteOptions, and the pointer goes stale once a new id is inserted into the vector.
CGraphOptions::Entry* CGraphOptions::Find(const GUID& id)
{
    auto it = std::lower_bound(m_options.begin(), m_options.end(), id,
                               [](const Entry& e, const GUID& key) { return CompareGUID(&e.key, &key) < 0; });
    if (it == m_options.end() || CompareGUID(&it->key, &id) != 0)
        return nullptr;
    return &*it;
}

// Lends the option without giving it away: the pointer is good until the id is registered again or
// its option deleted. An unknown id and an emptied entry give the same answer, E_NOTIMPL.
long CGraphOptions::GetOption(const GUID& id, CGraphOption** option)
{
    if (!option)
        return E_INVALIDARG;
    *option = nullptr;
    Entry* entry = Find(id);
    if (!entry || !entry->option)
        return E_NOTIMPL;
    *option = entry->option.get();
    return S_OK;
}

long CGraphOptions::RegisterOption(const GUID& id, bool removable, CGraphOption** option)
{
    if (!option)
        return E_INVALIDARG;
    // Takes ownership before anything can throw, so a failing insert still frees the option. The
    // caller's pointer is cleared next, as the object is no longer the caller's.
    std::unique_ptr<CGraphOption> owned(*option);
    *option = nullptr;
    // A known id keeps its place in the vector. The old option is destroyed here, and its value is
    // not carried over.
    if (Entry* entry = Find(id)) {
        entry->option = std::move(owned);
        entry->removable = removable;
        return S_OK;
    }
    Entry entry { id, std::move(owned), removable };
    // Finds the first key that is not smaller. Find has ruled out an equal one, so inserting there
    // keeps the order and the keys unique.
    auto it = std::lower_bound(m_options.begin(), m_options.end(), id,
                               [](const Entry& e, const GUID& key) { return CompareGUID(&e.key, &key) < 0; });
    m_options.insert(it, std::move(entry));
    return S_OK;
}

// Empties entries but leaves their ids in place, so a later RegisterOption fills the same slot
// again. Observers are not told and the change count stays.
long CGraphOptions::DeleteOptions(bool removableOnly)
{
    for (Entry& entry : m_options)
        if (!removableOnly || entry.removable)
            entry.option.reset();
    return S_OK;
}

long CGraphOptions::AddObserver(CGraphOptionsEvents* observer)
{
    if (!observer)
        return E_INVALIDARG;
    const int priority = observer->GetObserverPriority();
    // Stops at the first observer of lower priority, so equals keep the order in which they were
    // added. With 9, 5, 5, 1 in the list, a new 5 goes just before the 1.
    auto it = std::find_if(m_observers.begin(), m_observers.end(),
                           [&](CGraphOptionsEvents* o) { return o->GetObserverPriority() < priority; });
    m_observers.insert(it, observer);
    return S_OK;
}

// Takes out the first occurrence; an observer added twice remains once.
long CGraphOptions::RemoveObserver(CGraphOptionsEvents* observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end())
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    m_observers.erase(it);
    return S_OK;
}

long CGraphOptions::GetOptionType(const GUID& id, OptionType& type)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    type = option->GetType();
    return S_OK;
}

long CGraphOptions::IsReadOnly(const GUID& id, bool& readOnly)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    readOnly = option->IsReadOnly();
    return S_OK;
}

long CGraphOptions::SetReadOnly(const GUID& id, bool readOnly)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    option->SetReadOnly(readOnly);
    return S_OK;
}

// The cast accepts derived kinds too, so a CDXGraphOptionFrameRate is read as a
// CGraphOptionDouble. On failure of the lookup or the cast, value is left as it was.
template <class Option, class Value>
long CGraphOptions::GetTyped(const GUID& id, Value& value)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    auto* typed = dynamic_cast<Option*>(option);
    if (!typed)
        return DISP_E_TYPEMISMATCH;
    return typed->Get(id, value);
}

// Common path of the Set overloads. The result may be an observer's answer, so a failure code does
// not prove that the value was refused: it may already be stored.
template <class Option, class Value, class Compare>
long CGraphOptions::SetTyped(const GUID& id, const Value& value, Compare equal)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    auto* typed = dynamic_cast<Option*>(option);
    if (!typed)
        return DISP_E_TYPEMISMATCH;
    // An equal value ends here, before the option's flags, the change count or the observers are
    // touched.
    if (equal(typed))
        return S_OK;
    // Counts the option Set calls in progress. It is a counter and not a flag, since an option may
    // set another one of the same set in turn. It is lowered on both ways out, and before the
    // observers run.
    ++m_inSet;
    long result = S_OK;
    try {
        result = typed->Set(id, value);
    } catch (...) {
        --m_inSet;
        throw;
    }
    --m_inSet;
    // An option that refused the value kept its old one: nothing changed, so
    // nothing is counted and nobody is told.
    if (FAILED(result))
        return result;
    return OptionChanged(option);
}

long CGraphOptions::OptionChanged(CGraphOption* option)
{
    if (!option)
        return E_INVALIDARG;
    ++m_changeCount;
    // Both flags are read before the loop because an observer may set this option again, or
    // replace it, while being told.
    const bool send = option->IsSendOptionsChanged();
    const bool rebuild = option->IsRebuildGraph();
    long result = 0;
    // Observers may add or remove themselves while being told.
    const std::vector<CGraphOptionsEvents*> observers = m_observers;
    // Observers are called even when both flags are false. The last nonzero answer becomes the
    // result, and a negative answer or 2 ends the round: answers 1, 0, 2 give 2, and a fourth
    // observer is not called. One removed during the round is still in the copy, so it must live
    // until the round ends.
    for (CGraphOptionsEvents* observer : observers) {
        const long answer = observer->OnOptionChanged(send, rebuild);
        if (answer != 0)
            result = answer;
        if (answer < 0 || answer == 2)
            break;
    }
    return result;
}

long CGraphOptions::Get(const GUID& id, SIZE& value)
{
    return GetTyped<CGraphOptionSize>(id, value);
}

long CGraphOptions::Get(const GUID& id, double& value)
{
    return GetTyped<CGraphOptionDouble>(id, value);
}

long CGraphOptions::Get(const GUID& id, long& value)
{
    return GetTyped<CGraphOptionLong>(id, value);
}

long CGraphOptions::Get(const GUID& id, CString& value)
{
    return GetTyped<CGraphOptionString>(id, value);
}

long CGraphOptions::Get(const GUID& id, bool& value)
{
    return GetTyped<CGraphOptionBool>(id, value);
}

long CGraphOptions::GetRange(const GUID& id, double& minimum, double& maximum, double& fallback)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    auto* typed = dynamic_cast<CGraphOptionDouble*>(option);
    return typed ? typed->GetRange(id, minimum, maximum, fallback) : DISP_E_TYPEMISMATCH;
}

long CGraphOptions::GetRange(const GUID& id, long& minimum, long& maximum, long& step, long& fallback)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    auto* typed = dynamic_cast<CGraphOptionLong*>(option);
    return typed ? typed->GetRange(id, minimum, maximum, step, fallback) : DISP_E_TYPEMISMATCH;
}

namespace {

// Hands the caller's list straight to the option. Some kinds append, as the frame resample type
// does, and others clear it first, as the audio channels do, so pass an empty list for the same
// result.
template <class Option, class List>
long ListOf(CGraphOption* option, const GUID& id, List& list)
{
    auto* typed = dynamic_cast<Option*>(option);
    return typed ? typed->GetList(id, list) : DISP_E_TYPEMISMATCH;
}

} // namespace

long CGraphOptions::GetList(const GUID& id, CList<double, double>& list)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    return FAILED(hr) ? hr : ListOf<CGraphOptionDouble>(option, id, list);
}

long CGraphOptions::GetList(const GUID& id, CList<SIZE, const SIZE&>& list)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    return FAILED(hr) ? hr : ListOf<CGraphOptionSize>(option, id, list);
}

long CGraphOptions::GetList(const GUID& id, CStringList& list)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    return FAILED(hr) ? hr : ListOf<CGraphOptionString>(option, id, list);
}

long CGraphOptions::GetList(const GUID& id, CList<long, long>& list)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    return FAILED(hr) ? hr : ListOf<CGraphOptionLong>(option, id, list);
}

// Goes straight to the option without SetTyped, so it neither raises the change count nor tells
// the observers.
long CGraphOptions::SetList(const GUID& id, const CStringList& list)
{
    CGraphOption* option = nullptr;
    const long hr = GetOption(id, &option);
    if (FAILED(hr))
        return hr;
    auto* typed = dynamic_cast<CGraphOptionString*>(option);
    return typed ? typed->SetList(id, list) : DISP_E_TYPEMISMATCH;
}

long CGraphOptions::Set(const GUID& id, const SIZE& value)
{
    // If the current value cannot be read, the test is false and the write goes ahead; the other
    // overloads do the same.
    return SetTyped<CGraphOptionSize>(id, value, [&](CGraphOptionSize* o) {
        SIZE current {};
        return SUCCEEDED(o->Get(id, current)) && current.cx == value.cx && current.cy == value.cy;
    });
}

long CGraphOptions::Set(const GUID& id, double value)
{
    return SetTyped<CGraphOptionDouble>(id, value, [&](CGraphOptionDouble* o) {
        double current = 0.0;
        // Exact, like the option's own test. A NaN equals nothing, so writing one counts as a
        // change each time.
        return SUCCEEDED(o->Get(id, current)) && current == value;
    });
}

long CGraphOptions::Set(const GUID& id, long value)
{
    return SetTyped<CGraphOptionLong>(id, value, [&](CGraphOptionLong* o) {
        long current = 0;
        return SUCCEEDED(o->Get(id, current)) && current == value;
    });
}

long CGraphOptions::Set(const GUID& id, const wchar_t* value)
{
    // Replaces a null before the comparison, which needs a real string.
    const wchar_t* text = value ? value : L"";
    return SetTyped<CGraphOptionString>(id, text, [&](CGraphOptionString* o) {
        CString current;
        return SUCCEEDED(o->Get(id, current)) && current.Compare(text) == 0;
    });
}

long CGraphOptions::Set(const GUID& id, bool value)
{
    return SetTyped<CGraphOptionBool>(id, value, [&](CGraphOptionBool* o) {
        bool current = false;
        return SUCCEEDED(o->Get(id, current)) && current == value;
    });
}

} // namespace QuarnAV
