// libFuzzer target: any bytes as the profile must give a clean recent-file
// list of at most four distinct, non-empty entries, a verdict on whether
// the file is damaged, and a save that merges into it or keeps it aside;
// never a crash. Qt's GUI module is loaded and its application made, as in
// the game, so that the settings decode every value type the game itself
// would: colours, fonts, images and the rest of what an @Variant(...) can
// name.

#include "profile/RecentFileList.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// A folder of its own for every input: Qt keeps a parsed profile per name
// while the file seems unchanged, and a save keeps a damaged one beside it.
QString ProfilePath(std::uint64_t run)
{
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("%1/Zelvora.ini").arg(run));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::uint64_t run = 0;
    const QString path = ProfilePath(run++);
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        std::abort();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CRecentFileList list(4);
    list.ReadList(path);
    const bool damaged = CRecentFileList::Damage(path).has_value();
    QStringList entries = list.Entries();
    if (entries.size() > 4 || entries.removeDuplicates() != 0 || entries.contains(QString()))
        std::abort();

    list.Add("/home/player/new.zel");
    const CRecentFileList::SaveReport report = list.Save(path);
    using Outcome = CRecentFileList::SaveReport::Outcome;
    if (report.outcome == Outcome::Failed || (report.outcome == Outcome::DamagedKeptAndWritten) != damaged)
        std::abort();
    CRecentFileList saved(4);
    saved.ReadList(path);
    if (saved.Entries().value(0) != QStringLiteral("/home/player/new.zel"))
        std::abort();
    QDir(folder).removeRecursively();
    return 0;
}
