#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

// The file dialogs and message boxes the program shows. The application
// asks through this, so that a test can answer in the user's place.
class CPrompts {
public:
    virtual ~CPrompts() = default;

    // The path chosen, as the file system's bytes, or nothing on cancel.
    virtual std::optional<QByteArray> AskOpenPath(QWidget* parent) = 0;
    // The save dialog asks before it lets an existing file be chosen.
    virtual std::optional<QByteArray> AskSavePath(QWidget* parent) = 0;
    virtual void ShowError(QWidget* parent, const QString& caption, const QString& message) = 0;
};

// The real dialogs. Each file dialog starts in the folder of the file last
// chosen in this run, or in the working folder before one was chosen or
// once that folder is gone; the working folder itself never changes.
class CDialogPrompts : public CPrompts {
public:
    std::optional<QByteArray> AskOpenPath(QWidget* parent) override;
    std::optional<QByteArray> AskSavePath(QWidget* parent) override;
    void ShowError(QWidget* parent, const QString& caption, const QString& message) override;

private:
    std::optional<QByteArray> AskPath(QWidget* parent, bool save);

    QString m_lastFolder;
};
