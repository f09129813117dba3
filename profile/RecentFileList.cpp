#include "RecentFileList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {
const QString kGroup = QStringLiteral("Recent File List");

QString EntryKey(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

// "/a/./b//c/../d" -> "/a/b/d", by the names alone, as a full path name is
// formed without asking the file system.
QByteArray Normalised(const QByteArray& absolute)
{
    QList<QByteArray> kept;
    for (const QByteArray& part : absolute.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    QByteArray path;
    for (const QByteArray& part : kept)
        path += '/' + part;
    return path.isEmpty() ? QByteArray("/") : path;
}

QByteArray CurrentFolder()
{
    QByteArray folder(4096, '\0');
    while (!::getcwd(folder.data(), std::size_t(folder.size()))) {
        if (errno != ERANGE)
            return {};
        folder.resize(folder.size() * 2);
    }
    return QByteArray(folder.constData());
}

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Far larger than any profile the program writes.
constexpr qint64 kLargestProfile = 1 << 20;

// The profile's file as it stands, read without waiting: opened
// non-blocking, so that a FIFO or a device in its place cannot hold the
// game, and read only when it is a regular file of a profile's size.
struct ProfileFile {
    enum class State { Missing, Unreadable, NotRegular, TooLarge, Read };
    State state;
    QByteArray bytes;
};

ProfileFile ReadProfileFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {errno == ENOENT ? ProfileFile::State::Missing : ProfileFile::State::Unreadable, {}};
    ProfileFile file{ProfileFile::State::Read, {}};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.state = ProfileFile::State::NotRegular;
    } else {
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t read = ::read(fd, buffer, sizeof buffer);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0) {
                if (read < 0)
                    file.state = ProfileFile::State::Unreadable;
                break;
            }
            file.bytes.append(buffer, read);
            if (file.bytes.size() > kLargestProfile) {
                file.state = ProfileFile::State::TooLarge;
                break;
            }
        }
    }
    ::close(fd);
    return file;
}

// What of `bytes` Qt's settings cannot read back, if anything: what they
// cannot parse, or an entry of the recent-file list that they read as
// something other than text (a list, where a name holds an unquoted comma;
// a typed value), which the list's rewrite would drop. They parse a section
// when one of its keys is first asked for, keep what they parsed of a file
// by its name while it seems unchanged, and tell of what they could not
// parse only then: a copy of the bytes is parsed, every key asked for.
std::optional<QString> WhatQtCannotRead(const QByteArray& bytes)
{
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/zelvora-profile-XXXXXX.ini"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return std::nullopt; // nothing to tell by
    QSettings parsed(copy.fileName(), QSettings::IniFormat);
    parsed.allKeys();
    if (parsed.status() == QSettings::FormatError)
        return QStringLiteral("Qt's settings cannot read all of it");
    parsed.beginGroup(kGroup);
    for (const QString& key : parsed.childKeys())
        if (parsed.value(key).typeId() != QMetaType::QString)
            return QStringLiteral("a recent-file entry is not plain text");
    return std::nullopt;
}

// Qt's settings take a write that the disk cut short (a full disk, a file
// size limit) for a whole one. Such a write leaves the file empty (a whole
// one holds at least the list), at the size limit, or its file system with
// no more than the block that Qt's lock file took and gave back after the
// write; a whole write that happens to do the same is taken for one cut
// short too, which keeps the profile before it. The file system is the one
// the profile is on, through a link too, as Qt writes through links.
bool CutShort(const QString& profilePath)
{
    const QByteArray path = QFile::encodeName(profilePath);
    struct stat status {};
    if (::stat(path.constData(), &status) != 0 || status.st_size == 0)
        return true;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(status.st_size) >= limit.rlim_cur)
        return true;
    constexpr fsblkcnt_t kLockFileBlocks = 1;
    struct statvfs space {};
    return ::statvfs(path.constData(), &space) == 0 && space.f_bavail <= kLockFileBlocks;
}

void WriteList(QSettings& profile, const QStringList& entries)
{
    profile.remove(kGroup);
    profile.beginGroup(kGroup);
    for (int i = 0; i < entries.size(); ++i)
        profile.setValue(EntryKey(i), entries[i]);
    profile.endGroup();
    profile.sync();
}

// Gives the profile at `profilePath` the name `name`, or the first of
// `name`-1, `name`-2, ... that no file has, through `give` (a hard link or
// a move, either refusing a name that is taken): the name given, or none,
// with `code`, where asked for, saying why.
template <typename Give>
QString UnusedName(const QString& profilePath, const QString& name, int* code, Give give)
{
    const QByteArray from = QFile::encodeName(profilePath);
    for (int n = 0;; ++n) {
        const QString candidate = n ? QStringLiteral("%1-%2").arg(name).arg(n) : name;
        const QByteArray to = QFile::encodeName(candidate);
        if (give(from.constData(), to.constData()) == 0)
            return candidate;
        if (errno != EEXIST) {
            if (code)
                *code = errno;
            return {};
        }
    }
}

// A second name for the profile as it stands, under which it outlives the
// file that replaces it; none where there is no profile (`code` ENOENT) or
// the file system gives none.
QString SecondName(const QString& profilePath, int* code)
{
    return UnusedName(profilePath, profilePath + QStringLiteral(".previous-%1").arg(::getpid()), code, ::link);
}

// The file Qt's settings write for the profile: the one a link names, as
// they write through links.
QString WrittenFile(const QString& profilePath)
{
    const QString target = QFileInfo(profilePath).canonicalFilePath();
    return target.isEmpty() ? profilePath : target;
}

bool Rename(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void Remove(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// Holds the profile's folder locked, with flock(), while a game reads the
// profile, merges its additions and writes it: games that save at once (a
// logout ends them all together) then take turns, and each reads what the
// one before it wrote. A game holds it for the milliseconds a save takes.
// Where the folder cannot be opened or locked (a file system without
// locks), the profile is saved unlocked and the save says why it failed, if
// it does.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
    {
        // The folder is made where it is missing, as saving would make it.
        QDir().mkpath(folder);
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        // A bounded wait: a program that holds the lock for good must not
        // keep the game from ending.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                m_heldElsewhere = errno == EWOULDBLOCK;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_held = true;
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Whether another program kept the folder locked past the wait.
    bool HeldElsewhere() const { return m_heldElsewhere; }
    // Whether this game holds it.
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
    bool m_held = false;
};

} // namespace

QString CRecentFileList::ProfilePath(const QString& organization, const QString& application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           organization + QLatin1Char('/') + application + QStringLiteral(".ini");
}

std::optional<QString> CRecentFileList::EntryFor(const QByteArray& path)
{
    if (path.isEmpty())
        return std::nullopt;
    QByteArray absolute = path;
    if (!path.startsWith('/')) {
        const QByteArray folder = CurrentFolder();
        if (folder.isEmpty())
            return std::nullopt;
        absolute = folder + '/' + path;
    }
    absolute = Normalised(absolute);
    const QString entry = QFile::decodeName(absolute);
    if (QFile::encodeName(entry) != absolute)
        return std::nullopt;
    return entry;
}

std::optional<QString> CRecentFileList::Damage(const QString& profilePath)
{
    const ProfileFile file = ReadProfileFile(profilePath);
    switch (file.state) {
    case ProfileFile::State::Missing:
    case ProfileFile::State::Unreadable: return std::nullopt; // nothing there to lose
    case ProfileFile::State::NotRegular: return QStringLiteral("it is not a regular file");
    case ProfileFile::State::TooLarge: return QStringLiteral("it is larger than any profile");
    case ProfileFile::State::Read: break;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(file.bytes);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    for (const QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        for (const QChar c : line)
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
                return QStringLiteral("it holds control characters");
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) ? !trimmed.endsWith(QLatin1Char(']'))
                                                 : !trimmed.contains(QLatin1Char('=')))
            return QStringLiteral("a line is neither a setting, a section nor a comment");
    }
    // What Qt's settings cannot parse, a quote in a key among it, they leave
    // out when they write the profile again.
    return WhatQtCannotRead(file.bytes);
}

void CRecentFileList::ReadList(const QString& profilePath)
{
    m_entries.clear();
    if (ReadProfileFile(profilePath).state != ProfileFile::State::Read)
        return;
    QSettings profile(profilePath, QSettings::IniFormat);
    profile.beginGroup(kGroup);
    for (int i = 0; i < m_capacity; ++i) {
        const QVariant value = profile.value(EntryKey(i));
        // Only text entries count; anything else in a damaged profile is skipped.
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString path = value.toString();
        if (!path.isEmpty() && !m_entries.contains(path))
            m_entries.append(path);
    }
    profile.endGroup();
}

void CRecentFileList::Push(const QString& entry)
{
    m_entries.removeAll(entry);
    m_entries.prepend(entry);
    while (m_entries.size() > m_capacity)
        m_entries.removeLast();
}

void CRecentFileList::Add(const QByteArray& path)
{
    const auto entry = EntryFor(path);
    if (!entry)
        return;
    Push(*entry);
    m_added.append(*entry);
}

CRecentFileList::SaveReport CRecentFileList::Save(const QString& profilePath) const
{
    SaveReport report;
    if (m_added.isEmpty())
        return report;

    const FolderLock lock(QFileInfo(profilePath).path());
    if (lock.HeldElsewhere()) {
        report.outcome = SaveReport::Outcome::Failed;
        report.reason = QStringLiteral("another program kept the profile's folder locked");
        return report;
    }
    // Qt's settings wait, without end, to read the lock file they keep
    // beside the profile; anything but a regular file there would hold the
    // game at its end.
    const QString qtLockPath = profilePath + QStringLiteral(".lock");
    struct stat qtLock {};
    const bool qtLocked = ::lstat(QFile::encodeName(qtLockPath).constData(), &qtLock) == 0;
    if (qtLocked && !S_ISREG(qtLock.st_mode)) {
        report.outcome = SaveReport::Outcome::Failed;
        report.reason = QStringLiteral("its lock file %1.lock is not a regular file").arg(profilePath);
        return report;
    }
    // Games write the profile only while they hold its folder locked, so
    // Qt's lock file found then was left by a game that ended mid-save.
    // Qt's settings would wait for it to grow old (30 s) where it names a
    // program that runs, as one that took over the dead game's process id.
    if (qtLocked && lock.Held())
        Remove(qtLockPath);

    CRecentFileList merged(m_capacity);
    merged.ReadList(profilePath);
    const QStringList onDisk = merged.m_entries;
    for (const QString& entry : m_added)
        merged.Push(entry);
    if (merged.m_entries == onDisk)
        return report;

    const std::optional<QString> damage = Damage(profilePath);
    const bool damaged = damage.has_value();
    if (damaged) {
        report.damage = *damage;
        // Kept under a name no file has yet, so nothing of the user's is lost.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        int code = 0;
        report.keptAs = UnusedName(profilePath, profilePath + QStringLiteral(".damaged-") + stamp, &code,
                                   [](const char* from, const char* to) {
                                       return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
                                   });
        if (report.keptAs.isEmpty()) {
            report.outcome = SaveReport::Outcome::Failed;
            report.reason = QStringLiteral("the damaged profile could not be kept aside: ") + SystemError(code);
            return report;
        }
    }

    // The profile before this save, under a second name until the new one
    // is known whole. A damaged one is aside already.
    const QString written = WrittenFile(profilePath);
    int secondNameCode = 0;
    const QString previous = damaged ? QString() : SecondName(written, &secondNameCode);
    const bool existed = !damaged && (!previous.isEmpty() || secondNameCode != ENOENT);
    QSettings profile(profilePath, QSettings::IniFormat);
    WriteList(profile, merged.m_entries);
    if (profile.status() == QSettings::NoError && !CutShort(written)) {
        if (!previous.isEmpty())
            Remove(previous);
        report.outcome = damaged ? SaveReport::Outcome::DamagedKeptAndWritten : SaveReport::Outcome::Written;
        return report;
    }

    report.outcome = SaveReport::Outcome::Failed;
    if (profile.status() != QSettings::NoError) {
        // Nothing was written in the profile's place.
        report.reason = profile.status() == QSettings::AccessError
                            ? QStringLiteral("the file or its folder cannot be written")
                            : QStringLiteral("the profile cannot be read whole");
        if (!previous.isEmpty())
            Remove(previous);
    } else {
        report.reason = QStringLiteral("the disk took only part of it");
        if (!previous.isEmpty())
            report.partial = !Rename(previous, written);
        else
            report.partial = existed;
        if (!existed)
            Remove(profilePath);
    }
    // The damaged profile goes back to its place.
    if (damaged && Rename(report.keptAs, profilePath))
        report.keptAs.clear();
    return report;
}
