// Forward declarations of the render-user interfaces, records, recorders,
// envelopes and parameter sets, for headers that only pass them on.
#pragma once

#include "engine/base/EngineForward.h"

namespace QuarnAV {

class CRenderBase;
class CRenderUser;
class CVideoRenderUser;
class CAudioRenderUser;
class CVideoEffectUser;

enum BlendMode : LONG;
enum DeInterlaceMethod : LONG;

template <class X, class Y> class C1DFunction;
template <class Y> class CEnvelope;
template <class X, class V> class C1DParamVal;
template <class V> class C1DKeyVal;
template <class Y, class V> class CTweenEnvelope;
template <class P, class T> class CParamsEnvelope;
template <class Y> class CNodeEnvelope;
template <class Y> class CConstEnvelope;

class CParams;
class CParamsTarget;
class CVideoParams;
class CCropParams;
class CMotionParams;
class CEffectParams;
class CSourceParams;
class CCompositorParams;
class CEffectOp;
class CSourceOp;
class CCompositorOp;
class CAudioLevelsCache;

namespace Rec {
class CRecord;
template <class U> class TRecord;
class CRecList;
class CRecMap;
class CRecTree;
} // namespace Rec

} // namespace QuarnAV
