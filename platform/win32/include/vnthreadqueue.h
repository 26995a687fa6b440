// Thread message queues for code that loads no window layer. The message
// calls of winuser.h (PostThreadMessage, PeekMessage, GetMessage) belong to
// the window layer; these reach the same queues from the base layer, so a
// window-layer thread reading its queue sees what is posted here as ordinary
// posted thread messages.
#pragma once
#include "windef.h"
#include "winuser.h"

namespace vn::win32::ThreadQueue {

// Makes the calling thread's queue, so that messages can be posted to it.
void Create();
// False when the thread has no queue or it is full.
bool Post(DWORD threadId, UINT message, WPARAM first, LPARAM second);
// Asks the thread's loop to end once the messages before it are read.
bool PostQuit(DWORD threadId, int code);
// The first posted message of the calling thread's queue (within the range,
// all for 0, 0), removed when asked.
bool Peek(MSG& msg, UINT first, UINT last, bool remove);
// Waits for the next message; false for the quit request.
bool Get(MSG& msg);

} // namespace vn::win32::ThreadQueue
