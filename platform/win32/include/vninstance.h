// The channel of a program that runs once per user. The first start takes a
// named guard (a lock in the user's runtime folder) and listens on a local
// socket beside it; a later start finds the guard taken and hands its message
// over the socket. A guard left by a process that ended is taken over, since
// the lock ended with its holder. Only processes of the same user are heard,
// in whole messages of at most a megabyte, each acknowledged once heard.
#pragma once
#include "windef.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vn::win32 {

class InstanceChannel {
public:
    // Runs on the channel's own thread, one message at a time; true
    // acknowledges the message to its sender.
    using Receiver = std::function<bool(const std::string &message)>;

    enum class Result {
        First,    // the guard is ours: listening, receiver hears later starts
        Another,  // another process holds the guard
        NoGuard,  // no safe place for a guard here (no private runtime folder)
    };

    InstanceChannel();
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel &) = delete;
    InstanceChannel &operator=(const InstanceChannel &) = delete;

    // Takes the guard of that name. First even when listening failed: the
    // guard still holds, it only cannot be handed anything.
    Result Open(std::wstring_view name, Receiver receiver);
    bool IsOpen() const;
    // Stops listening and gives the guard up.
    void Close();

    // Hands message to the holder of the guard and waits a few seconds for its
    // acknowledgement. Tries for a while: the holder may be between taking
    // the guard and listening. False when nobody took it.
    static bool Send(std::wstring_view name, const std::string &message);

    // Where the socket of that name lies, in native form; empty when there is
    // no safe place. Names are reduced to letters, digits, '.', '-' and '_'.
    static std::string SocketPath(std::wstring_view name);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vn::win32
