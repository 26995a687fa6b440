// Forward declarations of the engine core's value types, for headers that only
// pass them by reference or pointer.
#pragma once

#include <windef.h>

#include <Kernel/KernelForward.h>

class CArchive;

namespace QuarnAV {

class CTBase;
class CTPos;
class CTDur;
class CDouble128;
class CTRange;
class CTimeXForm;

class CPCMFormat;
class CDIBFormat;
class CMediaStreamInfo;
class CAudioStreamInfo;
class CVideoStreamInfo;
class CMediaStreamInfoArray;
class CAudioStreamInfoArray;
class CVideoStreamInfoArray;
class CMediaFileStreamsInfo;
class CContextCount;

class CGain;
class CPanLaw;
class CResampleTaps;
class CResampleKernel;

enum Round_Mode : LONG;
enum QuantizeType : LONG;
using Kernel::PixelFormat;
enum InterlaceType : LONG;
enum MinerType : LONG;
enum SizeMode : LONG;
enum KeyInterpolation : LONG;

} // namespace QuarnAV
