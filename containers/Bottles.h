// The two bottles of solvents. They differ only in their pictures, message
// and hint; a receiver tells them apart by their class.
#pragma once

#include "containers/ReagentContainer.h"

class TLiquidBottle : public TReagentContainer {
public:
    static constexpr Extended FullAmount = 250;

protected:
    TLiquidBottle(TComponent* AOwner, const TContainerTraits& traits);
    // Rows of liquid with marks; a stream from the neck when tilted.
    void DrawContents(TCanvas& canvas) override;
};

class TWaterBottle final : public TLiquidBottle {
public:
    explicit TWaterBottle(TComponent* AOwner);
};

class TEthanolBottle final : public TLiquidBottle {
public:
    explicit TEthanolBottle(TComponent* AOwner);
};
