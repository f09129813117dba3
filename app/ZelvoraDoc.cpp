#include "ZelvoraDoc.h"

#include "platform/Printable.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ShownInWindow(const QByteArray& path)
{
    return QString::fromStdString(Printable(path.toStdString()));
}

namespace {

QString Reason(int code)
{
    switch (code) {
    case ENOENT: return QCoreApplication::translate("CZelvoraDoc", "The file cannot be found.");
    case EACCES:
    case EPERM: return QCoreApplication::translate("CZelvoraDoc", "You have no permission to use this file.");
    case EISDIR:
    case ENODEV:
    case ENXIO: return QCoreApplication::translate("CZelvoraDoc", "This is not a regular file.");
    case ENOSPC:
    case EDQUOT: return QCoreApplication::translate("CZelvoraDoc", "The disk is full.");
    case EROFS: return QCoreApplication::translate("CZelvoraDoc", "This place can be read but not written.");
    case ENAMETOOLONG: return QCoreApplication::translate("CZelvoraDoc", "The file name is too long.");
    case ELOOP: return QCoreApplication::translate("CZelvoraDoc", "The file's path runs through too many links.");
    case ENOTDIR: return QCoreApplication::translate("CZelvoraDoc", "A part of the file's path is not a folder.");
    case EIO: return QCoreApplication::translate("CZelvoraDoc", "The disk cannot be read or written.");
    case EMFILE:
    case ENFILE: return QCoreApplication::translate("CZelvoraDoc", "Too many files are open.");
    case ETXTBSY: return QCoreApplication::translate("CZelvoraDoc", "A running program is using this file.");
    // The player's own language first; the system's words, in the system's
    // language, say which of the rarer causes it was.
    default:
        return QCoreApplication::translate("CZelvoraDoc", "The file cannot be used (%1).")
            .arg(QString::fromLocal8Bit(std::strerror(code)));
    }
}

// The system's words for standard error, where they name the same cause as
// the player's message: ENODEV and ENXIO say nothing of a device to a
// player, who is told the file is not a regular one.
QString Detail(int code)
{
    switch (code) {
    case EISDIR: return QStringLiteral("it is a folder, not a regular file");
    case ENODEV:
    case ENXIO: return QStringLiteral("it is not a regular file");
    default: return QString::fromLocal8Bit(std::strerror(code));
    }
}

FileError ErrorFor(const QByteArray& path, int code)
{
    return FileError{code, path, Reason(code), Detail(code)};
}

} // namespace

bool CZelvoraDoc::OnNewDocument()
{
    m_pathName.clear();
    return true;
}

std::optional<FileError> CZelvoraDoc::OnOpenDocument(const QByteArray& path)
{
    // Non-blocking, so that a FIFO or a device cannot hold the game up; the
    // type is checked on the file that was opened, not on its name.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ErrorFor(path, errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int code = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return ErrorFor(path, code);
    }
    CArchive archive(CArchive::Mode::Load);
    Serialize(archive);
    ::close(fd);
    m_pathName = path;
    return std::nullopt;
}

std::optional<FileError> CZelvoraDoc::OnSaveDocument(const QByteArray& path)
{
    // The document has no content of its own: the file it came from already
    // holds all it has, and is left byte for byte as it is, with the link it
    // was opened through, if it was.
    struct stat own {};
    if (path == m_pathName && ::stat(path.constData(), &own) == 0 && S_ISREG(own.st_mode))
        return std::nullopt;
    struct stat existing {};
    const bool exists = ::lstat(path.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return ErrorFor(path, S_ISDIR(existing.st_mode) ? EISDIR : ENODEV);
    // A read-only file is refused, as the rename below would replace what
    // its permissions protect: one the user may not write to, and one that
    // no one may, which root could.
    struct stat target {};
    const bool readOnly = exists && ::stat(path.constData(), &target) == 0 &&
                          ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                           (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES));
    if (readOnly) {
        FileError error = ErrorFor(path, EACCES);
        error.reason =
            QCoreApplication::translate("CZelvoraDoc", "%1 is read-only.\nTry again with a different file name.")
                .arg(ShownInWindow(error.path));
        error.detail = QStringLiteral("it is read-only");
        return error;
    }

    // A new file in the same folder, synced, then renamed over the name: a
    // failure at any point leaves the old file whole and no half-written
    // one. Its name is short, so that any name the folder takes can be saved.
    const qsizetype slash = path.lastIndexOf('/');
    QByteArray temporary = (slash < 0 ? QByteArray() : path.left(slash + 1)) + ".zelvora-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        FileError error = ErrorFor(path, errno);
        error.reason =
            QCoreApplication::translate("CZelvoraDoc", "A new file cannot be made in this file's folder: ") + error.reason;
        error.detail = QStringLiteral("cannot create a new file in its folder: ") + error.detail;
        return error;
    }
    // A replaced file keeps its permissions; a new one gets the usual ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, exists && S_ISREG(existing.st_mode) ? existing.st_mode & 07777 : 0666 & ~mask);
    CArchive archive(CArchive::Mode::Store);
    Serialize(archive);
    int code = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        code = errno;
    if (code != 0) {
        ::unlink(temporary.constData());
        return ErrorFor(path, code);
    }
    m_pathName = path;
    return std::nullopt;
}

// The document has no content: a store writes nothing and a load reads
// nothing, whichever way the archive goes.
void CZelvoraDoc::Serialize(CArchive&) {}
