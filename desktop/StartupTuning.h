#pragma once

#include <future>
#include <string>

// What the start does ahead of time, on helper threads, or later than Qt
// would do it, so that the first frame comes sooner and the game keeps less
// memory. Each measure says what it saves, as measured against the same
// build without it (README: "What it costs, measured").
class CStartupTuning {
public:
    // At the top of main, before Qt starts: work that the first frame
    // would otherwise wait for begins beside Qt's own start-up.
    CStartupTuning();
    ~CStartupTuning();
    CStartupTuning(const CStartupTuning&) = delete;
    CStartupTuning& operator=(const CStartupTuning&) = delete;

    // Once the application object exists, before the window is made: the
    // interface's font and style.
    void TuneApplication();

private:
    std::string InterfaceFace();

    std::future<std::string> m_interfaceFace;
};
