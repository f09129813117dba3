#pragma once

#include "Player.h"
#include "Script.h"
#include "State.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace script {

// A recording's state lines written and checked on a thread of their own,
// a batch at a time, while the game plays on: the hash of each step's state
// line, whose bytes wait on one another, costs about what the step itself
// does. Only the numbers of each line cross over. The first divergence is
// known some steps after it, so this is for a shell that shows nothing of
// those steps (the simulator's --check).
class StateChecks {
public:
    static constexpr std::size_t kBatchChecks = 4096;

    // std::system_error when no thread can be had.
    StateChecks();
    ~StateChecks();
    StateChecks(const StateChecks&) = delete;
    StateChecks& operator=(const StateChecks&) = delete;

    // The state line of `numbers` must hash to the digest that `state`,
    // read at `line`, holds; the answer comes later.
    void Check(const StateNumbers& numbers, const State& state, LineNumber line);
    // The first check that failed so far, without waiting for the rest.
    std::optional<Divergence> Found();
    // The first check that failed, once every check has been made.
    std::optional<Divergence> Finish();

private:
    struct Job {
        StateNumbers numbers;
        std::uint64_t recorded = 0;
        LineNumber line = 0;
    };

    void Run();
    // Hands the filled jobs to the thread, once it is done with the last.
    void HandOver();

    std::vector<Job> m_filling;
    std::size_t m_filled = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Job> m_handed; // the thread's while m_busy
    std::size_t m_handedCount = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::optional<Divergence> m_first;
    std::atomic<bool> m_diverged = false;
    std::thread m_thread;
};

} // namespace script
