// The lab window: tool panel, materials menu, bench and its waste bin.
#pragma once

#include "app/BenchKeys.h"
#include "app/ChildForm.h"
#include "app/Notebook.h"
#include "app/ShortNames.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

#include <functional>
#include <string_view>

class TSolubilityForm : public TChildForm {
public:
    explicit TSolubilityForm(TComponent* AOwner);

    // The published components, in form order. ScrollBox is the current bench:
    // cleaning replaces the object behind it.
    TScrollBox* ScrollBox = nullptr;
    TPanel* ScrollBoxPanel = nullptr;
    TSpeedButton* CleanSB = nullptr;
    TSpeedButton* SubstancesSB = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel2 = nullptr;
    TSpeedButton* FilesSB = nullptr;
    TBevel* Bevel3 = nullptr;
    TSpeedButton* NotebookSB = nullptr;
    TBevel* Bevel4 = nullptr;
    TPopupMenu* Substancespopup = nullptr;
    TMenuItem* CMNaCl = nullptr;
    TMenuItem* CMSugar = nullptr;
    TMenuItem* CMIodine = nullptr;
    TMenuItem* CMCuSO4 = nullptr;
    TMenuItem* CMChalc = nullptr;
    TMenuItem* CMTube = nullptr;
    TMenuItem* CMCylinder10ml = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* CMRod = nullptr;
    TMenuItem* CMEthanol = nullptr;
    TMenuItem* CMWater = nullptr;

    void FormShow(TObject* Sender);
    void SubstancesSBClick(TObject* Sender);
    void CleanSBClick(TObject* Sender);
    void FilesSBClick(TObject* Sender);
    void NotebookSBClick(TObject* Sender);

    // The host's menu of bench files (open, save, save as); none: the button does nothing.
    std::function<void()> OnFilesMenu;
    // The host shows or hides its lab notebook beside the bench; none: the button does nothing.
    std::function<void()> OnNotebook;

    void CMTubeClick(TObject* Sender);
    void CMCylinder10mlClick(TObject* Sender);
    void CMRodClick(TObject* Sender);
    void CMWaterClick(TObject* Sender);
    void CMEthanolClick(TObject* Sender);
    void CMNaClClick(TObject* Sender);
    void CMSugarClick(TObject* Sender);
    void CMIodineClick(TObject* Sender);
    void CMCuSO4Click(TObject* Sender);
    void CMChalcClick(TObject* Sender);
    void CMPaperClick(TObject* Sender);
    void CMPenClick(TObject* Sender);
    void CMMarkerClick(TObject* Sender);

    // Replaces the bench with one that fill furnishes, or keeps the old one
    // when fill says no; then afterwards runs on the new bench in place. A
    // bench without a waste bin gets one. For bench files.
    bool ReplaceBench(const std::function<bool(TScrollBox&)>& fill, const std::function<void()>& afterwards);

    // The window's operation of that name ("CMTubeClick", "CleanSBClick"),
    // as scripts and replays call them; null for a name that is not one.
    using TOperation = void (TSolubilityForm::*)(TObject*);
    static TOperation OperationNamed(std::string_view name);

    // A new item of a bench class, by its class name, on bench; null for a
    // name that is not one.
    static TControl* MakeItem(std::string_view className, TScrollBox& bench);

    // The items' short names on the current bench ("Σωλήνας 1"), given as they
    // arrive; a bench file's afterwards may adopt its own before the rest are named.
    TShortNames ShortNames;
    // What happens on the bench, in words, numbers and graphs, and the
    // pupil's actions as a script (app/Notebook.h).
    TNotebook Notebook{*this};
    // A new empty bench as the laboratory starts with, and a new notebook:
    // where a replay of a new laboratory's recording begins.
    void NewBench();

    // A key the host forwards (BenchKeys.h says what each does); true when
    // it did something.
    bool KeyDown(TKey key, TShiftState shift) override;
    TBenchKeys BenchKeys;

private:
    void MakeBench();
    void ListenToBench();
    // The old bench gone, a new empty one with its waste bin.
    void RebuildBench();
    void ApplyBenchSettings();
    void PutWasteBin();
    template <class T>
    T* CreateItem();
};
