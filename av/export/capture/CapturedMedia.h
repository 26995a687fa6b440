// The files a capture wrote, kept in a list while the user decides which to
// keep. A record the list made deletes its file when it goes, unless the
// user kept it; a copy of a record never deletes anything.
#pragma once

#include <afxstr.h>
#include <afxcoll.h>
#include <afxtempl.h>
#include <windef.h>

namespace QuarnAV {

class CCapturedMedia
{
public:
    CCapturedMedia() = default;
    // A copy names the same file but never deletes it.
    CCapturedMedia(const CCapturedMedia& other);
    CCapturedMedia& operator=(const CCapturedMedia& other);
    virtual ~CCapturedMedia();

    virtual bool IsDelete() const { return m_delete; }
    virtual void SetDelete(bool remove) { m_delete = remove; }
    virtual CString GetPathName() const { return m_pathName; }
    // E_INVALIDARG for no path name or no prefix.
    virtual HRESULT SetPathName(LPCWSTR prefix, LPCWSTR pathName);
    // The folder of the path name, and its name with extension.
    virtual HRESULT GetPath(CString& path) const;
    virtual HRESULT GetFileName(CString& name) const;
    virtual CString GetPrefix() const { return m_prefix; }

    static void DeleteMediaFromCache(LPCWSTR) {}

private:
    friend class CCapturedMediaList;

    bool m_delete { true };
    bool m_ownsFile { false };
    CString m_pathName;
    CString m_prefix;
};

class CCapturedMediaList : public CTypedPtrList<CPtrList, CCapturedMedia*>
{
public:
    CCapturedMediaList() : CTypedPtrList<CPtrList, CCapturedMedia*>(10) {}
    ~CCapturedMediaList() override;
    CCapturedMediaList(const CCapturedMediaList&) = delete;
    CCapturedMediaList& operator=(const CCapturedMediaList&) = delete;

    virtual CString GetPath() const { return m_path; }
    virtual HRESULT SetPath(LPCWSTR path);
    virtual CString GetPrefix() const { return m_prefix; }
    // E_INVALIDARG for a prefix that is no plain part of a file name.
    virtual HRESULT SetPrefix(LPCWSTR prefix);
    // Not empty, no separator or other character file names refuse, no
    // control character and no "..": whatever way a prefix arrives, it
    // cannot take a capture file out of its folder.
    static bool IsValidPrefix(LPCWSTR prefix);
    // A discarded file of this kind in the list's folder and prefix is taken
    // again; otherwise a new record named by MakeFileName is added, which
    // must lie in the list's folder (E_ACCESSDENIED when it does not).
    virtual HRESULT GetCapturedMedia(LPCWSTR extension, CCapturedMedia** media);
    // The first record of that path name (without regard to case), or null.
    virtual POSITION Find(LPCWSTR pathName) const;
    // Destroys every record (deleting the files not kept).
    virtual void RemoveAll();

protected:
    // The full path name of a new capture file with that extension.
    virtual HRESULT MakeFileName(LPCWSTR extension, CString& pathName) = 0;

private:
    CString m_path;
    CString m_prefix;
};

} // namespace QuarnAV
