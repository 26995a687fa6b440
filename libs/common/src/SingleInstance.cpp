/*
 * Lets the first copy of a program hold a named channel, so that later copies can find it and hand
 * over their command line. Create tries to open the channel; when another copy has it, the working
 * folder and arguments are packed by Encode and sent. In the first copy the channel passes the
 * message to State::Receive, which unpacks it with Decode and calls the handler. A name or command
 * line has to be set before Create to have an effect on it, while the handler is looked up anew
 * for each message.
 */
#include "Common/SingleInstance.h"

#include "Common/AppRegistry.h"

#include <afx.h>
#include <vninstance.h>
#include <vnpath.h>
#include <vnprocess.h>
#include <vntext.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t kMaxStrings = 4096;

// Lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00. GetU32 is its
// counterpart.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

uint32_t GetU32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, as shifting it by 24 as an int could run into the
    // sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The count of strings and each as its UTF-16 unit count and units,
// little-endian.
std::string Encode(const std::vector<CString>& strings)
{
    // A list holding only "ab" becomes 12 bytes: 01 00 00 00, 02 00 00 00, 61 00 62 00.
    std::string body;
    PutU32(body, static_cast<uint32_t>(strings.size()));
    for (const CString& text : strings) {
        const std::u16string units = VnWideToUtf16(std::wstring_view(text.GetString(), text.GetLength()));
        PutU32(body, static_cast<uint32_t>(units.size()));
        for (char16_t unit : units) {
            body += static_cast<char>(unit & 0xFF);
            body += static_cast<char>(unit >> 8);
        }
    }
    return body;
}

// Checks each length against the bytes left before reading. On failure the output list may be
// partly filled, so callers must not use it.
bool Decode(const std::string& body, std::vector<CString>& strings)
{
    const auto* p = reinterpret_cast<const unsigned char*>(body.data());
    size_t left = body.size();
    if (left < 4)
        return false;
    const uint32_t count = GetU32(p);
    p += 4;
    left -= 4;
    // An empty list is refused because Receive takes the first string as the folder without a
    // further check.
    if (count == 0 || count > kMaxStrings)
        return false;
    strings.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (left < 4)
            return false;
        const uint32_t units = GetU32(p);
        p += 4;
        left -= 4;
        // Divides the remaining size rather than doubling units, which could overflow 32 bits and
        // pass the test.
        if (units > left / 2)
            return false;
        std::u16string text(units, u'\0');
        for (uint32_t k = 0; k < units; ++k)
            text[k] = static_cast<char16_t>(p[2 * k] | p[2 * k + 1] << 8);
        p += 2 * static_cast<size_t>(units);
        left -= 2 * static_cast<size_t>(units);
        const std::wstring wide = VnUtf16ToWide(text);
        strings.emplace_back(wide.c_str(), static_cast<int>(wide.size()));
    }
    // Bytes left over mean that the message does not have this format.
    return left == 0;
}

std::vector<CString> OwnArguments()
{
    std::vector<CString> arguments;
    const std::vector<std::wstring> all = VnGetProcessArguments();
    // Starts at 1 because the first entry is the program itself.
    for (size_t i = 1; i < all.size(); ++i)
        arguments.emplace_back(all[i].c_str(), static_cast<int>(all[i].size()));
    return arguments;
}

CString WorkingFolder()
{
    wchar_t buffer[4096];
    const DWORD length = GetCurrentDirectoryW(4096, buffer);
    // A folder that cannot be read or does not fit gives an empty string, which is still sent so
    // that the arguments keep their places.
    return length > 0 && length < 4096 ? CString(buffer) : CString();
}

// The program's file name without its folder.
CString ProgramTitle()
{
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    CString title = length > 0 && length < 4096 ? CString(path) : CString(L"program");
    // ReverseFind gives -1 when there is no separator, so the result is then 0 and the whole name
    // is kept.
    title = title.Mid(std::max(title.ReverseFind(L'/'), title.ReverseFind(L'\\')) + 1);
    return title;
}

CString DefaultName()
{
    QCAppRegistry& app = QCAppRegistry::Instance();
    if (app.IsInitialised()) {
        CString name = app.GetMakerKey();
        const int slash = name.ReverseFind(L'\\');
        // Maker key "Software\Maker", product "Demo" and version "2" give "Maker-Demo-2", so
        // different versions do not share a guard.
        name = name.Mid(slash + 1) + L"-" + app.GetProduct();
        if (!app.GetVersion().IsEmpty())
            name += L"-" + app.GetVersion();
        return name;
    }
    return ProgramTitle();
}

} // namespace

struct QCSingleInstance::State {
    std::mutex mutex;  // guards handler and arguments
    Handler handler;
    bool argumentsSet { false };
    std::vector<CString> arguments;
    CString name;
    // Declared last so that it is destroyed first, while the mutex and handler used by its
    // callback still exist.
    vn::win32::InstanceChannel channel;

    // A hand-over as the channel delivers it: the working folder, then the
    // arguments. False (no acknowledgement) for anything else.
    bool Receive(const std::string& message);
};

bool QCSingleInstance::State::Receive(const std::string& message)
{
    std::vector<CString> strings;
    if (!Decode(message, strings))
        return false;
    // The handler is copied under the lock and called after its release, so it may itself call
    // SetHandler without a deadlock. With no handler the message is still acknowledged.
    Handler heard;
    {
        std::lock_guard lock(mutex);
        heard = handler;
    }
    const CString folder = strings.front();
    strings.erase(strings.begin());
    if (heard)
        heard(strings, folder);
    return true;
}

QCSingleInstance& QCSingleInstance::Instance()
{
    static QCSingleInstance instance;
    return instance;
}

QCSingleInstance::QCSingleInstance() : m_state(std::make_unique<State>()) {}

QCSingleInstance::~QCSingleInstance()
{
    Close();
}

void QCSingleInstance::SetName(LPCTSTR name)
{
    m_state->name = name ? name : L"";
}

void QCSingleInstance::SetHandler(Handler handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->handler = std::move(handler);
}

void QCSingleInstance::SetCommandLine(const std::vector<CString>& arguments)
{
    std::lock_guard lock(m_state->mutex);
    m_state->arguments = arguments;
    // Kept apart from the list so that an empty list set on purpose is sent as empty and not
    // replaced by the process's own arguments.
    m_state->argumentsSet = true;
}

namespace {

// The channel's name for a guard of that name and id.
std::wstring ChannelName(const CString& name, UINT id)
{
    return std::wstring(name.GetString()) + L"-" + std::to_wstring(id);
}

} // namespace

// An empty or null name means the default name; a name given through SetName is not used here.
CString QCSingleInstance::GetSocketPath(LPCTSTR name, UINT id)
{
    const std::string path =
        vn::win32::InstanceChannel::SocketPath(ChannelName(name && *name ? CString(name) : DefaultName(), id));
    return path.empty() ? CString() : CString(VnFromNativePath(path).c_str());
}

// TRUE tells the caller to go on running, FALSE that another copy is there and this one should
// end. Once the channel is open, further calls return TRUE whatever their id.
BOOL QCSingleInstance::Create(UINT id, BOOL handOver, BOOL allowSecond)
{
    State& s = *m_state;
    if (s.channel.IsOpen())
        return TRUE;
    const std::wstring name = ChannelName(s.name.IsEmpty() ? DefaultName() : s.name, id);
    using Result = vn::win32::InstanceChannel::Result;
    // The callback keeps a reference to the state, which lives on the heap as long as this object;
    // the destructor closes the channel before the state goes.
    switch (s.channel.Open(name, [&s](const std::string& message) { return s.Receive(message); })) {
    case Result::First:
        return TRUE;
    case Result::NoGuard:
        // Without a safe place for the guard the program runs unguarded
        // rather than not at all.
        return TRUE;
    case Result::Another:
        break;
    }
    // Comes before the hand-over, so an allowed second copy sends nothing even if handOver is set.
    if (allowSecond)
        return TRUE;
    if (handOver) {
        // The folder goes first because Receive takes the first string as the folder and the rest
        // as arguments.
        std::vector<CString> strings { WorkingFolder() };
        {
            std::lock_guard lock(s.mutex);
            const std::vector<CString> arguments = s.argumentsSet ? s.arguments : OwnArguments();
            strings.insert(strings.end(), arguments.begin(), arguments.end());
        }
        // The outcome is not looked at: FALSE is returned even if the other copy did not take the
        // message.
        vn::win32::InstanceChannel::Send(name, Encode(strings));
    }
    return FALSE;
}

bool QCSingleInstance::IsGuarding() const
{
    // Asks the channel itself, since TRUE from Create can also mean that there is no guard or that
    // a second copy was allowed.
    return m_state->channel.IsOpen();
}

void QCSingleInstance::Close()
{
    m_state->channel.Close();
}
