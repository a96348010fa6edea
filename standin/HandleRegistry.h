// Owns every live handle and tells, for any pointer a caller passes in,
// whether it is one, without dereferencing it.
#pragma once

#include "Handles.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace standin {

class HandleRegistry
{
public:
    template <class T, class... Args>
    T &add(Args &&...args)
    {
        auto handle = std::make_unique<T>(std::forward<Args>(args)...);
        T &added = *handle;
        m_live.emplace(static_cast<const void *>(&added), std::move(handle));
        return added;
    }

    // The live handle at `address`, or null.
    Handle *find(const void *address) const;

    void remove(Handle &handle);

    // Everything allocated from `env` and still live, the environment aside.
    std::vector<Handle *> childrenOf(const EnvHandle &env) const;

    // Handles and descriptors the caller must free (defines belong to their
    // statement, thread keys are counted apart), statements prepared and not
    // released, and thread keys not destroyed.
    long countedHandles() const;
    long preparedStatements() const;
    long threadKeys() const;

private:
    // Keyed by the address handed to the caller, that of the most derived object.
    std::unordered_map<const void *, std::unique_ptr<Handle>> m_live;
};

} // namespace standin
