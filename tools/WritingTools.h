// The pen and the marker: dropped on a paper strip they settle on its dot,
// make their writing motion and leave their ink. They differ only in values.
#pragma once

#include "tools/Wiggle.h"

class TPaper;

// Which ink flag a tool sets on a strip; a strip that carries the other ink
// refuses the tool.
enum class TInk { Pen, Marker };

struct TWritingTraits {
    TWiggleTraits Wiggle;
    TInk Ink;
    // Left offset on a strip: strip Width div 2 + strip Left - LeftInset.
    int LeftInset;
};

class TWritingTool : public TWiggleTool {
public:
    bool& Writing = On;
    int& WriteStep = Step;

    void SetWriting(bool Value) { SetOn(Value); }
    const TWritingTraits& Traits() const { return traits_; }

protected:
    TWritingTool(TComponent* AOwner, const TWritingTraits& traits);
    bool MovesWith(const TLabItem* partner) const override;
    bool LeftPressWhenEngaged() override;

private:
    const TWritingTraits traits_;
};

class TPen final : public TWritingTool {
public:
    explicit TPen(TComponent* AOwner);
};

class TMarker final : public TWritingTool {
public:
    explicit TMarker(TComponent* AOwner);
};
