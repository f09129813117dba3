// libFuzzer target: any bytes as the profile must give a clean recent-file
// list of at most four distinct, non-empty entries, and a verdict on whether
// the file is damaged; never a crash.

#include "profile/RecentFileList.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// A new name for every input: Qt keeps a parsed profile per name while the
// file seems unchanged.
QString ProfilePath(std::uint64_t run)
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("Zelvora-%1.ini").arg(run));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::uint64_t run = 0;
    const QString path = ProfilePath(run++);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CRecentFileList list(4);
    list.ReadList(path);
    CRecentFileList::Damage(path);
    QStringList entries = list.Entries();
    if (entries.size() > 4 || entries.removeDuplicates() != 0 || entries.contains(QString()))
        std::abort();
    QFile::remove(path);
    return 0;
}
