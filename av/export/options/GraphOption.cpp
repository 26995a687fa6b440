/*
 * Stores and returns the values of the five plain option kinds and works out what each write
 * requires. A Set compares the new value with the stored one, gives the answer to SetFlags and
 * then stores the value, so that CGraphOptions can read the flags right afterwards. The id is
 * ignored here, since an option object holds one value. Range and list calls answer E_NOTIMPL and
 * leave the caller's outputs untouched; derived kinds override those they support.
 */
#include "export/options/GraphOption.h"

#include <afx.h>
#include <winerror.h>

namespace QuarnAV {

long CGraphOptionBool::Get(const GUID&, bool& value)
{
    value = m_value;
    return S_OK;
}

long CGraphOptionBool::Set(const GUID&, bool value)
{
    // Compares before storing, because the old value is gone afterwards.
    SetFlags(value != m_value);
    m_value = value;
    return S_OK;
}

long CGraphOptionString::Get(const GUID&, CString& value)
{
    try {
        value = m_value;
    } catch (CException* e) {
        // MFC throws exceptions by pointer, and the handler that ends one must delete it.
        e->Delete();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

long CGraphOptionString::Set(const GUID&, const wchar_t* value)
{
    const wchar_t* text = value ? value : L"";
    try {
        // Compare is case sensitive, so going from "a" to "A" counts as a change.
        SetFlags(m_value.Compare(text) != 0);
        m_value = text;
    } catch (CException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

long CGraphOptionString::GetList(const GUID&, CStringList&)
{
    return E_NOTIMPL;
}

long CGraphOptionString::SetList(const GUID&, const CStringList&)
{
    return E_NOTIMPL;
}

long CGraphOptionLong::Get(const GUID&, long& value)
{
    value = m_value;
    return S_OK;
}

long CGraphOptionLong::Set(const GUID&, long value)
{
    SetFlags(LONG(value) != m_value);
    m_value = LONG(value);
    return S_OK;
}

long CGraphOptionLong::GetRange(const GUID&, long&, long&, long&, long&)
{
    return E_NOTIMPL;
}

long CGraphOptionLong::GetList(const GUID&, CList<long, long>&)
{
    return E_NOTIMPL;
}

long CGraphOptionDouble::Get(const GUID&, double& value)
{
    value = m_value;
    return S_OK;
}

long CGraphOptionDouble::Set(const GUID&, double value)
{
    // Exact comparison: 0.0 and -0.0 are the same value.
    SetFlags(value != m_value);
    m_value = value;
    return S_OK;
}

long CGraphOptionDouble::GetRange(const GUID&, double&, double&, double&)
{
    return E_NOTIMPL;
}

long CGraphOptionDouble::GetList(const GUID&, CList<double, double>&)
{
    return E_NOTIMPL;
}

long CGraphOptionSize::Get(const GUID&, SIZE& value)
{
    value = m_value;
    return S_OK;
}

long CGraphOptionSize::Set(const GUID&, const SIZE& value)
{
    SetFlags(value.cx != m_value.cx || value.cy != m_value.cy);
    m_value = value;
    return S_OK;
}

long CGraphOptionSize::GetList(const GUID&, CList<SIZE, const SIZE&>&)
{
    return E_NOTIMPL;
}

} // namespace QuarnAV
