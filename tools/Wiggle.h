// Tools that move in a small eight-step cycle every 50 ms while they are
// engaged: the stirring rod in a tube, the pen and the marker on a strip.
#pragma once

#include "items/LabItem.h"

#include <array>

struct TWiggleStep {
    int dx, dy;
};

// Indexed by step 1 to 8 (entry 0 is step 1); the steps add up to (0, 0).
inline constexpr std::array<TWiggleStep, 8> WiggleOffsets{
    {{-1, -1}, {-1, 0}, {-1, 0}, {-1, 1}, {1, 1}, {1, 0}, {1, 0}, {1, -1}}};

struct TWiggleTraits {
    const char* Picture;
    const char* Message;
};

class TWiggleTool : public TLabItem {
public:
    static constexpr unsigned MotionInterval = 50;

    // Made on the first switch-on, freed on switch-off; kept over a reset.
    TTimer* MotionTimer = nullptr;

    ~TWiggleTool() override;
    void VisitFields(TFieldVisitor& v) override;
    const char* FieldsProblem() const override;

protected:
    TWiggleTool(TComponent* AOwner, const TWiggleTraits& traits, const char* onName, const char* stepName);

    // The motion's switch and its place in the cycle, named by the class
    // (Stirring/StirStep, Writing/WriteStep).
    bool On = false;
    int Step = 1;

    void SetOn(bool Value);
    // Whether the partner is one the tool moves with (a tube, a strip).
    virtual bool MovesWith(const TLabItem* partner) const = 0;
    void ResetMessage() override;

private:
    void MotionTick(TObject* Sender);
    void MakeMotionTimer();
    const char* onName_;
    const char* stepName_;
};
