// The option sets of the export file types. Each constructor registers the
// options of its format with their kinds and defaults; nothing else tells
// them apart. The capture sets derive from these.
#pragma once

#include "export/options/GraphOptions.h"

namespace QuarnAV {

class CExportOptions : public CGraphOptions
{
public:
    enum FileType : LONG
    {
        FileType_Avi = 0,
        FileType_Mpeg = 1,
        FileType_Wav = 2,
        FileType_WindowsMedia = 3,
        FileType_QuickTime = 5,
    };

    CExportOptions();
    FileType GetFileType() const { return m_fileType; }

protected:
    // Registers a new option that the set's constructors never remove.
    void Add(const GUID& id, CGraphOption* option);

    FileType m_fileType { FileType_Avi };
};

class CAviExportOptions : public CExportOptions
{
public:
    CAviExportOptions();
};

class CMpgExportOptions : public CExportOptions
{
public:
    CMpgExportOptions();
};

class CWavExportOptions : public CExportOptions
{
public:
    CWavExportOptions();
};

class CWmvExportOptions : public CExportOptions
{
public:
    CWmvExportOptions();
};

class CQuickTimeExportOptions : public CExportOptions
{
public:
    CQuickTimeExportOptions();
};

class CAviCaptureOptions : public CAviExportOptions
{
public:
    CAviCaptureOptions();
};

class CDvCaptureOptions : public CExportOptions
{
public:
    CDvCaptureOptions();
};

class CWavCaptureOptions : public CWavExportOptions
{
public:
    CWavCaptureOptions();
};

} // namespace QuarnAV
