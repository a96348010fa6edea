// What a server would see, one line per event, for tests to count. The events:
//   listen <port>            a listener is open (the second one with redirect=1)
//   connect                  a CONNECT packet arrived
//   accept | refuse <code> | redirect <port> | resend
//   encryption refused       the network-services answer carried ORA-12660
//   network services         a client's network-services offer was answered
//   logon <USER>             phase two succeeded (user upper-cased)
//   logon failed <USER> <code>
//   execute <the statement's first line, without CR LF>
//   fetch                    a fetch call (function 5); a re-execute logs execute
//   close cursor <id>        the client closed a cursor
//   break                    a break marker interrupted a call
//   drop                     the server closed the connection mid-fetch (fault)
//   logoff
//   roundtrip                every request answered (connect phase excluded)
//   violation <what>         the client broke the protocol; the connection closes
//   disconnect               a connection ended
// Any thread; each line is written and flushed whole.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace standin {

class EventLog
{
public:
    // No file: events are dropped.
    explicit EventLog(const std::string &path);
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    void write(std::string_view event);

private:
    std::mutex m_mutex;
    std::FILE *m_file = nullptr;
};

} // namespace standin
