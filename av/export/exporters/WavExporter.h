// The WAV exporter: the export's sound through a graph of "Audio Source"
// (the engine's push source over the audio warehouse), "WAV Mux" and
// "File Writer". The file is written beside the target under a name of its
// own and takes the target's name only once it is complete, so that a failed
// or cancelled export leaves whatever had that name as it was.
#pragma once

#include "export/Exporter.h"

#include <mutex>

namespace QuarnAV {

class CAudioSourceCallback;

namespace DX {

class CWavExporter : public CExporter
{
public:
    CWavExporter();
    ~CWavExporter() override;

    static CExporter* Make() { return new CWavExporter; }

protected:
    long Export() override;
    void OnAbort() override;

private:
    // Writes the file under the working name; the export's result.
    long WriteFile(const CString& name);

    std::mutex m_callbackLock;
    CAudioSourceCallback* m_callback { nullptr };
};

} // namespace DX
} // namespace QuarnAV
