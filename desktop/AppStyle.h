#pragma once

#include <QProxyStyle>

// The platform's own style, with one change: the icons of the buttons that
// show only when a bar's items do not fit are loaded when first drawn. A
// menu bar makes such a button at once, and loading its icon loads every
// image format plug-in installed, some 3 ms of CPU at start (StartupTuning)
// for a button that the game's menus, which always fit, never show.
class CAppStyle : public QProxyStyle {
public:
    // Takes `base` over, as a proxy does.
    explicit CAppStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
