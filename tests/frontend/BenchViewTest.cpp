// The bench widget: what it shows, the input it feeds to the bench, its
// tooltips and scroll bars, and a bench that goes away under it.
#include "Support.h"
#include "frontend/qt/BenchView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh bench of 200 by 100 and a view of the same size, so while nothing is
// scrolled a point on the canvas is the same point on the bench. A test changes the bench directly
// or sends Qt events to the canvas, then reads the result from the grabbed pixels, the bench or
// what a block recorded. The fixture owns the bench through a raw pointer, so a test that deletes
// it must null the pointer or put a new bench there.
class BenchViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bench = new TScrollBox(nullptr);
        bench->SetBounds(0, 0, 200, 100);
        view.resize(200, 100);
        view.SetBench(bench);
        view.show();
        view.Refresh();
    }
    // Runs before the members are destroyed, so the view still exists when its bench goes.
    void TearDown() override { delete bench; }

    // RGB32 pixels read back as opaque, which makes them comparable with qRgb values directly.
    QImage Shown() { return view.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // held is the state after the event, as Qt reports it: a press includes its own button, a
    // release no longer does, and a move has NoButton as button. sendEvent delivers before it
    // returns, so effects can be checked on the next line.
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys, QPointF at)
    {
        QMouseEvent e(type, at, view.Canvas()->mapToGlobal(at), button, held, keys);
        QCoreApplication::sendEvent(view.Canvas(), &e);
    }

    BenchView view{nullptr};
    TScrollBox* bench = nullptr;
};

TEST_F(BenchViewTest, ShowsTheComposedBenchPixelForPixel)
{
    new Block(bench, clRed, 10, 20, 30, 15);
    new Block(bench, RGB(0, 128, 0), 30, 25, 30, 15);
    // (35, 30) lies in both blocks: the red one spans x 10 to 39 and y 20 to 34, the green one x
    // 30 to 59 and y 25 to 39.
    ASSERT_TRUE(WaitFor([&] { return Shown().pixel(35, 30) == qRgb(0, 128, 0); })); // the later one in front
    EXPECT_EQ(Shown().pixel(12, 22), qRgb(255, 0, 0));
    EXPECT_EQ(Shown().pixel(100, 80), qRgb(255, 255, 255));
    EXPECT_EQ(CountDifferences(Shown(), *bench), 0);
}

// After each change the test only waits; it neither refreshes the view nor sends it an event.
TEST_F(BenchViewTest, AChangeOfTheBenchIsRepaintedWithoutAnyInput)
{
    auto* block = new Block(bench, clRed, 10, 20, 30, 15);
    ASSERT_TRUE(WaitFor([&] { return Shown().pixel(12, 22) == qRgb(255, 0, 0); }));
    block->SetColor(clBlue);
    EXPECT_TRUE(WaitFor([&] { return Shown().pixel(12, 22) == qRgb(0, 0, 255); }));
    block->SetLeft(100);
    EXPECT_TRUE(WaitFor([&] { return Shown().pixel(102, 22) == qRgb(0, 0, 255); }));
    EXPECT_EQ(Shown().pixel(12, 22), qRgb(255, 255, 255));
    EXPECT_EQ(CountDifferences(Shown(), *bench), 0);
}

// DownShift contains the pressed button, UpShift does not, while the modifier keys stay in both.
struct MouseCase {
    Qt::MouseButton Qt;
    Qt::KeyboardModifiers Keys;
    TMouseButton Button;
    TShiftState DownShift;
    TShiftState UpShift;
};

class BenchMouseTest : public BenchViewTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(BenchMouseTest, PressAndReleaseReachTheControlInItsOwnCoordinates)
{
    const MouseCase c = GetParam();
    auto* block = new Block(bench, clRed, 10, 20, 30, 15);
    // The fraction is dropped, not rounded: 15.6 becomes 15, and less the block's left of 10 gives
    // 5; 27.2 less its top of 20 gives 7.
    Send(QEvent::MouseButtonPress, c.Qt, c.Qt, c.Keys, QPointF(15.6, 27.2));
    Send(QEvent::MouseButtonRelease, c.Qt, Qt::NoButton, c.Keys, QPointF(16, 28));
    const std::vector<Block::Call> expected{{true, c.Button, c.DownShift, 5, 7}, {false, c.Button, c.UpShift, 6, 8}};
    EXPECT_EQ(block->Calls, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, BenchMouseTest,
    ::testing::Values(MouseCase{Qt::LeftButton, Qt::NoModifier, mbLeft, ssLeft, 0},
                      MouseCase{Qt::RightButton, Qt::ShiftModifier, mbRight, ssRight | ssShift, ssShift},
                      MouseCase{Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, mbMiddle,
                                ssMiddle | ssCtrl | ssAlt, ssCtrl | ssAlt}));

TEST_F(BenchViewTest, DraggingAControlRepaintsItWhereItWentAtOnce)
{
    auto* block = new Block(bench, clRed, 10, 20, 30, 15);
    block->OnMouseMove = [block](TObject*, TShiftState s, int x, int y) {
        // x and y count from the block's corner, and 5, 5 is where it was gripped. The move to
        // (115, 65) arrives as 105, 45, so the left becomes 10 + 105 - 5 = 110 and the top 20 + 45
        // - 5 = 60. That point is outside the block, which must still get the move.
        if (s & ssLeft) block->SetBounds(block->Left() + x - 5, block->Top() + y - 5, block->Width(), block->Height());
    };
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPointF(15, 25));
    Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, QPointF(115, 65));
    EXPECT_EQ(block->Left(), 110);
    EXPECT_EQ(block->Top(), 60);
    // No WaitFor here: the picture has to be right as soon as the move has been handled.
    EXPECT_EQ(Shown().pixel(112, 62), qRgb(255, 0, 0));
    EXPECT_EQ(Shown().pixel(12, 22), qRgb(255, 255, 255));
}

TEST_F(BenchViewTest, EscapeCancelsADrag)
{
    auto* block = new Block(bench, clRed, 10, 20, 30, 15);
    bool ended = false;
    // Starts as something other than null, so the null at the end must have come from the handler.
    TObject* endTarget = block;
    block->OnMouseDown = [block](TObject*, TMouseButton, TShiftState, int, int) { block->BeginDrag(false, -1); };
    block->OnEndDrag = [&](TObject*, TObject* target, int, int) {
        ended = true;
        endTarget = target;
    };
    Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier, QPointF(15, 25));
    Send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, Qt::NoModifier, QPointF(60, 60));
    ASSERT_TRUE(bench->DragActive());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Canvas(), &escape);
    EXPECT_FALSE(bench->DragActive());
    EXPECT_TRUE(ended);
    EXPECT_EQ(endTarget, nullptr);
}

TEST_F(BenchViewTest, TooltipIsTheHoveredControlsHintWhenItShowsHints)
{
    auto* shown = new Block(bench, clRed, 10, 20, 30, 15);
    shown->SetHint("Νερό, Ζάχαρη");
    shown->SetShowHint(true);
    auto* quiet = new Block(bench, clBlue, 100, 20, 30, 15);
    quiet->SetHint("not shown");
    // The tip shown, or nothing when the canvas declined to show one.
    const auto hover = [&](QPoint at) {
        QHelpEvent e(QEvent::ToolTip, at, view.Canvas()->mapToGlobal(at));
        QCoreApplication::sendEvent(view.Canvas(), &e);
        // Visibility alone is not enough, since the tip of an earlier hover may still be on
        // screen.
        return e.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(QPoint(15, 25)), QString("Νερό, Ζάχαρη"));
    // This block has a hint but was not told to show it; the next point has no block under it.
    EXPECT_EQ(hover(QPoint(105, 25)), QString());
    EXPECT_EQ(hover(QPoint(60, 80)), QString());
}

TEST_F(BenchViewTest, ScrollBarsFollowTheBenchAndScrollIt)
{
    new Block(bench, clRed, 10, 20, 30, 15);
    view.Refresh();
    EXPECT_TRUE(view.findChildren<QScrollBar*>().isEmpty()) << "a bench that fits makes no scroll bars";
    // Reaches x 430 on a bench 200 wide but stays within its height, so only the horizontal bar is
    // needed.
    auto* far = new Block(bench, clRed, 400, 20, 30, 15);
    view.Refresh();
    ASSERT_TRUE(bench->HorzScrollBarVisible());
    EXPECT_TRUE(view.HorzBar()->isVisible());
    EXPECT_FALSE(view.VertBar()->isVisible());
    EXPECT_EQ(view.HorzBar()->maximum(), bench->HorzScrollBar().Range - bench->ClientAreaWidth());
    EXPECT_EQ(view.Canvas()->height(), bench->ClientAreaHeight());
    EXPECT_EQ(view.HorzBar()->y(), bench->ClientAreaHeight());

    view.HorzBar()->setValue(50);
    EXPECT_EQ(bench->HorzScrollBar().Position, 50);
    // Scrolling shifts the controls themselves: 400 - 50 = 350.
    EXPECT_EQ(far->Left(), 350);
    EXPECT_EQ(CountDifferences(Shown(), *bench), 0);
}

TEST_F(BenchViewTest, ADestroyedBenchIsNeverTouchedAgain)
{
    new Block(bench, clRed, 10, 20, 30, 15);
    view.Refresh();
    delete bench;
    // Keeps TearDown from deleting the bench twice should the test stop early.
    bench = nullptr;
    EXPECT_EQ(view.Bench(), nullptr);
    // Mouse, key, refresh and pending events are each tried while the view has no bench.
    Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPointF(15, 25));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Canvas(), &escape);
    view.Refresh();
    QCoreApplication::processEvents();

    bench = new TScrollBox(nullptr);
    bench->SetBounds(0, 0, 200, 100);
    new Block(bench, clBlue, 50, 50, 10, 10);
    view.SetBench(bench);
    EXPECT_TRUE(WaitFor([&] { return CountDifferences(Shown(), *bench) == 0; }));
    // The old bench had its red block here, so white shows that nothing of it is left.
    EXPECT_EQ(Shown().pixel(15, 25), qRgb(255, 255, 255));
}

} // namespace
