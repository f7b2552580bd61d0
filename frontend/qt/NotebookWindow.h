// The lab notebook beside the lab window: its lines (the newest in view), a
// graph per tube, exports (CSV, a printable page, a graph as PNG) and the
// replay of a recording from a file. A window of its own, so that showing
// and hiding it leaves the lab window's size and layout alone. It is made
// only when first needed; what lives as long as the bench (the replay's
// offer and play) is NotebookHost's.
#pragma once

#include "app/Notebook.h"
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/NotebookExport.h"
#include "document/Replay.h"
#include "document/ReplayOffer.h"
#include "frontend/qt/ComponentWatch.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QtHost;
class NotebookWindow;

// The notebook's side of the Qt host for as long as the lab window shows a
// bench: the replay's controller and its timer, and the notebook window,
// made when the pupil first opens it or a replay is offered.
class NotebookHost : public document::TReplayHost {
public:
    NotebookHost(TSolubilityForm& form, QtHost& host);
    ~NotebookHost() override;

    // The window, made now if it is not yet.
    NotebookWindow* Window();
    bool WindowMade() const { return window_ != nullptr; }
    document::TReplayOffer& Replay() { return replay_; }

    // document::TReplayHost
    void SizeBench(int width, int height) override;
    void EnableLab(bool on) override;
    void PaintTick() override;
    void PaintAction() override;
    void ShowBar(const document::TReplayBar& bar) override;
    void StartSteps(int intervalMs) override;
    void StopSteps() override;
    void ShowMessage(const std::string& text) override;

private:
    TSolubilityForm* form_;
    QtHost& host_;
    ComponentWatch watch_;
    std::unique_ptr<NotebookWindow> window_;
    QTimer steps_;
    QElapsedTimer stepClock_;
    // Last: it lets go of the bench through the members above.
    document::TReplayOffer replay_;
};

class NotebookWindow : public QWidget {
    Q_OBJECT
public:
    NotebookWindow(TSolubilityForm& form, QtHost& host, document::TReplayOffer& replay);
    ~NotebookWindow() override;

    // Shown beside the lab window, or hidden when shown.
    void Toggle();

    using Export = document::TNotebookExport;
    // Asks where to write an export; empty: cancelled. Tests replace it.
    using SaveDialog = std::function<QString(Export, const QString& suggested, QWidget* parent)>;
    static QString SystemDialog(Export what, const QString& suggested, QWidget* parent);
    SaveDialog AskForFile = SystemDialog;
    // Writes the export to path; false (and a message to the pupil) when it cannot.
    bool WriteExport(Export what, const QString& path);

    // The replay's bar at the top: a file's recording offered (real speed
    // or faster; nothing is asked in a box, so the pupil's next click stays
    // theirs), then the replay under way. The controller decides; the bar
    // shows what it says.
    void ShowBar(const document::TReplayBar& bar);
    bool Offered() const { return replay_.Offered(); }
    // Begins a replay at speed times real time; false when the recording cannot be played.
    bool StartReplay(const document::TRecording& recording, int speed) { return replay_.Start(recording, speed); }
    void StopReplay() { replay_.Stop(); }
    bool Replaying() const { return replay_.Replaying(); }
    // Plays ms of the replay now, as the timer does (tests drive it).
    void PlayReplay(std::int64_t ms) { replay_.Play(ms); }
    using ReplayButton = document::TReplayButton;
    QPushButton* Button(ReplayButton which) const;
    // What the replay bar says (empty while hidden).
    QString ReplayState() const;
    // Shows the notebook's lines and tubes afresh.
    void Reload();

    // For tests and for screen readers.
    QListWidget* Lines() const { return lines_; }
    QComboBox* TubeChoice() const { return tubes_; }
    QLabel* Graph() const { return graph_; }
    QPushButton* ExportButton(Export what) const;

protected:
    // The graph's timer runs only while the window shows: at rest nothing wakes.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AddLine(const TNoteLine& line);
    void RefreshTubes();
    void DrawGraph();
    void Place();

    TSolubilityForm* form_;
    QtHost& host_;
    ComponentWatch watch_;
    int token_ = 0;
    QListWidget* lines_;
    QComboBox* tubes_;
    QLabel* graph_;
    document::TReplayOffer& replay_;
    QWidget* replayBar_;
    QLabel* replayState_;
    QPushButton* replayButtons_[4] = {};
    QPushButton* exports_[3] = {};
    QTimer graphTimer_;
    bool placed_ = false;
    bool graphStale_ = true; // drawn when next shown
};
