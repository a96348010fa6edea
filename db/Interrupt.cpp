// An eventfd: one counter that poll() reports readable once written, read by
// nobody, so it stays readable.
#include "Interrupt.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

Interrupt::Interrupt() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Interrupt::~Interrupt()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void Interrupt::raise() noexcept
{
    m_raised = true;
    const std::uint64_t one = 1;
    if (m_descriptor >= 0)
        (void)!::write(m_descriptor, &one, sizeof one);
}
