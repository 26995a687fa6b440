// CDocCmdScope: several commands of a document as one undo step. The scope
// opens a command group with the description and closes it when it ends.
#pragma once

#include <Kernel/Ptr.h>

#include <afxstr.h>

class CVectrineDoc;
class QCCmd;

class CDocCmdScope
{
public:
    CDocCmdScope(CVectrineDoc& doc, const CString& description);
    ~CDocCmdScope();
    CDocCmdScope(const CDocCmdScope&) = delete;
    CDocCmdScope& operator=(const CDocCmdScope&) = delete;

    void DoCmd(const Kernel::CPtr<QCCmd>& cmd);

private:
    CVectrineDoc& m_doc;
};
