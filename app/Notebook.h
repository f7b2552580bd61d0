// The lab notebook: what happened on the bench, in Greek words and numbers,
// as it happened; per-tube samples for a graph; the pupil's actions kept as
// a labsim script with their times, for a replay.
//
// It only observes. After every input the bench or the lab window handles
// and after every timer tick it compares what it sees with what it saw, and
// writes one line per meaningful change (a pour's start and its end, not one
// line per 100 ms step). Nothing on the bench changes because of it. It looks
// again only at the items that told of a change (items/ItemChanges.h), the
// items that came, and the sources of running pours, so that a look costs
// the same however many items stand on the bench.
//
// Hosts subscribe to new lines (a panel, a screen-reader announcer). Hosts
// keep the laboratory's clock current: TTimerService::RunDue(now) before they
// hand an input to the bench or the window, so a line's time is the input's.
#pragma once

#include "app/TextLines.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Keys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TSolubilityForm;
class TLabItem;
struct TBenchInput;

enum class TNoteKind : std::uint8_t {
    Made,        // an item came onto the bench
    ThrownAway,  // an item went into the waste bin
    Cleaned,     // the whole bench was cleaned
    Opened,      // a bench file was opened
    PourStarted, // a box, bottle or cylinder began to pour into a tube
    PourEnded,   // ... and stopped; Amount: the ml that moved
    FillStarted, // a bottle or cylinder began to fill a cylinder
    FillEnded,   // ... and stopped; Amount: the ml that moved
    StirStarted, // the rod went into a tube
    StirEnded,   // the rod came out
    Marked,      // a pen or marker left its ink on a paper strip
    InkTest,     // a paper strip went into a tube: what its ink did
    Dissolved,   // all the solid in a tube dissolved
    Saturated,   // the solution is saturated; Amount: ml of solid left undissolved
};

struct TNoteLine {
    std::int64_t Time = 0; // ms on the laboratory's clock (since the bench was made or opened)
    TNoteKind Kind = TNoteKind::Made;
    std::string Item;               // the short name ("Σωλήνας 1"); empty for the whole bench
    std::string Other;              // the other item (source, rod, pen); empty when none
    std::uint8_t Substance = 0;     // what moved or dissolved: a pure substance code (mcWater...), 0 none
    std::optional<double> Amount;   // ml, as the model has it (the text rounds it)
    std::string Text;               // without the time: "Σωλήνας 1: προστέθηκε νερό, 5,0 ml"
};

// "mm:ss" of a time on the laboratory's clock ("01:05"; "75:00" past an hour).
std::string ClockText(std::int64_t ms);
// The line as the notebook shows it: "00:42 Σωλήνας 1: προστέθηκε νερό, 5,0 ml".
std::string LineText(const TNoteLine& line);
// A stable English word for a kind ("pour-ended"), for files and hosts.
std::string_view KindWord(TNoteKind kind);
std::optional<TNoteKind> KindFromWord(std::string_view word);
// Millilitres with a Greek decimal comma and one decimal: "0,6".
std::string Millilitres(double ml);

// One moment of a tube: ml of liquid, of undissolved solid, and of solid
// dissolved (all poured in less what lies undissolved).
struct TTubeSample {
    std::int64_t Time = 0;
    double Liquid = 0;
    double Solid = 0;
    double Dissolved = 0;
};

class TNotebook : public TComponent {
public:
    explicit TNotebook(TSolubilityForm& form);
    ~TNotebook() override;

    // ---- Lines ----
    using TSubscriber = std::function<void(const TNoteLine&)>;
    // Every new line from now on, in order; several subscribers may listen.
    // A subscriber must not change the bench. Returns a token for Unsubscribe.
    int Subscribe(TSubscriber subscriber);
    void Unsubscribe(int token);
    const std::vector<TNoteLine>& Lines() const { return lines_; }
    // Told when the whole notebook was replaced (a file opened, a replay begun):
    // a panel shows Lines() afresh.
    std::function<void()> OnReset;

    // ms on the laboratory's clock now.
    std::int64_t Clock() const;

    // ---- Graphs ----
    // The tubes with samples, in order of arrival, thrown-away ones included.
    std::vector<std::string> Tubes() const;
    // A tube's samples, oldest first; empty for a name without any. At most
    // MostSamples per tube: past that, every other old sample is dropped.
    const std::vector<TTubeSample>& SamplesOf(std::string_view tube) const;
    static constexpr std::size_t MostSamples = 4000;

    // ---- Recording ----
    // The pupil's actions since the bench was made or opened, as a labsim
    // script ("start", then wait/press/move/release/key/call/resize/scroll
    // lines), ending with a wait up to now.
    std::string Script() const;
    // The bench the recording starts from: empty for a new laboratory,
    // otherwise a bench file's text.
    const std::string& ScriptStart() const { return start_; }

    // ---- What the lab window and the bench file tell it ----
    // An input reaches the bench (after false) or has been handled (after true).
    void BenchInput(const TBenchInput& input, bool after);
    // The window runs one of its operations ("CMTubeClick", "CleanSBClick");
    // Act returns a guard that looks at the bench when the operation is over.
    struct TAct {
        TNotebook* Book;
        ~TAct();
    };
    TAct Act(const char* operation);
    // A key reaches the lab window: recorded as the key, and not as the
    // mouse gestures the keyboard makes for it, so that a replay walks the
    // keyboard's focus and pick-up too.
    TAct Key(TKey key, TShiftState shift);
    // The bench is about to be cleaned or replaced: running pours are ended
    // in words, and items leaving are not thrown away.
    void BenchLeaving();
    // A new bench is in place: cleaned (Cleaned line) or opened (a fresh
    // notebook begins unless Restore follows).
    void BenchCleaned();
    void BenchOpened(std::string startText);
    // A new laboratory's bench: an empty notebook, a recording that starts anew.
    void Restart();
    // Where the recording starts: the bench file's text just opened.
    void SetScriptStart(std::string startText) { start_ = std::move(startText); }
    // Looks at the bench and writes what changed.
    void Observe();

    // The notebook as a bench file keeps it, and back (from a file; the
    // bench is already in place). Restore returns false when the record is
    // not a notebook's, leaving a fresh one.
    struct TSaved {
        std::int64_t Clock = 0;
        std::vector<TNoteLine> Lines;
        std::map<std::string, std::vector<TTubeSample>, std::less<>> Samples;
        std::vector<std::string> TubeOrder;
        std::string Start;  // ScriptStart()
        std::string Script; // Script() at the moment of saving
        // Per receiver: the source's amount when its pour began; tubes whose
        // dissolving has not yet been told.
        std::map<std::string, double, std::less<>> PourFrom;
        std::vector<std::string> Dissolving;
    };
    TSaved Save() const;
    void Restore(TSaved saved);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TWatched;
    enum class TLinkKind { None, Pour, Fill, Stir };
    static std::pair<TLinkKind, const TLabItem*> LinkOf(const TWatched& w);
    void Write(TNoteLine line);
    void EndLink(const TWatched& w);
    static std::string PartnerName(const TWatched& w);
    void Record(std::string line);
    std::vector<std::string> ViewChanges() const;
    void Sample(const std::string& tube, const TWatched& w);
    TWatched& Track(TControl& control);
    void Forget();
    void Reset(std::int64_t clockAt);
    // The parts of a look: the children that came (or got a name) since the
    // last one; the amounts the running pours' ends read; the items that
    // told of a change, in the bench's order; what one of them says.
    void TrackNewcomers(const TScrollBox& bench);
    void ReadLinkedAmounts(const TScrollBox& bench);
    std::vector<TWatched*> TakeChanged(const TScrollBox& bench);
    void Examine(TWatched& w, const TScrollBox& bench);
    void MarkChanged(TWatched& w);
    void SetLink(TWatched& w, TLinkKind link, const TControl* partner);

    TSolubilityForm& form_;
    std::vector<TNoteLine> lines_;
    std::map<int, TSubscriber> subscribers_;
    int nextToken_ = 1;
    int tickWatch_ = 0;
    std::int64_t origin_ = 0; // the service's time at clock 0
    bool leaving_ = false;
    int acting_ = 0;

    std::unordered_map<const TComponent*, TWatched*> watched_;
    std::vector<std::unique_ptr<TWatched>> watchedStore_; // in the order they came
    int changesWatch_ = 0;
    // Records that told of a change since the last look, and records with a
    // running link (some may have ended since).
    std::vector<TWatched*> changed_;
    std::vector<TWatched*> linked_;
    // The bench of the last look and how many of its children it knew: the
    // tracked ones and those without a name (kept, for when they get one).
    // Children only come by being made and go by being destroyed, which the
    // notebook hears of, so a different count means newcomers.
    const TScrollBox* lookBench_ = nullptr;
    std::size_t known_ = 0;
    std::vector<TControl*> unnamed_;
    std::map<std::string, std::vector<TTubeSample>, std::less<>> samples_;
    std::vector<std::string> tubeOrder_;

    std::string start_;
    // Grows by every move of the mouse.
    TTextLines script_;
    std::int64_t scriptAt_ = 0; // clock time of the last recorded line
    bool keysToDrop_ = false;   // a file opened: a replay's keyboard is to start afresh
    int benchWidth_ = -1, benchHeight_ = -1, scrollX_ = 0, scrollY_ = 0;
};
