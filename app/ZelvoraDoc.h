#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Which way a document's file goes while it is open: loaded or stored.
class CArchive {
public:
    enum class Mode { Load, Store };
    explicit CArchive(Mode mode) : m_mode(mode) {}
    bool IsStoring() const { return m_mode == Mode::Store; }

private:
    Mode m_mode;
};

// Why a file could not be opened or saved.
struct FileError {
    int code;         // the errno value
    QByteArray path;  // the file's name, as its own bytes
    QString reason;   // for a player, in the program's language
    QString detail;   // the system's own words, for standard error
};

// A file name as a message box or the status bar shows it: escaped as on
// standard error, so that a line break or a mark that reorders text cannot
// disguise it or the message around it.
QString ShownInWindow(const QByteArray& path);

// The document: it has no content. Opening a file checks that it is a
// readable regular file and reads nothing. Saving leaves the document's own
// file as it is, and puts an empty file at any other name, replacing what
// stood there only once the new file is whole, and never a file that its
// permissions keep the user from writing.
class CZelvoraDoc {
public:
    bool OnNewDocument();
    std::optional<FileError> OnOpenDocument(const QByteArray& path);
    std::optional<FileError> OnSaveDocument(const QByteArray& path);
    void Serialize(CArchive& archive);

    const QByteArray& GetPathName() const { return m_pathName; }
    bool IsUntitled() const { return m_pathName.isEmpty(); }

private:
    QByteArray m_pathName; // where the document was last opened or saved
};
