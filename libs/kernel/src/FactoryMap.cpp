/*
 * Maps class names to the factories that create their objects, and C++ types to names, in two
 * tables under one reader-writer lock. Both keep the first registration, and no method removes or
 * replaces an entry, so pointers returned by the lookups stay valid after the lock is released.
 */
#include "Kernel/FactoryMap.h"
#include "Kernel/AbstractFactory.h"
#include "Kernel/Persist.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace Dynamic {

struct CFactoryMap::Impl
{
    mutable std::shared_mutex mutex;
    // The transparent std::less<> lets GetFactory search by string_view without building a
    // std::string.
    std::map<std::string, std::unique_ptr<CAbstractFactory>, std::less<>> factories;
    std::unordered_map<std::type_index, std::string> typeNames;
};

CFactoryMap::CFactoryMap() : m_impl(new Impl) {}

CFactoryMap::~CFactoryMap()
{
    delete m_impl;
}

CFactoryMap& CFactoryMap::Instance()
{
    // Never destroyed: factories stay registered until the process ends, and
    // static destructors of other modules may still look names up.
    static CFactoryMap* instance = new CFactoryMap;
    return *instance;
}

// Takes ownership of factory on every path: with a null or already used name it is deleted. On a
// duplicate the lock, declared later, is released before that deletion.
bool CFactoryMap::AddFactory(LPCSTR name, CAbstractFactory* factory)
{
    std::unique_ptr<CAbstractFactory> owned(factory);
    if (!name || !owned)
        return false;
    std::unique_lock<std::shared_mutex> lock(m_impl->mutex);
    auto [it, added] = m_impl->factories.try_emplace(name);
    if (!added)
        return false;
    it->second = std::move(owned);
    return true;
}

CAbstractFactory* CFactoryMap::GetFactory(LPCSTR name) const
{
    if (!name)
        return nullptr;
    std::shared_lock<std::shared_mutex> lock(m_impl->mutex);
    auto it = m_impl->factories.find(std::string_view(name));
    return it == m_impl->factories.end() ? nullptr : it->second.get();
}

CPersist* CFactoryMap::CreateObject(LPCSTR name) const
{
    // The lock is released before the factory runs, so creating an object may itself use this map.
    // An unknown name gives null.
    CAbstractFactory* factory = GetFactory(name);
    return factory ? factory->CreateObject() : nullptr;
}

void CFactoryMap::AddTypeName(const std::type_info& type, LPCSTR name)
{
    if (!name)
        return;
    std::unique_lock<std::shared_mutex> lock(m_impl->mutex);
    m_impl->typeNames.try_emplace(std::type_index(type), name);
}

LPCSTR CFactoryMap::GetTypeName(const std::type_info& type) const
{
    std::shared_lock<std::shared_mutex> lock(m_impl->mutex);
    auto it = m_impl->typeNames.find(std::type_index(type));
    return it == m_impl->typeNames.end() ? nullptr : it->second.c_str();
}

} // namespace Dynamic
