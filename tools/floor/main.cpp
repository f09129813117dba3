// zelvora-floor: the least a Qt program can do to show what the game shows,
// for `tools/measure-runtime --floor`: a window that draws an 800 x 600
// picture ten times a second, one drawImage a paint, nothing else. Like the
// game, it reports its first frame on standard error and, with
// ZELVORA_TIMING=first-frame, ends there, for `tools/measure-startup`.

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Floor : public QWidget {
public:
    explicit Floor(bool endAtFirstFrame) : m_picture(800, 600, QImage::Format_RGB32), m_endAtFirstFrame(endAtFirstFrame)
    {
        setWindowTitle(QStringLiteral("zelvora-floor"));
        setFixedSize(800, 600);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_picture.fill(Qt::darkBlue);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { repaint(); });
        m_timer.start(100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
        if (!m_painted) {
            m_painted = true;
            std::fprintf(stderr, "zelvora: first frame at %lld ms\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            if (m_endAtFirstFrame) {
                std::fflush(stderr);
                std::_Exit(0);
            }
        }
    }

private:
    QImage m_picture;
    QTimer m_timer;
    bool m_painted = false;
    bool m_endAtFirstFrame;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const char* timing = std::getenv("ZELVORA_TIMING");
    Floor floor(timing && std::strcmp(timing, "first-frame") == 0);
    floor.show();
    return QApplication::exec();
}
