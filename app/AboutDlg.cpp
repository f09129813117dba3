/*
 * Builds a fixed-size box from a dialog template and keeps it centred on its owner. The
 * constructor takes one font from the template and passes it to MapDialogRect for the box and its
 * controls alike, so they scale together. Centring is tried before the box is shown, on showing,
 * and again when the window manager's frame first appears, since that frame changes the outer
 * size.
 */
#include "AboutDlg.h"

#include "desktop/CaptionBar.h"
#include "desktop/Icons.h"

#include <QFontMetrics>
#include <QShowEvent>
#include <QWindow>
#include <QLabel>
#include <QPushButton>

QFont CAboutDlg::DialogFont(const tables::DialogTemplate& dialog)
{
    QFont font;
    font.setFamilies({dialog.fontFamily, QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW")});
    font.setPointSize(dialog.fontPointSize);
    return font;
}

QRect CAboutDlg::MapDialogRect(const QFont& font, QRect units)
{
    const QFontMetrics metrics(font);
    // The 52 letters' width over 26 is twice the average, and adding 1 before halving rounds it:
    // 390 pixels give 15, then 16 / 2 = 8.
    const int averageWidth =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int height = metrics.height();
    auto x = [averageWidth](int value) { return value * averageWidth / 4; };
    auto y = [height](int value) { return value * height / 8; };
    return QRect(x(units.x()), y(units.y()), x(units.width()), y(units.height()));
}

CAboutDlg::CAboutDlg(const tables::DialogTemplate& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(dialog.caption);
    const QFont font = DialogFont(dialog);
    setFont(font);
    // The template lays out the box's client area, which a title bar of the
    // box's own pushes down.
    if (CCaptionBar::Needed())
        CCaptionBar::Install(this, Qt::Dialog, CCaptionBar::Buttons::CloseOnly);
    // Read after the caption bar is installed, since this offset both shifts the controls and adds
    // to the box's height.
    const QPoint client(0, contentsMargins().top());
    setFixedSize(MapDialogRect(font, QRect(0, 0, dialog.width, dialog.height)).size() + QSize(0, client.y()));

    for (const tables::DialogItem& item : dialog.items) {
        const QRect place = MapDialogRect(font, QRect(item.x, item.y, item.width, item.height)).translated(client);
        if (item.kind == QLatin1String("icon")) {
            // An icon control takes the icon's own size at its place, as
            // sharp at a scale as the game's frame.
            const QImage icon = IconImage(item.icon);
            auto* label = new QLabel(this);
            label->setPixmap(IconAtRatio(icon, devicePixelRatioF()));
            label->setGeometry(QRect(place.topLeft(), icon.size()));
        } else if (item.kind == QLatin1String("text")) {
            auto* label = new QLabel(item.text, this);
            // Without this QLabel guesses the format, and a text that looks like markup would lose
            // its tags.
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(place);
        } else if (item.kind == QLatin1String("button")) {
            auto* button = new QPushButton(item.text, this);
            button->setGeometry(place);
            constexpr unsigned kButtonTypeMask = 0xF;
            constexpr unsigned BS_DEFPUSHBUTTON = 0x1;
            // The low four bits hold the button's type and the rest are other flags: 0x50010001
            // masks to 1, so Enter presses that button.
            button->setDefault((item.style & kButtonTypeMask) == BS_DEFPUSHBUTTON);
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
        }
    }
}

void CAboutDlg::CenterOverOwner()
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    // Before the box is framed, its frame is taken to be as thick as its
    // owner's, which the same window manager framed.
    const QSize decoration = m_framed ? frameGeometry().size() - size()
                                      : owner->frameGeometry().size() - owner->size();
    const QSize outer = size() + decoration;
    const QRect ownerFrame = owner->frameGeometry();
    // An owner's frame at (100, 100) of 800 x 600 and a box of 300 x 200 give (350, 300).
    const QPoint topLeft(ownerFrame.x() + (ownerFrame.width() - outer.width()) / 2,
                         ownerFrame.y() + (ownerFrame.height() - outer.height()) / 2);
    if (frameGeometry().topLeft() != topLeft)
        move(topLeft);
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOverOwner();
}

void CAboutDlg::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // The window manager's frame shows as the first move after mapping.
    if (!m_framed && frameGeometry().size() != size()) {
        // Set before centring, because the move can bring another move event here; later drags by
        // the user are then left alone.
        m_framed = true;
        CenterOverOwner();
    }
}
