#pragma once

#include "Script.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace script {

// A script read and parsed on a thread of its own, ahead of the player, in
// batches of commands: what a shell that plays a long file as fast as it
// can (the simulator) does beside the game instead of between its steps.
// It gives what a Reader of the same stream gives, call for call, pauses
// included. The thread may wait for its input, so the stream should be a
// file that never makes a read wait (a pipe's writer would be waited for a
// batch at a time); it holds at most kBatches batches ahead.
class ReadAhead final : public CommandSource {
public:
    static constexpr std::size_t kBatchCommands = 16384;
    static constexpr std::size_t kBatches = 3;
    static constexpr LineNumber kLinesBetweenLooks = 1 << 20;

    // Starts reading `input`; std::system_error when no thread can be had.
    explicit ReadAhead(std::istream& input);
    // Stops the thread where it is.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Rethrows what the thread could not go on after (a shortage of memory).
    std::optional<Command> Next(LineNumber lastLine = kNoLineLimit) override;
    const std::optional<ParseError>& Error() const override { return m_error; }
    bool Failed() const override { return m_readError.has_value(); }
    const std::string& ReadError() const override;
    bool Paused() const override { return m_paused; }
    LineNumber Line() const override { return m_line; }

private:
    struct Entry {
        Command command;
        LineNumber line;
    };
    // Commands in the order of their lines; the last batch also says how
    // the script ended.
    struct Batch {
        std::vector<Entry> entries;
        bool last = false;
        LineNumber endLine = 0; // the lines read in all, in the last batch
        std::optional<ParseError> error;
        std::optional<std::string> readError;
        std::exception_ptr failure;
    };

    void Run();
    // The next batch, waited for.
    Batch TakeBatch();
    // What the end of the script gives a call that may read up to `lastLine`.
    void End(LineNumber lastLine);
    void Pause(LineNumber lastLine);

    Reader m_reader; // the thread's alone
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    // The memory of batches played, for the thread to fill again.
    std::vector<std::vector<Entry>> m_spare;
    // Also looked at between runs of lines without a command, which a file
    // may hold without end.
    std::atomic<bool> m_stopping = false;

    Batch m_batch;
    std::size_t m_next = 0;
    LineNumber m_line = 0;
    bool m_paused = false;
    bool m_ended = false;
    std::optional<ParseError> m_error;
    std::optional<std::string> m_readError;
    std::thread m_thread;
};

} // namespace script
