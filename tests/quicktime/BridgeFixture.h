// What the bridge's tests share: QuickTime started through the bridge, a
// work folder, and a movie opened with the readers' calls.
#pragma once
#include "MovieTools.h"
#include <QuarnQuickTime.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QQT_InitializeQTML(0), noErr);
        ASSERT_EQ(QQT_EnterMovies(), noErr);
    }
    void TearDown() override
    {
        QQT_ExitMovies();
        QQT_TerminateQTML();
    }
    std::string Work(const std::string &name) const { return m_folder.Native(name); }
    TestSupport::TempFolder m_folder;
};

// A movie opened as the readers open one; closed when it goes.
struct OpenedMovie {
    explicit OpenedMovie(const std::string &path)
    {
        FSSpec spec;
        QQT_NativePathNameToFSSpec(path.c_str(), &spec, 0);
        openResult = QQT_OpenMovieFile(&spec, &refNum, fsRdPerm);
        if (openResult != noErr)
            return;
        SInt16 resId = 0;
        newResult = QQT_NewMovieFromFile(&movie, refNum, &resId, nullptr, newMovieActive, nullptr);
    }
    ~OpenedMovie()
    {
        if (movie)
            QQT_DisposeMovie(movie);
        if (refNum)
            QQT_CloseMovieFile(refNum);
    }
    OSErr Result() const { return openResult != noErr ? openResult : newResult; }
    SInt16 refNum = 0;
    Movie movie = nullptr;
    OSErr openResult = noErr, newResult = noErr;
};
