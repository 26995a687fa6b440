/*
 * Builds the path of the CMYK mapping table from two separate lookups, the folder from the
 * machine's settings and the file name from the user's. Without a folder the path is empty.
 */
#include "model/colour/CmykMappingTable.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>

CString GetRequiredFilesFolder()
{
    CString folder = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Directories", L"RequiredDir");
    if (folder.IsEmpty()) {
        folder = QCAppUserFile::Instance().GetInstallFolder();
        if (folder.IsEmpty())
            return CString();
        // A folder given as "C:\App" or "C:\App\" ends up as "C:\App\Required" either way.
        if (folder.Right(1) != L"\\")
            folder += L"\\";
        folder += L"Required";
    }
    return folder;
}

bool GetMappingTableName(CString& name, int n)
{
    CString value = L"MappingTable";
    // Table 2 is looked up as "MappingTable2"; table 0 has no digit.
    if (n != 0)
        value.Format(L"%s%d", L"MappingTable", n);
    if (QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(L"Misc", value, name))
        return true;
    if (n != 0)
        return false;
    name = L"cmyk.map";
    return true;
}

CString GetCmykMappingTablePath()
{
    CString folder = GetRequiredFilesFolder();
    CString name;
    if (folder.IsEmpty() || !GetMappingTableName(name, 0))
        return CString();
    // The name stays inside the folder, whatever the registry says.
    return QCFileName::Join(folder, name);
}
