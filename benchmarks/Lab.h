// A bench as the lab window makes it, and the yardstick every frame is
// measured against: a plain fill and a copy of a frame of the same size.
#pragma once

#include "app/WasteBox.h"
#include "platform/Controls.h"
#include "platform/Host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The bench of a new laboratory: 499 x 348 with the bin in its lower right corner.
struct Lab {
    Lab()
    {
        SetCurrentHost(&host);
        bench = std::make_unique<TScrollBox>(nullptr);
        bench->SetBounds(0, 0, 499, 348);
        bin = new TWastesBox(bench.get());
        bin->SetParent(bench.get());
        bin->SetLeft(bench->Width() - bin->Width());
        bin->SetTop(bench->Height() - bin->Height());
        bench->Update();
    }
    ~Lab()
    {
        bench.reset();
        SetCurrentHost(nullptr);
    }
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    // Made as the lab window makes it: on the bench at (1, 1).
    template <class T>
    T* Create()
    {
        auto* item = new T(bench.get());
        item->SetParent(bench.get());
        item->SetLeft(1);
        item->SetTop(1);
        return item;
    }

    HeadlessHost host;
    std::unique_ptr<TScrollBox> bench;
    TWastesBox* bin = nullptr;
};

// Runs op as the benchmark's loop and, alternately with it, a fill and a copy
// of a width x height frame; reports the median time of op against the
// median time of that copy as "ratio" (medians, so that the moments another
// process takes the processor count for neither).
inline void RunAgainstCopy(benchmark::State& state, int width, int height, const std::function<void()>& op)
{
    using Clock = std::chrono::steady_clock;
    const auto size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<TColor> frame(size);
    std::vector<TColor> shown(size);
    std::vector<double> spent;
    std::vector<double> copying;
    TColor colour = clWhite;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        op();
        const auto t1 = Clock::now();
        std::fill(frame.begin(), frame.end(), colour);
        std::memcpy(shown.data(), frame.data(), size * sizeof(TColor));
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        colour ^= 1;
        spent.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        copying.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double op_us = median(spent);
    const double copy_us = median(copying);
    state.counters["ratio"] = copy_us > 0 ? op_us / copy_us : 0.0;
    state.counters["op_us"] = op_us;
}
