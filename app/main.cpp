// The program: the Qt host, the application object and the lab window.
#include "app/SolubilityForm.h"
#include "frontend/qt/QtHost.h"
#include "platform/Forms.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

std::string DisplayName()
{
    std::string name;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = std::string("\"") + value + "\"";
            break;
        }
    }
    if (name.empty()) name = "(none named)";
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform != nullptr && *platform != '\0')
        name += std::string(" with the Qt platform \"") + platform + "\"";
    return name;
}

// What Qt says when no display server answers it.
constexpr const char* DisplayRefusals[] = {"could not connect to display", "Failed to create wl_display"};

// While Qt connects to the display. Failing to start is a fatal message and
// an abort inside Qt; the program says why and fails instead: a display that
// did not answer is named on one line of its own, anything else (a platform
// plugin missing or unable to load) is told in Qt's own words. Other
// messages wait until the start has worked.
std::vector<std::string> startMessages;

void StartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::string said = qFormatLogMessage(type, context, text).toStdString();
    said.erase(said.find_last_not_of('\n') + 1);
    startMessages.push_back(std::move(said));
    if (type != QtFatalMsg) return;
    const bool refused = std::any_of(startMessages.begin(), startMessages.end(), [](const std::string& message) {
        return std::any_of(std::begin(DisplayRefusals), std::end(DisplayRefusals),
                           [&](const char* refusal) { return message.find(refusal) != std::string::npos; });
    });
    if (refused) {
        std::fprintf(stderr, "orventila: cannot open the display %s\n", DisplayName().c_str());
    } else {
        std::fputs("orventila: Qt could not load its platform plugin; Qt said:\n", stderr);
        for (const std::string& message : startMessages) std::fprintf(stderr, "%s\n", message.c_str());
    }
    std::_Exit(1); // Qt is half set up: nothing of it may run any more
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("orventila: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "on a machine without a screen run it under Xvfb: xvfb-run ./run.sh\n",
                   stderr);
        return 1;
    }
    // Whole device pixels per bench pixel on a high-DPI screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    qInstallMessageHandler(StartMessage);
    QApplication qtApp(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const std::string& message : startMessages) std::fprintf(stderr, "%s\n", message.c_str());
    startMessages.clear();
    QtHost host;
    SetCurrentHost(&host);
    // The autosave's folder is named after the program whatever its file is called.
    QCoreApplication::setApplicationName(QStringLiteral("orventila"));
    host.SetAutosaveFile(QtHost::UsersAutosaveFile());
    // A bench file to open, as the file manager passes it (Qt took its own options out).
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        host.OpenAtStart(QString::fromLocal8Bit(argv[i]));
        break;
    }
    Application = new TApplication;

    TSolubilityForm* SolubilityForm = nullptr;
    Application->Initialize();
    Application->Title = "Ορβεντίλα";
    Application->CreateForm(SolubilityForm);
    Application->Run();

    // The window, the bench and every item go with the application, while
    // the host is still there for their last sound calls.
    delete Application;
    Application = nullptr;
    SetCurrentHost(nullptr);
    return 0;
}
