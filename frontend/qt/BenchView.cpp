/*
 * Shows a bench's composed image on a canvas and turns Qt's mouse, touch, wheel and key events
 * into calls on the bench or the form that owns it. After handing input on, the handlers call
 * Refresh; changes the bench makes itself come through OnChange and are gathered into one queued
 * Refresh. Refresh lets the bench compose its image, places the canvas and scroll bars as the
 * model says, and gives Take the changed rectangles, which paintEvent later reads from the bench's
 * own pixels. The view's bench pointer can turn null while the bench handles input, so it is
 * tested again afterwards.
 */
#include "frontend/qt/BenchView.h"

#include "frontend/qt/Accessibility.h"
#include "frontend/qt/Texts.h"
#include "platform/Forms.h"

#include "frontend/qt/Pictures.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Buttons beyond these three give no value, and Forward then drops the event.
std::optional<TMouseButton> ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return std::nullopt;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (keys & Qt::ShiftModifier) s |= ssShift;
    if (keys & Qt::AltModifier) s |= ssAlt;
    if (keys & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

// Rounds down, not towards zero: x = -0.5 becomes -1, so a point just left of the canvas stays
// outside it instead of landing on column 0.
QPoint ClientPoint(const QPointF& p)
{
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

Qt::CursorShape ShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crDrag: return Qt::DragCopyCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}

// The bench's scroll step, as the platform's scroll bars move by default.
constexpr int ScrollIncrement = 8;

} // namespace

BenchCanvas::BenchCanvas(BenchView* view) : QWidget(view), view_(view)
{
    // Moves must arrive with no button held too, since mouseMoveEvent passes them all to the
    // bench.
    setMouseTracking(true);
    // Tab reaches the bench: its items take the keyboard (BenchKeys.h).
    setFocusPolicy(Qt::StrongFocus);
    InstallBenchAccessibility();
    setAccessibleName(QString::fromUtf8(texts::BenchName));
    setAccessibleDescription(QString::fromUtf8(texts::KeysHint));
    // Qt no longer clears the background, so paintEvent has to cover the whole damaged region
    // itself, white beyond the picture included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    touchTime_.start();
    touchClock_.setSingleShot(true);
    // The gesture rules need to hear of time passing while the finger rests; ApplyGesture sets
    // this one-shot timer again for each new deadline.
    connect(&touchClock_, &QTimer::timeout, this, [this] { ApplyGesture(touch_.Tick(touchTime_.elapsed())); });
}

// Copies no pixels, only marks areas for a later paint. After Reset the stored size is invalid and
// differs from a real image's, so the first Take repaints the whole canvas, as does a change of
// size.
void BenchCanvas::Take(const TBitmap& image, const std::vector<TRect>& changed)
{
    const QSize size(image.Width(), image.Height());
    if (taken_ != size) {
        taken_ = size;
        update();
        return;
    }
    for (const TRect& r : changed) update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void BenchCanvas::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // Whole device pixels per bench pixel, never smoothed.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const TScrollBox* bench = view_->Bench();
    const TBitmap* image = bench != nullptr && Taken() ? &bench->Image() : nullptr;
    const QRect picture = image != nullptr ? QRect(0, 0, image->Width(), image->Height()) : QRect();
    // Each damaged rectangle on its own, as the bench changed it: their
    // bounding box may be mostly unchanged. White only beyond the picture.
    for (const QRect& r : e->region()) {
        const QRect inside = r.intersected(picture);
        if (!inside.isEmpty()) {
            // Converted as it is painted, from the bench's own pixels (Qt
            // has no format that reads them as they are).
            QImage part(inside.size(), QImage::Format_RGB32);
            // QRect's right() and bottom() are the last pixels inside, while this rectangle ends
            // one past them: left 10 and width 5 give right() 14, hence the edge 15.
            CopyRect(*image, Rect(inside.left(), inside.top(), inside.right() + 1, inside.bottom() + 1), part,
                     inside.topLeft());
            p.drawImage(inside.topLeft(), part);
        }
        for (const QRect& outside : QRegion(r).subtracted(QRegion(inside))) p.fillRect(outside, Qt::white);
    }
    if (cue_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(10, 36, 106, 200), 3));
        // Inset by 2 so that the 3 wide pen, reaching 1.5 beyond the ellipse's edge, stays inside
        // CueRect, the only area repainted when the ring comes or goes.
        p.drawEllipse(CueRect().adjusted(2, 2, -2, -2));
    }
}

// Tab has to be caught here: QWidget::event would use it to move the focus before keyPressEvent
// saw it.
bool BenchCanvas::event(QEvent* e)
{
    // Tab walks the bench's items before the window's focus moves on;
    // Ctrl+Tab leaves the bench at once.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // False from Key means that the bench did not use the Tab, so the window's focus moves
            // on in the same direction.
            if (!view_->Key(TKey::Tab, back ? ssShift : 0)) focusNextPrevChild(!back);
            return true;
        }
    }
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: return TouchEvent(static_cast<QTouchEvent*>(e));
    default: break;
    }
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    TScrollBox* bench = view_->Bench();
    const TControl* c = bench != nullptr ? bench->ControlAt(help->pos().x(), help->pos().y()) : nullptr;
    if (c != nullptr && c->ShowHint() && !c->Hint().empty()) {
        // The control's rectangle makes Qt hide the tip once the pointer leaves that control.
        QToolTip::showText(help->globalPos(), QString::fromStdString(c->Hint()), this,
                           QRect(c->Left(), c->Top(), c->Width(), c->Height()));
    } else {
        QToolTip::hideText();
        e->ignore();
    }
    return true;
}

bool BenchCanvas::TouchEvent(QTouchEvent* e)
{
    // An unaccepted TouchBegin would keep Qt from sending the updates and the end that follow it.
    e->accept();
    if (e->type() == QEvent::TouchCancel) {
        touchId_ = -1;
        ApplyGesture(touch_.Cancel());
        return true;
    }
    // The first point of a new touch is the finger followed until it lifts or the touch is
    // cancelled; other fingers are skipped below.
    if (e->type() == QEvent::TouchBegin && !e->points().isEmpty()) touchId_ = e->points().front().id();
    const std::int64_t now = touchTime_.elapsed();
    for (const QEventPoint& point : e->points()) {
        if (point.id() != touchId_) continue;
        // From the global position: Qt leaves the local one unset in events it did not route.
        const QPoint at = ClientPoint(mapFromGlobal(point.globalPosition()));
        switch (point.state()) {
        case QEventPoint::Pressed: ApplyGesture(touch_.Down(at.x(), at.y(), now)); break;
        case QEventPoint::Updated: ApplyGesture(touch_.Move(at.x(), at.y(), now)); break;
        case QEventPoint::Released:
            // Cleared before the gesture is applied, so touch events that arrive while the bench
            // acts on it find no finger being followed.
            touchId_ = -1;
            ApplyGesture(touch_.Up(at.x(), at.y(), now));
            break;
        default: break;
        }
    }
    return true;
}

// Runs after each touch event and each timer tick, also with no actions, because the ring and the
// deadline can change without one.
void BenchCanvas::ApplyGesture(const std::vector<TTouchAction>& actions)
{
    if (TScrollBox* bench = view_->Bench()) ApplyTouch(*bench, actions);
    if (touch_.LongPressed() != cue_) {
        cue_ = !cue_;
        if (cue_ && !actions.empty()) cueAt_ = QPoint(actions.front().X, actions.front().Y);
        // The ring's place is unchanged when it goes, so the same rectangle serves to draw it and
        // to wipe it out.
        update(CueRect());
    }
    const auto due = touch_.Deadline();
    // Deadlines are on touchTime_'s clock, the timer wants what is left: a deadline of 1500 at
    // 1480 waits 20 ms, and one already past waits 0.
    if (due)
        touchClock_.start(static_cast<int>(std::max<std::int64_t>(0, *due - touchTime_.elapsed())));
    else
        touchClock_.stop();
    view_->Refresh();
}

QRect BenchCanvas::CueRect() const
{
    // 22 pixels on either side of the centre pixel: 22 + 1 + 22 = 45.
    return {cueAt_.x() - 22, cueAt_.y() - 22, 45, 45};
}

TShiftState BenchCanvas::Shift(const QMouseEvent* e) const
{
    // The middle button is added from the view's own record, as its presses come by way of the
    // window and not from this canvas's events.
    return ShiftOf(e->modifiers(), e->buttons() | (view_->MiddleHeard() ? Qt::MiddleButton : Qt::NoButton));
}

void BenchCanvas::Forward(QMouseEvent* e, void (TScrollBox::*press)(TMouseButton, TShiftState, int, int))
{
    const auto button = ButtonOf(e->button());
    if (!button || view_->Bench() == nullptr) return;
    const QPoint p = ClientPoint(e->position());
    (view_->Bench()->*press)(*button, Shift(e), p.x(), p.y());
    // The press may have ended the bench; Refresh copes with a null one.
    view_->Refresh();
}

void BenchCanvas::mousePressEvent(QMouseEvent* e)
{
    Forward(e, &TScrollBox::MouseDown);
}

void BenchCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    Forward(e, &TScrollBox::MouseUp);
}

void BenchCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (view_->Bench() == nullptr) return;
    const QPoint p = ClientPoint(e->position());
    view_->Bench()->MouseMove(Shift(e), p.x(), p.y());
    view_->Refresh();
}

void BenchCanvas::wheelEvent(QWheelEvent* e)
{
    // The vertical bar goes first. The bar turns the wheel into a new value, which reaches the
    // bench through Scrolled.
    QScrollBar* bar = view_->VertBar()->isVisible() ? view_->VertBar() : view_->HorzBar();
    if (bar->isVisible())
        QCoreApplication::sendEvent(bar, e);
    else
        e->ignore();
}

// A key in the table is used up whatever Key answers; the rest go to QWidget, which leaves them
// for the parent.
void BenchCanvas::keyPressEvent(QKeyEvent* e)
{
    static const std::pair<int, TKey> Keys[] = {
        {Qt::Key_Left, TKey::Left},     {Qt::Key_Right, TKey::Right},   {Qt::Key_Up, TKey::Up},
        {Qt::Key_Down, TKey::Down},     {Qt::Key_Return, TKey::Enter},  {Qt::Key_Enter, TKey::Enter},
        {Qt::Key_Space, TKey::Space},   {Qt::Key_Escape, TKey::Escape}, {Qt::Key_Delete, TKey::Delete},
        {Qt::Key_F1, TKey::F1},
    };
    for (const auto& [qt, key] : Keys) {
        if (e->key() != qt) continue;
        view_->Key(key, (e->modifiers() & Qt::ShiftModifier) ? ssShift : 0);
        return;
    }
    QWidget::keyPressEvent(e);
}

void BenchCanvas::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // Only Tab and Shift+Tab choose an item on arrival; a click or the window's activation leaves
    // the focused item as it was and just reports it.
    if (e->reason() == Qt::TabFocusReason) view_->Key(TKey::Tab, 0);
    else if (e->reason() == Qt::BacktabFocusReason) view_->Key(TKey::Tab, ssShift);
    else ReportBenchFocus(this);
}

BenchView::BenchView(QWidget* parent)
    : QWidget(parent), canvas_(new BenchCanvas(this)), watch_([this](TComponent* gone) {
          // A bench destroyed elsewhere is forgotten here, which is why a null test on bench_ is
          // enough throughout.
          if (gone == bench_) bench_ = nullptr;
      })
{
}

QScrollBar* BenchView::Bar(QScrollBar*& bar, Qt::Orientation orientation)
{
    if (bar != nullptr) return bar;
    bar = new QScrollBar(orientation, this);
    bar->hide();
    bar->setSingleStep(ScrollIncrement);
    connect(bar, &QScrollBar::valueChanged, this, &BenchView::Scrolled);
    return bar;
}

BenchView::~BenchView()
{
    // Unhooks OnChange, whose handler holds this view, while the canvas still exists: Qt deletes
    // child widgets only after this body.
    SetBench(nullptr);
}

void BenchView::SetBench(TScrollBox* bench)
{
    if (bench == bench_) return;
    if (bench_ != nullptr) {
        bench_->OnChange = nullptr;
        watch_.Unwatch(bench_);
    }
    bench_ = bench;
    // A release whose press went to the former bench must not reach the new one.
    middleHeard_ = false;
    canvas_->Reset();
    // An empty layout never equals the ten values SyncLayout compares, so the next one is sure to
    // be applied.
    layout_.clear();
    if (bench_ == nullptr) return;
    watch_.Watch(bench_);
    bench_->OnChange = [this] { ScheduleRefresh(); };
    ScheduleRefresh();
}

// Several changes before the event loop runs again lead to one Refresh: the flag stays set until
// that starts.
void BenchView::ScheduleRefresh()
{
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(this, &BenchView::Refresh, Qt::QueuedConnection);
}

void BenchView::Refresh()
{
    // Cleared first, so a change made during this refresh can queue another.
    refreshQueued_ = false;
    // Called through a copy, so the handler may replace OnRefresh while it runs. It comes before
    // the bench is read, and its changes are shown in this same refresh.
    if (const std::function<void()> handler = OnRefresh) handler();
    // The pointer follows a drag: over a control that accepts it, elsewhere,
    // and back to the arrow when it ends or its bench goes.
    const Qt::CursorShape shape = ShapeOf(bench_ != nullptr ? bench_->Cursor() : crDefault);
    if (canvas_->cursor().shape() != shape) canvas_->setCursor(shape);
    if (bench_ == nullptr) return;
    // Nothing is composed or converted when nothing changed.
    const bool pending = bench_->UpdatePending() || !canvas_->Taken();
    if (pending) bench_->Update();
    // Before Take, since Qt clips updates to the canvas's present size.
    SyncLayout();
    if (pending) canvas_->Take(bench_->Image(), bench_->UpdatedRects());
}

void BenchView::KeyEscape()
{
    Key(TKey::Escape, 0);
}

bool BenchView::Key(TKey key, TShiftState shift)
{
    if (bench_ == nullptr) return false;
    auto* form = dynamic_cast<TForm*>(bench_->Owner());
    // A bench of no form still cancels a drag with Escape.
    if (form == nullptr) {
        if (key != TKey::Escape) return false;
        bench_->KeyEscape();
        Refresh();
        return true;
    }
    const bool done = form->KeyDown(key, shift);
    // The key may have replaced nothing, but it may have ended the bench (a
    // message box's loop runs the pupil's clicks).
    if (bench_ != nullptr) Refresh();
    ReportBenchFocus(canvas_);
    return done;
}

void BenchView::MiddleButton(const QMouseEvent& e)
{
    const bool press = e.type() == QEvent::MouseButtonPress;
    // A press counts only where the canvas is the topmost child under the pointer; a release
    // counts only after a press that was heard, wherever the pointer is by then.
    if (bench_ == nullptr || (press ? window()->childAt(e.position().toPoint()) != canvas_ : !middleHeard_)) return;
    // Set before Forward, whose shift state reads it: the button is held during its press and no
    // longer held during its release.
    middleHeard_ = press;
    const QPointF at = canvas_->mapFrom(window(), e.position());
    QMouseEvent local(e.type(), at, e.globalPosition(), e.button(), e.buttons(), e.modifiers());
    canvas_->Forward(&local, press ? &TScrollBox::MouseDown : &TScrollBox::MouseUp);
}

// Needs a bench; Refresh has checked for one. Nothing is touched in Qt while sizes, ranges and
// positions are as last applied.
void BenchView::SyncLayout()
{
    const int cw = bench_->ClientAreaWidth();
    const int ch = bench_->ClientAreaHeight();
    const TControlScrollBar& h = bench_->HorzScrollBar();
    const TControlScrollBar& v = bench_->VertScrollBar();
    std::vector<int> layout{cw, ch, width(), height(), bench_->HorzScrollBarVisible(), h.Range, h.Position,
                            bench_->VertScrollBarVisible(), v.Range, v.Position};
    if (layout == layout_) return;
    layout_ = std::move(layout);
    canvas_->setGeometry(0, 0, cw, ch);
    const auto sync = [this](QScrollBar*& made, Qt::Orientation orientation, bool visible,
                             const TControlScrollBar& model, int page, const QRect& where) {
        // A bar that was never needed is not made just to be hidden.
        if (!visible && made == nullptr) return;
        QScrollBar* bar = Bar(made, orientation);
        bar->setVisible(visible);
        if (!visible) return;
        // Setting the range or value would otherwise signal Scrolled, which scrolls the bench and
        // refreshes again from within this layout.
        const QSignalBlocker quiet(bar);
        bar->setGeometry(where);
        // The last position still shows a full page: a range of 1000 with a page of 600 scrolls
        // from 0 to 400, and one smaller than the page stays at 0.
        bar->setRange(0, std::max(0, model.Range - page));
        bar->setPageStep(page);
        bar->setValue(model.Position);
    };
    sync(horz_, Qt::Horizontal, bench_->HorzScrollBarVisible(), bench_->HorzScrollBar(), cw,
         QRect(0, ch, cw, height() - ch));
    sync(vert_, Qt::Vertical, bench_->VertScrollBarVisible(), bench_->VertScrollBar(), ch,
         QRect(cw, 0, width() - cw, ch));
}

void BenchView::Scrolled()
{
    if (bench_ == nullptr) return;
    // A hidden or unmade bar says nothing of the position, since SyncLayout sets only visible
    // ones; that direction keeps the model's own.
    bench_->ScrollTo(horz_ != nullptr && horz_->isVisible() ? horz_->value() : bench_->HorzScrollBar().Position,
                     vert_ != nullptr && vert_->isVisible() ? vert_->value() : bench_->VertScrollBar().Position);
    Refresh();
}
