// Ownership of one client handle or descriptor: freed with the call and type
// the client expects when the owner goes, never twice. Move-only.
#pragma once

#include "OciLibrary.h"

#include <utility>

// `Free` is the entry point that releases it (OCIHandleFree or
// OCIDescriptorFree); `Type` the handle or descriptor type passed to it.
template <typename T, oci::ub4 Type, auto Free = &OciLibrary::OCIHandleFree>
class OciHandle
{
public:
    OciHandle() = default;
    OciHandle(const OciLibrary &oci, T *handle) : m_oci(&oci), m_handle(handle) {}
    OciHandle(OciHandle &&other) noexcept
        : m_oci(other.m_oci), m_handle(std::exchange(other.m_handle, nullptr)) {}
    OciHandle &operator=(OciHandle &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_oci = other.m_oci;
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    OciHandle(const OciHandle &) = delete;
    OciHandle &operator=(const OciHandle &) = delete;
    ~OciHandle() { reset(); }

    T *get() const { return m_handle; }

    // A failure to free is not reportable here; the client keeps no state we
    // could act on.
    void reset() noexcept
    {
        if (m_handle)
            (m_oci->*Free)(m_handle, Type);
        m_handle = nullptr;
    }

private:
    const OciLibrary *m_oci = nullptr;
    T *m_handle = nullptr;
};
