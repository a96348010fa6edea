// A map keyed by address: a pointer that is not in it is never dereferenced.
#include "HandleRegistry.h"

#include <algorithm>

namespace standin {

Handle *HandleRegistry::find(const void *address) const
{
    // Only the pointer value is hashed and compared, so a freed or foreign address gives null
    // without being dereferenced.
    const auto it = m_live.find(address);
    return it == m_live.end() ? nullptr : it->second.get();
}

void HandleRegistry::remove(Handle &handle)
{
    // Erases by the most derived address, the same key `add` stored, which destroys the handle
    // through its unique_ptr; an address not present is a no-op.
    m_live.erase(addressOf(handle));
}

std::vector<Handle *> HandleRegistry::childrenOf(const EnvHandle &env) const
{
    std::vector<Handle *> children;
    for (const auto &[address, handle] : m_live) {
        // An environment's `env` points to itself, so it is excluded explicitly or it would be
        // listed as its own child.
        if (handle->env == &env && handle.get() != &env)
            children.push_back(handle.get());
    }
    return children;
}

long HandleRegistry::countedHandles() const
{
    return static_cast<long>(std::count_if(m_live.begin(), m_live.end(), [](const auto &entry) {
        // Defines belong to their statement and thread keys are counted by `threadKeys`, so
        // neither is counted here.
        return entry.second->type != oci::HTYPE_DEFINE && entry.second->type != ThreadKeyHandle::Type;
    }));
}

long HandleRegistry::threadKeys() const
{
    return static_cast<long>(std::count_if(m_live.begin(), m_live.end(), [](const auto &entry) {
        return entry.second->type == ThreadKeyHandle::Type;
    }));
}

long HandleRegistry::preparedStatements() const
{
    return static_cast<long>(std::count_if(m_live.begin(), m_live.end(), [](const auto &entry) {
        const Handle &handle = *entry.second;
        // The type is tested first, so the downcast is only reached for statement handles.
        return handle.type == oci::HTYPE_STMT && static_cast<const StmtHandle &>(handle).prepared;
    }));
}

} // namespace standin
