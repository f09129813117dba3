/*
 * Begin settles the route for one paint and hands out a surface with the matching bitmap selected;
 * the caller draws on it, and End brings the result to the window. Between the two calls the
 * route, the scale and the attached window pixels stay in the members, so each Begin needs its End
 * with the same painter. Whatever rules out direct writing falls back to drawing through the
 * painter.
 */
#include "PaintTarget.h"

#include "BitmapImage.h"
#include "platform/Scaling.h"
#include "session/FramePainter.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The backing store's image, where the painter paints into one whose
// pixels are the frame's own format.
QImage* WindowImage(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const bool samePixels =
        image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied;
    return samePixels ? image : nullptr;
}

} // namespace

CPaintTarget::Route CPaintTarget::ChooseRoute(QPainter& painter, QSize viewSize)
{
    const double ratio = painter.device()->devicePixelRatioF();
    // Rounds up, so 1.25 gives 2; the small allowance keeps 2.0000000001 from becoming 3.
    m_scale = int(std::ceil(ratio - 1e-9));
    if (ratio != double(m_scale))
        return Route::Smoothed;
    QImage* image = WindowImage(painter);
    const QTransform transform = painter.deviceTransform();
    const bool wholeScale = transform.type() <= QTransform::TxScale && transform.m11() == m_scale &&
                            transform.m22() == m_scale;
    if (!image || !wholeScale)
        return Route::Smoothed;
    // Only the part of the frame that lands on the view is written: the
    // rest would be cut off at the view's edges anyway.
    const QPoint origin = transform.map(QPointF(0, 0)).toPoint();
    const QRect covered = QRect(origin, viewSize * m_scale) & image->rect();
    // A view whose corner lies outside the image would put the first pixel's address outside its
    // memory.
    if (covered.topLeft() != origin || covered.isEmpty())
        return Route::Smoothed;
    // Counted in pixels, not bytes, as the pointer below steps by Pixel.
    const std::ptrdiff_t stride = image->bytesPerLine() / std::ptrdiff_t(sizeof(Pixel));
    m_windowPixels.Attach(reinterpret_cast<Pixel*>(image->bits()) + origin.y() * stride + origin.x(),
                          std::min(covered.width(), frame::kWidth * m_scale),
                          std::min(covered.height(), frame::kHeight * m_scale), stride);
    return m_scale == 1 ? Route::InWindow : Route::WholePixels;
}

CSurface& CPaintTarget::Begin(QPainter& painter, QSize viewSize)
{
    m_route = ChooseRoute(painter, viewSize);
    if (m_route != Route::InWindow && m_ownFrame.IsEmpty())
        m_ownFrame.Create(frame::kWidth, frame::kHeight);
    m_surface.SelectBitmap(m_route == Route::InWindow ? &m_windowPixels : &m_ownFrame);
    return m_surface;
}

void CPaintTarget::End(QPainter& painter)
{
    m_surface.SelectBitmap(nullptr);
    switch (m_route) {
    case Route::InWindow:
        break;
    case Route::WholePixels:
        ScaleByWholePixels(m_ownFrame, m_windowPixels, m_scale);
        break;
    case Route::Smoothed:
        // Reached at ratio 1 when the backing store cannot be written directly, and at ratios
        // below 1.
        if (m_scale == 1) {
            painter.drawImage(0, 0, ImageOf(m_ownFrame));
            break;
        }
        // A window moved to a screen of another ratio needs squares of
        // another size.
        if (m_squares.Width() != frame::kWidth * m_scale)
            m_squares.Create(frame::kWidth * m_scale, frame::kHeight * m_scale);
        ScaleByWholePixels(m_ownFrame, m_squares, m_scale);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is in logical units: at ratio 1.5 squares of 2 shrink to 1.5 screen pixels
        // per frame pixel.
        painter.drawImage(QRectF(0, 0, frame::kWidth, frame::kHeight), ImageOf(m_squares));
        break;
    }
    // The attached pixels belong to the backing store, so the next Begin attaches them afresh.
    m_windowPixels.DeleteObject();
}
