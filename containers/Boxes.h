// The five boxes of solid reagents. They differ only in their pictures,
// message and hint; a receiver tells them apart by their class.
#pragma once

#include "containers/ReagentContainer.h"

class TReagentBox : public TReagentContainer {
public:
    static constexpr Extended FullAmount = 60;

protected:
    TReagentBox(TComponent* AOwner, const TContainerTraits& traits);
    // Rows of powder with grains upright; a heap and a stream tilted.
    void DrawContents(TCanvas& canvas) override;
};

class TNaClBox final : public TReagentBox {
public:
    explicit TNaClBox(TComponent* AOwner);
};

class TSugarBox final : public TReagentBox {
public:
    explicit TSugarBox(TComponent* AOwner);
};

class TIodineBox final : public TReagentBox {
public:
    explicit TIodineBox(TComponent* AOwner);
};

class TCuSO4Box final : public TReagentBox {
public:
    explicit TCuSO4Box(TComponent* AOwner);
};

class TChalcBox final : public TReagentBox {
public:
    explicit TChalcBox(TComponent* AOwner);
};
