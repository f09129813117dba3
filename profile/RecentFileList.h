#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

// The most recently opened documents, newest first, kept in the profile's
// "Recent File List" group as File1, File2, ... Each entry is a file's
// absolute path.
class CRecentFileList {
public:
    // What saving did to the profile, for a message that is true of the disk.
    struct SaveReport {
        enum class Outcome { Unchanged, Written, DamagedKeptAndWritten, Failed };
        Outcome outcome = Outcome::Unchanged;
        QString damage; // what was wrong with a damaged profile
        QString keptAs; // where a damaged profile was kept, if not put back
        QString reason; // why a save failed
        bool partial = false; // the failed save left only part of the profile
    };

    explicit CRecentFileList(int capacity) : m_capacity(capacity) {}

    // Where the profile of `application` by `organization` lives, as Qt's
    // settings place it: in the user's configuration folder. Found without
    // opening anything.
    static QString ProfilePath(const QString& organization, const QString& application);

    // Takes the list from the profile at `profilePath`, as far as it can be
    // read: empty, duplicate, non-text and surplus entries are dropped. Only
    // a regular file is read, and opening it never waits (on a FIFO, a
    // device): anything else gives an empty list.
    void ReadList(const QString& profilePath);

    // Puts the file at the head, removing it further down. A name whose
    // bytes are not valid UTF-8 stays out, since the profile could not give
    // it back unchanged.
    void Add(const QByteArray& path);

    // What is wrong with the profile at `profilePath`, if it is not the
    // clean text of settings in a regular file that it should be: not a
    // regular file, larger than any profile, bytes that are not UTF-8 text,
    // a section header without its ']', a line that is neither a setting
    // nor a comment, one that Qt's settings cannot parse, or a recent-file
    // entry that they read as something other than text. Rewriting such a
    // file would lose what cannot be read.
    // Nothing for a sound profile, and for a missing or unreadable one,
    // which holds nothing to lose.
    static std::optional<QString> Damage(const QString& profilePath);

    // Merges this run's additions into the list as the profile at
    // `profilePath` holds it now, and writes it only when that changes the
    // list. Games that save at the same moment take turns, holding the
    // profile's folder locked from the read to the write, so each merges
    // what the others wrote. A damaged profile is first kept beside itself
    // under a new name, and put back where the new one cannot be written.
    SaveReport Save(const QString& profilePath) const;

    const QStringList& Entries() const { return m_entries; }

    // The absolute, normalised form of a path as the list keeps it, or
    // nothing when its bytes would not survive the trip through text.
    static std::optional<QString> EntryFor(const QByteArray& path);

private:
    void Push(const QString& entry);

    int m_capacity;
    QStringList m_entries;
    QStringList m_added; // this run's additions, oldest first
};
