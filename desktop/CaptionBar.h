#pragma once

#include <QWidget>

class QToolButton;

// The title bar of a window that draws its own. Under Wayland the frame is
// the program's to draw, and Qt's own decoration there offers to maximize
// and minimize every window: a fixed-size window cannot honour the one, and
// a modal box minimized out of sight leaves its owner blocked with nothing
// to click. This bar shows the window's icon and caption and only the
// buttons the window asks for, and moves the window when dragged. It
// follows the window's title, icon, activation and width.
class CCaptionBar : public QWidget {
    Q_OBJECT

public:
    enum class Buttons { CloseOnly, MinimizeAndClose };

    // Whether the windows of this session draw their own title bar.
    static bool Needed();
    // Makes WINDOW, of the given type, frameless with a bar across its top,
    // which takes the window's top contents margin. Call before the window
    // is shown.
    static CCaptionBar* Install(QWidget* window, Qt::WindowType type, Buttons buttons);
    // As Install, for a window about to show, whose size is already made:
    // it grows by the bar.
    static CCaptionBar* InstallOnShow(QWidget* window, Buttons buttons);

    CCaptionBar(QWidget* window, Buttons buttons);

    QSize sizeHint() const override;
    // Null when the bar has no minimize button.
    QToolButton* MinimizeButton() const { return m_minimize; }
    QToolButton* CloseButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_minimize = nullptr;
    QToolButton* m_close;
};

// Gives the dialogs that Qt makes and shows itself, such as a file dialog's
// question whether to replace a file, a caption bar that offers only to
// close, as they show. Where no bar is needed it does nothing.
class CDialogCaptions : public QObject {
public:
    explicit CDialogCaptions(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
