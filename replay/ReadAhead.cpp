/*
 * A worker thread parses the script into batches and queues them, while the player's calls to Next
 * take one batch at a time and hand out its commands. The mutex guards the queue and the spare
 * vectors; the current batch and the reported state belong to the calling side alone. Emptied
 * vectors travel back to the worker for reuse.
 */
#include "ReadAhead.h"

namespace script {

ReadAhead::ReadAhead(std::istream& input) : m_reader(input)
{
    // Started in the body, once the members that Run uses are initialised.
    m_thread = std::thread([this] { Run(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the worker cannot miss the wake-up between testing its condition
        // and going to sleep.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

const std::string& ReadAhead::ReadError() const
{
    static const std::string kNone;
    return m_readError ? *m_readError : kNone;
}

void ReadAhead::Run()
{
    bool last = false;
    while (!last) {
        Batch batch;
        {
            const std::lock_guard lock(m_mutex);
            if (!m_spare.empty()) {
                batch.entries = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        try {
            batch.entries.reserve(kBatchCommands);
            while (batch.entries.size() < kBatchCommands) {
                std::optional<Command> command;
                do {
                    const LineNumber line = m_reader.Line();
                    // Bounds each look to 1048576 lines, so a long stretch without commands still
                    // comes back to check m_stopping.
                    command = m_reader.Next(line > kNoLineLimit - kLinesBetweenLooks ? kNoLineLimit
                                                                                      : line + kLinesBetweenLooks);
                } while (!command && m_reader.Paused() && !m_stopping);
                if (m_stopping)
                    return;
                if (!command) {
                    batch.last = true;
                    batch.endLine = m_reader.Line();
                    batch.error = m_reader.Error();
                    if (m_reader.Failed())
                        batch.readError = m_reader.ReadError();
                    break;
                }
                batch.entries.push_back(Entry{*command, m_reader.Line()});
            }
        } catch (...) {
            // Commands parsed before the exception stay in the batch and are played before Next
            // rethrows it.
            batch.last = true;
            batch.failure = std::current_exception();
        }
        last = batch.last;
        std::unique_lock lock(m_mutex);
        // With three batches queued, the worker holds its finished fourth here until one is taken.
        m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < kBatches; });
        if (m_stopping)
            return;
        m_ready.push_back(std::move(batch));
        lock.unlock();
        m_changed.notify_all();
    }
}

ReadAhead::Batch ReadAhead::TakeBatch()
{
    std::unique_lock lock(m_mutex);
    if (m_spare.size() < kBatches) {
        m_batch.entries.clear();
        m_spare.push_back(std::move(m_batch.entries));
    }
    m_changed.wait(lock, [this] { return !m_ready.empty(); });
    Batch batch = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return batch;
}

void ReadAhead::Pause(LineNumber lastLine)
{
    m_line = lastLine;
    m_paused = true;
}

// A Reader reads on past the lines it was allowed only to find a command:
// the end, the malformed line or the failed read each show once the lines
// before them may be read.
void ReadAhead::End(LineNumber lastLine)
{
    if (m_batch.error) {
        if (m_batch.error->line > lastLine)
            return Pause(lastLine);
        m_line = m_batch.error->line;
        m_error = m_batch.error;
        return;
    }
    if (m_batch.endLine >= lastLine)
        return Pause(lastLine);
    m_line = m_batch.endLine;
    m_readError = m_batch.readError;
    m_ended = true;
}

std::optional<Command> ReadAhead::Next(LineNumber lastLine)
{
    m_paused = false;
    if (m_ended || m_error || m_readError)
        return std::nullopt;
    // The last batch is never replaced: the worker has finished by then, and waiting for another
    // would not return.
    while (m_next == m_batch.entries.size() && !m_batch.last) {
        m_batch = TakeBatch();
        m_next = 0;
    }
    if (m_next < m_batch.entries.size()) {
        const Entry& entry = m_batch.entries[m_next];
        // m_next stays put, so a later call with a higher limit gets this same command.
        if (entry.line > lastLine) {
            Pause(lastLine);
            return std::nullopt;
        }
        ++m_next;
        m_line = entry.line;
        return entry.command;
    }
    if (m_batch.failure)
        std::rethrow_exception(m_batch.failure);
    End(lastLine);
    return std::nullopt;
}

} // namespace script
