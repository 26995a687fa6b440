/*
 * Holds the one message sink of the process behind a mutex and passes engine texts to it, or to
 * stderr when none is set. The resource-id overload only loads its text and ends in the other one.
 */
#include "engine/module/MessageSink.h"

#include "engine/module/EngineModule.h"

#include <vntext.h>

#include <cstdio>
#include <mutex>

namespace QuarnAV {

namespace {

std::mutex& SinkLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<CMessageSink>& Sink()
{
    static std::shared_ptr<CMessageSink> sink;
    return sink;
}

} // namespace

std::shared_ptr<CMessageSink> SetMessageSink(std::shared_ptr<CMessageSink> sink)
{
    std::lock_guard<std::mutex> lock(SinkLock());
    std::swap(Sink(), sink);
    return sink;
}

void ShowEngineMessage(const CString& text, UINT type)
{
    // The copy keeps the sink alive and lets the call below run without the lock, so a sink may
    // itself call SetMessageSink without deadlocking.
    std::shared_ptr<CMessageSink> sink;
    {
        std::lock_guard<std::mutex> lock(SinkLock());
        sink = Sink();
    }
    if (sink) {
        sink->ShowMessage(text, type);
        return;
    }
    std::string line = "QuarnAV: " + VnWideToUtf8(std::wstring_view(text.GetString(), size_t(text.GetLength()))) + "\n";
    std::fputs(line.c_str(), stderr);
}

void ShowEngineMessage(UINT textId, UINT type)
{
    ShowEngineMessage(LoadEngineString(textId), type);
}

} // namespace QuarnAV
