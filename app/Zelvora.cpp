/*
 * Joins the resource tables, document, main frame, recent-file list and prompts into a running
 * program. InitInstance builds them in order of need, attaches a recorder or replay to the view's
 * session, and shows the frame. From then on the frame sends its commands back through HasHandler
 * and OnCommand, which share one table of handlers. Those handlers use the document and frame
 * unchecked, so they may run only after a successful InitInstance. ExitInstance writes the
 * recent-file list once.
 */
#include "Zelvora.h"

#include "AboutDlg.h"
#include "CommandIds.h"
#include "MainFrm.h"
#include "platform/Printable.h"
#include "replay/State.h"
#include "view/ZelvoraView.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

#include <cstdio>
#include <map>

namespace {

// A path as a message on standard error may show it: its own bytes, escaped.
std::string Shown(const QByteArray& path)
{
    return Printable(path.toStdString());
}

std::string Shown(const QString& path)
{
    // Encoded back to the file system's bytes first, so both overloads escape a path by the same
    // rule.
    return Shown(QFile::encodeName(path));
}

// While it lives a dialog may be up; when it goes, the main window has the
// keyboard again, so the accelerators work at once. Without a window
// manager nobody else would give the focus back.
class FocusReturnsTo {
public:
    explicit FocusReturnsTo(QWidget* window) : m_window(window) {}
    ~FocusReturnsTo()
    {
        // The window may have been closed while the dialog was up; a hidden one must not be
        // raised.
        if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
        }
    }
    FocusReturnsTo(const FocusReturnsTo&) = delete;
    FocusReturnsTo& operator=(const FocusReturnsTo&) = delete;

private:
    // Becomes null if the window is destroyed first, so the destructor never touches a dead
    // widget.
    QPointer<QWidget> m_window;
};

} // namespace

CZelvoraApp::CZelvoraApp(CPrompts& prompts, trace::Sink trace) : m_prompts(prompts), m_trace(std::move(trace)) {}

CZelvoraApp::~CZelvoraApp() = default;

QString CZelvoraApp::RegistryKey()
{
    return QStringLiteral("Local AppWizard-Generated Applications");
}

QString CZelvoraApp::ApplicationName()
{
    return QStringLiteral("Zelvora");
}

QString CZelvoraApp::Caption() const
{
    // Before the tables are loaded there is no title to look up, so the fixed name stands in.
    return m_resources ? m_resources->String(AFX_IDS_APP_TITLE) : ApplicationName();
}

bool CZelvoraApp::InitInstance(const CCommandLineInfo& commandLine, std::unique_ptr<script::Recorder> recorder,
                               std::unique_ptr<std::istream> replay,
                               const std::function<void(CZelvoraView*)>& viewMade)
{
    QString error;
    // The tables come first because the profile's path, the captions and the whole frame are made
    // from them.
    m_resources = tables::Load(&error);
    if (!m_resources) {
        std::fprintf(stderr, "zelvora: %s\n", qPrintable(error));
        // In Chinese here, as the tables that hold the program's texts are
        // what cannot be read.
        m_prompts.ShowError(nullptr, ApplicationName(), QStringLiteral("程式的資源已損壞，無法啟動。\n") + error);
        return false;
    }

    // ExitInstance takes an empty path to mean that no profile was read, so a start that fails
    // before this line writes none.
    m_profilePath = CRecentFileList::ProfilePath(RegistryKey(), m_resources->String(AFX_IDS_APP_TITLE));
    m_recentFiles.ReadList(m_profilePath);

    m_document = std::make_unique<CZelvoraDoc>();
    if (commandLine.shellCommand == CCommandLineInfo::Shell::FileOpen) {
        // A named file that cannot be opened ends the start instead of falling back to a new game.
        // There is no frame yet, so the error box has no parent.
        if (const auto failure = m_document->OnOpenDocument(commandLine.fileName)) {
            ReportFileError(QCoreApplication::translate("CZelvoraApp", "Cannot open"), *failure);
            return false;
        }
        m_recentFiles.Add(commandLine.fileName);
    } else {
        m_document->OnNewDocument();
    }

    // The frame asks HasHandler about its menu items while it is being constructed, before
    // m_mainFrame is set; the answer must not depend on the frame.
    m_mainFrame = std::make_unique<CMainFrame>(*m_resources, *this, m_trace);
    if (m_mainFrame->OnCreate() != 0) {
        std::fprintf(stderr, "zelvora: the main window could not be created\n");
        m_prompts.ShowError(nullptr, Caption(),
                            QCoreApplication::translate("CZelvoraApp", "The main window cannot be made."));
        return false;
    }
    // Showing the window can wait on the display long enough for a tick to
    // come: the game's first step is the replay's, or recorded, already.
    if (recorder && !StartRecording(std::move(recorder), commandLine.recordPath))
        return false;
    if (replay)
        StartReplay(std::move(replay), commandLine.replayPath);
    // The caller gets the view with any recorder or replay already attached, but before its
    // initial update and before it is shown.
    if (viewMade)
        viewMade(m_mainFrame->View());
    m_mainFrame->View()->OnInitialUpdate();
    m_mainFrame->show();
    return true;
}

bool CZelvoraApp::ExitInstance()
{
    // Held through the save, so a second caller waits for the first to finish and then returns
    // true, even if that save failed.
    const std::lock_guard exiting(m_exitMutex);
    if (m_profilePath.isEmpty() || m_exited)
        return true;
    // Set before saving, so a failed save is reported once and not tried again.
    m_exited = true;
    using Outcome = CRecentFileList::SaveReport::Outcome;
    const CRecentFileList::SaveReport report = m_recentFiles.Save(m_profilePath);
    if (report.outcome == Outcome::DamagedKeptAndWritten)
        std::fprintf(stderr, "zelvora: the profile %s could not be read whole (%s); it is kept as %s, and a new "
                     "one holds the recent-file list\n", Shown(m_profilePath).c_str(), qPrintable(report.damage),
                     Shown(report.keptAs).c_str());
    if (report.outcome != Outcome::Failed)
        return true;
    // Tells what became of the old profile. A kept copy is named even if the write was also
    // partial, since that is where the old settings are.
    std::string left = "the profile is as it was";
    if (!report.keptAs.isEmpty())
        left = "the damaged profile is kept as " + Shown(report.keptAs);
    else if (report.partial)
        left = "the profile now holds only part of its settings";
    std::fprintf(stderr, "zelvora: the recent-file list could not be saved to %s (%s); %s\n",
                 Shown(m_profilePath).c_str(), Shown(report.reason).c_str(), left.c_str());
    return false;
}

bool CZelvoraApp::StartRecording(std::unique_ptr<script::Recorder> recorder, const QByteArray& path)
{
    std::string error;
    // A failed start returns before the session has been given anything; the recorder is destroyed
    // here and the caller gives up the start.
    if (!recorder->Start(&error)) {
        std::fprintf(stderr, "zelvora: cannot record to '%s': %s\n", Shown(path).c_str(), error.c_str());
        return false;
    }
    // Registered before the recorder is moved into the session, after which this function no
    // longer holds it. The callback uses the application and its frame, so both must outlive the
    // recording.
    recorder->OnStopped([this](const std::string& reason) {
        std::fprintf(stderr, "zelvora: the recording stopped: %s\n", reason.c_str());
        m_mainFrame->SetStatusNote(
            QCoreApplication::translate("CZelvoraApp",
                                        "The recording stopped: the recording file cannot be written to (%1)")
                .arg(QString::fromLocal8Bit(reason.c_str())));
    });
    m_mainFrame->View()->Session().StartRecording(std::move(recorder));
    return true;
}

void CZelvoraApp::StartReplay(std::unique_ptr<std::istream> script, const QByteArray& path)
{
    CGameSession& session = m_mainFrame->View()->Session();
    // The handler is in place before the replay starts, so its end cannot go unreported.
    session.OnReplayEnded([this](const ReplayEnd& end) { ReportReplayEnd(end); });
    session.StartReplay(std::move(script), path.toStdString());
    m_mainFrame->SetStatusNote(
        QCoreApplication::translate("CZelvoraApp", "Replaying: %1").arg(ShownInWindow(path)));
}

void CZelvoraApp::ReportReplayEnd(const ReplayEnd& end)
{
    using Outcome = script::Player::Outcome;
    // Kept in a variable of its own because name points into it until the last message is printed.
    const std::string shownName = Printable(end.name);
    const char* name = shownName.c_str();
    // This text stands for a replay that ran to its end; the other outcomes below replace it.
    QString note = QCoreApplication::translate("CZelvoraApp", "The replay has ended; the game goes on");
    if (end.outcome == Outcome::Diverged) {
        std::fprintf(stderr, "zelvora: %s: diverged at line %llu (tick %llu): recorded %s, replayed %s\n", name,
                     static_cast<unsigned long long>(end.divergence.line),
                     static_cast<unsigned long long>(end.divergence.tick),
                     script::DigestText(end.divergence.recorded).c_str(),
                     script::DigestText(end.divergence.replayed).c_str());
        note = QCoreApplication::translate(
                   "CZelvoraApp",
                   "The replay differs from the recording at line %1 (step %2); the game goes on from here")
                   .arg(end.divergence.line)
                   .arg(end.divergence.tick);
    } else if (end.outcome == Outcome::Malformed) {
        // The error is read without a check, so a malformed outcome must come with one.
        std::fprintf(stderr, "zelvora: %s: line %llu: %s\n", name, static_cast<unsigned long long>(end.error->line),
                     end.error->message.c_str());
        note = QCoreApplication::translate(
                   "CZelvoraApp", "The replay stopped at line %1, which cannot be read; the game goes on from here")
                   .arg(end.error->line);
    } else if (end.outcome == Outcome::Ended) {
        std::fprintf(stderr, "zelvora: %s: the replay ended after %llu steps; the game goes on live\n", name,
                     static_cast<unsigned long long>(end.steps));
    } else if (end.outcome == Outcome::ReadFailed) {
        std::fprintf(stderr, "zelvora: %s: the replay could not be read further: %s\n", name, end.readError.c_str());
        note = QCoreApplication::translate(
            "CZelvoraApp", "The replay stopped: the file cannot be read further; the game goes on from here");
    }
    m_mainFrame->SetStatusNote(note);
}

// The commands the application handles; every other one has no handler,
// so its menu item shows disabled and its keys do nothing.
const std::map<int, CZelvoraApp::Handler>& CZelvoraApp::Handlers()
{
    // One entry here both enables a menu item and makes its accelerator work. The set is fixed,
    // which the menus rely on: they ask HasHandler once, when they are built.
    static const std::map<int, Handler> handlers = {
        {ID_APP_ABOUT, &CZelvoraApp::OnAppAbout}, {ID_FILE_NEW, &CZelvoraApp::OnFileNew},
        {ID_FILE_OPEN, &CZelvoraApp::OnFileOpen}, {ID_FILE_SAVE, &CZelvoraApp::OnFileSave},
        {ID_APP_EXIT, &CZelvoraApp::OnAppExit},
    };
    return handlers;
}

bool CZelvoraApp::HasHandler(int command) const
{
    return Handlers().count(command) != 0;
}

void CZelvoraApp::OnCommand(int command)
{
    // An id without an entry is ignored; 57601, ID_FILE_OPEN, finds OnFileOpen and calls it on
    // this object.
    if (const auto found = Handlers().find(command); found != Handlers().end())
        (this->*found->second)();
}

void CZelvoraApp::OnFileNew()
{
    // The one document and its view are reused: the game carries on.
    if (m_document->OnNewDocument())
        m_mainFrame->View()->OnInitialUpdate();
}

void CZelvoraApp::OnFileOpen()
{
    // Declared first and so destroyed last: the focus goes back after the file dialog and any
    // error box, whichever return is taken.
    const FocusReturnsTo focus(m_mainFrame.get());
    const auto path = m_prompts.AskOpenPath(m_mainFrame.get());
    if (!path)
        return;
    // On failure neither the recent-file list nor the view is updated.
    if (const auto failure = m_document->OnOpenDocument(*path)) {
        ReportFileError(QCoreApplication::translate("CZelvoraApp", "Cannot open"), *failure);
        return;
    }
    m_recentFiles.Add(*path);
    m_mainFrame->View()->OnInitialUpdate();
}

void CZelvoraApp::OnFileSave()
{
    const FocusReturnsTo focus(m_mainFrame.get());
    QByteArray path = m_document->GetPathName();
    // Only an untitled document asks for a path; a named one is saved under its own name at once,
    // and cancelling saves nothing.
    if (m_document->IsUntitled()) {
        const auto chosen = m_prompts.AskSavePath(m_mainFrame.get());
        if (!chosen)
            return;
        path = *chosen;
    }
    if (const auto failure = m_document->OnSaveDocument(path)) {
        ReportFileError(QCoreApplication::translate("CZelvoraApp", "Cannot save"), *failure);
        return;
    }
    // Reached only after a successful save, and for a named document too, which moves it to the
    // head of the list.
    m_recentFiles.Add(path);
}

void CZelvoraApp::OnAppExit()
{
    m_mainFrame->close();
}

void CZelvoraApp::CloseFromOutside()
{
    // A dialog open at start, before there is a window, ends the start.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isModal() && window->isVisible())
            window->close();
    // Closed after the dialogs, whose handlers return only once this function has. With the frame
    // hidden by then, FocusReturnsTo leaves it alone.
    if (m_mainFrame)
        m_mainFrame->close();
}

void CZelvoraApp::OnAppAbout()
{
    const FocusReturnsTo focus(m_mainFrame.get());
    // Made after the focus guard, so the box is gone before the main window is activated.
    CAboutDlg about(m_resources->about, m_mainFrame.get());
    // Places the box before it appears, using the owner's frame as an estimate, so that later
    // corrections are small.
    about.CenterOverOwner();
    about.exec();
}

void CZelvoraApp::ReportFileError(const QString& whatFailed, const FileError& error)
{
    // The terminal gets the technical detail with the path escaped, while the box below gives the
    // reason worded for the user.
    std::fprintf(stderr, "zelvora: %s: %s\n", Shown(error.path).c_str(), qPrintable(error.detail));
    // The three values go in by a single arg call, so a file name that contains %3 is not itself
    // filled in.
    m_prompts.ShowError(m_mainFrame.get(), Caption(),
                        QStringLiteral("%1「%2」。\n%3").arg(whatFailed, ShownInWindow(error.path), error.reason));
}
