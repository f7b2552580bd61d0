// The program: the Qt host, the application object and the lab window.
#include "app/SolubilityForm.h"
#include "frontend/qt/QtHost.h"
#include "platform/Forms.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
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
    QApplication qtApp(argc, argv);
    QtHost host;
    SetCurrentHost(&host);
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
