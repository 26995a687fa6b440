#include "model/colour/CmykMappingTable.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

CString GetRequiredFilesFolder()
{
    CString folder = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Directories", L"RequiredDir");
    if (folder.IsEmpty()) {
        folder = QCAppUserFile::Instance().GetInstallFolder();
        if (folder.IsEmpty())
            return CString();
        if (folder.Right(1) != L"\\")
            folder += L"\\";
        folder += L"Required";
    }
    return folder;
}

CString GetCmykMappingTablePath()
{
    CString folder = GetRequiredFilesFolder();
    if (folder.IsEmpty())
        return CString();
    if (folder.Right(1) != L"\\")
        folder += L"\\";
    return folder + L"cmyk.map";
}
