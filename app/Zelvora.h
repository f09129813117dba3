#pragma once

#include "CommandLine.h"
#include "CommandTarget.h"
#include "Prompts.h"
#include "ZelvoraDoc.h"
#include "platform/Trace.h"
#include "profile/RecentFileList.h"
#include "res/ResourceTables.h"


#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class CMainFrame;
class CZelvoraView;
struct ReplayEnd;

namespace script {
class Recorder;
} // namespace script

// The application: it reads the profile, makes the document, the main frame
// and its view, carries out the command line, and handles the commands.
class CZelvoraApp : public CCommandTarget {
public:
    static constexpr int kRecentFileCount = 4;

    // The game's diagnostic lines go to `trace`.
    explicit CZelvoraApp(CPrompts& prompts, trace::Sink trace = {});
    ~CZelvoraApp() override;

    // False when the program must end at once (the named file cannot be
    // opened, the resources are damaged); the user has been told why.
    // A recording, and the replay the command line names (`replay`, read
    // from its replay path), start with the game, before its window shows
    // or its timer can tick; `viewMade` is shown the view then too, before
    // anything is painted.
    bool InitInstance(const CCommandLineInfo& commandLine, std::unique_ptr<script::Recorder> recorder = nullptr,
                      std::unique_ptr<std::istream> replay = nullptr,
                      const std::function<void(CZelvoraView*)>& viewMade = {});
    // Saves the recent-file list to the profile, once, however often and
    // from whichever thread it is called (Qt may end the process from its
    // display thread). A profile that cannot be written is reported on
    // standard error and costs nothing else.
    bool ExitInstance();

    // Starts `recorder`, made for `path`: from now on everything that
    // reaches the game is written to it, and a recording that stops is
    // reported in the status bar. False, reported on standard error, when
    // the recording cannot start.
    bool StartRecording(std::unique_ptr<script::Recorder> recorder, const QByteArray& path);
    // Plays `script`, read from `path`, in the pointer's place, then the
    // game goes on live; the status bar tells of it.
    void StartReplay(std::unique_ptr<std::istream> script, const QByteArray& path);

    // Ends the game from outside (a signal): open dialogs are dismissed and
    // the main window closes, as File > Exit closes it.
    void CloseFromOutside();

    bool HasHandler(int command) const override;
    void OnCommand(int command) override;

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    const CZelvoraDoc& Document() const { return *m_document; }
    const CRecentFileList& RecentFiles() const { return m_recentFiles; }

    // Where the profile lives, and its organisation and application names.
    static QString RegistryKey();
    static QString ApplicationName();

private:
    using Handler = void (CZelvoraApp::*)();
    static const std::map<int, Handler>& Handlers();

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnAppExit();
    void OnAppAbout();

    void ReportFileError(const QString& whatFailed, const FileError& error);
    void ReportReplayEnd(const ReplayEnd& end);
    QString Caption() const;

    CPrompts& m_prompts;
    trace::Sink m_trace;
    std::optional<tables::ResourceSet> m_resources;
    QString m_profilePath;
    std::mutex m_exitMutex;
    bool m_exited = false;
    CRecentFileList m_recentFiles{kRecentFileCount};
    std::unique_ptr<CZelvoraDoc> m_document;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
