/*
 * Puts an element object on its file's list of open elements when built and takes it off, under
 * the file's lock, when destroyed.
 */
#include "ElementBase.h"

namespace oleimpl {

ElementBase::ElementBase(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, DWORD mode)
    : m_doc(std::move(doc)), m_node(std::move(node)), m_mode(mode)
{
    m_doc->openElements.push_back(this);
}

ElementBase::~ElementBase()
{
    std::lock_guard<std::recursive_mutex> lock(m_doc->mutex);
    std::erase(m_doc->openElements, this);
}

} // namespace oleimpl
