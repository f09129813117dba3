#include "PaintTarget.h"

#include "BitmapImage.h"
#include "session/FramePainter.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

bool CPaintTarget::Attach(QPainter& painter, QSize viewSize)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || painter.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    auto* image = static_cast<QImage*>(device);
    const bool samePixels =
        image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    if (!samePixels || image->devicePixelRatio() != 1.0)
        return false;
    // Only the part of the frame that lands on the view is composed: the
    // rest would be cut off at the view's edges anyway.
    const QPoint origin = painter.deviceTransform().map(QPoint(0, 0));
    const QRect visible = QRect(origin, viewSize) & image->rect();
    if (visible.topLeft() != origin || visible.isEmpty())
        return false;
    const std::ptrdiff_t stride = image->bytesPerLine() / std::ptrdiff_t(sizeof(Pixel));
    m_windowPixels.Attach(reinterpret_cast<Pixel*>(image->bits()) + origin.y() * stride + origin.x(),
                          std::min(visible.width(), frame::kWidth), std::min(visible.height(), frame::kHeight),
                          stride);
    return true;
}

CSurface& CPaintTarget::Begin(QPainter& painter, QSize viewSize)
{
    m_attached = Attach(painter, viewSize);
    if (!m_attached && m_ownFrame.IsEmpty())
        m_ownFrame.Create(frame::kWidth, frame::kHeight);
    m_surface.SelectBitmap(m_attached ? &m_windowPixels : &m_ownFrame);
    return m_surface;
}

void CPaintTarget::End(QPainter& painter)
{
    m_surface.SelectBitmap(nullptr);
    if (m_attached) {
        m_windowPixels.DeleteObject();
        return;
    }
    painter.drawImage(0, 0, ImageOf(m_ownFrame));
}
