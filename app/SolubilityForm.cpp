/*
 * Builds the lab window and manages its bench. The constructor lays out the tool panel and fills
 * the materials menu from a table, and the menu's handlers put new items on the bench. Cleaning,
 * starting anew and opening a bench file replace the ScrollBox object itself, so a pointer to the
 * old bench must not be kept across them. Notebook is told while the old bench still exists; then
 * that bench is deleted, ShortNames is cleared, and the new one is hooked up, aligned, given its
 * bin and named. Scripts and bench files reach the same operations and item classes by name
 * through two lookup tables.
 */
#include "app/SolubilityForm.h"

#include "app/WasteBox.h"
#include "containers/Bottles.h"
#include "containers/Boxes.h"
#include "items/Matter.h"
#include "platform/Host.h"
#include "platform/Timers.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"

#include <algorithm>
#include <memory>

namespace {

// One row of the menu. Field and Click are pointers to members, so a single loop can both store
// the new item in its field of the form and bind its handler. The separator has neither picture
// nor handler.
struct TMenuEntry {
    TMenuItem* TSolubilityForm::*Field;
    const char* Name;
    const char* Caption;
    const char* Picture;
    void (TSolubilityForm::*Click)(TObject*);
};

// The materials menu, in the order it shows.
const TMenuEntry MenuEntries[] = {
    {&TSolubilityForm::CMTube, "CMTube", "Δοκιμαστικός σωλήνας", "Menu_Tube", &TSolubilityForm::CMTubeClick},
    {&TSolubilityForm::CMCylinder10ml, "CMCylinder10ml", "Ογκομετρικός κύλινδρος 10ml", "Menu_Cylinder10ml",
     &TSolubilityForm::CMCylinder10mlClick},
    {&TSolubilityForm::CMRod, "CMRod", "Ράβδος ανάδευσης", "Menu_Rod", &TSolubilityForm::CMRodClick},
    {&TSolubilityForm::N1, "N1", "-", nullptr, nullptr},
    {&TSolubilityForm::CMWater, "CMWater", "Νερό", "Menu_Water", &TSolubilityForm::CMWaterClick},
    {&TSolubilityForm::CMEthanol, "CMEthanol", "Αιθανόλη (οινόπνευμα)", "Menu_Ethanol",
     &TSolubilityForm::CMEthanolClick},
    {&TSolubilityForm::CMNaCl, "CMNaCl", "Χλωριούχο νάτριο (αλάτι)", "Menu_NaCl", &TSolubilityForm::CMNaClClick},
    {&TSolubilityForm::CMSugar, "CMSugar", "Ζάχαρη", "Menu_Sugar", &TSolubilityForm::CMSugarClick},
    {&TSolubilityForm::CMIodine, "CMIodine", "Ιώδιο", "Menu_Iodine", &TSolubilityForm::CMIodineClick},
    {&TSolubilityForm::CMCuSO4, "CMCuSO4", "Θειικός χαλκός (γαλαζόπετρα)", "Menu_CuSO4",
     &TSolubilityForm::CMCuSO4Click},
    {&TSolubilityForm::CMChalc, "CMChalc", "Θρυμματισμένη κιμωλία", "Menu_Chalc", &TSolubilityForm::CMChalcClick},
};

// Form resources carry no failure path: a missing glyph is simply no glyph.
void LoadGlyph(TBitmap& glyph, const char* name)
{
    if (name != nullptr) glyph.LoadFromResourceName(name);
}

} // namespace

// Leaves the bench without its waste bin: FormShow adds that, placing it by the size the bench has
// then.
TSolubilityForm::TSolubilityForm(TComponent* AOwner) : TChildForm(AOwner)
{
    Name = "SolubilityForm";
    SetBounds(189, 107, 544, 375);
    FormClientWidth = 536;
    FormClientHeight = 348;
    Caption = "Ορβεντίλα";
    Color = clBtnFace;
    Font = TFont{};
    PixelsPerInch = 96;
    TextHeight = 13;
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    MakeBench();
    // The panel's 37 pixels and the bench's 499 make up the client width of 536.
    ScrollBox->SetBounds(37, 0, 499, 348);
    ScrollBox->Align = alClient;
    ScrollBox->BorderStyle = bsNone;
    ScrollBox->Color = clWhite;

    ScrollBoxPanel = new TPanel(this);
    ScrollBoxPanel->Name = "ScrollBoxPanel";
    ScrollBoxPanel->SetParent(this);
    ScrollBoxPanel->SetBounds(0, 0, 37, 348);
    ScrollBoxPanel->Align = alLeft;
    ScrollBoxPanel->BevelInner = bvRaised;
    ScrollBoxPanel->BevelOuter = bvNone;

    const auto makeButton = [this](const char* name, int top, const char* hint, const char* glyph,
                                   void (TSolubilityForm::*click)(TObject*)) {
        auto* button = new TSpeedButton(this);
        button->Name = name;
        button->SetParent(ScrollBoxPanel);
        button->SetBounds(1, top, 34, 34);
        button->Flat = true;
        button->SetHint(hint);
        button->SetShowHint(true);
        button->ParentShowHint = false;
        LoadGlyph(button->Glyph, glyph);
        // The member pointer is captured by value because the handler runs long after makeButton
        // has returned.
        button->OnClick = [this, click](TObject* Sender) { (this->*click)(Sender); };
        return button;
    };
    const auto makeBevel = [this](const char* name, int left, int top, int width, int height) {
        auto* bevel = new TBevel(this);
        bevel->Name = name;
        bevel->SetParent(ScrollBoxPanel);
        bevel->SetBounds(left, top, width, height);
        bevel->Shape = bsTopLine;
        return bevel;
    };
    // Rows repeat every 36 pixels: a button at 1 with height 34 ends at 35, where Bevel1 draws its
    // line, and the next button starts at 37.
    CleanSB = makeButton("CleanSB", 1, "Καθάρισμα εργαστηρίου", "Glyph_Clean", &TSolubilityForm::CleanSBClick);
    SubstancesSB = makeButton("SubstancesSB", 37, "Υλικά εργαστηρίου", "Glyph_Substances",
                              &TSolubilityForm::SubstancesSBClick);
    Bevel1 = makeBevel("Bevel1", -3, 35, 60, 17);
    Bevel2 = makeBevel("Bevel2", 0, 71, 57, 9);
    FilesSB = makeButton("FilesSB", 73, "Αρχεία πειράματος", "Glyph_Files", &TSolubilityForm::FilesSBClick);
    Bevel3 = makeBevel("Bevel3", 0, 107, 57, 9);
    NotebookSB = makeButton("NotebookSB", 109, "Τετράδιο εργαστηρίου", "Glyph_Notebook",
                            &TSolubilityForm::NotebookSBClick);
    Bevel4 = makeBevel("Bevel4", 0, 143, 57, 9);

    Substancespopup = new TPopupMenu(this);
    Substancespopup->Name = "Substancespopup";
    for (const TMenuEntry& entry : MenuEntries) {
        auto* item = new TMenuItem(this);
        item->Name = entry.Name;
        item->Caption = entry.Caption;
        LoadGlyph(item->Bitmap, entry.Picture);
        // The separator's Click is null, and calling through a null member pointer is undefined,
        // so it gets no handler.
        if (entry.Click != nullptr) {
            item->OnClick = [this, click = entry.Click](TObject* Sender) { (this->*click)(Sender); };
        }
        this->*entry.Field = item;
        Substancespopup->Items.push_back(item);
    }

    // Comes last, when both aligned children, the panel on the left and the bench in the rest,
    // exist.
    Realign();
}

// Makes a bare bench with the form as owner. Look and alignment are left to the caller, as the
// constructor and RebuildBench each set them.
void TSolubilityForm::MakeBench()
{
    ScrollBox = new TScrollBox(this);
    ScrollBox->Name = "ScrollBox";
    ScrollBox->SetParent(this);
    ListenToBench();
}

// The hook sits on the ScrollBox object and goes with it, so every new bench needs it again or its
// input never reaches the notebook. ReplaceBench sets it only after fill has run.
void TSolubilityForm::ListenToBench()
{
    ScrollBox->OnInput = [this](const TBenchInput& input, bool after) { Notebook.BenchInput(input, after); };
}

void TSolubilityForm::ApplyBenchSettings()
{
    ScrollBox->Align = alClient;
    ScrollBox->AutoScroll = true;
    ScrollBox->BorderStyle = bsNone;
    ScrollBox->Color = clWhite;
    ScrollBox->Ctl3D = true;
}

// Reads the bench's present size, so the bench must be aligned first. On a bench 499 wide, a bin
// 60 wide would get its left edge at 439. It does not look for a bin already there; ReplaceBench
// checks that before calling.
void TSolubilityForm::PutWasteBin()
{
    auto* bin = new TWastesBox(ScrollBox);
    bin->SetParent(ScrollBox);
    bin->SetLeft(ScrollBox->Width() - bin->Width());
    bin->SetTop(ScrollBox->Height() - bin->Height());
}

void TSolubilityForm::FormShow(TObject*)
{
    ApplyBenchSettings();
    PutWasteBin();
    ShortNames.NameNewChildren(*ScrollBox);
}

void TSolubilityForm::SubstancesSBClick(TObject*)
{
    // From the window's outer position, with the frame metrics crossed over
    // as the window has always done it.
    const int X = Left() + GetSystemMetrics(SM_CYFRAME) + ScrollBoxPanel->Width() + 2;
    // With the window at (189, 107), frames of 4, a caption of 19 and the panel 37 wide, X is 189
    // + 4 + 37 + 2 = 232 and Y is 107 + 4 + 19 + 37 + 2 = 169, beside the button's top.
    const int Y = Top() + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) + SubstancesSB->Top() + 2;
    Substancespopup->Popup(X, Y);
}

void TSolubilityForm::CleanSBClick(TObject*)
{
    // Held in a named local so that it lasts through the whole handler; a bare call would drop the
    // result at once.
    const auto act = Notebook.Act("CleanSBClick");
    Notebook.BenchLeaving();
    RebuildBench();
    Notebook.BenchCleaned();
    CurrentHost().Invalidate();
}

// Differs from CleanSBClick in that it records no act and restarts the notebook instead of noting
// a cleaning.
void TSolubilityForm::NewBench()
{
    Notebook.BenchLeaving();
    RebuildBench();
    Notebook.Restart();
    CurrentHost().Invalidate();
}

void TSolubilityForm::RebuildBench()
{
    // A null sound name stops whatever is playing before the bench goes.
    PlaySound(nullptr, 0, SND_SYNC);
    delete ScrollBox;
    // Null until MakeBench sets it again; KeyDown tests for this.
    ScrollBox = nullptr;
    ShortNames.Clear();
    MakeBench();
    ApplyBenchSettings();
    // Must precede PutWasteBin, which places the bin by the aligned size.
    Realign();
    ScrollBox->Show();
    PutWasteBin();
    ShortNames.NameNewChildren(*ScrollBox);
}

bool TSolubilityForm::KeyDown(TKey key, TShiftState shift)
{
    if (ScrollBox == nullptr) return false;
    // A key is bench input too: recorded at its own time (see InputTold).
    TTimerService::Instance().CatchUp();
    // Lives until BenchKeys has answered, so whatever the key sets off happens within it.
    const auto act = Notebook.Key(key, shift);
    return BenchKeys.KeyDown(*ScrollBox, key, shift);
}

void TSolubilityForm::FilesSBClick(TObject*)
{
    if (OnFilesMenu) OnFilesMenu();
}

void TSolubilityForm::NotebookSBClick(TObject*)
{
    if (OnNotebook) OnNotebook();
}

// The new bench is filled without a parent while the old one stays in place, so a refusal or an
// exception in fill leaves the window and the notebook as they were.
bool TSolubilityForm::ReplaceBench(const std::function<bool(TScrollBox&)>& fill, const std::function<void()>& afterwards)
{
    // Gone again if fill says no or throws.
    std::unique_ptr<TScrollBox> made(new TScrollBox(this));
    if (!fill(*made)) return false;
    TScrollBox* bench = made.release();
    // ScrollBox still points to the old bench here, so the notebook can take its leave of it.
    Notebook.BenchLeaving();
    PlaySound(nullptr, 0, SND_SYNC);
    delete ScrollBox;
    ShortNames.Clear();
    ScrollBox = bench;
    // Named only after the old bench is deleted, so the form never owns two components called
    // ScrollBox.
    ScrollBox->Name = "ScrollBox";
    ScrollBox->SetParent(this);
    ListenToBench();
    ApplyBenchSettings();
    Realign();
    ScrollBox->Show();
    const std::vector<TControl*>& children = ScrollBox->ControlList();
    // A filled bench may bring its own bin, and a second one must not be added.
    if (std::none_of(children.begin(), children.end(), [](const TControl* c) { return dynamic_cast<const TWastesBox*>(c); }))
        PutWasteBin();
    if (afterwards) afterwards();
    ShortNames.NameNewChildren(*ScrollBox);
    // Told last, when the bench is complete and its items have their names.
    Notebook.BenchOpened({});
    CurrentHost().Invalidate();
    return true;
}

namespace {

// The lab window fills a new reagent's record field by field, after it is placed.
template <class T>
void FillMaterial(T* item, int code)
{
    // Sets these four fields and touches nothing else in the item.
    const TMatterial& substance = PureSubstance(code);
    item->Material.Code = substance.Code;
    item->Material.Phase = substance.Phase;
    item->Material.Color = substance.Color;
    item->Material.Name = substance.Name;
}

// Code 0 means an item without a substance. The constexpr test keeps FillMaterial from being
// instantiated for such classes, so T needs a Material only when a code is given.
template <class T, int Code = 0>
TControl* Make(TScrollBox& bench)
{
    auto* item = new T(&bench);
    if constexpr (Code != 0) FillMaterial(item, Code);
    return item;
}

// Every class a bench holds, by name, made as the lab window makes it.
const struct {
    std::string_view Name;
    // Returns the item owned by the bench but without a parent; MakeItem sets that.
    TControl* (*Make)(TScrollBox&);
} BenchClasses[] = {
    {"TTube", Make<TTube>},
    {"TCylinder10ml", Make<TCylinder10ml>},
    {"TRod", Make<TRod>},
    {"TWaterBottle", Make<TWaterBottle, mcWater>},
    {"TEthanolBottle", Make<TEthanolBottle, mcEthanol>},
    {"TIodineBox", Make<TIodineBox, mcIodine>},
    {"TNaClBox", Make<TNaClBox, mcNaCl>},
    {"TSugarBox", Make<TSugarBox, mcSugar>},
    {"TCuSO4Box", Make<TCuSO4Box, mcCuSO4>},
    {"TChalcBox", Make<TChalcBox, mcChalc>},
    {"TPaper", Make<TPaper>},
    {"TPen", Make<TPen>},
    {"TMarker", Make<TMarker>},
    {"TWastesBox", Make<TWastesBox>},
};

} // namespace

// Matches the whole name, case included: "CMTubeClick" is found, "CMTube" gives null. The handlers
// listed ignore their sender, so a caller may pass null. The buttons that only open the menu, the
// files or the notebook are not listed.
TSolubilityForm::TOperation TSolubilityForm::OperationNamed(std::string_view name)
{
    static const struct {
        std::string_view Name;
        TOperation Run;
    } operations[] = {
        {"CMTubeClick", &TSolubilityForm::CMTubeClick},
        {"CMCylinder10mlClick", &TSolubilityForm::CMCylinder10mlClick},
        {"CMRodClick", &TSolubilityForm::CMRodClick},
        {"CMWaterClick", &TSolubilityForm::CMWaterClick},
        {"CMEthanolClick", &TSolubilityForm::CMEthanolClick},
        {"CMNaClClick", &TSolubilityForm::CMNaClClick},
        {"CMSugarClick", &TSolubilityForm::CMSugarClick},
        {"CMIodineClick", &TSolubilityForm::CMIodineClick},
        {"CMCuSO4Click", &TSolubilityForm::CMCuSO4Click},
        {"CMChalcClick", &TSolubilityForm::CMChalcClick},
        {"CMPaperClick", &TSolubilityForm::CMPaperClick},
        {"CMPenClick", &TSolubilityForm::CMPenClick},
        {"CMMarkerClick", &TSolubilityForm::CMMarkerClick},
        {"CleanSBClick", &TSolubilityForm::CleanSBClick},
    };
    for (const auto& o : operations)
        if (o.Name == name) return o.Run;
    return nullptr;
}

// Works on the bench it is given, not on ScrollBox, so it can furnish one that is not yet in
// place. Unlike CreateItem it sets no position and gives no short name; both are left to the
// caller. An unknown name creates nothing.
TControl* TSolubilityForm::MakeItem(std::string_view className, TScrollBox& bench)
{
    for (const auto& c : BenchClasses) {
        if (c.Name != className) continue;
        TControl* item = c.Make(bench);
        item->SetParent(&bench);
        return item;
    }
    return nullptr;
}

// The bench owns the item, so the two go together. Each one starts at (1, 1), on top of an earlier
// one that has not been moved. Naming happens here, before a reagent's handler fills in the
// substance, so the short name cannot depend on that record.
template <class T>
T* TSolubilityForm::CreateItem()
{
    auto* item = new T(ScrollBox);
    item->SetParent(ScrollBox);
    item->SetLeft(1);
    item->SetTop(1);
    ShortNames.NameNewChildren(*ScrollBox);
    return item;
}

// The items with classes of their own; the strip, pen and marker have no menu entry.
void TSolubilityForm::CMTubeClick(TObject*)
{
    // The text given to Act in these handlers is the name OperationNamed looks up, so a renamed
    // handler needs both changed together.
    const auto act = Notebook.Act("CMTubeClick");
    CreateItem<TTube>();
}
void TSolubilityForm::CMCylinder10mlClick(TObject*)
{
    const auto act = Notebook.Act("CMCylinder10mlClick");
    CreateItem<TCylinder10ml>();
}
void TSolubilityForm::CMRodClick(TObject*)
{
    const auto act = Notebook.Act("CMRodClick");
    CreateItem<TRod>();
}
void TSolubilityForm::CMPaperClick(TObject*)
{
    const auto act = Notebook.Act("CMPaperClick");
    CreateItem<TPaper>();
}
void TSolubilityForm::CMPenClick(TObject*)
{
    const auto act = Notebook.Act("CMPenClick");
    CreateItem<TPen>();
}
void TSolubilityForm::CMMarkerClick(TObject*)
{
    const auto act = Notebook.Act("CMMarkerClick");
    CreateItem<TMarker>();
}

void TSolubilityForm::CMWaterClick(TObject*)
{
    const auto act = Notebook.Act("CMWaterClick");
    // The argument is evaluated first: the bottle is on the bench and named before its record is
    // filled. The number is the code passed to PureSubstance.
    FillMaterial(CreateItem<TWaterBottle>(), 1);
}
void TSolubilityForm::CMEthanolClick(TObject*)
{
    const auto act = Notebook.Act("CMEthanolClick");
    FillMaterial(CreateItem<TEthanolBottle>(), 2);
}
void TSolubilityForm::CMIodineClick(TObject*)
{
    const auto act = Notebook.Act("CMIodineClick");
    // Codes follow the order of these handlers, 1 to 7, not that of the menu, where salt and sugar
    // come before iodine.
    FillMaterial(CreateItem<TIodineBox>(), 3);
}
void TSolubilityForm::CMNaClClick(TObject*)
{
    const auto act = Notebook.Act("CMNaClClick");
    FillMaterial(CreateItem<TNaClBox>(), 4);
}
void TSolubilityForm::CMSugarClick(TObject*)
{
    const auto act = Notebook.Act("CMSugarClick");
    FillMaterial(CreateItem<TSugarBox>(), 5);
}
void TSolubilityForm::CMCuSO4Click(TObject*)
{
    const auto act = Notebook.Act("CMCuSO4Click");
    FillMaterial(CreateItem<TCuSO4Box>(), 6);
}
void TSolubilityForm::CMChalcClick(TObject*)
{
    const auto act = Notebook.Act("CMChalcClick");
    FillMaterial(CreateItem<TChalcBox>(), 7);
}
