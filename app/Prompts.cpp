#include "Prompts.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace {
std::optional<QByteArray> Chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return QFile::encodeName(path);
}
} // namespace

std::optional<QByteArray> CDialogPrompts::AskOpenPath(QWidget* parent)
{
    return Chosen(QFileDialog::getOpenFileName(parent));
}

std::optional<QByteArray> CDialogPrompts::AskSavePath(QWidget* parent)
{
    return Chosen(QFileDialog::getSaveFileName(parent));
}

void CDialogPrompts::ShowError(QWidget* parent, const QString& caption, const QString& message)
{
    QMessageBox::critical(parent, caption, message);
}
