// The test tube: the one vessel where substances meet. It is always the
// receiver: a box, bottle or cylinder dropped on it is tilted over its mouth
// and drained in 100 ms steps; the rod stands in it, a paper strip is held
// in it. Its contents (TubeContents.h) are drawn behind its glass.
//
// Split by concern: contents and dissolving (TubeContents.cpp), pouring and
// the mouse (TubePouring.cpp), drawing (TubeDrawing.cpp).
#pragma once

#include "items/LabItem.h"
#include "items/Stirring.h"
#include "tube/TubeContents.h"

#include <cstdint>

class TPaper;
class TRod;

class TTube final : public TLabVessel, public TStirredVessel {
public:
    static constexpr Extended Capacity = 30;
    static constexpr unsigned PourInterval = 100;

    // Millilitres: solvent poured in; solid lying undissolved; solid ever
    // poured in. Amount is always exactly Liquid + Solid. Every change of
    // these and of the contents code is told (items/ItemChanges.h).
    Extended Liquid = 0;
    Extended Solid = 0;
    Extended SolidTotal = 0;
    std::uint8_t PourMode = TubeContents::pmNothing;
    // False while a soluble solid waits to dissolve.
    bool Settled = true;
    // The strip standing in the tube, independent of Partner.
    TItemLink<TPaper> Paper{this};
    // Drives pouring and dissolving; exists only while needed.
    TTimer* PourTimer = nullptr;

    explicit TTube(TComponent* AOwner);
    ~TTube() override;

    // ---- Contents ----
    void SetLiquid(Extended Value);
    void SetSolid(Extended Value);
    // Whether a dragged source (box, bottle, cylinder) may pour into the
    // tube as far as its contents go; an empty tube takes anything.
    bool AcceptsSource(TLabItem* Source) const;
    // Applies the source's row to code, colour, hint and mode.
    void SetUpContents(TLabItem* Source);
    // One 100 ms step of a soluble solid dissolving, up to saturation.
    void DissolveStep();
    // Whether some solid lying in the tube could still dissolve.
    bool CanDissolve() const;
    // Whether the next DissolveStep would change anything.
    bool DissolveHasWork() const;

    // ---- Pouring ----
    void StartTimer();
    // Frees the timer once nothing more is to happen, and stops the sound.
    void StopPouring();
    // Stores the mode; with a partner linked, the matching sound loops.
    void SetPourMode(std::uint8_t Mode);
    void SetUpPour(TLabVessel& Source);
    void PourTick(TObject* Sender);
    // Whether the next PourTick would change anything.
    bool TickHasWork() const;
    void PourStep(TLabVessel& Source);
    void PlaceRod(TRod& Rod);
    void InsertPaper();
    void ReleasePaper();

    // ---- Drawing ----
    void Redraw() override;

    void VisitFields(TFieldVisitor& v) override;
    const char* FieldsProblem() const override;
    void FieldsLoaded() override;

protected:
    void ResetMessage() override;
    bool LeftPressWhenEngaged() override;
    void ItemDragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DrawContents(TCanvas& canvas) override;

private:
    void ItemDragDrop(TObject* Source);
    // Ends a pour: the source goes home, the timer may go, the link ends.
    void EndPour(TLabVessel& Source);
    // Redraws a mixture once its pour has ended.
    void ShowFinishedPour();
    // The last step of dissolving: settled, and the timer freed when no
    // source is linked.
    void FinishDissolving();

    void DrawEmpty(TCanvas& canvas);
    void DrawSolid(TCanvas& canvas);
    void DrawLiquid(TCanvas& canvas);
    void DrawMixture(TCanvas& canvas);
    void DrawPaper(TCanvas& canvas, TCopyMode mode);

};
