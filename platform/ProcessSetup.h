#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a program settles first, before it opens any file, so that the
// world it starts in cannot turn its own writes against it.
namespace process {

// Opens /dev/null on whichever of standard input, output and error is
// closed: the first file the program opened would otherwise take that
// descriptor, and every diagnostic line would land in it. False when
// /dev/null cannot be opened.
bool OpenMissingStandardStreams();

// A write to a pipe that no one reads, or past the file-size limit, fails
// with EPIPE or EFBIG like any other failed write, instead of a signal
// ending the program with its unsaved work.
void MakeWriteFailuresErrors();

// An exception that nothing caught, on any thread, ends the program with a
// line on standard error after `program`: status 1 when the system ran out
// of memory or threads, where nothing is wrong with the program, else an
// abort for a core to debug.
void ReportUncaughtExceptions(const char* program);

// What a program needs of the system's limits to run at all.
struct ResourceNeeds {
    std::uint64_t openFiles;
    std::uint64_t addressSpaceBytes;
    // Threads running at the same time; the user's limit on processes,
    // which counts threads, decides how many can be had.
    unsigned threads;
};

// Raises every soft limit that falls short of `needs` as far as its hard
// limit allows, and starts the threads once to see that they can be had;
// what still falls short, in words for a message (naming the ulimit option
// that sets it), or nothing.
std::optional<std::string> ShortOfResources(const ResourceNeeds& needs);

} // namespace process
