// Automation calls: BSTR, VARIANT and SAFEARRAY.
//
// OLECHAR is wchar_t here (four bytes); BSTR lengths in characters count
// wchar_t units and byte lengths are four bytes a character. Text reaching a
// stream is converted to UTF-16 by whoever writes it (CComBSTR does).
#pragma once
#include "oaidl.h"

STDAPI_(BSTR) SysAllocString(const OLECHAR *psz);
STDAPI_(BSTR) SysAllocStringLen(const OLECHAR *strIn, UINT ui);
// ui bytes of psz (or uninitialised bytes when psz is null), then a null
// character; SysStringLen rounds down to whole characters.
STDAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT ui);
STDAPI_(INT) SysReAllocString(BSTR *pbstr, const OLECHAR *psz);
STDAPI_(INT) SysReAllocStringLen(BSTR *pbstr, const OLECHAR *psz, UINT len);
void STDAPICALLTYPE SysFreeString(BSTR bstrString);
STDAPI_(UINT) SysStringLen(BSTR pbstr);
STDAPI_(UINT) SysStringByteLen(BSTR bstr);

#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

void STDAPICALLTYPE VariantInit(VARIANTARG *pvarg);
STDAPI VariantClear(VARIANTARG *pvarg);
STDAPI VariantCopy(VARIANTARG *pvargDest, const VARIANTARG *pvargSrc);
// Copies what a VT_BYREF variant points at into a value variant.
STDAPI VariantCopyInd(VARIANT *pvarDest, const VARIANTARG *pvargSrc);
// Between the numeric types, VT_BOOL, VT_BSTR, VT_CY, VT_DATE (as a number),
// VT_EMPTY and VT_ERROR; text is read and written in the neutral "C" form.
// DISP_E_OVERFLOW when the value does not fit, DISP_E_TYPEMISMATCH when it
// cannot be converted.
STDAPI VariantChangeType(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, USHORT wFlags, VARTYPE vt);
STDAPI VariantChangeTypeEx(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);

STDAPI_(SAFEARRAY *) SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND *rgsabound);
STDAPI_(SAFEARRAY *) SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
STDAPI SafeArrayDestroy(SAFEARRAY *psa);
STDAPI SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **ppsaOut);
STDAPI_(UINT) SafeArrayGetDim(SAFEARRAY *psa);
STDAPI_(UINT) SafeArrayGetElemsize(SAFEARRAY *psa);
STDAPI SafeArrayGetVartype(SAFEARRAY *psa, VARTYPE *pvt);
STDAPI SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *plLbound);
STDAPI SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *plUbound);
STDAPI SafeArrayLock(SAFEARRAY *psa);
STDAPI SafeArrayUnlock(SAFEARRAY *psa);
STDAPI SafeArrayAccessData(SAFEARRAY *psa, void **ppvData);
STDAPI SafeArrayUnaccessData(SAFEARRAY *psa);
// The bounds given to SafeArrayCreate are kept in reverse order in
// psa->rgsabound, and rgIndices[i] goes with psa->rgsabound[i]: the last
// dimension given to SafeArrayCreate comes first and varies fastest. Nested
// strings, interfaces and variants are copied in and out.
STDAPI SafeArrayGetElement(SAFEARRAY *psa, LONG *rgIndices, void *pv);
STDAPI SafeArrayPutElement(SAFEARRAY *psa, LONG *rgIndices, void *pv);
