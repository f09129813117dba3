#include "ScriptFile.h"

#include <cerrno>
#include <cstring>

namespace script {

std::optional<FileProblem> CheckScriptFile(const std::string& path)
{
    ScriptFile file(path);
    if (!file.IsOpen())
        return FileProblem{1, "cannot open the script '" + path + "': " + std::strerror(errno)};
    Reader& reader = file.GetReader();
    while (reader.Next())
        continue;
    if (const auto& error = reader.Error())
        return FileProblem{2, path + ": line " + std::to_string(error->line) + ": " + error->message};
    if (reader.Failed())
        return FileProblem{1, "cannot read the script '" + path + "'"};
    return std::nullopt;
}

} // namespace script
