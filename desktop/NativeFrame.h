#pragma once

#include <QMargins>
#include <QSize>

#include <optional>

class QWidget;

// A top-level window's size in the X server's own pixels, where Qt's
// scaled sizes cannot reach it: at a scale factor of 2 Qt makes every
// window an even number of pixels, while a window manager's frame may well
// add an odd number.
namespace native_frame {

// The frame the window manager put around `window`, in the X server's
// pixels; nothing where there is none, or no X server.
std::optional<QMargins> Extents(const QWidget* window);
// Makes `window` `client` pixels of the X server and asks the window
// manager to keep it so, neither larger nor smaller; false where there is
// no X server.
bool FixClientSize(const QWidget* window, QSize client);

} // namespace native_frame
