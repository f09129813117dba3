#include "ScriptFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace script {

ScriptCheck CheckScript(std::istream& input)
{
    Reader reader(input);
    while (reader.Next())
        continue;
    return ScriptCheck{reader.Error(), reader.Failed()};
}

std::optional<FileProblem> CheckScriptFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file.is_open())
        return FileProblem{1, "cannot open the script '" + path + "': " + std::strerror(errno)};
    const ScriptCheck check = CheckScript(file);
    if (const auto& error = check.error)
        return FileProblem{2, path + ": line " + std::to_string(error->line) + ": " + error->message};
    if (check.readFailed)
        return FileProblem{1, "cannot read the script '" + path + "'"};
    return std::nullopt;
}

} // namespace script
