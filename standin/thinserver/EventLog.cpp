/*
 * Appends one line per event to a file opened in append mode, or drops events when the path is
 * empty; a mutex keeps each line whole, and every line is flushed at once.
 */
#include "EventLog.h"

#include <stdexcept>

namespace standin {

EventLog::EventLog(const std::string &path)
{
    if (path.empty())
        return;
    m_file = std::fopen(path.c_str(), "a");
    if (!m_file)
        throw std::runtime_error("cannot open the event log " + path);
}

EventLog::~EventLog()
{
    if (m_file)
        std::fclose(m_file);
}

void EventLog::write(std::string_view event)
{
    if (!m_file)
        return;
    const std::lock_guard lock(m_mutex);
    std::fwrite(event.data(), 1, event.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

} // namespace standin
