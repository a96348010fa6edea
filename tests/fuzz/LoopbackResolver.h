// Name resolution for the fuzz target and the recorder: every host and port
// the process resolves is 127.0.0.1 at one port, so that a REDIRECT the
// server sends leads back to the scripted server (or the recorder's proxy)
// and no input can make the client reach another machine or ask DNS.
// This file's getaddrinfo() and getaddrinfo_a() replace the C library's in
// the executables that link it; their answers are freed by the C library's
// freeaddrinfo().
// Threads: route once before any resolution; resolutions from any thread.
#pragma once

#include <cstdint>

namespace fuzz {

void routeResolutionsTo(std::uint16_t port);

// The port the last resolution asked for (the recorder's proxy connects on
// to it); 0 before any.
std::uint16_t lastRequestedPort();

} // namespace fuzz
