// Deep piles of transparent tools (rod, pen, marker) on one spot: what one
// 4-pixel move of a box, or of a rod, over N of them costs, the bench brought
// up to date after it; and one tick of a pour, its recomposed pixels against
// those that changed.
#include "Lab.h"

#include "containers/Boxes.h"
#include "platform/Timers.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"

namespace {

// n tools of the three kinds in turn on the lab's spot, then the mover on top.
template <class Mover>
TLabItem* Pile(Lab& lab, int n)
{
    for (int i = 0; i < n; ++i) {
        switch (i % 3) {
        case 0: lab.Create<TRod>(); break;
        case 1: lab.Create<TPen>(); break;
        default: lab.Create<TMarker>(); break;
        }
    }
    TLabItem* mover = lab.Create<Mover>();
    lab.bench->Update();
    return mover;
}

// Held with the left button at its centre, the mover goes 4 pixels right and
// back in turn; each move is one iteration.
template <class Mover>
void MoveOverPile(benchmark::State& state)
{
    Lab lab;
    TLabItem* mover = Pile<Mover>(lab, static_cast<int>(state.range(0)));
    TScrollBox& bench = *lab.bench;
    const int x = mover->Left() + mover->Width() / 2;
    const int y = mover->Top() + mover->Height() / 2;
    bench.MouseDown(mbLeft, ssLeft, x, y);
    bench.Update();
    int step = 0;
    for (auto _ : state) {
        bench.MouseMove(ssLeft, x + (step++ % 2 == 0 ? 4 : 0), y);
        bench.Update();
    }
    bench.MouseUp(mbLeft, 0, x, y);
    bench.Update();
}

void Depths(benchmark::internal::Benchmark* b)
{
    for (int n : {1, 10, 50, 200}) b->Arg(n);
    b->ArgName("tools");
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MoveOverPile<TNaClBox>)->Name("PileBoxMove")->Apply(Depths);
BENCHMARK(MoveOverPile<TRod>)->Name("PileRodMove")->Apply(Depths);

// A box of salt tilted over a tube, pouring: per tick of the clock, the
// pixels the bench composed again against those whose colour changed.
void PourTick(benchmark::State& state)
{
    Lab lab;
    TTube* tube = lab.Create<TTube>();
    tube->SetLeft(200);
    tube->SetTop(120);
    TNaClBox* box = lab.Create<TNaClBox>();
    box->SetLeft(60);
    box->SetTop(60);
    TScrollBox& bench = *lab.bench;
    bench.Update();
    const TPoint from{box->Left() + box->Width() / 2, box->Top() + box->Height() / 2};
    const TPoint to{tube->Left() + tube->Width() / 2, tube->Top() + tube->Height() / 2};
    bench.MouseDown(mbRight, ssRight, from.X, from.Y);
    for (int i = 1; i <= 20; ++i)
        bench.MouseMove(ssRight, from.X + (to.X - from.X) * i / 20, from.Y + (to.Y - from.Y) * i / 20);
    bench.MouseUp(mbRight, 0, to.X, to.Y);
    bench.Update();
    if (tube->Partner != box) {
        state.SkipWithError("the box did not pour");
        return;
    }
    TTimerService& clock = TTimerService::Instance();
    std::vector<TColor> before;
    const int width = bench.Image().Width();
    for (int y = 0; y < bench.Image().Height(); ++y)
        before.insert(before.end(), bench.Image().Row(y), bench.Image().Row(y) + width);
    double recomposed = 0;
    double changed = 0;
    double ticks = 0;
    for (auto _ : state) {
        if (tube->Partner != box) {
            state.SkipWithError("the pour stopped");
            break;
        }
        clock.Advance(10, [&] {
            bench.Update();
            ++ticks;
            const TBitmap& now = bench.Image();
            for (const TRect& r : bench.UpdatedRects()) {
                recomposed += static_cast<double>(r.Width()) * r.Height();
                for (int y = r.Top; y < r.Bottom; ++y) {
                    TColor* a = before.data() + static_cast<std::size_t>(y) * width;
                    const TColor* b = now.Row(y);
                    for (int x = r.Left; x < r.Right; ++x) changed += a[x] != b[x] ? 1 : 0;
                    std::copy(b + r.Left, b + r.Right, a + r.Left);
                }
            }
        });
    }
    if (ticks > 0) {
        state.counters["recomposed_px"] = recomposed / ticks;
        state.counters["changed_px"] = changed / ticks;
        state.counters["ratio"] = changed > 0 ? recomposed / changed : 0.0;
    }
}

// The tube is full after 300 ticks.
BENCHMARK(PourTick)->Iterations(250)->Unit(benchmark::kMicrosecond);

} // namespace
