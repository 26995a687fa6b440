// Where the engine's messages to the user go. The engine runs on threads that
// show no windows, so every text it would show in a message box is handed to a
// sink that its client sets (the user-interface library posts it to its own
// thread). Without a sink the text is logged.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include <memory>

namespace QuarnAV {

class CMessageSink
{
public:
    virtual ~CMessageSink() = default;
    // Called on the engine's thread that raised the message. type holds the
    // message box style bits (MB_ICONERROR, MB_ICONWARNING ...).
    virtual void ShowMessage(const CString& text, UINT type) = 0;
};

// Installs a sink and returns the one it replaces; null removes it. A sink that
// is being called when it is replaced stays alive until that call returns.
std::shared_ptr<CMessageSink> SetMessageSink(std::shared_ptr<CMessageSink> sink);

// Hands a text to the sink, or logs it when there is none.
void ShowEngineMessage(const CString& text, UINT type);
// The same for a text of the engine's resources.
void ShowEngineMessage(UINT textId, UINT type);

} // namespace QuarnAV
