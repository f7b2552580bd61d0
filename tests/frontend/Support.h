// Small helpers shared by the Qt host tests.
#pragma once

#include "platform/Controls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <functional>

// Runs the event loop until done() or the deadline; true if done.
inline bool WaitFor(const std::function<bool()>& done, int deadlineMs = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A windowless control filled with one colour that records its mouse calls.
class Block : public TGraphicControl {
public:
    Block(TScrollBox* bench, TColor color, int left, int top, int width, int height)
        : TGraphicControl(bench), color_(color)
    {
        SetParent(bench);
        SetBounds(left, top, width, height);
        OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { Calls.push_back({true, b, s, x, y}); };
        OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { Calls.push_back({false, b, s, x, y}); };
    }
    void SetColor(TColor c)
    {
        color_ = c;
        Invalidate();
    }

    struct Call {
        bool Down;
        TMouseButton Button;
        TShiftState Shift;
        int X, Y;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> Calls;

protected:
    void Paint() override
    {
        Canvas()->Brush.Color = color_;
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
    }

private:
    TColor color_;
};

// Every pixel of the shown image against the bench's composed image.
inline int CountDifferences(const QImage& shown, const TScrollBox& bench)
{
    int differences = 0;
    for (int y = 0; y < bench.ClientAreaHeight(); ++y)
        for (int x = 0; x < bench.ClientAreaWidth(); ++x) {
            const TColor c = bench.ImagePixel(x, y);
            if (!shown.valid(x, y) || shown.pixel(x, y) != qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
                ++differences;
        }
    return differences;
}
