// Loaded into a Qt program (LD_PRELOAD) by scripts/bench.sh: measures the
// process as ORV_BENCH asks and prints one JSON line on standard output.
//
//   start        processor time and resident memory once the window is up
//   idle:MS      processor time over MS milliseconds once the window is up
//   pours:N:MS   (the lab) a tube and a water bottle, then N pours of MS
//                milliseconds each, the bottle into the tube: processor
//                time while they pour, and the areas the bench repainted;
//                with ORV_BENCH_THREADS set, also each thread's share
//                and the spans measured (on standard error)
//   menu:N       (the lab) the materials menu opened and closed N times:
//                resident memory before and after
//   cycles:N     (the lab) N times a tube and a bottle, five pours and a
//                cleaning: resident memory before and after
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <dirent.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

double CpuMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

long RssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Each thread's time on a processor (its own and the kernel's for it), in
// nanoseconds, by thread id, with its name.
std::map<long, std::pair<std::string, double>> ThreadTimes()
{
    std::map<long, std::pair<std::string, double>> times;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return times;
    while (const dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + e->d_name;
        std::ifstream stat(dir + "/schedstat");
        std::ifstream comm(dir + "/comm");
        double ns = 0;
        std::string name;
        const long id = std::atol(e->d_name);
        // Threads started with std::thread carry the program's name.
        if (stat >> ns && std::getline(comm, name)) times[id] = {id == getpid() ? "main" : name, ns};
    }
    closedir(tasks);
    return times;
}

// Per thread name: milliseconds over the measured spans (ORV_BENCH_THREADS
// set), and the spans themselves on standard error, on the clock perf
// records with (-k CLOCK_MONOTONIC), to cut a profile to them.
class ThreadWatch {
public:
    void Begin()
    {
        start_ = ThreadTimes();
        std::fprintf(stderr, "span %.6f", Now());
    }
    void End()
    {
        std::fprintf(stderr, " %.6f\n", Now());
        for (const auto& [id, named] : ThreadTimes()) {
            const auto it = start_.find(id);
            ms_[named.first] += (named.second - (it != start_.end() ? it->second.second : 0)) / 1e6;
        }
    }
    std::string Json() const
    {
        std::string out = "{";
        for (const auto& [name, ms] : ms_) out += (out.size() > 1 ? ",\"" : "\"") + name + "\":" + std::to_string(ms);
        return out + "}";
    }

private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec + t.tv_nsec / 1e9;
    }
    std::map<long, std::pair<std::string, double>> start_;
    std::map<std::string, double> ms_;
};

[[noreturn]] void Finish(const std::string& json)
{
    std::printf("%s\n", json.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bench driver: %s\n", what);
    std::fflush(stderr);
    std::_Exit(3);
}

QWidget* Find(const char* className)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0) return w;
    return nullptr;
}

QWidget* ShownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() != nullptr && w->windowHandle()->isExposed()) return w;
    return nullptr;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press, moves in 4-pixel steps, release.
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

QToolButton* Button(const char* tip)
{
    QWidget* window = Find("LabWindow");
    if (window == nullptr) Fail("no lab window");
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->toolTip() == QString::fromUtf8(tip)) return b;
    Fail("no such button");
}

// Opens the materials menu and chooses the entry, or closes it when caption is empty.
void Choose(const QString& caption)
{
    QToolButton* button = Button("Υλικά εργαστηρίου");
    QTimer::singleShot(0, [caption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) Fail("the materials menu did not open");
        if (caption.isEmpty()) {
            menu->close();
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                menu->setActiveAction(a);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &enter);
                return;
            }
        Fail("no such menu entry");
    });
    button->click(); // returns when the menu closes
}

// The vessel is made first and lies under the bottle at the bench's top left.
const QPoint Vessel(12, 50);
const QPoint BottleAtStart(43, 70);
const QPoint BottleMoved(243, 70);

// Steps run one after the other, each saying how long to wait before the next.
using Step = std::function<int()>;

void RunSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t next)
{
    if (next == steps->size()) return;
    const int wait = (*steps)[next]();
    QTimer::singleShot(wait, [steps, next] { RunSteps(steps, next + 1); });
}

// Records the areas the bench repaints.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && On) {
            const QRect r = static_cast<QPaintEvent*>(e)->rect();
            Area = Area.united(r);
            ++Paints;
        }
        return QObject::eventFilter(o, e);
    }
    bool On = false;
    QRect Area;
    long Paints = 0;
};

void AddLabPours(std::vector<Step>& steps, int pours, int ms, const std::function<void()>& before,
                 const std::function<void()>& after)
{
    steps.push_back([] {
        Choose(QString::fromUtf8("Δοκιμαστικός σωλήνας"));
        return 50;
    });
    steps.push_back([] {
        Choose(QString::fromUtf8("Νερό"));
        return 50;
    });
    steps.push_back([] {
        Drag(Qt::LeftButton, BottleAtStart, BottleMoved);
        return 50;
    });
    for (int i = 0; i < pours; ++i) {
        steps.push_back([ms, before] {
            Drag(Qt::RightButton, BottleMoved, Vessel);
            if (before) before();
            return ms;
        });
        steps.push_back([after] {
            if (after) after();
            Drag(Qt::LeftButton, Vessel, Vessel);
            return 50;
        });
    }
}

void Start()
{
    const QString mode = qEnvironmentVariable("ORV_BENCH");
    const QStringList parts = mode.split(':');
    auto steps = std::make_shared<std::vector<Step>>();
    // Message boxes (a full tube) are answered as a pupil would.
    auto* boxes = new QTimer(qApp);
    QObject::connect(boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    boxes->start(100);
    if (parts[0] == "start") {
        steps->push_back([] {
            const QWidget* window = ShownWindow();
            Finish("{\"cpu_ms\":" + std::to_string(CpuMs()) + ",\"rss_kb\":" + std::to_string(RssKb()) +
                   ",\"size\":\"" + std::to_string(window->width()) + "x" + std::to_string(window->height()) + "\"}");
            return 0;
        });
    } else if (parts[0] == "idle" && parts.size() == 2) {
        const int ms = parts[1].toInt();
        auto cpu = std::make_shared<double>();
        steps->push_back([cpu, ms] {
            *cpu = CpuMs();
            return ms;
        });
        steps->push_back([cpu] {
            Finish("{\"cpu_ms\":" + std::to_string(CpuMs() - *cpu) + "}");
            return 0;
        });
    } else if (parts[0] == "pours" && parts.size() == 3) {
        auto cpu = std::make_shared<double>();
        auto watch = std::make_shared<PaintWatch>();
        auto threads = qEnvironmentVariableIsSet("ORV_BENCH_THREADS") ? std::make_shared<ThreadWatch>() : nullptr;
        steps->push_back([watch] {
            Find("BenchCanvas")->installEventFilter(watch.get());
            return 0;
        });
        AddLabPours(
            *steps, parts[1].toInt(), parts[2].toInt(),
            [cpu, watch, threads] {
                watch->On = true;
                if (threads) threads->Begin();
                *cpu -= CpuMs();
            },
            [cpu, watch, threads] {
                *cpu += CpuMs();
                if (threads) threads->End();
                watch->On = false;
            });
        steps->push_back([cpu, watch, threads] {
            const QRect& a = watch->Area;
            Finish("{\"cpu_ms\":" + std::to_string(*cpu) + ",\"paints\":" + std::to_string(watch->Paints) +
                   ",\"area\":[" + std::to_string(a.x()) + "," + std::to_string(a.y()) + "," +
                   std::to_string(a.width()) + "," + std::to_string(a.height()) + "]" +
                   (threads ? ",\"threads\":" + threads->Json() : std::string()) + "}");
            return 0;
        });
    } else if (parts[0] == "menu" && parts.size() == 2) {
        const int n = parts[1].toInt();
        auto rss = std::make_shared<long>();
        // A few openings first: what Qt sets up once is not growth.
        for (int i = 0; i < 5; ++i) steps->push_back([] {
            Choose({});
            return 0;
        });
        steps->push_back([rss] {
            *rss = RssKb();
            return 0;
        });
        for (int i = 0; i < n; ++i) steps->push_back([] {
            Choose({});
            return 0;
        });
        steps->push_back([rss, n] {
            Finish("{\"rss_before_kb\":" + std::to_string(*rss) + ",\"rss_after_kb\":" + std::to_string(RssKb()) +
                   ",\"count\":" + std::to_string(n) + "}");
            return 0;
        });
    } else if (parts[0] == "cycles" && parts.size() == 2) {
        const int n = parts[1].toInt();
        auto rss = std::make_shared<long>();
        const auto cycle = [&steps] {
            AddLabPours(*steps, 5, 100, {}, {});
            steps->push_back([] {
                Button("Καθάρισμα εργαστηρίου")->click();
                return 50;
            });
        };
        cycle();
        steps->push_back([rss] {
            *rss = RssKb();
            return 0;
        });
        for (int i = 0; i < n; ++i) cycle();
        steps->push_back([rss, n] {
            Finish("{\"rss_before_kb\":" + std::to_string(*rss) + ",\"rss_after_kb\":" + std::to_string(RssKb()) +
                   ",\"count\":" + std::to_string(n) + "}");
            return 0;
        });
    } else {
        Fail("ORV_BENCH: start, idle:MS, pours:N:MS, menu:N or cycles:N");
    }
    // Once the window is up and shown.
    auto* wait = new QTimer(qApp);
    QObject::connect(wait, &QTimer::timeout, [wait, steps] {
        if (ShownWindow() == nullptr) return;
        wait->stop();
        QCoreApplication::processEvents();
        RunSteps(steps, 0);
    });
    wait->start(5);
    QTimer::singleShot(600000, [] { Fail("timed out"); });
}

void Install()
{
    if (qEnvironmentVariableIsSet("ORV_BENCH")) QTimer::singleShot(0, Start);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
