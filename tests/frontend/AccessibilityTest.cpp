// The lab window for a pupil without a mouse or with a screen reader: the
// accessibility tree names the bench's items, and a whole lesson runs on
// key events alone.
#include "Support.h"
#include "app/Describe.h"
#include "app/SolubilityForm.h"
#include "app/Texts.h"
#include "containers/Bottles.h"
#include "frontend/qt/QtHost.h"
#include "frontend/qt/Texts.h"
#include "tube/Tube.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class KeyboardWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host);
        Application = new TApplication;
        Application->Initialize();
        Application->Title = "Ορβεντίλα";
        Application->CreateForm(form);
        window = host.Show(*form);
        window->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }));
    }
    void TearDown() override
    {
        delete Application;
        Application = nullptr;
        SetCurrentHost(nullptr);
    }

    // A key pressed and let go, to whatever has the keyboard focus.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(to, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(to, &up);
        QCoreApplication::processEvents();
    }
    // Tab until done() holds, at most a round of the window.
    static bool TabUntil(const std::function<bool()>& done, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (int i = 0; i < 12 && !done(); ++i) Press(Qt::Key_Tab, modifiers);
        return done();
    }
    // A materials menu entry chosen by keys: the menu opens on Space at its
    // button; Down steps over its rows (separators skipped), Return takes one.
    void ChooseMaterial(int downs)
    {
        ASSERT_TRUE(TabUntil([&] { return QApplication::focusWidget() == window->ButtonFor(form->SubstancesSB); }));
        QTimer::singleShot(0, [downs] {
            QWidget* menu = QApplication::activePopupWidget();
            if (menu == nullptr) return;
            for (int i = 0; i < downs; ++i) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &down);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        });
        Press(Qt::Key_Space);
        // The offscreen platform gives the window its activation back only when asked.
        window->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    }
    TControl* Focused() const { return form->BenchKeys.Focused(); }
    QAccessibleInterface* BenchInterface() const
    {
        return QAccessible::queryAccessibleInterface(window->Bench()->Canvas());
    }

    QtHost host;
    TSolubilityForm* form = nullptr;
    LabWindow* window = nullptr;
};

// Finds the interface named name below root, depth first.
QAccessibleInterface* FindNamed(QAccessibleInterface* root, const QString& name)
{
    if (root == nullptr) return nullptr;
    if (root->text(QAccessible::Name) == name) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = FindNamed(root->child(i), name)) return found;
    return nullptr;
}

TEST_F(KeyboardWindow, TheTreeListsEveryItemByItsGreekDescription)
{
    form->CMTubeClick(form);
    form->CMWaterClick(form);
    form->ScrollBox->ControlList().back()->SetLeft(200);
    // From the window down, as a screen reader walks it.
    QAccessibleInterface* bench = FindNamed(QAccessible::queryAccessibleInterface(window),
                                            QString::fromUtf8(texts::BenchName));
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->role(), QAccessible::List);
    const std::vector<TControl*> items = TBenchKeys::FocusOrder(*form->ScrollBox);
    ASSERT_EQ(bench->childCount(), 3);
    for (int i = 0; i < bench->childCount(); ++i) {
        QAccessibleInterface* item = bench->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), DescribeItem(*items[static_cast<std::size_t>(i)], form->ShortNames));
        EXPECT_EQ(bench->indexOfChild(item), i);
        EXPECT_EQ(item->parent(), bench);
    }
    EXPECT_EQ(bench->child(0)->text(QAccessible::Name).toStdString(), "Σωλήνας 1: άδειος");
    EXPECT_EQ(bench->child(1)->text(QAccessible::Name).toStdString(), "Μπουκάλι νερού 1: Νερό — γεμάτο");
    EXPECT_EQ(bench->child(2)->text(QAccessible::Name).toStdString(), "Κάδος");
    // The panel's buttons and the menu are named too.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->ButtonFor(form->SubstancesSB))->text(QAccessible::Name),
              QString("Υλικά εργαστηρίου"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->ButtonFor(form->CleanSB))->text(QAccessible::Name),
              QString("Καθάρισμα εργαστηρίου"));
}

TEST_F(KeyboardWindow, AGoneItemLeavesTheTreeAndItsFocusIsReported)
{
    form->CMTubeClick(form);
    QAccessibleInterface* bench = BenchInterface();
    ASSERT_EQ(bench->childCount(), 2);
    QAccessibleInterface* tube = bench->child(0);
    ASSERT_TRUE(TabUntil([&] { return Focused() != nullptr; }));
    EXPECT_TRUE(window->Bench()->Canvas()->hasFocus());
    ASSERT_NE(bench->focusChild(), nullptr);
    EXPECT_TRUE(bench->focusChild()->state().focused);
    form->CleanSBClick(form);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tube->isValid());
    EXPECT_EQ(bench->childCount(), 1);
}

TEST_F(KeyboardWindow, ALessonOnKeysAlone)
{
    // Tube, then water, from the materials menu.
    ChooseMaterial(1);
    ChooseMaterial(4);
    ASSERT_EQ(form->ScrollBox->ControlCount(), 3);
    auto* tube = dynamic_cast<TTube*>(form->ScrollBox->Controls(1));
    auto* bottle = dynamic_cast<TWaterBottle*>(form->ScrollBox->Controls(2));
    ASSERT_NE(tube, nullptr);
    ASSERT_NE(bottle, nullptr);
    // Into the bench, to the bottle, which goes right of the tube.
    ASSERT_TRUE(TabUntil([&] { return Focused() == bottle; }));
    for (int i = 0; i < 10; ++i) Press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(bottle->Left(), 1 + 10 * TBenchKeys::ShiftStep);
    // Picked up, the tube is the first to take it; Return pours.
    Press(Qt::Key_Space);
    ASSERT_EQ(form->BenchKeys.PickedUp(), bottle);
    EXPECT_EQ(form->BenchKeys.Target(), tube);
    EXPECT_EQ(BenchInterface()->focusChild()->text(QAccessible::Description), QString::fromUtf8(texts::PourHere));
    Press(Qt::Key_Return);
    ASSERT_EQ(tube->Partner, bottle);
    ASSERT_TRUE(WaitFor([&] { return tube->Liquid >= 2; }, 5000));
    // To the tube, and a click on it stops the pour.
    ASSERT_TRUE(TabUntil([&] { return Focused() == tube; }));
    Press(Qt::Key_Return);
    EXPECT_EQ(tube->Partner, nullptr);
    EXPECT_GT(tube->Liquid, 0);
    EXPECT_NE(BenchInterface()->focusChild()->text(QAccessible::Name).indexOf(QString("Νερό")), -1);
    // The bottle thrown away.
    ASSERT_TRUE(TabUntil([&] { return Focused() == bottle; }));
    Press(Qt::Key_Delete);
    EXPECT_EQ(form->ScrollBox->ControlCount(), 2);
    // Past the bench's last item, Tab goes on to the window's buttons.
    ASSERT_TRUE(TabUntil([&] { return QApplication::focusWidget() != window->Bench()->Canvas(); }));
    EXPECT_NE(qobject_cast<QToolButton*>(QApplication::focusWidget()), nullptr);
}

TEST_F(KeyboardWindow, F1ShowsTheHelpFromAnywhereInTheWindow)
{
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    Press(Qt::Key_F1);
    EXPECT_EQ(shown, QString::fromUtf8(apptexts::KeyHelp));
}

} // namespace
