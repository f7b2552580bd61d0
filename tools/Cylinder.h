// The 10 ml graduated cylinder: a receiver of bottles and other cylinders,
// filled in timed steps, and a source that a tube or cylinder drains.
#pragma once

#include "items/LabItem.h"

#include <cstdint>

class TCylinder10ml final : public TLabVessel {
public:
    static constexpr Extended Capacity = 10;
    static constexpr unsigned FillInterval = 100;

    // 0 idle, 2 receiving from Partner, 5 giving to Partner.
    std::uint8_t PourMode = 0;
    // Which stream shape the next pouring frame shows: 1 or 2.
    int DropPhase = 1;
    // Exists only while a fill runs.
    TTimer* FillTimer = nullptr;

    explicit TCylinder10ml(TComponent* AOwner);
    ~TCylinder10ml() override;

    // Stores a differing mode; receiving from a partner starts the pouring sound.
    void SetPourMode(std::uint8_t Mode);
    void TakeMaterial(const TMatterial& Value);
    void StartTimer();
    // Frees the fill timer, if any, and stops the sound.
    void StopTimer();
    void FillTick(TObject* Sender);

    void Redraw() override;
    void VisitFields(TFieldVisitor& v) override;
    const char* FieldsProblem() const override;
    void FieldsLoaded() override { LoadDownPicture(); }

protected:
    void ResetMessage() override;
    bool LeftPressWhenEngaged() override;
    void ItemDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DrawContents(TCanvas& canvas) override;

private:
    void ItemDragDrop(TObject* Source);
    // Moves one step of `step` ml from `source`; ends the fill when a limit is met.
    void FillStep(TLabVessel& source, Extended step);
    void EndFill();
    bool drawStream_ = false;
};
