/*
 * Creates an unnamed event and closes it with the object; if creation fails, the handle stays
 * null.
 */
#include "engine/module/RefEvent.h"

CRefEvent::CRefEvent(bool manualReset, bool initiallySignalled)
    : m_event(::CreateEventW(nullptr, manualReset ? TRUE : FALSE, initiallySignalled ? TRUE : FALSE, nullptr))
{
}

CRefEvent::~CRefEvent()
{
    if (m_event)
        ::CloseHandle(m_event);
}
