// The top-level window that shows a TForm model: its panels with flat tool
// buttons and bevels, and its bench. The model's outer position and size and
// client size follow the real window; the model lays out its aligned children.
#pragma once

#include "app/Announcer.h"
#include "app/Notebook.h"
#include "frontend/qt/BenchView.h"
#include "frontend/qt/ComponentWatch.h"
#include "platform/Forms.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <map>

class LabWindow : public QWidget {
    Q_OBJECT
public:
    explicit LabWindow(TForm& form);
    ~LabWindow() override;

    TForm* Form() const { return form_; }
    BenchView* Bench() const { return bench_; }
    // The tool button that shows this speed button, or null.
    QToolButton* ButtonFor(const TSpeedButton* b) const;

    // Re-reads the model: a replaced bench, aligned sizes, positions.
    void SyncFromModel();
    // The same, from the event loop: the model may be in the middle of a change.
    void ScheduleSync();

    // A file dropped on the window, told from the event loop once the drop is
    // over; without it the window takes no drops.
    std::function<void(const QString&)> OnFileDropped;

    // The status line that tells screen readers, politely, what happens on
    // the bench (the notebook's lines that are said), here where a screen
    // reader is and whether or not the notebook shows; null for a form
    // without a notebook. Made at start for a screen reader already
    // listening, otherwise with the first line to say (or when asked for):
    // Qt's label is code and memory a window without one does not need.
    QLabel* Announcements();
    // Forgets what waits to be said: the notebook was replaced.
    void ClearAnnouncements() { announcer_.Clear(); }

protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildPanels();
    void Centre();
    void StoreGeometry();
    void PlaceChildren();
    TScrollBox* ModelBench() const;
    void Hear(const TNoteLine& line);
    void Announce();

    TForm* form_;
    ComponentWatch watch_;
    BenchView* bench_;
    std::map<const TControl*, QWidget*> shown_; // windowed controls and their widgets
    bool shownOnce_ = false;
    bool syncQueued_ = false;
    TNotebook* notebook_ = nullptr;
    int token_ = 0;
    QLabel* status_ = nullptr;
    TAnnouncer announcer_;
    QElapsedTimer clock_;
    QTimer announceTimer_;
};
