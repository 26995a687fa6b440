// The typed values of export and capture option sets. Besides its value, an
// option remembers what its last change requires of the set: telling the
// set's observers, rebuilding the graph; and whether it may change at all.
// Options of the device layer derive from these and add ranges and lists.
#pragma once

#include "export/options/GraphOptionType.h"

#include <afxcoll.h>
#include <afxstr.h>
#include <afxtempl.h>
#include <windef.h>

namespace QuarnAV {

// Base of the typed kinds. It has no Get or Set of its own because their value types differ, so
// the set casts to the typed class first. A Set in a derived class has to call SetFlags, or the
// set would pass on the flags of an earlier write.
class CGraphOption
{
public:
    CGraphOption(GraphOptionType type, bool notifyOnChange, bool rebuildOnChange)
        : m_type(type), m_notifyOnChange(notifyOnChange), m_rebuildOnChange(rebuildOnChange)
    {
    }
    // Virtual because the set deletes its options through a pointer to this class.
    virtual ~CGraphOption() = default;

    virtual GraphOptionType GetType() const { return m_type; }
    // Speaks of the last Set alone; changes are not added up.
    virtual bool IsSendOptionsChanged() const { return m_notify; }
    virtual bool IsRebuildGraph() const { return m_rebuild; }
    // Holds until the next Set that reaches the option, which works both flags out again.
    virtual void SetSendOptionsChanged(bool notify) { m_notify = notify; }
    virtual void SetRebuildGraph(bool rebuild) { m_rebuild = rebuild; }
    virtual bool IsReadOnly() const { return m_readOnly; }
    virtual void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    // What a change (or no change) requires, by this option's defaults.
    void SetFlags(bool changed)
    {
        // An option built with (false, true) that goes from false to true gets notify false and
        // rebuild true. Setting true on it once more clears both, since nothing changed.
        m_notify = changed && m_notifyOnChange;
        m_rebuild = changed && m_rebuildOnChange;
    }

private:
    // Reported by GetType; the typed calls of the set go by the class of the object instead.
    GraphOptionType m_type;
    // This flag and the next are the standing defaults, fixed at construction. They say what a
    // change would require, while the two after them say what the last write did require.
    bool m_notifyOnChange;
    bool m_rebuildOnChange;
    bool m_notify { false };
    bool m_rebuild { false };
    bool m_readOnly { false };
};

class CGraphOptionBool : public CGraphOption
{
public:
    explicit CGraphOptionBool(bool notifyOnChange = false, bool rebuildOnChange = false)
        : CGraphOption(GraphOption_Bool, notifyOnChange, rebuildOnChange)
    {
    }
    virtual long Get(const GUID& id, bool& value);
    virtual long Set(const GUID& id, bool value);

private:
    bool m_value { false };
};

class CGraphOptionString : public CGraphOption
{
public:
    explicit CGraphOptionString(bool notifyOnChange = false, bool rebuildOnChange = false)
        : CGraphOption(GraphOption_String, notifyOnChange, rebuildOnChange)
    {
    }
    // Answers E_OUTOFMEMORY when the copy fails, so no MFC exception reaches the caller.
    virtual long Get(const GUID& id, CString& value);
    // A null text counts as empty.
    virtual long Set(const GUID& id, const wchar_t* value);
    virtual long GetList(const GUID& id, CStringList& list);
    virtual long SetList(const GUID& id, const CStringList& list);

private:
    CString m_value;
};

class CGraphOptionLong : public CGraphOption
{
public:
    explicit CGraphOptionLong(bool notifyOnChange = false, bool rebuildOnChange = false)
        : CGraphOption(GraphOption_Long, notifyOnChange, rebuildOnChange)
    {
    }
    // Virtual, as the set reads and writes through these calls and not through the field: a
    // derived kind such as the Dynamic audio ones can take its value from elsewhere.
    virtual long Get(const GUID& id, long& value);
    virtual long Set(const GUID& id, long value);
    virtual long GetRange(const GUID& id, long& minimum, long& maximum, long& step, long& fallback);
    // Whether the values are appended or replace the list's content is up to the overriding kind.
    virtual long GetList(const GUID& id, CList<long, long>& list);

private:
    LONG m_value { 0 };
};

class CGraphOptionDouble : public CGraphOption
{
public:
    explicit CGraphOptionDouble(bool notifyOnChange = false, bool rebuildOnChange = false)
        : CGraphOption(GraphOption_Double, notifyOnChange, rebuildOnChange)
    {
    }
    virtual long Get(const GUID& id, double& value);
    virtual long Set(const GUID& id, double value);
    virtual long GetRange(const GUID& id, double& minimum, double& maximum, double& step);
    virtual long GetList(const GUID& id, CList<double, double>& list);

private:
    double m_value { 0.0 };
};

class CGraphOptionSize : public CGraphOption
{
public:
    explicit CGraphOptionSize(bool notifyOnChange = false, bool rebuildOnChange = false)
        : CGraphOption(GraphOption_Size, notifyOnChange, rebuildOnChange)
    {
    }
    virtual long Get(const GUID& id, SIZE& value);
    virtual long Set(const GUID& id, const SIZE& value);
    virtual long GetList(const GUID& id, CList<SIZE, const SIZE&>& list);

private:
    // A new option holds 0 by 0, so writing that size first counts as no change.
    SIZE m_value { 0, 0 };
};

} // namespace QuarnAV
