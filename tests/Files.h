#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

// A test's own folder under /tmp, made as the test sets up and removed with
// everything in it as it tears down.
class ScratchFolder {
public:
    // `prefix` names the folder, as zelvora-record-XXXXXX.
    explicit ScratchFolder(const char* prefix) : m_path(std::string("/tmp/") + prefix + "-XXXXXX") {}
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (m_made)
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Call from SetUp: ASSERT_TRUE(folder.Make()).
    bool Make()
    {
        m_made = ::mkdtemp(m_path.data()) != nullptr;
        return m_made;
    }
    const std::string& Path() const { return m_path; }
    std::string PathOf(const char* name) const { return m_path + '/' + name; }

private:
    std::string m_path;
    bool m_made = false;
};

// The whole text of the file at `path`; empty where there is none.
inline std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs `command` with sh; what it wrote on standard output, and its exit
// status in `status` (128 plus the signal where one ended it).
inline std::string RunShell(const std::string& command, int* status)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return {};
    }
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int result = ::pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : 128 + WTERMSIG(result);
    return output;
}
