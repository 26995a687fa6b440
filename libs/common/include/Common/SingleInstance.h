// Keeps one running instance of the program per user, over the platform's
// single-instance channel (vninstance.h): the first start takes the guard and
// listens; a second start hands over its command line and working folder,
// and stops. A guard left by an instance that crashed is taken over. Only
// processes of the same user are heard.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

#include <functional>
#include <memory>
#include <vector>

class QCSingleInstance
{
public:
    // Runs on the guard's own thread, one hand-over at a time: a program
    // posts what it needs to its user-interface thread. folder is the second
    // start's working folder, for the relative names among the arguments.
    using Handler = std::function<void(const std::vector<CString>& arguments, const CString& folder)>;

    static QCSingleInstance& Instance();

    QCSingleInstance();
    ~QCSingleInstance();
    QCSingleInstance(const QCSingleInstance&) = delete;
    QCSingleInstance& operator=(const QCSingleInstance&) = delete;

    // The guard's name; by default the application registry's maker, product
    // and version, or the program's file name. Set before Create.
    void SetName(LPCTSTR name);
    void SetHandler(Handler handler);
    // What a second start hands over; by default this process's arguments
    // (without the program itself).
    void SetCommandLine(const std::vector<CString>& arguments);

    // TRUE when this is the first instance (now guarding and listening), or
    // when no guard can be had here at all. FALSE when another instance
    // holds the guard: with handOver the command line has been passed to it.
    // allowSecond lets a second instance run on unguarded instead.
    BOOL Create(UINT id, BOOL handOver = TRUE, BOOL allowSecond = FALSE);
    bool IsGuarding() const;
    // Stops listening and gives the guard up.
    void Close();

    // Where the guard of this name and id lies (empty when nowhere safe).
    static CString GetSocketPath(LPCTSTR name, UINT id);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
