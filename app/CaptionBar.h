#pragma once

#include <QWidget>

class QToolButton;

// The title bar of a window that draws its own. Under Wayland the frame is
// the program's to draw, and Qt's own decoration there offers a maximize
// button that a fixed-size window cannot honour; this one shows the
// window's icon and caption, a minimize and a close button, and moves the
// window when dragged. It follows the window's title, icon and activation.
class CCaptionBar : public QWidget {
    Q_OBJECT

public:
    explicit CCaptionBar(QWidget* window);

    QSize sizeHint() const override;
    QToolButton* MinimizeButton() const { return m_minimize; }
    QToolButton* CloseButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_minimize;
    QToolButton* m_close;
};
