#pragma once

#include "CommandTarget.h"
#include "desktop/LockIndicators.h"
#include "platform/Trace.h"
#include "res/ResourceTables.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

class CZelvoraView;
class QLabel;
class QStyle;

// The main window: a fixed 800 x 600 frame with the menu bar, the
// accelerators, the game view and a status bar of four panes.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kOuterWidth = 800;
    static constexpr int kOuterHeight = 600;

    // The game's diagnostic lines, the frame's own among them, go to `trace`.
    CMainFrame(const tables::ResourceSet& resources, CCommandTarget& commands, trace::Sink trace = {});
    ~CMainFrame() override;

    // Builds the view and the status bar; 0 on success, -1 when the status
    // bar's panes cannot be set.
    int OnCreate();

    CZelvoraView* View() const { return m_view; }
    QString MessagePaneText() const;
    // A note on a recording or a replay, which the message pane shows
    // whenever no menu item is highlighted.
    void SetStatusNote(const QString& note);
    QString IndicatorText(int pane) const;
    // The actions of the accelerator table, in its order.
    const std::vector<QAction*>& Accelerators() const { return m_accelerators; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PreCreateWindow();
    void CreateMenus();
    void CreateAccelerators();
    bool SetIndicators(const std::array<int, 4>& paneIds);
    void FitOuterSize();
    bool KeepsItsScale(QSize native) const;
    // Highlights the menu bar's first menu for the keys, or leaves the menu
    // bar when it is highlighted, as a lone Alt does.
    void ToggleMenuBarSelection();
    void WatchLockLights();
    void UpdateIndicators(LockState state);
    // A menu item's prompt; for none, the note of a recording or replay
    // where there is one, else the idle text.
    void ShowMessage(const QString& prompt);

    const tables::ResourceSet& m_resources;
    CCommandTarget& m_commands;
    trace::Sink m_trace;
    CZelvoraView* m_view = nullptr;
    QLabel* m_messagePane = nullptr;
    std::array<QLabel*, 3> m_indicatorPanes{};
    std::array<QString, 3> m_indicatorTexts;
    QString m_statusNote;
    std::unique_ptr<QStyle> m_menuStyle;
    std::vector<QAction*> m_accelerators;
    CLockLightWatcher* m_lockLights = nullptr;
};
