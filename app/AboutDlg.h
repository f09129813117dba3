#pragma once

#include "res/ResourceTables.h"

#include <QDialog>
#include <QFont>
#include <QPoint>
#include <QRect>

// The About box, laid out from its dialog template.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    CAboutDlg(const tables::DialogTemplate& dialog, QWidget* owner);

    // Puts the box's outer frame at the centre of its owner's.
    void CenterOverOwner();

    // The template's font: its own face, else the Traditional Chinese face
    // that Debian ships, else whatever fontconfig offers.
    static QFont DialogFont(const tables::DialogTemplate& dialog);
    // Dialog units to pixels: a horizontal unit is a quarter of the font's
    // average character width, a vertical one an eighth of its height.
    static QRect MapDialogRect(const QFont& font, QRect units);

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Until the window manager has framed the box, its frame is a guess.
    bool m_framed = false;
};
