// The lab window as the pupil meets it: window, tool panel, materials menu,
// bench with its waste bin, cleaning.
#include "Support.h"
#include "app/SolubilityForm.h"
#include "frontend/qt/Pictures.h"
#include "frontend/qt/QtHost.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the real form in a Qt window and checks that widgets, menus and drawn pixels agree with
// the form's own controls. The fixture makes an application, form and window for each of its
// tests; model state is then read through form and what the pupil sees through window. Tests act
// by clicking buttons, triggering menu actions or sending mouse events to the native window, then
// compare positions, recorded calls or a grab of the bench. Painting and the change to a new bench
// may come later than the action, so those checks wait for the result.
class LabWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is current before the application and form are made, and TearDown clears it
        // only after the application is deleted, so it is there for their whole life.
        SetCurrentHost(&host);
        Application = new TApplication;
        Application->Initialize();
        Application->Title = "Ορβεντίλα";
        Application->CreateForm(form);
        window = host.Show(*form);
        // Lets the events queued by showing the window run, so that tests read settled geometry.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete Application;
        Application = nullptr;
        SetCurrentHost(nullptr);
    }

    TControl* WasteBin() const
    {
        // Searched afresh at each call, because cleaning gives the form another ScrollBox and a
        // pointer kept from before would belong to the old one. Gives the first match, or null
        // when the bench has no bin.
        for (TControl* c : form->ScrollBox->ControlList())
            if (c->ClassName() == "TWastesBox") return c;
        return nullptr;
    }
    QImage Shown() const
    {
        // In RGB32 each pixel reads back with full alpha, so it can be compared directly with a
        // qRgb value.
        return window->Bench()->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Mouse input as the display delivers it: to the window, in its coordinates.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) const
    {
        // held is the state after the event, as Qt reports it: a press includes its own button, a
        // release leaves it out, and a move passes NoButton as the button. The point serves as
        // both local and scene position since the window itself receives the event.
        QMouseEvent e(type, at, at, window->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        // Sent to the QWindow, not to a child widget, so that Qt picks the receiving widget by its
        // own rules, including the grab by a pressed button. The event has been handled when this
        // returns.
        QCoreApplication::sendEvent(window->windowHandle(), &e);
    }
    // A point of the window over the bench at the bench's client point.
    QPoint OnBench(int x, int y) const { return window->Bench()->geometry().topLeft() + QPoint(x, y); }
    // In the bench's coordinates, so it must go through OnBench before it is given to Mouse.
    QPoint Centre(const TControl* c) const { return QPoint(c->Left() + c->Width() / 2, c->Top() + c->Height() / 2); }

    QtHost host;
    TSolubilityForm* form = nullptr;
    LabWindow* window = nullptr;
};

TEST_F(LabWindowTest, WindowHasTheClientSizeAndTitleCentredOnTheScreen)
{
    EXPECT_EQ(window->size(), QSize(536, 348));
    EXPECT_EQ(window->windowTitle(), QString("Ορβεντίλα"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString("Ορβεντίλα"));
    const QRect screen = window->screen()->availableGeometry();
    // One pixel of slack: QRect::center() rounds down, and an odd margin cannot be halved evenly.
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - screen.center().y()), 1);
    const QRect frame = window->frameGeometry();
    // The model's position and size are those of the frame, title bar and borders included, while
    // FormClientWidth and FormClientHeight are the area inside.
    EXPECT_EQ(form->Left(), frame.x());
    EXPECT_EQ(form->Top(), frame.y());
    EXPECT_EQ(form->Width(), frame.width());
    EXPECT_EQ(form->Height(), frame.height());
    EXPECT_EQ(form->FormClientWidth, 536);
    EXPECT_EQ(form->FormClientHeight, 348);
}

// A netbook screen or a large scale factor: a window larger than the screen
// starts at its top left, a side that fits stays centred.
TEST(LargeWindow, OpensAtTheScreensTopLeftWhereItDoesNotFit)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int Width, Height; // client size
        // Which sides are expected not to fit. Each axis is judged by itself, so a wide but low
        // window sits at the left edge and is still centred vertically.
        bool Wider, Taller;
    };
    for (const Case c : {Case{area.width() + 300, area.height() + 200, true, true},
                         Case{area.width() + 300, 100, true, false}, Case{100, area.height() + 200, false, true},
                         Case{200, 100, false, false}}) {
        // Declared before the form, so the form is destroyed first at the end of each pass.
        QtHost host;
        SetCurrentHost(&host);
        TForm form(nullptr);
        form.Position = poScreenCenter;
        form.FormClientWidth = c.Width;
        form.FormClientHeight = c.Height;
        LabWindow* window = host.Show(form);
        QCoreApplication::processEvents();
        const QRect frame = window->frameGeometry();
        // The window must keep the size it asked for even when the screen is smaller; had it been
        // shrunk to fit, the position checks below would prove nothing.
        ASSERT_EQ(window->size(), QSize(c.Width, c.Height));
        // Plain centring would go off the screen here: on an area 800 wide, a frame of 1100 would
        // start at (800 - 1100) / 2 = -150, with its left part out of reach.
        if (c.Wider)
            EXPECT_EQ(frame.left(), area.left()) << c.Width;
        else
            EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << c.Width;
        if (c.Taller)
            EXPECT_EQ(frame.top(), area.top()) << c.Height;
        else
            EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << c.Height;
        SetCurrentHost(nullptr);
    }
}

TEST_F(LabWindowTest, PanelAndBenchTakeTheirAlignedPlaces)
{
    // The panel takes 37 of the 536 client pixels and the bench the remaining 499.
    EXPECT_EQ(window->Bench()->geometry(), QRect(37, 0, 499, 348));
    EXPECT_EQ(window->Bench()->Bench(), form->ScrollBox);
    window->resize(600, 400);
    QCoreApplication::processEvents();
    // The panel keeps its width, so the bench gets all the growth: 600 - 37 = 563.
    EXPECT_EQ(form->ScrollBox->Width(), 563);
    EXPECT_EQ(form->ScrollBox->Height(), 400);
    EXPECT_EQ(window->Bench()->geometry(), QRect(37, 0, 563, 400));
    EXPECT_EQ(form->ScrollBoxPanel->Height(), 400);
}

TEST_F(LabWindowTest, ToolButtonsStandWhereTheModelHasThemWithGlyphsAndHints)
{
    struct Expect {
        TSpeedButton* Model;
        // In the panel's coordinates, which equal the window's because the panel starts at (0, 0).
        QRect Where;
        const char* Hint;
    };
    for (const Expect& e : {Expect{form->CleanSB, QRect(1, 1, 34, 34), "Καθάρισμα εργαστηρίου"},
                            Expect{form->SubstancesSB, QRect(1, 37, 34, 34), "Υλικά εργαστηρίου"}}) {
        QToolButton* button = window->ButtonFor(e.Model);
        ASSERT_NE(button, nullptr) << e.Hint;
        EXPECT_EQ(button->geometry(), e.Where) << e.Hint;
        EXPECT_EQ(button->parentWidget()->geometry(), QRect(0, 0, 37, 348));
        EXPECT_EQ(button->toolTip(), QString(e.Hint));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull()) << e.Hint;
        // An icon size equal to the glyph's keeps Qt from scaling the picture.
        EXPECT_EQ(button->iconSize(), QSize(e.Model->Glyph.Width(), e.Model->Glyph.Height()));
    }
}

TEST_F(LabWindowTest, TheGlyphsLowerLeftColourIsSeeThrough)
{
    const TBitmap& glyph = form->SubstancesSB->Glyph;
    ASSERT_FALSE(glyph.Empty());
    // Asked for at the glyph's own size, so that image pixels and glyph pixels match one to one.
    const QImage image = window->ButtonFor(form->SubstancesSB)->icon().pixmap(glyph.Width(), glyph.Height()).toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, glyph.Height() - 1)), 0);
    // A wholly transparent icon would pass the corner check too, so at least one pixel must be
    // opaque.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
    EXPECT_GT(opaque, 0);
}

TEST_F(LabWindowTest, GlyphsAreDrawnUnscaledInTheMiddleOfTheirButtons)
{
    for (const TSpeedButton* model : {form->CleanSB, form->SubstancesSB}) {
        const TBitmap& glyph = model->Glyph;
        ASSERT_FALSE(glyph.Empty());
        const QImage shown = window->ButtonFor(model)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The margin is halved in integers: a 20 pixel glyph on a 34 pixel button would start at
        // 7.
        const int left = (model->Width() - glyph.Width()) / 2;
        const int top = (model->Height() - glyph.Height()) / 2;
        int differences = 0;
        for (int y = 0; y < glyph.Height(); ++y)
            for (int x = 0; x < glyph.Width(); ++x) {
                const TColor c = glyph.Pixel(x, y);
                // Pixels of the transparent colour are left out, since the button's own background
                // shows through there.
                if (c != glyph.TransparentColor()) differences += shown.pixel(left + x, top + y) != ToQRgb(c);
            }
        EXPECT_EQ(differences, 0) << model->Hint();
    }
}

TEST_F(LabWindowTest, MaterialsMenuHasTheEntriesInOrderWithPictures)
{
    const auto menu = BuildMenu(*form->Substancespopup);
    const std::vector<std::string> expected{"Δοκιμαστικός σωλήνας",
                                            "Ογκομετρικός κύλινδρος 10ml",
                                            "Ράβδος ανάδευσης",
                                            "-",
                                            "Νερό",
                                            "Αιθανόλη (οινόπνευμα)",
                                            "Χλωριούχο νάτριο (αλάτι)",
                                            "Ζάχαρη",
                                            "Ιώδιο",
                                            "Θειικός χαλκός (γαλαζόπετρα)",
                                            "Θρυμματισμένη κιμωλία"};
    const QList<QAction*> actions = menu->actions();
    // Stops the test on a wrong count, since the loop indexes actions by the expected list.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QAction* a = actions[static_cast<qsizetype>(i)];
        // A caption of a single dash stands for a separator, which has no text or picture to
        // check.
        if (expected[i] == "-") {
            EXPECT_TRUE(a->isSeparator()) << i;
            continue;
        }
        EXPECT_FALSE(a->isSeparator()) << i;
        EXPECT_EQ(a->text().toStdString(), expected[i]);
        EXPECT_FALSE(a->icon().isNull()) << expected[i];
        EXPECT_TRUE(a->icon().availableSizes().contains(QSize(16, 16))) << expected[i];
    }
}

TEST_F(LabWindowTest, AMenuEntryPutsItsItemAtTheTopLeftOfTheBenchAndItIsShown)
{
    const auto menu = BuildMenu(*form->Substancespopup, window);
    for (QAction* a : menu->actions())
        if (a->text() == QString("Χλωριούχο νάτριο (αλάτι)")) a->trigger();
    // New controls go to the end of the list, so the last one is what the entry made. If no
    // caption had matched, the class check below would fail.
    const TControl* box = form->ScrollBox->ControlList().back();
    ASSERT_EQ(box->ClassName(), "TNaClBox");
    EXPECT_EQ(box->Left(), 1);
    EXPECT_EQ(box->Top(), 1);
    // Counts the pixels that are not white within the box's rectangle, which starts at (1, 1). It
    // grabs the bench anew at each call, so a later paint is seen while waiting.
    const auto drawn = [&] {
        const QImage shown = Shown();
        int n = 0;
        for (int y = 1; y < 1 + box->Height(); ++y)
            for (int x = 1; x < 1 + box->Width(); ++x) n += shown.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return drawn() > 0; }));
    EXPECT_EQ(CountDifferences(Shown(), *form->ScrollBox), 0);
}

TEST(MaterialsMenu, TriggeringAnEntryClicksItsModelItem)
{
    TPopupMenu model(nullptr);
    std::vector<std::string> clicked;
    // Owns the items; model.Items holds only raw pointers to them, so they must live as long as
    // the menu is used.
    std::vector<std::unique_ptr<TMenuItem>> items;
    for (const char* caption : {"first", "-", "second"}) {
        items.push_back(std::make_unique<TMenuItem>(nullptr));
        items.back()->Caption = caption;
        // The caption is captured by value because the loop variable is gone by the time the item
        // is clicked.
        items.back()->OnClick = [&clicked, caption](TObject*) { clicked.push_back(caption); };
        model.Items.push_back(items.back().get());
    }
    const auto menu = BuildMenu(model);
    // Index 2 is "second", as the separator takes index 1. Triggering in reverse shows that each
    // action reaches its own item.
    menu->actions()[2]->trigger();
    menu->actions()[0]->trigger();
    EXPECT_EQ(clicked, (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(menu->actions()[0]->icon().isNull()); // no picture, no icon
}

TEST_F(LabWindowTest, MaterialsButtonOpensTheMenuBesideThePanel)
{
    QPoint openedAt;
    int entries = 0;
    // Set before the click, because click() returns only once the menu has closed; the timer fires
    // while the menu is open, reads it and closes it.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open the results keep their initial values and the checks after the click
        // fail instead of crashing.
        if (menu == nullptr) return;
        openedAt = menu->pos();
        entries = static_cast<int>(menu->actions().size());
        menu->close();
    });
    const int before = form->ScrollBox->ControlCount();
    window->ButtonFor(form->SubstancesSB)->click();
    // No frame offscreen: just right of the panel, level with the button.
    EXPECT_EQ(openedAt, window->geometry().topLeft() + QPoint(37 + 2, 37 + 2));
    // Ten materials and tools plus the separator.
    EXPECT_EQ(entries, 11);
    EXPECT_EQ(form->ScrollBox->ControlCount(), before); // dismissed: nothing
}

// The menu is built once and opened again while its model stays as it was;
// a caption or a picture changed between openings shows at the next one.
TEST_F(LabWindowTest, MaterialsMenuIsKeptButFollowsItsModel)
{
    struct Opening {
        QMenu* Menu = nullptr;
        QString First;
        qint64 IconKey = 0;
    };
    // Opens the menu by its button, notes what it shows and closes it. The timer may write to seen
    // by reference, since it fires before click() returns.
    const auto open = [&] {
        Opening seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            seen.Menu = menu;
            seen.First = menu->actions()[0]->text();
            seen.IconKey = menu->actions()[0]->icon().cacheKey();
            menu->close();
        });
        window->ButtonFor(form->SubstancesSB)->click();
        return seen;
    };
    const Opening first = open();
    const Opening second = open();
    // Two openings that both failed would give equal null pointers and pass the next check.
    ASSERT_NE(first.Menu, nullptr);
    EXPECT_EQ(second.Menu, first.Menu);
    // An equal cache key means the very same icon was kept, not an equal picture built again.
    EXPECT_EQ(second.IconKey, first.IconKey);
    TMenuItem& item = *form->Substancespopup->Items[0];
    const std::string caption = item.Caption;
    item.Caption = "changed";
    const Opening renamed = open();
    EXPECT_EQ(renamed.First, QString("changed"));
    item.Caption = caption;
    // Flips the lowest bit of each colour channel, so the pixel is sure to differ whatever it was:
    // 0x000000 becomes 0x010101. The caption is restored before the same opening, which must then
    // show the old text with a new icon.
    item.Bitmap.SetPixel(0, 0, item.Bitmap.Pixel(0, 0) ^ 0x010101);
    const Opening repainted = open();
    EXPECT_EQ(repainted.First, QString::fromStdString(caption));
    EXPECT_NE(repainted.IconKey, first.IconKey);
}

TEST_F(LabWindowTest, WasteBinSitsInTheBenchsLowerRightCornerAndIsShown)
{
    const TControl* bin = WasteBin();
    ASSERT_NE(bin, nullptr);
    // Left plus Width is the first column past the bin, so equality with the bench's width of 499
    // means it touches the edge.
    EXPECT_EQ(bin->Left() + bin->Width(), 499);
    EXPECT_EQ(bin->Top() + bin->Height(), 348);
    ASSERT_TRUE(WaitFor([&] { return CountDifferences(Shown(), *form->ScrollBox) == 0; }));
    // Agreement with the model would also hold if both were blank, so the bin must have left some
    // pixels that are not white.
    int drawn = 0;
    const QImage shown = Shown();
    for (int y = bin->Top(); y < bin->Top() + bin->Height(); ++y)
        for (int x = bin->Left(); x < bin->Left() + bin->Width(); ++x) drawn += shown.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 0);
}

TEST_F(LabWindowTest, ShowingTheWindowAgainPutsNoSecondBin)
{
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    int bins = 0;
    // Counted over the whole list, as WasteBin() stops at the first match and would hide a second
    // bin.
    for (const TControl* c : form->ScrollBox->ControlList()) bins += c->ClassName() == "TWastesBox";
    EXPECT_EQ(bins, 1);
}

TEST_F(LabWindowTest, CleaningShowsTheNewBenchWithItsOwnBin)
{
    new Block(form->ScrollBox, clRed, 10, 10, 20, 20);
    // The block spans 10 to 30 both ways, so (15, 15) is red. It must be seen red first, or the
    // white pixel at the end would not show that cleaning removed it.
    ASSERT_TRUE(WaitFor([&] { return Shown().pixel(15, 15) == qRgb(255, 0, 0); }));
    window->ButtonFor(form->CleanSB)->click();
    ASSERT_NE(form->ScrollBox, nullptr);
    // The window may take up the new bench after the click has returned, and its picture is only
    // worth comparing from then on.
    EXPECT_TRUE(WaitFor([&] { return window->Bench()->Bench() == form->ScrollBox; }));
    EXPECT_EQ(form->ScrollBox->ControlCount(), 1);
    const TControl* bin = WasteBin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->Left() + bin->Width(), 499);
    EXPECT_EQ(bin->Top() + bin->Height(), 348);
    EXPECT_TRUE(WaitFor([&] { return CountDifferences(Shown(), *form->ScrollBox) == 0; }));
    EXPECT_EQ(Shown().pixel(15, 15), qRgb(255, 255, 255));
}

// Qt gives every mouse event to the widget that got the first press until
// all buttons are up; a held middle button must not take the window that way.
TEST_F(LabWindowTest, AMiddleButtonHeldOnTheBenchLeavesBothPanelButtonsWorking)
{
    struct Case {
        const char* Name;
        TSpeedButton* Button;
    };
    for (const Case c : {Case{"materials", form->SubstancesSB}, Case{"cleaning", form->CleanSB}}) {
        SCOPED_TRACE(c.Name);
        // Something for cleaning to remove: the count of one control at the end holds only if the
        // blocks are gone.
        new Block(form->ScrollBox, clRed, 10, 10, 20, 20);
        bool opened = false;
        // Closes the menu, which would otherwise keep the left button's release from returning. In
        // the cleaning case no menu opens and the flag is not checked.
        QTimer::singleShot(0, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                opened = true;
                menu->close();
            }
        });
        const QPoint bench = OnBench(200, 200);
        // The middle of a 34 by 34 button, turned into window coordinates for Mouse.
        const QPoint button = window->ButtonFor(c.Button)->mapTo(window, QPoint(17, 17));
        Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, bench);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, button);
        // The left press comes while the middle button, first pressed on the bench, is still down;
        // under Qt's usual grab it would go to the bench and the tool button would never hear it.
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::MiddleButton | Qt::LeftButton, button);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MiddleButton, button);
        QCoreApplication::processEvents();
        // Ends the hold, so that the next case starts with no button down.
        Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, button);
        if (c.Button == form->SubstancesSB) {
            EXPECT_TRUE(opened);
        } else {
            EXPECT_TRUE(WaitFor([&] { return window->Bench()->Bench() == form->ScrollBox; }));
            EXPECT_EQ(form->ScrollBox->ControlCount(), 1); // only the new bin
        }
    }
}

TEST_F(LabWindowTest, AMiddleButtonHeldOnThePanelLeavesTheBenchWorking)
{
    // Holds the button once low on the panel and once on a tool button.
    for (const QPoint held : {QPoint(18, 200), window->ButtonFor(form->CleanSB)->mapTo(window, QPoint(17, 17))}) {
        SCOPED_TRACE(held.y());
        form->CMTubeClick(form);
        const TControl* tube = form->ScrollBox->ControlList().back();
        // Taken before the drag, since the tube's position changes with every step.
        const QPoint from = Centre(tube);
        const int left = tube->Left();
        const int top = tube->Top();
        Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, held);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, OnBench(from.x(), from.y()));
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::MiddleButton | Qt::LeftButton, OnBench(from.x(), from.y()));
        // Ten steps of (12, 8) add up to the (120, 80) by which the tube must have moved.
        for (int step = 1; step <= 10; ++step)
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton | Qt::LeftButton,
                  OnBench(from.x() + 12 * step, from.y() + 8 * step));
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MiddleButton, OnBench(from.x() + 120, from.y() + 80));
        Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, held);
        EXPECT_EQ(tube->Left(), left + 120);
        EXPECT_EQ(tube->Top(), top + 80);
    }
}

// What the bench did with the middle button stays: it hears the press where
// it is made, with the button in the state of every event while held, and
// the release of a press it heard wherever it is made; nothing of a press
// it did not hear.
TEST_F(LabWindowTest, TheBenchHearsTheMiddleButtonAsBefore)
{
    // Covers 10 to 110 both ways and records its calls in its own coordinates, so the press at
    // (20, 30) on the bench is noted as (10, 20).
    auto* block = new Block(form->ScrollBox, clRed, 10, 10, 100, 100);
    const QPoint panel(18, 200);
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, OnBench(20, 30));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::MiddleButton | Qt::LeftButton, OnBench(40, 50));
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::LeftButton, panel); // to the left press's capture
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, OnBench(45, 55));
    // Pressed on the panel, so neither this press nor its release over the block appears in the
    // expected calls. The pair after it shows that the bench listens again.
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, panel);
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, OnBench(60, 70));
    Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, OnBench(60, 70));
    Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, OnBench(61, 71));
    // The release on the panel is reported left of the block, thus negative: 18 - 37 - 10 = -29.
    const int x = panel.x() - OnBench(0, 0).x() - 10;
    // Each entry is press or release, button, buttons still held, and position. Eight events are
    // sent and six are heard.
    const std::vector<Block::Call> expected{
        {true, mbMiddle, ssMiddle, 10, 20},         {true, mbLeft, ssMiddle | ssLeft, 30, 40},
        {false, mbMiddle, ssLeft, x, 200 - 10},     {false, mbLeft, 0, 35, 45},
        {true, mbMiddle, ssMiddle, 50, 60},         {false, mbMiddle, 0, 51, 61}};
    EXPECT_EQ(block->Calls, expected);
}

} // namespace
