// The pointer during a right-button drag on the bench widget.
#include "Support.h"
#include "frontend/qt/BenchView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Follows the canvas's cursor through right-button drags between blocks. The source begins a drag
// on a right press; the moves then lead the pointer over a block that accepts, one that refuses
// and empty bench, and Shape is read straight after each event, as sendEvent delivers at once. The
// fixture owns the bench, so a test that deletes it must null the member before TearDown.
class DragCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bench = new TScrollBox(nullptr);
        bench->SetBounds(0, 0, 200, 100);
        source = new Block(bench, clRed, 10, 20, 30, 15);
        source->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int, int) {
            // BeginDrag(false, -1) does not start the drag at the press; it waits until the
            // pointer has moved far enough.
            if (b == mbRight) source->BeginDrag(false, -1);
        };
        auto* taker = new Block(bench, clBlue, 100, 20, 30, 15);
        taker->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = true; };
        auto* refuser = new Block(bench, clBlue, 100, 60, 30, 15);
        refuser->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = false; };
        view.resize(200, 100);
        view.SetBench(bench);
        view.show();
        view.Refresh();
    }
    void TearDown() override { delete bench; }

    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at)
    {
        QMouseEvent e(type, at, view.Canvas()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.Canvas(), &e);
    }
    void Press(QPointF at) { Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at); }
    void MoveTo(QPointF at) { Mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, at); }
    void Release(QPointF at) { Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at); }
    Qt::CursorShape Shape() const { return view.Canvas()->cursor().shape(); }

    BenchView view{nullptr};
    TScrollBox* bench = nullptr;
    Block* source = nullptr;
};

TEST_F(DragCursorTest, DragCursorOverATakerNoDropElsewhereArrowAfterTheDrop)
{
    EXPECT_EQ(Shape(), Qt::ArrowCursor);
    Press(QPointF(15, 25));
    EXPECT_EQ(Shape(), Qt::ArrowCursor) << "not before the threshold";
    // Ten pixels are past the threshold, yet x 25 is still inside the source, which spans 10 to 39
    // and has no OnDragOver to accept with.
    MoveTo(QPointF(25, 25));
    EXPECT_EQ(Shape(), Qt::ForbiddenCursor) << "over the dragged control, which accepts nothing";
    MoveTo(QPointF(110, 25));
    EXPECT_EQ(Shape(), Qt::DragCopyCursor);
    MoveTo(QPointF(110, 65));
    EXPECT_EQ(Shape(), Qt::ForbiddenCursor);
    MoveTo(QPointF(170, 90));
    EXPECT_EQ(Shape(), Qt::ForbiddenCursor) << "over the empty bench";
    MoveTo(QPointF(110, 25));
    EXPECT_EQ(Shape(), Qt::DragCopyCursor);
    Release(QPointF(110, 25));
    EXPECT_EQ(Shape(), Qt::ArrowCursor);
}

TEST_F(DragCursorTest, EscapeAndALostBenchBringTheArrowBack)
{
    Press(QPointF(15, 25));
    MoveTo(QPointF(110, 25));
    ASSERT_EQ(Shape(), Qt::DragCopyCursor);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Canvas(), &escape);
    EXPECT_EQ(Shape(), Qt::ArrowCursor);
    // Ends the press whose drag Escape has already cancelled, so that the second round starts with
    // no button held.
    Release(QPointF(110, 25));

    Press(QPointF(15, 25));
    MoveTo(QPointF(110, 25));
    ASSERT_EQ(Shape(), Qt::DragCopyCursor);
    delete bench;
    bench = nullptr;
    // The drag went with the bench and no release is sent for it, so the arrow has to be back
    // after Refresh alone.
    view.Refresh();
    EXPECT_EQ(Shape(), Qt::ArrowCursor);
}

} // namespace
