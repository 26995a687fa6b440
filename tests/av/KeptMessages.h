// Keeps the texts the engine hands to its message sink, for tests that check
// what the user would be told.
#pragma once

#include "engine/module/MessageSink.h"

#include <memory>
#include <mutex>
#include <vector>

namespace AVTest {

class CKeptMessages : public QuarnAV::CMessageSink
{
public:
    void ShowMessage(const CString& text, UINT) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts.push_back(text);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts.size();
    }
    CString Last()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts.empty() ? CString() : m_texts.back();
    }

private:
    std::mutex m_lock;
    std::vector<CString> m_texts;
};

// Keeps the engine's messages for the life of a test.
class MessageScope
{
public:
    MessageScope() : m_previous(QuarnAV::SetMessageSink(m_sink)) {}
    ~MessageScope() { QuarnAV::SetMessageSink(m_previous); }
    CKeptMessages& Messages() { return *m_sink; }

private:
    std::shared_ptr<CKeptMessages> m_sink { std::make_shared<CKeptMessages>() };
    std::shared_ptr<QuarnAV::CMessageSink> m_previous;
};

} // namespace AVTest
