#include "ProcessSetup.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace process {
namespace {

const char* s_program = "";

[[noreturn]] void ReportAndEnd()
{
    const std::exception_ptr uncaught = std::current_exception();
    try {
        if (uncaught)
            std::rethrow_exception(uncaught);
        std::fprintf(stderr, "%s: internal error: the program was ended\n", s_program);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory\n", s_program);
        std::_Exit(1);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::resource_unavailable_try_again ||
            error.code() == std::errc::not_enough_memory) {
            std::fprintf(stderr, "%s: the system has not the resources to go on: %s\n", s_program, error.what());
            std::_Exit(1);
        }
        std::fprintf(stderr, "%s: internal error: %s\n", s_program, error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: internal error: %s\n", s_program, error.what());
    } catch (...) {
        std::fprintf(stderr, "%s: internal error: an unknown exception\n", s_program);
    }
    std::abort();
}

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// Raises the soft limit of `resource` toward `needed` as far as the hard
// limit allows; the soft limit it has then.
rlim_t RaisedTo(int resource, std::uint64_t needed)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed)
        return RLIM_INFINITY;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > needed ? rlim_t(needed) : limit.rlim_max;
    if (wanted > limit.rlim_cur) {
        limit.rlim_cur = wanted;
        if (::setrlimit(resource, &limit) == 0)
            return wanted;
    }
    ::getrlimit(resource, &limit);
    return limit.rlim_cur;
}

// A probe's thread: it waits until the pipe it reads is closed.
void* WaitForRelease(void* release)
{
    char byte = 0;
    while (::read(*static_cast<const int*>(release), &byte, 1) < 0 && errno == EINTR)
        continue;
    return nullptr;
}

// How many of `count` threads could run at once, each started while the
// ones before it still run. They are raw threads on small stacks that touch
// no heap: a thread that allocates gets a heap arena of its own, 64 MB of
// address space that the process would keep for good. They all run on the
// processor the probe runs on: spread over the others, they spun on the
// pipe's lock as they woke together, and every change of the process's
// mappings from then on had those processors flush their address
// translations. Eight threads so cost 3.5 to 17 ms of CPU where they cost
// 0.5 to 2 now (perf stat -r 300 of the probe alone); the game's whole start
// took 0 to 14 ms more CPU to its first frame with them spread (three runs
// of tools/measure-startup against this build).
unsigned ThreadsStarted(unsigned count)
{
    int release[2];
    if (::pipe2(release, O_CLOEXEC) != 0)
        return 0;
    pthread_attr_t small{};
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 64 * 1024);
#ifdef __GLIBC__
    // Where a thread's processor cannot be chosen (the browser build's C
    // library has no such call) or it cannot be set, the threads run
    // wherever the system puts them.
    if (const int processor = ::sched_getcpu(); processor >= 0) {
        cpu_set_t here;
        CPU_ZERO(&here);
        CPU_SET(processor, &here);
        ::pthread_attr_setaffinity_np(&small, sizeof here, &here);
    }
#endif
    std::vector<pthread_t> threads;
    threads.reserve(count);
    while (threads.size() < count) {
        pthread_t thread{};
        if (::pthread_create(&thread, &small, WaitForRelease, &release[0]) != 0)
            break;
        threads.push_back(thread);
    }
    ::pthread_attr_destroy(&small);
    ::close(release[1]);
    for (const pthread_t thread : threads)
        ::pthread_join(thread, nullptr);
    ::close(release[0]);
    return unsigned(threads.size());
}

} // namespace

bool OpenMissingStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is the one that is missing.
        const int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (opened != fd) {
            if (opened >= 0)
                ::close(opened);
            return false;
        }
    }
    return true;
}

void MakeWriteFailuresErrors()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void ReportUncaughtExceptions(const char* program)
{
    s_program = program;
    std::set_terminate(ReportAndEnd);
}

std::optional<std::string> ShortOfResources(const ResourceNeeds& needs)
{
    if (const rlim_t files = RaisedTo(RLIMIT_NOFILE, needs.openFiles); files < needs.openFiles)
        return "only " + std::to_string(files) + " files may be open at once (ulimit -n), and the game needs " +
               std::to_string(needs.openFiles);
    if (const rlim_t bytes = RaisedTo(RLIMIT_AS, needs.addressSpaceBytes); bytes < needs.addressSpaceBytes)
        return "only " + std::to_string(bytes / kMegabyte) + " MB of address space is allowed (ulimit -v), and " +
               "the game needs " + std::to_string(needs.addressSpaceBytes / kMegabyte) + " MB";
    if (const unsigned threads = ThreadsStarted(needs.threads); threads < needs.threads)
        return "only " + std::to_string(threads) + " more threads may run (ulimit -u), and the game needs " +
               std::to_string(needs.threads);
    return std::nullopt;
}

} // namespace process
