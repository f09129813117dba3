#pragma once

// The floor programs' picture: an 800 x 600 image drawn ten times a second,
// one drawImage a paint, nothing else. Like the game, it reports its first
// frame on standard error and, with ZELVORA_TIMING=first-frame, ends there,
// for `tools/measure-startup`.

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

class FloorPicture : public QWidget {
public:
    FloorPicture() : m_picture(800, 600, QImage::Format_RGB32)
    {
        const char* timing = std::getenv("ZELVORA_TIMING");
        m_endAtFirstFrame = timing && std::strcmp(timing, "first-frame") == 0;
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
    bool m_endAtFirstFrame = false;
};
