// The framework's non-window half: CObject and run-time classes, CString,
// exceptions, CArchive, the file classes, the value types and collections.
//
// Headers that afx.h pulls in after its own declarations (atltypes.h,
// atltime.h, afxcoll.h, afxtempl.h) may include afx.h themselves or the
// smaller headers they need (afxstr.h, afxobject.h, afxexcept.h,
// afxarchive.h); everything those need is declared before they are reached.
#pragma once
#include "afxdef.h"
#include "afxstr.h"
#include "afxobject.h"
#include "afxexcept.h"
#include "afxarchive.h"
#if __has_include("atltypes.h")
#include "atltypes.h"
#endif
#include "afxfile.h"
#include "afxfilefind.h"
#if __has_include("afxcoll.h")
#include "afxcoll.h"
#endif
#if __has_include("afxtempl.h")
#include "afxtempl.h"
#endif
