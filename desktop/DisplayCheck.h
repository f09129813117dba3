#pragma once

#include <QString>

#include <functional>

// Whether the game's window can be shown, and why not, in the program's own
// words: Qt would end the start with a core dump.

// Connecting to an X server, which the start does only once Qt has failed
// to, took 0.3 ms of CPU and 0.5 ms in all on a local Xvfb, more over a
// network.
enum class X11Check { Skip, Connect };

// Why no window can be shown, or nothing when one can (or, without the X11
// check, when only an X server can tell).
QString MissingDisplay(X11Check x11Check);

// Tells on standard error why the window cannot be shown.
void ExplainMissingDisplay(const QString& reason);

// While Qt connects to the display, what it says is held back. If it gives
// up, the program says why in its own words (no display, one that does not
// answer, a platform Qt does not have or cannot start) and ends with status
// 1, after `beforeGivingUp`: Qt would otherwise abort with a core dump.
void HoldQtMessages(std::function<void()> beforeGivingUp);
// Qt is connected: its messages go out again, the held ones first, as Qt
// would have written them.
void ReleaseQtMessages();
