// A finger on the Qt bench follows the platform's touch rules: a tap is a
// left click, a moving finger holds the left button, a long press the right.
#include "Support.h"
#include "frontend/qt/BenchView.h"

#include <QPointingDevice>
#include <QTouchEvent>

#include <gtest/gtest.h>

namespace {

// Sends made-up touch events to the bench view's canvas and checks which mouse calls reach a
// control on the bench. Down, Move and Up all go through Touch, which delivers one finger's event
// synchronously. The Block records presses and releases in Calls, while the fixture gathers moves
// in Moves. SetUp gives each test a new bench, shown and refreshed before any touch.
class BenchTouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bench = new TScrollBox(nullptr);
        bench->SetBounds(0, 0, 200, 100);
        // The block's corner is at 20, 20, so a touch at 30, 35 reaches its handlers as 10, 15.
        block = new Block(bench, clBlue, 20, 20, 40, 40);
        // Only the shift state and the position come from the event; the other two fields are
        // fillers to reuse Call.
        block->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { Moves.push_back({true, mbLeft, s, x, y}); };
        view.resize(200, 100);
        view.SetBench(bench);
        view.show();
        view.Refresh();
    }
    void TearDown() override { delete bench; }

    void Touch(QEvent::Type type, QEventPoint::State state, QPointF at)
    {
        // Owned by the application, so that it goes before Qt does.
        static const QPointingDevice* finger = new QPointingDevice(
            "test finger", 4242, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
            QInputDevice::Capability::Position, 1, 0, QString(), QPointingDeviceUniqueId(),
            QCoreApplication::instance());
        // The point id stays 1 in each event, so that press, moves and release belong to one
        // finger.
        QTouchEvent e(type, finger, Qt::NoModifier, {QEventPoint(1, state, at, view.Canvas()->mapToGlobal(at))});
        QCoreApplication::sendEvent(view.Canvas(), &e);
    }
    void Down(QPointF at) { Touch(QEvent::TouchBegin, QEventPoint::Pressed, at); }
    void Move(QPointF at) { Touch(QEvent::TouchUpdate, QEventPoint::Updated, at); }
    void Up(QPointF at) { Touch(QEvent::TouchEnd, QEventPoint::Released, at); }

    BenchView view{nullptr};
    TScrollBox* bench = nullptr;
    Block* block = nullptr;
    std::vector<Block::Call> Moves;
};

TEST_F(BenchTouchTest, ATapIsALeftClickWhereTheFingerCameDown)
{
    Down({30, 35});
    Move({32, 36});
    Up({33, 36});
    // The finger drifted 3 pixels, yet both calls carry the point of the press. The release has
    // shift state 0, as the button is already up.
    EXPECT_EQ(block->Calls, (std::vector<Block::Call>{{true, mbLeft, ssLeft, 10, 15}, {false, mbLeft, 0, 10, 15}}));
}

TEST_F(BenchTouchTest, AFingerThatMovesAtOnceHoldsTheLeftButton)
{
    Down({30, 35});
    Move({50, 35});
    ASSERT_EQ(block->Calls.size(), 1u);
    EXPECT_EQ(block->Calls[0].Button, mbLeft);
    ASSERT_FALSE(Moves.empty());
    // 50 - 20 = 30: the move is reported where the finger is now, not where it came down.
    EXPECT_EQ(Moves.back(), (Block::Call{true, mbLeft, ssLeft, 30, 15}));
    Up({50, 35});
    EXPECT_EQ(block->Calls.back(), (Block::Call{false, mbLeft, 0, 30, 15}));
}

TEST_F(BenchTouchTest, ALongPressHoldsTheRightButtonAndShowsARing)
{
    Down({30, 35});
    // No further touch is sent, so the press has to come while the event loop runs; the wait gives
    // up after 3 seconds.
    ASSERT_TRUE(WaitFor([&] { return !block->Calls.empty(); }, 3000));
    EXPECT_EQ(block->Calls, (std::vector<Block::Call>{{true, mbRight, ssRight, 10, 15}}));
    // The ring shows around the finger, over the bench's own pixels.
    const QImage shown = view.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountDifferences(shown, *bench), 0);
    Move({40, 35});
    Up({40, 35});
    EXPECT_EQ(block->Calls.back(), (Block::Call{false, mbRight, 0, 20, 15}));
    const QImage after = view.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Lifting the finger must remove the ring and leave no trace of it.
    EXPECT_EQ(CountDifferences(after, *bench), 0);
}

} // namespace
