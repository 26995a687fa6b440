// The Windows Media exporter: the export's pictures and sound handed as
// samples to the Windows Media writer, whose profile (the option set's
// profile text) decides every stream's format, size and rate. With two-pass
// encoding asked for, the production is first run through the writer's
// preprocessing pass; the observer hears 0x00040001 and restarts it.
//
// The file is written beside the target under a working name and takes the
// target's name only once complete; a failure or a cancel removes it, so
// whatever had the target's name stays.
#pragma once

#include "export/Exporter.h"

#include <afxstr.h>
#include <wmsdk.h>

#include <atomic>
#include <mutex>

namespace QuarnAV {

class CAudioFrame;
class CVideoFrame;

// One profile's text, as the option set and the writer's profile manager
// hold it.
class CWmProfileData
{
public:
    const CString& AsStringW() const { return m_text; }
    CString GetString() const { return m_text; }
    void SetString(const CString& text) { m_text = text; }
    // A writable buffer of at least `length` characters; ReleaseBuffer ends
    // the text at its first zero.
    WCHAR* GetBuffer(unsigned long length);
    void ReleaseBuffer();
    // The text of a file of 16-bit little-endian characters; false (text
    // empty) when it cannot be read.
    bool Load(LPCWSTR path);
    // Writes `count` characters of `text` (not this holder's) that way.
    static bool Save(LPCWSTR path, LPCWSTR text, unsigned long count);

private:
    CString m_text;
};

class CWMExporter : public CExporter, public IWMStatusCallback
{
public:
    CWMExporter();
    ~CWMExporter() override;

    static CExporter* Make() { return new CWMExporter; }

    bool SetOptions(CExportOptions* options) override;
    bool Prepare() override;
    bool Teardown() override;
    bool HasVideo() override { return m_profileHasVideo; }
    bool HasAudio() override { return m_profileHasAudio; }
    long GetBitRate() override;
    CString GetProfileDescription();
    // The live profile between Prepare and Teardown, for the option pages.
    IWMProfile* GetWmProfile() override { return m_profile; }
    IWMProfileManager* GetWmProfileManager() override { return m_profileManager; }

    // The writer's status: the COM face of this exporter, whose life its own
    // reference count governs.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(OnStatus)(WMT_STATUS status, HRESULT hr, WMT_ATTR_DATATYPE type, BYTE* value, void* context) override;

    static constexpr long kBadProfile = long(0x80040100);
    static constexpr long kWriteFailed = long(0x80040103);

protected:
    long Export() override;

private:
    struct Samples;
    // The profile of the held text (the option's, read the first time).
    HRESULT LoadProfile(IWMProfileManager* manager, IWMProfile** profile);
    HRESULT ReadProfileStreams(IWMProfile* profile);
    void ReleaseProfile();
    long Write(const CString& path);

    IWMProfileManager* m_profileManager { nullptr };
    IWMProfile* m_profile { nullptr };
    std::mutex m_profileDataLock;
    CWmProfileData* m_profileData { nullptr };
    bool m_profileHasVideo { false };
    bool m_profileHasAudio { false };
    long m_preparations { 0 };
    bool m_comInitialised { false };
    std::atomic<ULONG> m_comReferences { 0 };
    HANDLE m_errorEvent { nullptr };
};

} // namespace QuarnAV
