// Forward declarations of the common library, for headers that only pass its
// types by reference or pointer.
#pragma once

#include <afxdef.h>

class QCFF;
namespace QCDisp {
struct CName;
}
namespace QCXMLUtils {
class CAttributeMap;
}
class QCAppRegistry;
class QCRegistry;
class QCAppUserFile;
class QCFileName;
class QCCmd;
class QCCmdGroup;
class QCCmdStack;
class QCUnit;
class QCAngle;
class QCInterpolater;
class QCVersionString;
class QCResString;
class QCWorkerThread;
class QCFPExcept;
class QCSingleInstance;
class QCPanoseMapper;
class QCPantonePalettes;
struct QCExceptionInfo;
class QCPaperSize;
class QCPaperSizes;
class QCPrinter;
class QCCryptoID;
class QCCryptoObject;
class QCCryptoObjectManager;
class QCCryptoGroup;
class QCCryptoGroup_AppParent;
class QCSystemPrinters;
