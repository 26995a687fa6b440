// Small helpers shared by the framework core tests.
#pragma once
#include <afx.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// Readable strings in test failures.
inline void PrintTo(const CStringW &s, std::ostream *os) { *os << '"' << CStringA(s).GetString() << '"'; }
inline void PrintTo(const CStringA &s, std::ostream *os) { *os << '"' << s.GetString() << '"'; }

// The bytes an archive writes.
template <typename F> Bytes StoreArchive(F write, int nBufSize = 4096)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, nBufSize);
        write(ar);
        ar.Close();
    }
    Bytes out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Reads the bytes through an archive.
template <typename F> void LoadArchive(const Bytes &bytes, F read, int nBufSize = 4096)
{
    CMemFile file(const_cast<BYTE *>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, nBufSize);
    read(ar);
}

// The m_cause of the CArchiveException that f raises; -1 when it raises
// nothing, -2 for another exception.
template <typename F> int ArchiveCause(F f)
{
    try {
        f();
    } catch (CArchiveException *e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException *e) {
        e->Delete();
        return -2;
    }
    return -1;
}

// The m_cause of the CFileException that f raises; -1 when none.
template <typename F> int FileCause(F f)
{
    try {
        f();
    } catch (CFileException *e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Ascii(const char *text) { return Bytes(text, text + strlen(text)); }

// A fresh folder for a test, removed afterwards. Win() gives a path in it
// the way the program writes paths: drive letter and backslashes.
struct TempFolder {
    std::string native;
    TempFolder()
    {
        char pattern[] = "/tmp/vn_mfc_core_XXXXXX";
        native = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(native); }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    std::string Native(const char *name) const { return native + "/" + name; }
    CString Win(const char *name = "") const
    {
        std::string p = "C:" + native + (*name ? std::string("/") + name : std::string());
        for (char &c : p)
            if (c == '/') c = '\\';
        return CString(p.c_str());
    }
    void Put(const char *name, const std::string &contents) const
    {
        FILE *f = fopen(Native(name).c_str(), "wb");
        fwrite(contents.data(), 1, contents.size(), f);
        fclose(f);
    }
    std::string Get(const char *name) const
    {
        std::string out;
        FILE *f = fopen(Native(name).c_str(), "rb");
        if (!f) return "<missing>";
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
        fclose(f);
        return out;
    }
};
