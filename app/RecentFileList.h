#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

// The most recently opened documents, newest first, kept in the profile's
// "Recent File List" group as File1, File2, ...
class CRecentFileList {
public:
    explicit CRecentFileList(int capacity) : m_capacity(capacity) {}

    // Takes the list from the profile; empty, duplicate and surplus entries
    // are dropped, and a profile that cannot be read gives an empty list.
    void ReadList(QSettings& profile);
    // Writes the list back; false when the profile could not be written.
    bool WriteList(QSettings& profile) const;

    // Puts `path` at the head, removing it further down.
    void Add(const QString& path);

    const QStringList& Entries() const { return m_entries; }

private:
    int m_capacity;
    QStringList m_entries;
};
