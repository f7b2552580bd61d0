// The bench: one widget that shows the composed bench image and feeds mouse
// and key events to the platform, with scroll bars when the bench has them.
#pragma once

#include "frontend/qt/ComponentWatch.h"
#include "platform/Controls.h"
#include "platform/Keys.h"
#include "platform/Touch.h"

#include <QImage>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class BenchView;
class QTouchEvent;

// The visible area of the bench, ClientAreaWidth x ClientAreaHeight.
class BenchCanvas : public QWidget {
    Q_OBJECT
public:
    explicit BenchCanvas(BenchView* view);
    BenchView* View() const { return view_; }

    // Takes the changed rectangles of the composed image and repaints them.
    void Take(const TBitmap& image, const std::vector<TRect>& changed);
    // Forget what was taken; the next Take repaints everything.
    void Reset() { taken_ = QSize(); }
    bool Taken() const { return taken_.isValid(); }

    // A press or release, to the bench in client coordinates, then repaint.
    void Forward(QMouseEvent* e, void (TScrollBox::*press)(TMouseButton, TShiftState, int, int));

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab from the window's other controls lands on the first (Shift+Tab:
    // the last) item of the bench.
    void focusInEvent(QFocusEvent* e) override;

private:
    // The keys and the buttons held, the middle one as the bench heard it.
    TShiftState Shift(const QMouseEvent* e) const;

    BenchView* view_;
    // The size of the image taken last; invalid: nothing taken. No copy of
    // it is kept: a paint reads the bench's own pixels.
    QSize taken_;

    // A finger (first one only) on the bench, as mouse input by the
    // platform's touch rules; a ring marks a long press that took effect.
    bool TouchEvent(QTouchEvent* e);
    void ApplyGesture(const std::vector<TTouchAction>& actions);
    QRect CueRect() const;
    TTouchGesture touch_;
    int touchId_ = -1;
    QTimer touchClock_;
    QElapsedTimer touchTime_;
    bool cue_ = false;
    QPoint cueAt_;
};

class BenchView : public QWidget {
    Q_OBJECT
public:
    explicit BenchView(QWidget* parent);
    ~BenchView() override;

    // Shows this bench from now on (null: none); hooks its OnChange.
    void SetBench(TScrollBox* bench);
    TScrollBox* Bench() const { return bench_; }

    // Brings the composed image up to date and repaints what changed; puts
    // the canvas and the scroll bars where the model has them.
    void Refresh();
    // Told at every refresh: after each input, tick or change of the bench,
    // which are all the moments the bench can change.
    std::function<void()> OnRefresh;
    // Escape: cancels a drag on the bench.
    void KeyEscape();
    // A key for the laboratory (the form that owns the bench); true when it
    // did something. Repaints and tells screen readers where the focus is.
    bool Key(TKey key, TShiftState shift);
    // The middle button's presses and releases, from the window in its own
    // coordinates, so that the button captures nothing: the bench hears a
    // press made on it, and the release of a press it heard wherever made.
    void MiddleButton(const QMouseEvent& e);
    // True while the middle button is down from a press this bench heard.
    bool MiddleHeard() const { return middleHeard_; }

    BenchCanvas* Canvas() const { return canvas_; }
    // Made when first needed: most benches never scroll, and Qt's scroll
    // bars are code and memory the window's start does not need.
    QScrollBar* HorzBar() { return Bar(horz_, Qt::Horizontal); }
    QScrollBar* VertBar() { return Bar(vert_, Qt::Vertical); }

private:
    QScrollBar* Bar(QScrollBar*& bar, Qt::Orientation orientation);
    void ScheduleRefresh();
    void SyncLayout();
    void Scrolled();

    BenchCanvas* canvas_;
    QScrollBar* horz_ = nullptr;
    QScrollBar* vert_ = nullptr;
    TScrollBox* bench_ = nullptr;
    // The geometry SyncLayout last gave the canvas and the bars.
    std::vector<int> layout_;
    ComponentWatch watch_;
    bool refreshQueued_ = false;
    bool middleHeard_ = false;
};
