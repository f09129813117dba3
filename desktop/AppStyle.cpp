/*
 * Keeps two icons from being loaded until they are used. For those, the style returns a QIcon
 * around an engine that holds only what it needs to ask for the real icon later. The engine's
 * drawing and measuring methods go through Icon(), which asks the base style on first use and
 * keeps the answer.
 */
#include "AppStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// Stands for a style's icon and asks the style for it the first time the
// icon is drawn or measured.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap icon, const QWidget* widget)
        : m_style(style), m_icon(icon), m_widget(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // The style has every standard icon; asking it here would load this one at once.
    bool isNull() override { return false; }

private:
    const QIcon& Icon()
    {
        // An empty optional means not yet asked. If the style is gone by then, an empty icon is
        // kept instead.
        if (!m_loaded)
            m_loaded = m_style ? m_style->standardIcon(m_icon, nullptr, m_widget) : QIcon();
        return *m_loaded;
    }

    // Turns null when the style is destroyed, as an icon may outlive it.
    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_icon;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_loaded;
};

} // namespace

CAppStyle::CAppStyle(QStyle* base) : QProxyStyle(base) {}

QIcon CAppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The engine gets the base style, as asking this one would return another deferred icon, and
    // so on without end.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), icon, widget));
    return QProxyStyle::standardIcon(icon, option, widget);
}
