// Forward declarations of the mine's classes and the values every part of it shares:
// the kinds of target, the request callback and the result codes callbacks receive.
#pragma once

#include <windef.h>
#include <winerror.h>

// The codes the mine answers revoked requests and failed readers with.
#ifndef OLE_E_NOCONNECTION
#define OLE_E_NOCONNECTION _HRESULT_TYPEDEF_(0x80040004L)
#endif
#ifndef OLE_E_NOTRUNNING
#define OLE_E_NOTRUNNING _HRESULT_TYPEDEF_(0x80040005L)
#endif

namespace QuarnAV {

enum MINE_REQUEST_TYPE : LONG {
    MINE_REQUEST_FORMATS = 0,
    MINE_REQUEST_AUDIO = 1,
    MINE_REQUEST_VIDEO = 2,
};

class CMineRequestTarget;
class CFormatRequestTarget;
class CAudioRequestTarget;
class CVideoRequestTarget;
class CBaseRequest;
class CVideoRequest;
class CAudioRequest;
class CFormatRequest;
class CTargetKey;
class CMineRequest;
class CMineRequestMap;
class CMineRequestQueue;
class CMineRequestVisitor;
class CBaseProvider;
class CFrameCache;
class CFrameProvider;
class CAudioProvider;
class CFormatCache;
class CFormatProvider;
class CMineThread;
class CMine;
class CMiner;
struct CMineOptions;

// Called once per request: (request id, the request's target, result, user value).
// The user value is pointer-sized: callers hand objects (events, providers) through it.
using MineCallback = void (*)(LONG id, const CMineRequestTarget& target, LONG result, ULONG_PTR user);

} // namespace QuarnAV
