// An export plug-in's exporter: the program constructs it, calls Save once
// with what it is to export, and destroys it.
#pragma once

class IExportInfo;

class CExporter
{
public:
    // True when the file was written.
    virtual bool Save(IExportInfo* pInfo) = 0;
    virtual ~CExporter() = default;
};
