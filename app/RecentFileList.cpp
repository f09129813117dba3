/*
 * Keeps a bounded list of distinct paths, newest first, and moves it to and from a settings group.
 * A read replaces the list, Add changes it in memory alone, and nothing is stored until WriteList
 * runs.
 */
#include "RecentFileList.h"

namespace {
const QString kGroup = QStringLiteral("Recent File List");

QString EntryKey(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}
} // namespace

void CRecentFileList::ReadList(QSettings& profile)
{
    m_entries.clear();
    if (profile.status() != QSettings::NoError)
        return;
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

bool CRecentFileList::WriteList(QSettings& profile) const
{
    // Without this, keys of a longer earlier list would survive the write and come back at the
    // next ReadList.
    profile.remove(kGroup);
    profile.beginGroup(kGroup);
    for (int i = 0; i < m_entries.size(); ++i)
        profile.setValue(EntryKey(i), m_entries[i]);
    profile.endGroup();
    // Flushes the changes now, so that the status below tells of the write itself.
    profile.sync();
    return profile.status() == QSettings::NoError;
}

void CRecentFileList::Add(const QString& path)
{
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > m_capacity)
        m_entries.removeLast();
}
