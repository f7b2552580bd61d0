#include "app/Notebook.h"

#include "app/InputWords.h"
#include "app/NotebookTexts.h"
#include "app/SolubilityForm.h"
#include "items/ItemChanges.h"
#include "platform/Bench.h"
#include "platform/Timers.h"
#include "tools/Cylinder.h"
#include "tools/Paper.h"
#include "tools/Rod.h"
#include "tools/WritingTools.h"
#include "tube/Tube.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

using namespace notebook_texts;

namespace {

std::string EscapeLine()
{
    return "key " + std::string(KeyWord(TKey::Escape));
}

} // namespace

// ---- Words ----

std::string ClockText(std::int64_t ms)
{
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string LineText(const TNoteLine& line)
{
    return ClockText(line.Time) + " " + line.Text;
}

std::string_view KindWord(TNoteKind kind)
{
    for (const TKindText& k : Kinds)
        if (k.Kind == kind) return k.Word;
    return {};
}

std::optional<TNoteKind> KindFromWord(std::string_view word)
{
    for (const TKindText& k : Kinds)
        if (word == k.Word) return k.Kind;
    return std::nullopt;
}

std::string Millilitres(double ml)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", ml);
    std::string out = text;
    if (out == "-0.0") out = "0.0";
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

namespace {

const TSubstanceText* SubstanceText(std::uint8_t code)
{
    for (const TSubstanceText& s : Substances)
        if (s.Code == code) return &s;
    return nullptr;
}

void ReplaceAll(std::string& text, std::string_view key, std::string_view value)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

// The line's text from its kind's pattern; result is the ink test's.
std::string Compose(const TNoteLine& line, std::string_view result = {})
{
    std::string text;
    for (const TKindText& k : Kinds)
        if (k.Kind == line.Kind) text = k.Pattern;
    const TSubstanceText* s = SubstanceText(line.Substance);
    ReplaceAll(text, "{item}", line.Item);
    ReplaceAll(text, "{other}", line.Other);
    ReplaceAll(text, "{nom}", s != nullptr ? s->Nominative : "");
    ReplaceAll(text, "{gen}", s != nullptr ? s->Genitive : "");
    ReplaceAll(text, "{all}", s != nullptr ? s->All : "");
    ReplaceAll(text, "{ml}", Millilitres(line.Amount.value_or(0)));
    ReplaceAll(text, "{result}", result);
    return text;
}

std::string_view InkResult(std::uint8_t codeAfter, bool changed, bool hasInk)
{
    const std::uint8_t key = !hasInk ? 0 : changed ? codeAfter : 0xFF;
    for (const TInkText& ink : InkResults)
        if (ink.Code == key) return ink.Result;
    return InkResults[std::size(InkResults) - 1].Result;
}

// The solid that dissolves in a tube's contents, by contents code.
std::uint8_t DissolvingSolid(std::uint8_t code)
{
    switch (code) {
    case 8: return mcNaCl;
    case 12: return mcSugar;
    case 16: return mcCuSO4;
    case 15: return mcIodine;
    default: return 0;
    }
}

double Ml(Extended value) { return static_cast<double>(value); }

TNoteLine Note(TNoteKind kind, std::string item = {}, std::string other = {}, std::uint8_t substance = 0,
               std::optional<double> amount = std::nullopt, std::string text = {})
{
    TNoteLine line;
    line.Kind = kind;
    line.Item = std::move(item);
    line.Other = std::move(other);
    line.Substance = substance;
    line.Amount = amount;
    line.Text = std::move(text);
    return line;
}

} // namespace

// ---- What the notebook remembers of each item ----

struct TNotebook::TWatched {
    TControl* Control = nullptr;
    std::string Name;
    bool Gone = false;
    // The item's kinds, worked out once when it is first tracked; null for
    // what it is not.
    const TLabVessel* Vessel = nullptr;
    const TTube* Tube = nullptr;
    const TCylinder10ml* Cylinder = nullptr;
    const TPaper* Strip = nullptr;
    const TWritingTool* Writer = nullptr;
    double Amount = 0; // a vessel's amount at the last look
    bool Changed = false; // told of a change since the last look
    bool Linked = false;  // among the records with a running link

    // A receiver's running link.
    TLinkKind Link = TLinkKind::None;
    const TControl* Partner = nullptr;
    TWatched* PartnerWatch = nullptr;
    double SourceFrom = 0;
    std::uint8_t Substance = 0;

    // A tube.
    const TControl* PaperIn = nullptr;
    std::uint8_t Code = 0;
    bool Dissolving = false;
    bool Sampled = false;
    Extended Liquid = 0, Solid = 0, SolidTotal = 0;

    // A strip.
    bool PenInk = false, MarkerInk = false;
};

TNotebook::TNotebook(TSolubilityForm& form) : TComponent(nullptr), form_(form)
{
    origin_ = TTimerService::Instance().Now();
    tickWatch_ = TTimerService::Instance().WatchTicks([this] { Observe(); });
    changesWatch_ = item_changes::Watch([this](const TComponent* item) {
        if (const auto it = watched_.find(item); it != watched_.end()) MarkChanged(*it->second);
    });
    script_.Add("start");
}

TNotebook::~TNotebook()
{
    item_changes::Unwatch(changesWatch_);
    TTimerService::Instance().UnwatchTicks(tickWatch_);
}

int TNotebook::Subscribe(TSubscriber subscriber)
{
    subscribers_[nextToken_] = std::move(subscriber);
    return nextToken_++;
}

void TNotebook::Unsubscribe(int token)
{
    subscribers_.erase(token);
}

std::int64_t TNotebook::Clock() const
{
    return TTimerService::Instance().Now() - origin_;
}

std::vector<std::string> TNotebook::Tubes() const
{
    return tubeOrder_;
}

const std::vector<TTubeSample>& TNotebook::SamplesOf(std::string_view tube) const
{
    static const std::vector<TTubeSample> none;
    const auto it = samples_.find(tube);
    return it == samples_.end() ? none : it->second;
}

void TNotebook::Write(TNoteLine line)
{
    line.Time = Clock();
    if (line.Text.empty()) line.Text = Compose(line);
    lines_.push_back(line);
    // A subscriber may unsubscribe another (or itself) while being told.
    const auto subscribers = subscribers_;
    for (const auto& [token, subscriber] : subscribers)
        if (subscribers_.contains(token)) subscriber(lines_.back());
}

// ---- Looking at the bench ----

TNotebook::TWatched& TNotebook::Track(TControl& control)
{
    auto w = std::make_unique<TWatched>();
    w->Control = &control;
    w->Name = form_.ShortNames.NameOf(control);
    w->Vessel = dynamic_cast<const TLabVessel*>(&control);
    w->Tube = dynamic_cast<const TTube*>(&control);
    w->Cylinder = dynamic_cast<const TCylinder10ml*>(&control);
    w->Strip = dynamic_cast<const TPaper*>(&control);
    w->Writer = dynamic_cast<const TWritingTool*>(&control);
    if (w->Vessel != nullptr) w->Amount = Ml(w->Vessel->Amount);
    if (const TTube* tube = w->Tube) {
        w->Code = tube->Material.Code;
        w->PaperIn = tube->Paper.get();
        w->Dissolving = tube->CanDissolve();
    }
    if (const TPaper* strip = w->Strip) {
        w->PenInk = strip->HasPenInk;
        w->MarkerInk = strip->HasMarkerInk;
    }
    TWatched& watch = *w;
    watched_[&control] = &watch;
    watchedStore_.push_back(std::move(w));
    FreeNotification(&control);
    // Looked at fully once, as it is now.
    MarkChanged(watch);
    return watch;
}

void TNotebook::MarkChanged(TWatched& w)
{
    if (w.Changed) return;
    w.Changed = true;
    changed_.push_back(&w);
}

void TNotebook::SetLink(TWatched& w, TLinkKind link, const TControl* partner)
{
    w.Link = link;
    w.Partner = partner;
    const auto p = partner != nullptr ? watched_.find(partner) : watched_.end();
    w.PartnerWatch = p != watched_.end() ? p->second : nullptr;
    if (link != TLinkKind::None && !w.Linked) {
        w.Linked = true;
        linked_.push_back(&w);
    }
}

void TNotebook::Sample(const std::string& tube, const TWatched& w)
{
    auto [it, added] = samples_.try_emplace(tube);
    if (added) tubeOrder_.push_back(tube);
    std::vector<TTubeSample>& samples = it->second;
    samples.push_back({Clock(), Ml(w.Liquid), Ml(w.Solid), Ml(w.SolidTotal - w.Solid)});
    if (samples.size() > MostSamples) {
        // Half the resolution of the older half; the newest half stays whole.
        std::vector<TTubeSample> thinned;
        const std::size_t half = samples.size() / 2;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (i >= half || i % 2 == 0) thinned.push_back(samples[i]);
        samples = std::move(thinned);
    }
}

std::pair<TNotebook::TLinkKind, const TLabItem*> TNotebook::LinkOf(const TWatched& w)
{
    if (const TTube* tube = w.Tube) {
        const TLabItem* partner = tube->Partner.get();
        if (partner == nullptr) return {TLinkKind::None, nullptr};
        if (dynamic_cast<const TRod*>(partner) != nullptr) return {TLinkKind::Stir, partner};
        if (dynamic_cast<const TLabVessel*>(partner) != nullptr) return {TLinkKind::Pour, partner};
    } else if (const TCylinder10ml* cylinder = w.Cylinder) {
        // A cylinder pouring out is the tube's source, not a receiver.
        if (cylinder->Partner != nullptr && cylinder->PourMode != 5) return {TLinkKind::Fill, cylinder->Partner.get()};
    }
    return {TLinkKind::None, nullptr};
}

std::string TNotebook::PartnerName(const TWatched& w)
{
    return w.PartnerWatch != nullptr ? w.PartnerWatch->Name : std::string();
}

// The end of a receiver's link in words; a pour's amount is what its source lost.
void TNotebook::EndLink(const TWatched& w)
{
    if (w.Link == TLinkKind::Pour || w.Link == TLinkKind::Fill) {
        const double now = w.PartnerWatch != nullptr ? w.PartnerWatch->Amount : w.SourceFrom;
        Write(Note(w.Link == TLinkKind::Pour ? TNoteKind::PourEnded : TNoteKind::FillEnded, w.Name, PartnerName(w),
                   w.Substance, w.SourceFrom - now));
    } else if (w.Link == TLinkKind::Stir) {
        Write(Note(TNoteKind::StirEnded, w.Name, PartnerName(w)));
    }
}

void TNotebook::Observe()
{
    if (leaving_) return;
    const TScrollBox* bench = form_.ScrollBox;
    if (bench == nullptr) return;
    TrackNewcomers(*bench);
    // Amounts first: a pour's end reads its source's.
    ReadLinkedAmounts(*bench);
    // Taken first: a subscriber told of a line may have the bench looked at again.
    for (TWatched* w : TakeChanged(*bench)) Examine(*w, *bench);
}

void TNotebook::TrackNewcomers(const TScrollBox& bench)
{
    const std::vector<TControl*>& children = bench.ControlList();
    const bool named = std::any_of(unnamed_.begin(), unnamed_.end(),
                                   [this](const TControl* c) { return !form_.ShortNames.NameOf(*c).empty(); });
    const bool sameBench = &bench == lookBench_ && !named;
    if (sameBench && children.size() == known_) return;
    std::vector<TControl*> newcomers;
    if (sameBench && children.size() > known_) {
        // Just made, so mostly at the end: from the back until each is found.
        std::size_t missing = children.size() - known_;
        for (auto it = children.rbegin(); it != children.rend() && missing > 0; ++it) {
            if (watched_.contains(*it) || std::find(unnamed_.begin(), unnamed_.end(), *it) != unnamed_.end()) continue;
            newcomers.push_back(*it);
            --missing;
        }
        std::reverse(newcomers.begin(), newcomers.end());
    } else {
        // Another bench, a child gone without a word, or a name given: every
        // child once more.
        for (TControl* c : unnamed_) RemoveFreeNotification(c);
        unnamed_.clear();
        for (TControl* child : children)
            if (!watched_.contains(child)) newcomers.push_back(child);
    }
    lookBench_ = &bench;
    known_ = children.size();
    // Each newcomer once, in the bench's order.
    for (TControl* child : newcomers) {
        if (form_.ShortNames.NameOf(*child).empty()) {
            unnamed_.push_back(child);
            FreeNotification(child);
            continue;
        }
        const bool quiet = child->ClassName() == "TWastesBox";
        TWatched& w = Track(*child);
        if (!quiet) Write(Note(TNoteKind::Made, w.Name));
    }
}

void TNotebook::ReadLinkedAmounts(const TScrollBox& bench)
{
    std::erase_if(linked_, [](TWatched* w) {
        if (w->Link != TLinkKind::None && !w->Gone) return false;
        w->Linked = false;
        return true;
    });
    for (const TWatched* w : linked_) {
        TWatched* source = w->PartnerWatch;
        if (source != nullptr && !source->Gone && source->Vessel != nullptr && source->Control->Parent() == &bench)
            source->Amount = Ml(source->Vessel->Amount);
    }
}

std::vector<TNotebook::TWatched*> TNotebook::TakeChanged(const TScrollBox& bench)
{
    std::vector<TWatched*> due;
    for (TWatched* w : changed_) {
        // Only these can start a link, take a strip or take ink.
        const bool active = w->Tube != nullptr || w->Cylinder != nullptr || w->Strip != nullptr;
        if (active && !w->Gone && w->Control->Parent() == &bench) due.push_back(w);
        else w->Changed = false;
    }
    changed_.clear();
    if (due.size() > 1) {
        // In the bench's order, as a walk over the bench meets them.
        std::vector<TWatched*> ordered;
        ordered.reserve(due.size());
        const bool few = due.size() <= 8;
        for (const TControl* child : bench.ControlList()) {
            TWatched* w = nullptr;
            if (few) {
                const auto it = std::find_if(due.begin(), due.end(), [child](const TWatched* d) { return d->Control == child; });
                if (it != due.end()) w = *it;
            } else if (const auto it = watched_.find(child); it != watched_.end() && it->second->Changed) {
                w = it->second;
            }
            if (w == nullptr) continue;
            ordered.push_back(w);
            if (ordered.size() == due.size()) break;
        }
        due = std::move(ordered);
    }
    for (TWatched* w : due) w->Changed = false;
    return due;
}

void TNotebook::Examine(TWatched& w, const TScrollBox& bench)
{
    // A receiver's link: a pour, a fill or a stir.
    const TTube* tube = w.Tube;
    {
        const auto [link, partner] = LinkOf(w);
        if (link != w.Link || (link != TLinkKind::None && partner != w.Partner)) {
            EndLink(w);
            SetLink(w, link, partner);
            const std::string other = PartnerName(w);
            if (link == TLinkKind::Pour || link == TLinkKind::Fill) {
                const auto* source = static_cast<const TLabVessel*>(partner);
                w.SourceFrom = Ml(source->Amount);
                w.Substance = source->Material.Code;
                Write(Note(link == TLinkKind::Pour ? TNoteKind::PourStarted : TNoteKind::FillStarted, w.Name, other, w.Substance));
            } else if (link == TLinkKind::Stir) {
                Write(Note(TNoteKind::StirStarted, w.Name, other));
            }
        }
    }

    if (tube != nullptr) {
        // A strip put in: what its ink did.
        const TPaper* strip = tube->Paper.get();
        if (strip != nullptr && strip != w.PaperIn) {
            const auto s = watched_.find(strip);
            const bool hasInk = strip->HasPenInk || strip->HasMarkerInk;
            const std::string name = s != watched_.end() ? s->second->Name : std::string();
            const std::string_view result = InkResult(tube->Material.Code, tube->Material.Code != w.Code, hasInk);
            Write(Note(TNoteKind::InkTest, w.Name, name, 0, std::nullopt,
                       Compose(Note(TNoteKind::InkTest, w.Name, name), result)));
        }
        w.PaperIn = strip;
        w.Code = tube->Material.Code;
        // Dissolving is told once it is over, and not while a pour goes on.
        const std::uint8_t solid = DissolvingSolid(tube->Material.Code);
        if (solid != 0 && tube->CanDissolve()) {
            w.Dissolving = true;
        } else if (w.Dissolving && w.Link != TLinkKind::Pour) {
            w.Dissolving = false;
            if (solid != 0) {
                if (tube->Solid > 0)
                    Write(Note(TNoteKind::Saturated, w.Name, {}, solid, Ml(tube->Solid)));
                else
                    Write(Note(TNoteKind::Dissolved, w.Name, {}, solid));
            }
        }
        if (!w.Sampled || tube->Liquid != w.Liquid || tube->Solid != w.Solid || tube->SolidTotal != w.SolidTotal) {
            w.Sampled = true;
            w.Liquid = tube->Liquid;
            w.Solid = tube->Solid;
            w.SolidTotal = tube->SolidTotal;
            Sample(w.Name, w);
        }
    }

    if (const TPaper* strip = w.Strip) {
        const bool pen = strip->HasPenInk && !w.PenInk;
        const bool marker = strip->HasMarkerInk && !w.MarkerInk;
        if (pen || marker) {
            // The tool that wrote: the front one holding the strip with that ink.
            std::string other;
            for (const TControl* child : bench.ControlList()) {
                const auto t = watched_.find(child);
                if (t == watched_.end()) continue;
                const TWatched* tool = t->second;
                if (tool->Writer != nullptr && tool->Writer->Partner.get() == strip &&
                    (tool->Writer->Traits().Ink == TInk::Pen) == pen)
                    other = tool->Name;
            }
            Write(Note(TNoteKind::Marked, w.Name, other));
        }
        w.PenInk = strip->HasPenInk;
        w.MarkerInk = strip->HasMarkerInk;
    }
}

void TNotebook::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (const auto u = std::find(unnamed_.begin(), unnamed_.end(), AComponent); u != unnamed_.end()) {
        unnamed_.erase(u);
        if (known_ > 0) --known_;
        return;
    }
    const auto it = watched_.find(AComponent);
    if (it == watched_.end()) return;
    TWatched& w = *it->second;
    w.Gone = true;
    w.Control = nullptr;
    watched_.erase(it);
    if (known_ > 0) --known_;
    if (!leaving_) Write(Note(TNoteKind::ThrownAway, w.Name));
}

// ---- The lab window's news ----

void TNotebook::BenchLeaving()
{
    // Pours running now end with the bench, in words too.
    Observe();
    // In the order the items came to the notebook, which is the same in
    // every run of the same actions.
    for (const std::unique_ptr<TWatched>& w : watchedStore_) {
        if (w->Gone) continue;
        EndLink(*w);
        w->Link = TLinkKind::None;
    }
    leaving_ = true;
}

// Forgets the items (they are gone or going) and tracks the new bench's
// without a line each.
void TNotebook::BenchCleaned()
{
    leaving_ = false;
    Forget();
    Write(Note(TNoteKind::Cleaned));
    if (form_.ScrollBox != nullptr)
        for (TControl* child : form_.ScrollBox->ControlList())
            if (!form_.ShortNames.NameOf(*child).empty()) Track(*child);
}

// The records of every item, and what the looks knew of the bench.
void TNotebook::Forget()
{
    for (auto& [control, w] : watched_) RemoveFreeNotification(const_cast<TComponent*>(control));
    for (TControl* c : unnamed_) RemoveFreeNotification(c);
    watched_.clear();
    watchedStore_.clear();
    changed_.clear();
    linked_.clear();
    unnamed_.clear();
    lookBench_ = nullptr;
    known_ = 0;
}

void TNotebook::Reset(std::int64_t clockAt)
{
    leaving_ = false;
    Forget();
    lines_.clear();
    samples_.clear();
    tubeOrder_.clear();
    origin_ = TTimerService::Instance().Now() - clockAt;
    script_.Clear();
    scriptAt_ = clockAt;
    keysToDrop_ = false;
    benchWidth_ = benchHeight_ = -1;
    scrollX_ = scrollY_ = 0;
}

void TNotebook::BenchOpened(std::string startText)
{
    Reset(0);
    start_ = std::move(startText);
    if (form_.ScrollBox != nullptr)
        for (TControl* child : form_.ScrollBox->ControlList())
            if (!form_.ShortNames.NameOf(*child).empty()) Track(*child);
    Write(Note(TNoteKind::Opened));
    if (const auto reset = OnReset) reset();
}

void TNotebook::Restart()
{
    Reset(0);
    start_.clear();
    script_.Add("start");
    if (form_.ScrollBox != nullptr)
        for (TControl* child : form_.ScrollBox->ControlList())
            if (!form_.ShortNames.NameOf(*child).empty()) Track(*child);
    if (const auto reset = OnReset) reset();
}

TNotebook::TSaved TNotebook::Save() const
{
    TSaved saved;
    saved.Clock = Clock();
    saved.Lines = lines_;
    saved.Samples = samples_;
    saved.TubeOrder = tubeOrder_;
    saved.Start = start_;
    saved.Script = Script();
    for (const auto& [control, w] : watched_) {
        if (w->Link == TLinkKind::Pour || w->Link == TLinkKind::Fill) saved.PourFrom[w->Name] = w->SourceFrom;
        if (w->Dissolving) saved.Dissolving.push_back(w->Name);
    }
    std::sort(saved.Dissolving.begin(), saved.Dissolving.end());
    return saved;
}

void TNotebook::Restore(TSaved saved)
{
    // The bench and its names are in place; BenchOpened tracked them.
    origin_ = TTimerService::Instance().Now() - saved.Clock;
    lines_ = std::move(saved.Lines);
    samples_ = std::move(saved.Samples);
    tubeOrder_ = std::move(saved.TubeOrder);
    // The recording goes on from where the file left it.
    start_ = std::move(saved.Start);
    script_.Clear();
    scriptAt_ = saved.Clock;
    keysToDrop_ = false;
    for (std::string_view rest = saved.Script; !rest.empty();) {
        const auto end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty()) continue;
        script_.Add(line);
        // The opening gave the keyboard a fresh start (no focus, nothing
        // picked up); a replay goes on with the bench it has, so it is to let
        // go of both before the next action. Not before: a file opened and
        // saved again keeps its bytes.
        if (line.starts_with("key ") && !line.starts_with(EscapeLine())) keysToDrop_ = true;
        // The view the recording last saw, from its last resize and scroll lines.
        int a = 0;
        int b = 0;
        if (std::sscanf(line.c_str(), "resize %d %d", &a, &b) == 2) {
            benchWidth_ = a;
            benchHeight_ = b;
        } else if (std::sscanf(line.c_str(), "scroll %d %d", &a, &b) == 2) {
            scrollX_ = a;
            scrollY_ = b;
        }
    }
    for (auto& [control, w] : watched_) {
        // A pour or a stir running when the file was saved goes on: its
        // start is in the lines.
        const auto [link, partner] = LinkOf(*w);
        const auto p = partner != nullptr ? watched_.find(partner) : watched_.end();
        const auto from = saved.PourFrom.find(w->Name);
        const bool pours = link == TLinkKind::Pour || link == TLinkKind::Fill;
        if (p != watched_.end() && (link == TLinkKind::Stir || (pours && from != saved.PourFrom.end()))) {
            SetLink(*w, link, partner);
            if (pours) {
                w->SourceFrom = from->second;
                w->Substance = static_cast<const TLabVessel*>(partner)->Material.Code;
            }
        }
        // The samples go on from the last one in the file.
        if (const TTube* tube = w->Tube; tube != nullptr && samples_.contains(w->Name)) {
            w->Sampled = true;
            w->Liquid = tube->Liquid;
            w->Solid = tube->Solid;
            w->SolidTotal = tube->SolidTotal;
        }
        w->Dissolving = std::binary_search(saved.Dissolving.begin(), saved.Dissolving.end(), w->Name) || w->Dissolving;
        // The look below goes over every item once more, as restored.
        MarkChanged(*w);
    }
    Observe();
    if (const auto reset = OnReset) reset();
}

// ---- Recording ----

namespace {

// The ms of a "wait N" line; nothing for another line.
std::optional<std::int64_t> WaitOf(std::string_view line)
{
    if (!line.starts_with("wait ")) return std::nullopt;
    std::int64_t ms = 0;
    const std::string_view digits = line.substr(5);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return ms;
}

// One wait line for time that passed without an action, however it was
// cut (a file saved and opened in between).
void AddWait(TTextLines& script, std::int64_t ms)
{
    if (ms <= 0) return;
    if (!script.Empty())
        if (const auto before = WaitOf(script.Back())) {
            script.SetBack("wait " + std::to_string(*before + ms));
            return;
        }
    script.Add("wait " + std::to_string(ms));
}

} // namespace

// Lines that bring the recorded view (the bench's size, its scroll
// position) to the bench's.
std::vector<std::string> TNotebook::ViewChanges() const
{
    std::vector<std::string> lines;
    const TScrollBox* bench = form_.ScrollBox;
    if (bench == nullptr) return lines;
    if (bench->Width() != benchWidth_ || bench->Height() != benchHeight_)
        lines.push_back("resize " + std::to_string(bench->Width()) + " " + std::to_string(bench->Height()));
    const int x = bench->HorzScrollBar().Position;
    const int y = bench->VertScrollBar().Position;
    if (x != scrollX_ || y != scrollY_) lines.push_back("scroll " + std::to_string(x) + " " + std::to_string(y));
    return lines;
}

void TNotebook::Record(std::string line)
{
    // Escape puts a picked-up item back, again takes the focus away.
    if (std::exchange(keysToDrop_, false))
        for (int i = 0; i < 2; ++i) script_.Add(EscapeLine());
    const std::int64_t now = Clock();
    AddWait(script_, now - scriptAt_);
    scriptAt_ = std::max(scriptAt_, now);
    // The bench's size and scroll position as the input found them.
    for (const std::string& view : ViewChanges()) script_.Add(view);
    if (const TScrollBox* bench = form_.ScrollBox) {
        benchWidth_ = bench->Width();
        benchHeight_ = bench->Height();
        scrollX_ = bench->HorzScrollBar().Position;
        scrollY_ = bench->VertScrollBar().Position;
    }
    script_.Add(line);
}

std::string TNotebook::Script() const
{
    // The last line may take in the wait up to now.
    TTextLines tail;
    if (!script_.Empty()) tail.Add(script_.Back());
    AddWait(tail, Clock() - scriptAt_);
    // The view as it is now, even without an input since it changed.
    for (const std::string& view : ViewChanges()) tail.Add(view);
    std::string text;
    text.reserve(script_.TextSize() + tail.TextSize());
    script_.AppendTo(text, false);
    tail.AppendTo(text);
    return text;
}

void TNotebook::BenchInput(const TBenchInput& input, bool after)
{
    if (after) {
        Observe();
        return;
    }
    // The keyboard's gestures come back from its key lines.
    if (form_.BenchKeys.Gesturing()) return;
    const std::string at = " " + std::to_string(input.X) + " " + std::to_string(input.Y);
    switch (input.Kind) {
    case TBenchInput::TKind::Down: Record("press " + std::string(ButtonWord(input.Button)) + at); break;
    case TBenchInput::TKind::Move: Record("move" + at); break;
    case TBenchInput::TKind::Up: Record("release " + std::string(ButtonWord(input.Button)) + at); break;
    // A host that ends a drag on the bench itself; the key does that too.
    case TBenchInput::TKind::Escape: Record(EscapeLine()); break;
    }
}

TNotebook::TAct TNotebook::Key(TKey key, TShiftState shift)
{
    if (acting_++ == 0) Record("key " + std::string(KeyWord(key)) + ((shift & ssShift) != 0 ? " shift" : ""));
    return TAct{this};
}

TNotebook::TAct TNotebook::Act(const char* operation)
{
    if (acting_++ == 0) Record(std::string("call ") + operation);
    return TAct{this};
}

TNotebook::TAct::~TAct()
{
    if (Book == nullptr) return;
    if (--Book->acting_ == 0) Book->Observe();
}
