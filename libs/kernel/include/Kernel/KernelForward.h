// Forward declarations of the kernel library, for headers that only pass its
// types by reference or pointer.
#pragma once

#include <windef.h>

class CArchive;
class CPersist;

namespace Kernel {
class CRefCount;
template <class T> class CPtr;
template <class T> class CMatrix;
template <class T> class CInterval;
template <class T, class D> class CRange;
template <class T> class CRangeSet;
class CBaseBitmap;
enum PixelFormat : LONG;
enum BitmapOrigin : LONG;
enum ColourOrder : LONG;
} // namespace Kernel

namespace Persist {
class CArchiveMaps;
class CPtrMap;
class CPtrMapsSession;
} // namespace Persist

namespace Dynamic {
class CAbstractFactory;
template <class T> class CFactory;
class CFactoryMap;
class CMFCFactory;
} // namespace Dynamic
