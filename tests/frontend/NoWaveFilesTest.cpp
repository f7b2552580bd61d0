// The program with neither wave file anywhere: pours go on in silence, the
// reason is one line on standard error, and no message box interrupts.
#include "Support.h"
#include "app/SolubilityForm.h"
#include "containers/Boxes.h"
#include "frontend/qt/QtHost.h"
#include "tube/Tube.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Pours water, salt and water again into one tube while the working and data folders are both
// empty, with the real timers running. The form's bench gets its mouse calls directly, without Qt
// events, while stderr is captured and a timer watches for dialogs. Afterwards the three pours
// together must have cost one line and no box.
TEST(NoWaveFiles, PoursAreSilentWithOneLineOnStandardErrorAndNoMessageBox)
{
    QTemporaryDir working;
    QTemporaryDir data;
    ASSERT_TRUE(working.isValid() && data.isValid());
    const QString before = QDir::currentPath();
    // The empty folder becomes the current one, so a wave file lying where the tests were started
    // cannot be found.
    QDir::setCurrent(working.path());
    QtHost host(data.path());
    SetCurrentHost(&host);
    Application = new TApplication;
    Application->Initialize();
    Application->Title = "Ορβεντίλα";
    TSolubilityForm* form = nullptr;
    Application->CreateForm(form);
    host.Show(*form);
    // Any modal box that opens is counted and closed.
    int boxes = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ++boxes;
            box->close();
        }
    });
    watch.start(10);
    ::testing::internal::CaptureStderr();

    TScrollBox& bench = *form->ScrollBox;
    form->CMTubeClick(form);
    auto* tube = dynamic_cast<TTube*>(bench.ControlList().back());
    ASSERT_NE(tube, nullptr);
    tube->SetLeft(300);
    // Makes a source at its menu place, drags it with the right button to (312, 60), waits for the
    // pour, then stops it.
    const auto pour = [&](void (TSolubilityForm::*create)(TObject*), int ticks) {
        (form->*create)(form);
        TControl* source = bench.ControlList().back();
        const int x = source->Left() + source->Width() / 2;
        const int y = source->Top() + source->Height() / 2;
        bench.MouseDown(mbRight, ssRight, x, y);
        for (int step = 1; step <= 10; ++step)
            bench.MouseMove(ssRight, x + (312 - x) * step / 10, y + (60 - y) * step / 10);
        bench.MouseUp(mbRight, 0, 312, 60);
        const Extended from = tube->Amount;
        // Measured from the amount at the start, as the tube keeps what earlier pours left: 3
        // ticks ask for 0.3 more.
        EXPECT_TRUE(WaitFor([&] { return tube->Amount >= from + ticks * 0.1L; }, 5000));
        bench.MouseDown(mbLeft, ssLeft, 312, 60); // the click that ends the pour
        bench.MouseUp(mbLeft, 0, 312, 60);
        EXPECT_EQ(tube->Partner, nullptr);
    };
    pour(&TSolubilityForm::CMWaterClick, 3);
    pour(&TSolubilityForm::CMNaClClick, 3);
    pour(&TSolubilityForm::CMWaterClick, 3);
    QCoreApplication::processEvents();
    const std::string told = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(host.Sound(), nullptr);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("pourliq.wav"), std::string::npos) << told;
    delete Application;
    Application = nullptr;
    SetCurrentHost(nullptr);
    // Leaves the temporary folder before it is removed.
    QDir::setCurrent(before);
}

} // namespace
