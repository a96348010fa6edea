// Owns every live handle and tells, for any pointer a caller passes in,
// whether it is one, without dereferencing it.
#pragma once

#include "Handles.h"

#include <memory>
#include <unordered_map>
#include <utility>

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

    // Handles the caller must free (defines belong to their statement), and
    // statements prepared and not released.
    long countedHandles() const;
    long preparedStatements() const;

private:
    // Keyed by the address handed to the caller, that of the most derived object.
    std::unordered_map<const void *, std::unique_ptr<Handle>> m_live;
};

} // namespace standin
