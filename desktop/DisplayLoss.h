#pragma once

#include <functional>

// Qt ends the process when its connection to the display breaks: under
// X11 with exit(), which runs the program's atexit handlers, but under
// Wayland with _exit(1) right after its warning, which runs nothing. While
// a CDisplayLossWatch lives, that warning first runs `beforeExit`, once,
// on whichever of Qt's threads gives it first; a second waits until it is
// done, so that the process cannot end halfway through it.
class CDisplayLossWatch {
public:
    explicit CDisplayLossWatch(std::function<void()> beforeExit);
    ~CDisplayLossWatch();
    CDisplayLossWatch(const CDisplayLossWatch&) = delete;
    CDisplayLossWatch& operator=(const CDisplayLossWatch&) = delete;
};
