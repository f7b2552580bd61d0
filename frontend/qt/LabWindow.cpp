#include "frontend/qt/LabWindow.h"

#include "app/SolubilityForm.h"
#include "frontend/qt/Pictures.h"
#include "frontend/qt/Texts.h"

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QWindow>

#include <algorithm>

namespace {

void DrawCut(QPainter& p, QRect& r, TBevelCut cut, const QPalette& pal)
{
    if (cut == bvNone) return;
    if (cut != bvSpace) {
        const QColor topLeft = cut == bvRaised ? pal.light().color() : pal.dark().color();
        const QColor bottomRight = cut == bvRaised ? pal.dark().color() : pal.light().color();
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    r.adjust(1, 1, -1, -1);
}

// TPanel: its face with the outer and inner bevels.
class PanelWidget : public QWidget {
public:
    PanelWidget(const TPanel& panel, QWidget* parent) : QWidget(parent), outer_(panel.BevelOuter), inner_(panel.BevelInner)
    {
        setAutoFillBackground(true);
        // The panel's hint for the keyboard's help.
        setToolTip(QString::fromUtf8(texts::KeysHint));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QRect r = rect();
        DrawCut(p, r, outer_, palette());
        DrawCut(p, r, inner_, palette());
    }

private:
    TBevelCut outer_;
    TBevelCut inner_;
};

// TBevel as a sunken line along the side its shape names; the mouse passes through.
class BevelWidget : public QWidget {
public:
    BevelWidget(const TBevel& bevel, QWidget* parent) : QWidget(parent), shape_(bevel.Shape)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        const QColor dark = palette().dark().color();
        const QColor light = palette().light().color();
        const auto horizontal = [&](int y) {
            p.setPen(dark);
            p.drawLine(r.left(), y, r.right(), y);
            p.setPen(light);
            p.drawLine(r.left(), y + 1, r.right(), y + 1);
        };
        const auto vertical = [&](int x) {
            p.setPen(dark);
            p.drawLine(x, r.top(), x, r.bottom());
            p.setPen(light);
            p.drawLine(x + 1, r.top(), x + 1, r.bottom());
        };
        switch (shape_) {
        case bsTopLine: horizontal(r.top()); break;
        case bsBottomLine: horizontal(r.bottom() - 1); break;
        case bsLeftLine: vertical(r.left()); break;
        case bsRightLine: vertical(r.right() - 1); break;
        case bsBox:
        case bsFrame:
            p.setPen(dark);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            break;
        case bsSpacer: break;
        }
    }

private:
    TBevelShape shape_;
};

// A flat speed button: the style's tool button face with the glyph drawn
// centred at its own size, never scaled, one pixel down and right while pressed.
class GlyphButton : public QToolButton {
public:
    GlyphButton(const TSpeedButton& model, QWidget* parent)
        : QToolButton(parent), glyph_(QPixmap::fromImage(ToGlyphImage(model.Glyph)))
    {
        setAutoRaise(model.Flat);
        // Reached by Tab and pressed with Space, as the keyboard's way to
        // the materials menu and the cleaning; a click leaves the focus be.
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(QString::fromStdString(model.Hint()));
        setAccessibleDescription(QString::fromUtf8(texts::KeysHint));
        setIcon(QIcon(glyph_)); // the glyph converted once
        setIconSize(glyph_.size());
        if (model.ShowHint()) setToolTip(QString::fromStdString(model.Hint()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton face;
        initStyleOption(&face);
        face.icon = QIcon();
        face.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, face);
        if (hasFocus()) {
            // The keyboard's focus: a frame in the text colour, well over 3:1
            // against the panel's face (the style draws none on a flat button).
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
        if (glyph_.isNull()) return;
        QPoint at((width() - glyph_.width()) / 2, (height() - glyph_.height()) / 2);
        if (isDown()) at += QPoint(1, 1);
        p.drawPixmap(at, glyph_);
    }

private:
    QPixmap glyph_;
};

// The first local file among dragged data; empty if there is none.
QString DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

QRect BoundsOf(const TControl& c)
{
    return {c.Left(), c.Top(), c.Width(), c.Height()};
}

} // namespace

LabWindow::LabWindow(TForm& form)
    : form_(&form), watch_([this](TComponent* gone) {
          if (gone != form_) return;
          form_ = nullptr;
          notebook_ = nullptr;
          shown_.clear();
          bench_->SetBench(nullptr);
          setEnabled(false);
          hide();
      }),
      bench_(new BenchView(this))
{
    watch_.Watch(form_);
    setWindowTitle(QString::fromStdString(form.Caption));
    setAcceptDrops(true);
    BuildPanels();

    // The client size the model asks for; without one, what its children cover.
    int cw = form.FormClientWidth;
    int ch = form.FormClientHeight;
    if (cw <= 0 || ch <= 0) {
        for (const TControl* c : form.ControlList()) {
            cw = std::max(cw, c->Left() + c->Width());
            ch = std::max(ch, c->Top() + c->Height());
        }
    }
    resize(cw, ch);
    if (form.Position == poScreenCenter || form.Position == poDefault)
        Centre();
    else
        move(form.Left(), form.Top());
    SyncFromModel();

    if (auto* lab = dynamic_cast<TSolubilityForm*>(&form)) {
        notebook_ = &lab->Notebook;
        if (QAccessible::isActive()) Announcements();
        clock_.start();
        announceTimer_.setSingleShot(true);
        connect(&announceTimer_, &QTimer::timeout, this, [this] { Announce(); });
        token_ = notebook_->Subscribe([this](const TNoteLine& line) { Hear(line); });
    }
}

LabWindow::~LabWindow()
{
    if (notebook_ != nullptr) notebook_->Unsubscribe(token_);
    bench_->SetBench(nullptr);
}

void LabWindow::Centre()
{
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize outer = frameGeometry().size();
    // Larger than the screen (a netbook, a large scale factor): the top left
    // corner, so that the caption and the tool panel stay within reach.
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
         area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

void LabWindow::BuildPanels()
{
    for (TControl* c : form_->ControlList()) {
        auto* panel = dynamic_cast<TPanel*>(c);
        if (panel == nullptr) continue;
        auto* panelWidget = new PanelWidget(*panel, this);
        shown_[panel] = panelWidget;
        for (TControl* child : panel->ControlList()) {
            if (auto* button = dynamic_cast<TSpeedButton*>(child)) {
                QToolButton* widget = new GlyphButton(*button, panelWidget);
                connect(widget, &QToolButton::clicked, this, [this, button] {
                    if (form_ == nullptr) return;
                    // A decoration can arrive without a move event; the
                    // handler may compute from the outer frame.
                    StoreGeometry();
                    button->Click();
                });
                shown_[button] = widget;
            }
            else if (auto* bevel = dynamic_cast<TBevel*>(child))
                shown_[bevel] = new BevelWidget(*bevel, panelWidget);
        }
    }
    bench_->raise();
}

QToolButton* LabWindow::ButtonFor(const TSpeedButton* b) const
{
    const auto it = shown_.find(b);
    return it == shown_.end() ? nullptr : qobject_cast<QToolButton*>(it->second);
}

TScrollBox* LabWindow::ModelBench() const
{
    if (form_ == nullptr) return nullptr;
    for (TControl* c : form_->ControlList())
        if (auto* bench = dynamic_cast<TScrollBox*>(c)) return bench;
    return nullptr;
}

void LabWindow::SyncFromModel()
{
    if (form_ == nullptr) return;
    bench_->SetBench(ModelBench());
    StoreGeometry();
}

void LabWindow::ScheduleSync()
{
    if (syncQueued_) return;
    syncQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncQueued_ = false;
            SyncFromModel();
        },
        Qt::QueuedConnection);
}

void LabWindow::StoreGeometry()
{
    if (form_ == nullptr) return;
    const QRect frame = frameGeometry();
    form_->SetBounds(frame.x(), frame.y(), frame.width(), frame.height());
    form_->FormClientWidth = width();
    form_->FormClientHeight = height();
    form_->Realign();
    PlaceChildren();
}

void LabWindow::PlaceChildren()
{
    for (const auto& [control, widget] : shown_) widget->setGeometry(BoundsOf(*control));
    if (TScrollBox* bench = bench_->Bench()) {
        bench_->setGeometry(BoundsOf(*bench));
        bench_->setVisible(bench->Visible());
        bench_->Refresh();
    }
}

void LabWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    StoreGeometry();
}

void LabWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    StoreGeometry();
}

void LabWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Mouse input, before Qt picks its receiver (installing again is harmless).
    if (QWindow* native = windowHandle()) native->installEventFilter(this);
    if (shownOnce_ || form_ == nullptr) return;
    shownOnce_ = true;
    StoreGeometry();
    form_->DoShow();
    SyncFromModel();
    // The frame is known once the window is up, sometimes without a move
    // event: centre the whole window now and tell the model where it is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (form_ == nullptr) return;
            if (form_->Position == poScreenCenter || form_->Position == poDefault) Centre();
            StoreGeometry();
        },
        Qt::QueuedConnection);
}

// Qt gives every mouse event to the widget that got the first press until all
// buttons are up. The middle button must capture nothing: its presses and
// releases never reach Qt (the bench is told of them itself), and the other
// buttons' events reach it as if the middle one were up. Popups and modal
// boxes keep Qt's own handling.
bool LabWindow::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: break;
    default: return QWidget::eventFilter(watched, e);
    }
    auto* mouse = static_cast<QMouseEvent*>(e);
    if (watched != windowHandle() || QApplication::activePopupWidget() != nullptr ||
        QApplication::activeModalWidget() != nullptr)
        return false;
    if (mouse->button() == Qt::MiddleButton) {
        if (mouse->type() != QEvent::MouseButtonDblClick) bench_->MiddleButton(*mouse);
        return true;
    }
    if (!mouse->buttons().testFlag(Qt::MiddleButton)) return false;
    // The press under a double click went through as a plain press: its
    // double click has nothing more to say (no widget here reads it).
    if (mouse->type() == QEvent::MouseButtonDblClick) return true;
    QMouseEvent plain(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                      mouse->button(), mouse->buttons() & ~Qt::MiddleButton, mouse->modifiers(),
                      mouse->pointingDevice());
    plain.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(watched, &plain);
    e->setAccepted(plain.isAccepted());
    return true;
}

void LabWindow::keyPressEvent(QKeyEvent* e)
{
    // From anywhere in the window: Escape ends a drag, F1 is the help.
    if (e->key() == Qt::Key_Escape) {
        bench_->KeyEscape();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        bench_->Key(TKey::F1, 0);
        return;
    }
    QWidget::keyPressEvent(e);
}

void LabWindow::dragEnterEvent(QDragEnterEvent* e)
{
    if (OnFileDropped && !DraggedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void LabWindow::dropEvent(QDropEvent* e)
{
    const QString path = DraggedFile(e->mimeData());
    if (!OnFileDropped || path.isEmpty()) return;
    e->acceptProposedAction();
    // The file manager waits for the drop to end; a message box must not hold it.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            if (OnFileDropped) OnFileDropped(path);
        },
        Qt::QueuedConnection);
}

QLabel* LabWindow::Announcements()
{
    if (status_ != nullptr || notebook_ == nullptr) return status_;
    // Of no size, so that the window looks and lays out as without it.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("announcements"));
    status_->setGeometry(0, 0, 0, 0);
    status_->show();
    return status_;
}

void LabWindow::Hear(const TNoteLine& line)
{
    if (!Announced(line.Kind)) return;
    // Shown before anything is said on it.
    Announcements();
    announcer_.Add(line.Text);
    // Said from the event loop, so that the lines of one moment go together.
    if (!announceTimer_.isActive()) {
        const auto at = announcer_.NextAt(clock_.elapsed());
        announceTimer_.start(static_cast<int>(std::max<std::int64_t>(0, *at - clock_.elapsed())));
    }
}

void LabWindow::Announce()
{
    const std::int64_t now = clock_.elapsed();
    if (const auto said = announcer_.Due(now)) {
        const QString text = QString::fromStdString(*said);
        status_->setAccessibleName(text);
        status_->setText(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAnnouncementEvent event(status_, text);
        QAccessible::updateAccessibility(&event);
#else
        // No announcement events before Qt 6.8: the status line's value changes.
        QAccessibleValueChangeEvent event(status_, text);
        QAccessible::updateAccessibility(&event);
#endif
    }
    if (const auto at = announcer_.NextAt(now)) announceTimer_.start(static_cast<int>(std::max<std::int64_t>(0, *at - now)));
}
