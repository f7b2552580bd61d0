// The lab notebook beside the lab window: its lines (the newest in view), a
// graph per tube, exports (CSV, a printable page, a graph as PNG) and the
// replay of a recording from a file. A window of its own, so that showing
// and hiding it leaves the lab window's size and layout alone. It also tells
// screen readers, politely, what happens on the bench.
#pragma once

#include "app/Announcer.h"
#include "app/Notebook.h"
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/NotebookExport.h"
#include "document/Replay.h"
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

class NotebookWindow : public QWidget {
    Q_OBJECT
public:
    NotebookWindow(TSolubilityForm& form, QtHost& host);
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

    // A file with a recording was opened: a bar in this window offers its
    // replay (real speed or faster) and waits; nothing is asked in a box, so
    // the pupil's next click stays theirs. Shows the window if hidden.
    void OfferReplay(const document::TRecording& recording);
    // Whether the notebook's recording is offered when a bench file is
    // opened (off while the autosave is brought back at start).
    void SetOffering(bool on) { offering_ = on; }
    bool Offered() const { return offered_.has_value(); }
    // Begins a replay at speed times real time; false when the recording cannot be played.
    bool StartReplay(const document::TRecording& recording, int speed);
    void StopReplay();
    bool Replaying() const { return replay_ != nullptr; }
    // Plays ms of the replay now, as the timer does (tests drive it).
    void PlayReplay(std::int64_t ms);
    enum class ReplayButton { RealSpeed, Faster, No, Stop };
    QPushButton* Button(ReplayButton which) const;
    // What the replay bar says (empty while hidden).
    QString ReplayState() const;

    // For tests and for screen readers.
    QListWidget* Lines() const { return lines_; }
    QComboBox* TubeChoice() const { return tubes_; }
    QLabel* Graph() const { return graph_; }
    QPushButton* ExportButton(Export what) const;
    // The object whose name says the last announcement (a status line in the lab window).
    QLabel* Announcements() const { return status_; }

protected:
    // The graph's timer runs only while the window shows: at rest nothing wakes.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Reload();
    void AddLine(const TNoteLine& line);
    void RefreshTubes();
    void DrawGraph();
    void Announce();
    void Place();

    TSolubilityForm* form_;
    QtHost& host_;
    ComponentWatch watch_;
    int token_ = 0;
    QListWidget* lines_;
    QComboBox* tubes_;
    QLabel* graph_;
    void NotebookReset();
    void SizeBench(int width, int height);
    void ShowReplayBar(const char* state, bool offer);

    QWidget* replayBar_;
    QLabel* replayState_;
    QPushButton* replayButtons_[4] = {};
    QPushButton* exports_[3] = {};
    QLabel* status_ = nullptr;
    TAnnouncer announcer_;
    QElapsedTimer clock_;
    QTimer announceTimer_;
    QTimer graphTimer_;
    std::unique_ptr<document::TReplay> replay_;
    QTimer replayTimer_;
    QElapsedTimer replayClock_;
    int speed_ = 1;
    bool placed_ = false;
    bool offering_ = true;
    bool beginning_ = false; // a replay puts its first bench in place
    bool playing_ = false;   // inside TReplay::Play
    bool stopAsked_ = false; // ... and asked to stop meanwhile
    std::optional<document::TRecording> offered_;
};
