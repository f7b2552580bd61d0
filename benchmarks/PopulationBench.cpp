// What one action costs with 10, 100 and 1,000 items on the bench, spread
// over it or stacked on one spot: a left move, a right drag over the bin, a
// creation. The bench is brought up to date after every event, as the host
// does; the cost should not grow with the number of items.
#include "Lab.h"

#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"

#include <random>

namespace {

enum Layout { Spread = 0, Stacked = 1 };

// n items of every class in turn, then a box on top of them at (150, 100)
// (spread) or where they all are (stacked); returns that box.
TLabItem* Populate(Lab& lab, int n, Layout layout)
{
    std::mt19937 random(12);
    std::uniform_int_distribution<int> x(0, 1500);
    std::uniform_int_distribution<int> y(0, 1000);
    using Make = TLabItem* (*)(Lab&);
    static const Make makers[] = {
        [](Lab& l) -> TLabItem* { return l.Create<TNaClBox>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TWaterBottle>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TTube>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TCylinder10ml>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TSugarBox>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TRod>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TPaper>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TPen>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TMarker>(); },
        [](Lab& l) -> TLabItem* { return l.Create<TEthanolBottle>(); },
    };
    for (int i = 0; i < n; ++i) {
        TLabItem* item = makers[static_cast<std::size_t>(i) % std::size(makers)](lab);
        if (layout == Spread) item->SetBounds(x(random), y(random), item->Width(), item->Height());
    }
    TLabItem* top = lab.Create<TNaClBox>();
    if (layout == Spread) top->SetBounds(150, 100, top->Width(), top->Height());
    lab.bench->ScrollTo(0, 0);
    lab.bench->Update();
    return top;
}

TPoint Centre(const TControl& c)
{
    return {c.Left() + c.Width() / 2, c.Top() + c.Height() / 2};
}

// Left press on the box, eight 4-pixel moves (right, then back on the next
// run), release.
void LeftMove(benchmark::State& state)
{
    Lab lab;
    TLabItem* box = Populate(lab, static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
    TScrollBox& bench = *lab.bench;
    int direction = 1;
    for (auto _ : state) {
        TPoint p = Centre(*box);
        bench.MouseDown(mbLeft, ssLeft, p.X, p.Y);
        bench.Update();
        for (int step = 0; step < 8; ++step) {
            p.X += 4 * direction;
            bench.MouseMove(ssLeft, p.X, p.Y);
            bench.Update();
        }
        bench.MouseUp(mbLeft, 0, p.X, p.Y);
        bench.Update();
        direction = -direction;
    }
}

// A right drag of the box held over the bin: one 4-pixel move over it per run.
void DragOverBin(benchmark::State& state)
{
    Lab lab;
    TLabItem* box = Populate(lab, static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
    TScrollBox& bench = *lab.bench;
    const TPoint start = Centre(*box);
    bench.MouseDown(mbRight, ssRight, start.X, start.Y);
    const TPoint over = Centre(*lab.bin);
    bench.MouseMove(ssRight, start.X + 10, start.Y);
    bench.MouseMove(ssRight, over.X, over.Y);
    bench.Update();
    int step = 0;
    for (auto _ : state) {
        const int dx = (step++ % 2 == 0) ? 4 : 0;
        bench.MouseMove(ssRight, over.X + dx, over.Y);
        bench.Update();
    }
    bench.KeyEscape();
    bench.MouseUp(mbRight, 0, over.X, over.Y);
}

// A box made at (1, 1) and shown, then thrown away and the bench shown again.
void Creation(benchmark::State& state)
{
    Lab lab;
    Populate(lab, static_cast<int>(state.range(0)), static_cast<Layout>(state.range(1)));
    TScrollBox& bench = *lab.bench;
    for (auto _ : state) {
        TNaClBox* box = lab.Create<TNaClBox>();
        bench.Update();
        delete box;
        bench.Update();
    }
}

// 2,500 boxes made on one spot, the bench shown after each.
void StackOf2500(benchmark::State& state)
{
    for (auto _ : state) {
        Lab lab;
        for (int i = 0; i < 2500; ++i) {
            lab.Create<TNaClBox>();
            lab.bench->Update();
        }
    }
}

void Populations(benchmark::internal::Benchmark* b)
{
    for (int layout : {Spread, Stacked})
        for (int n : {10, 100, 1000}) b->Args({n, layout});
    b->ArgNames({"items", "stacked"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(LeftMove)->Apply(Populations);
BENCHMARK(DragOverBin)->Apply(Populations);
BENCHMARK(Creation)->Apply(Populations);
BENCHMARK(StackOf2500)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
