// A bench like the lab window's, on a headless host, with mouse helpers in
// the bench's client coordinates. Shared by the item, container and bin tests.
#pragma once

#include "app/WasteBox.h"
#include "platform/Controls.h"
#include "platform/Host.h"
#include "platform/Resources.h"
#include "platform/Timers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Tells whether a component has been destroyed.
class TDeathWatch : public TComponent {
public:
    explicit TDeathWatch(TComponent* watched) : TComponent(nullptr) { FreeNotification(watched); }
    bool Gone = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) Gone = true;
    }
};

// A bin that notes whether the watched item still existed when the reset
// message arrived.
class TRecordingBin : public TWastesBox {
public:
    using TWastesBox::TWastesBox;
    TDeathWatch* Watch = nullptr;
    std::vector<bool> ItemAliveAtReset;
    int Resets = 0;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == WM_USER) {
            ++Resets;
            if (Watch != nullptr) ItemAliveAtReset.push_back(!Watch->Gone);
        }
        TWastesBox::Dispatch(Message);
    }
};

class BenchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCurrentHost(&host);
        TResourceRegistry::Instance().UnhideAll();
        TTimerService::Instance().Reset();
        bench = new TScrollBox(nullptr);
        bench->SetBounds(0, 0, 499, 348);
    }

    void TearDown() override
    {
        delete bench;
        TResourceRegistry::Instance().UnhideAll();
        TTimerService::Instance().Reset();
        SetCurrentHost(nullptr);
    }

    // Created the way the lab window does it: owned and parented by the bench.
    template <class T>
    T* Put(int left = 1, int top = 1)
    {
        return Adopt(new T(bench), left, top);
    }
    template <class T>
    T* Adopt(T* item, int left = 1, int top = 1)
    {
        item->SetParent(bench);
        item->SetLeft(left);
        item->SetTop(top);
        return item;
    }

    template <class T = TWastesBox>
    T* PutBin()
    {
        T* bin = Put<T>();
        bin->SetLeft(bench->ClientAreaWidth() - bin->Width());
        bin->SetTop(bench->ClientAreaHeight() - bin->Height());
        return bin;
    }

    void Press(TMouseButton button, int x, int y) { bench->MouseDown(button, ShiftOf(button), x, y); }
    void MoveTo(TMouseButton held, int x, int y) { bench->MouseMove(ShiftOf(held), x, y); }
    void Release(TMouseButton button, int x, int y) { bench->MouseUp(button, 0, x, y); }

    // Press, move in small steps past the drag threshold, release.
    void Drag(TMouseButton button, int x0, int y0, int x1, int y1)
    {
        Press(button, x0, y0);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
            MoveTo(button, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        Release(button, x1, y1);
    }

    // The centre of a control, in bench coordinates.
    static int CentreX(const TControl& c) { return c.Left() + c.Width() / 2; }
    static int CentreY(const TControl& c) { return c.Top() + c.Height() / 2; }

    static TShiftState ShiftOf(TMouseButton b)
    {
        return b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
    }

    HeadlessHost host;
    TScrollBox* bench = nullptr;
};

inline void PrintTo(const TPoint& p, std::ostream* os)
{
    *os << "(" << p.X << ", " << p.Y << ")";
}
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
