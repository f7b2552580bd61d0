// Loaded into the installed program (LD_PRELOAD) by the install test: does
// with the real widgets what a pupil does with the mouse. It puts a vessel
// (POUR_INTO, a materials menu caption; the test tube when unset) and a water
// bottle on the bench, pours the bottle into the vessel twice, stopping each
// pour with a click on the vessel, and closes the window. It reports on
// standard error: "driver: done" at the end, "driver: message box" for every
// message box, "driver: ..." and exit status 3 when a step cannot be done.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The vessel is made first and lies under the bottle at the bench's top
// left; this point is inside the tube and the cylinder alike.
const QPoint Vessel(12, 50);
const QPoint BottleAtStart(43, 70);
const QPoint BottleMoved(243, 70);

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "driver: %s\n", what);
    std::fflush(stderr);
    std::_Exit(3);
}

QWidget* Find(const char* className)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0) return w;
    return nullptr;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press, moves in 4-pixel steps, release: as labsim's drag does.
void Drag(Qt::MouseButton button, QPoint from, QPoint to)
{
    QWidget* bench = Find("BenchCanvas");
    if (bench == nullptr) Fail("no bench");
    Mouse(bench, QEvent::MouseButtonPress, from, button, button);
    const QPoint step = to - from;
    const int steps = std::max(1, std::max(std::abs(step.x()), std::abs(step.y())) / 4);
    for (int i = 1; i <= steps; ++i) Mouse(bench, QEvent::MouseMove, from + step * i / steps, Qt::NoButton, button);
    Mouse(bench, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void Click(QPoint at)
{
    Drag(Qt::LeftButton, at, at);
}

// Opens the materials menu with its button and chooses the entry.
void Choose(const QString& caption)
{
    QToolButton* button = nullptr;
    for (QToolButton* b : Find("LabWindow")->findChildren<QToolButton*>())
        if (b->toolTip() == QString("Υλικά εργαστηρίου")) button = b;
    if (button == nullptr) Fail("no materials button");
    bool chosen = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) Fail("the materials menu did not open");
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                menu->setActiveAction(a);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &enter);
                chosen = true;
                return;
            }
        Fail("no such menu entry");
    });
    button->click(); // returns when the menu closes
    if (!chosen) Fail("nothing chosen");
}

void Start()
{
    // Owned by the clock's connection, so nothing is left at exit.
    auto steps = std::make_shared<std::vector<std::function<void()>>>();
    const QString vessel = qEnvironmentVariableIsSet("POUR_INTO") ? qEnvironmentVariable("POUR_INTO")
                                                                  : QString("Δοκιμαστικός σωλήνας");
    *steps = {
        [=] { Choose(vessel); },
        [] { Choose("Νερό"); },
        [] { Drag(Qt::LeftButton, BottleAtStart, BottleMoved); },
        [] { Drag(Qt::RightButton, BottleMoved, Vessel); },
        [] { Click(Vessel); },
        [] { Drag(Qt::RightButton, BottleMoved, Vessel); },
        [] { Click(Vessel); },
        [] {
            std::fprintf(stderr, "driver: done\n");
            Find("LabWindow")->close();
        },
    };
    // One step every 300 ms once the window is up; pours run meanwhile.
    auto* clock = new QTimer(qApp);
    QObject::connect(clock, &QTimer::timeout, [steps, clock, next = std::size_t{0}, busy = false]() mutable {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "driver: message box\n");
            box->accept();
            return;
        }
        // A step that opens the menu runs a loop of its own, in which this
        // clock goes on ticking.
        if (busy || Find("LabWindow") == nullptr || Find("BenchCanvas") == nullptr) return;
        if (next == steps->size()) {
            clock->stop();
            return;
        }
        busy = true;
        (*steps)[next++]();
        busy = false;
    });
    clock->start(300);
    QTimer::singleShot(30000, [] { Fail("timed out"); });
}

void Install()
{
    QTimer::singleShot(0, Start);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
