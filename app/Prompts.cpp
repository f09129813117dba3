#include "Prompts.h"

#include "desktop/CaptionBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QTreeView>

namespace {

constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// Qt's file list writes sizes and dates in the system's locale; the
// program's dialogs write them as the rest of the program speaks. The time
// is written out, since Qt does not know the day-period field of the
// Traditional Chinese short format.
class LocalSizesAndDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        const QLocale locale;
        if (index.column() == kSizeColumn && !files->isDir(file)) {
            // Qt's locale data names no byte in Chinese; larger units are international.
            constexpr qint64 kKibibyte = 1024;
            const qint64 size = files->size(file);
            return size < kKibibyte ? QCoreApplication::translate("CDialogPrompts", "%1 bytes").arg(size)
                                    : locale.formattedDataSize(size);
        }
        if (index.column() == kDateColumn) {
            const QDateTime modified = files->lastModified(file);
            return locale.toString(modified.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   modified.time().toString(QStringLiteral("HH:mm"));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Name, size, type and date each read whole: the name takes what the other
// three leave.
void SizeColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace

std::optional<QByteArray> CDialogPrompts::AskPath(QWidget* parent, bool save)
{
    const QFileDialog::AcceptMode mode = save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen;
    QFileDialog dialog(parent);
    // Qt's own choice would be its history or the working folder.
    dialog.setDirectory(!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir() ? m_lastFolder
                                                                                   : QDir::currentPath());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new LocalSizesAndDates(&dialog));
    SizeColumns(dialog);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(720, 440)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return QFile::encodeName(chosen);
}

std::optional<QByteArray> CDialogPrompts::AskOpenPath(QWidget* parent)
{
    return AskPath(parent, false);
}

std::optional<QByteArray> CDialogPrompts::AskSavePath(QWidget* parent)
{
    return AskPath(parent, true);
}

void CDialogPrompts::ShowError(QWidget* parent, const QString& caption, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok, parent);
    if (CCaptionBar::Needed())
        CCaptionBar::Install(&box, Qt::Dialog, CCaptionBar::Buttons::CloseOnly);
    box.exec();
}
