// The option set of one export or capture: typed options addressed by GUID.
// The user interface's pages read and write it and observe it; exporters and
// capture graphs consult it when they build their graphs. A Set that changes
// nothing tells nobody; every real change is counted and reaches each
// observer with what it requires (telling, rebuilding).
#pragma once

#include "export/options/GraphOption.h"

#include <Kernel/RefCount.h>

#include <memory>
#include <vector>

namespace QuarnAV {

class CGraphOptionsEvents
{
public:
    virtual ~CGraphOptionsEvents() = default;
    // Observers of higher priority are told first.
    virtual int GetObserverPriority() { return 0; }
    virtual long OnOptionChanged(bool /*sendOptionsChanged*/, bool /*rebuildGraph*/) { return 0; }
};

class CGraphOptions : public Kernel::CRefCount
{
public:
    using OptionType = GraphOptionType;

    CGraphOptions() = default;
    ~CGraphOptions() override;
    CGraphOptions(const CGraphOptions&) = delete;
    CGraphOptions& operator=(const CGraphOptions&) = delete;

    virtual bool IsInSet() const { return m_inSet > 0; }
    virtual ULONG GetChangeCount() const { return m_changeCount; }
    virtual long GetOptionType(const GUID& id, OptionType& type);
    virtual long IsReadOnly(const GUID& id, bool& readOnly);
    virtual long SetReadOnly(const GUID& id, bool readOnly);

    virtual long Get(const GUID& id, SIZE& value);
    virtual long Get(const GUID& id, double& value);
    virtual long Get(const GUID& id, long& value);
    virtual long Get(const GUID& id, CString& value);
    virtual long Get(const GUID& id, bool& value);
    virtual long GetRange(const GUID& id, double& minimum, double& maximum, double& fallback);
    virtual long GetRange(const GUID& id, long& minimum, long& maximum, long& step, long& fallback);
    virtual long GetList(const GUID& id, CList<double, double>& list);
    virtual long GetList(const GUID& id, CList<SIZE, const SIZE&>& list);
    virtual long GetList(const GUID& id, CStringList& list);
    virtual long GetList(const GUID& id, CList<long, long>& list);

    virtual long Set(const GUID& id, const SIZE& value);
    virtual long Set(const GUID& id, double value);
    virtual long Set(const GUID& id, long value);
    virtual long Set(const GUID& id, const wchar_t* value);
    virtual long Set(const GUID& id, bool value);
    virtual long SetList(const GUID& id, const CStringList& list);

    // Takes the option over (and nulls the caller's pointer); a GUID
    // registered again replaces the option it had.
    virtual long RegisterOption(const GUID& id, bool removable, CGraphOption** option);
    // Destroys every option, or only the removable ones; their GUIDs then
    // answer E_NOTIMPL until registered again.
    virtual long DeleteOptions(bool removableOnly);
    virtual long AddObserver(CGraphOptionsEvents* observer);
    virtual long RemoveObserver(CGraphOptionsEvents* observer);

    // The option registered under the GUID, or E_NOTIMPL.
    long GetOption(const GUID& id, CGraphOption** option);

private:
    struct Entry
    {
        GUID key;
        std::unique_ptr<CGraphOption> option;
        bool removable { true };
    };

    Entry* Find(const GUID& id);
    template <class Option, class Value>
    long GetTyped(const GUID& id, Value& value);
    template <class Option, class Value, class Compare>
    long SetTyped(const GUID& id, const Value& value, Compare equal);
    long OptionChanged(CGraphOption* option);

    // Sorted by CompareGUID.
    std::vector<Entry> m_options;
    LONG m_inSet { 0 };
    std::vector<CGraphOptionsEvents*> m_observers;
    ULONG m_changeCount { 0 };
};

// Orders GUIDs as four 32-bit words in memory order: -1, 0 or 1.
int CompareGUID(const GUID* a, const GUID* b);
// Null only equals null.
bool SafeIsEqualGUID(const GUID* a, const GUID* b);

struct _guidinfo
{
    const GUID* guid;
    ULONG_PTR info;
};
// The index of the entry naming the GUID, or -1 at the entry whose info is 0.
int FindGUIDInfo(const _guidinfo* table, const GUID* id);

} // namespace QuarnAV
