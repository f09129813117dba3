#include "RecentFileList.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

} // namespace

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

bool CRecentFileList::IsDamaged(const QString& profilePath)
{
    QFile file(profilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false; // missing or unreadable: nothing there to lose
    // Far larger than any profile the program writes.
    constexpr qint64 kLargestProfile = 1 << 20;
    const QByteArray text = file.read(kLargestProfile + 1);
    if (text.size() > kLargestProfile)
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return true;
    for (const QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        for (const QChar c : line)
            if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
                return true;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) ? !trimmed.endsWith(QLatin1Char(']'))
                                                 : !trimmed.contains(QLatin1Char('=')))
            return true;
    }
    return false;
}

void CRecentFileList::ReadList(const QString& profilePath)
{
    QSettings profile(profilePath, QSettings::IniFormat);
    m_entries.clear();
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

    CRecentFileList merged(m_capacity);
    merged.ReadList(profilePath);
    const QStringList onDisk = merged.m_entries;
    for (const QString& entry : m_added)
        merged.Push(entry);
    if (merged.m_entries == onDisk)
        return report;

    const bool damaged = IsDamaged(profilePath);
    if (damaged) {
        // Kept under a name no file has yet, so nothing of the user's is lost.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QByteArray from = QFile::encodeName(profilePath);
        for (int n = 0; report.keptAs.isEmpty(); ++n) {
            const QString candidate = profilePath + QStringLiteral(".damaged-") + stamp +
                                      (n ? QStringLiteral("-%1").arg(n) : QString());
            const QByteArray to = QFile::encodeName(candidate);
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
                report.keptAs = candidate;
            } else if (errno != EEXIST) {
                report.outcome = SaveReport::Outcome::Failed;
                report.reason = QStringLiteral("the damaged profile could not be kept aside: ") + SystemError(errno);
                return report;
            }
        }
    }

    QSettings profile(profilePath, QSettings::IniFormat);
    profile.remove(kGroup);
    profile.beginGroup(kGroup);
    for (int i = 0; i < merged.m_entries.size(); ++i)
        profile.setValue(EntryKey(i), merged.m_entries[i]);
    profile.endGroup();
    profile.sync();
    if (profile.status() != QSettings::NoError) {
        report.outcome = SaveReport::Outcome::Failed;
        report.reason = profile.status() == QSettings::AccessError
                            ? QStringLiteral("the file or its folder cannot be written")
                            : QStringLiteral("the profile cannot be read whole");
        return report;
    }
    report.outcome = damaged ? SaveReport::Outcome::DamagedKeptAndWritten : SaveReport::Outcome::Written;
    return report;
}
