// Small helpers shared by the framework core tests.
#pragma once
#include <afx.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using TestSupport::ArchiveCause;
using TestSupport::Ascii;
using TestSupport::Bytes;
using TestSupport::Concat;
using TestSupport::LoadArchive;
using TestSupport::StoreArchive;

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
