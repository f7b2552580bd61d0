/*
 * Runs a lab script one line at a time. Execute splits a line into words, finds the command in a
 * table and calls its handler through a member pointer. The handler checks its arguments, acts on
 * the form or the bench and prints its result as a JSON line. A fault is thrown as an exception,
 * which Execute turns into an error line, so the script goes on. The handlers share the form, made
 * by the first command that needs it, the mask of held mouse buttons and the script names of the
 * items. After each known command the bench is painted, so the next line sees it up to date.
 */
#include "labsim/Player.h"

#include "app/InputWords.h"
#include "app/NotebookGraph.h"
#include "app/SolubilityForm.h"
#include "document/BenchFile.h"
#include "document/JsonWriter.h"
#include "document/NotebookExport.h"
#include "document/Replay.h"
#include "labsim/ItemJson.h"
#include "labsim/Png.h"
#include "labsim/RegularFile.h"
#include "platform/Resources.h"
#include "platform/Timers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <variant>

namespace labsim {

using namespace document;

namespace {

// A fault of the script line; reported, and the script goes on.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compares plain char values, so no locale plays a part and the bytes of Greek text in UTF-8 are
// not taken for spaces.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The words are views into the given text and hold only as long as it does. Runs of spaces yield
// no empty words: "press  left 10 20 " gives four.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string Quoted(std::string_view word)
{
    std::string quoted = "\"";
    quoted += word;
    quoted += '"';
    return quoted;
}

// Accepts a whole word only: "12x" stops at the x, so rest differs from end and the word is
// refused. A leading plus sign is refused too. Both bounds are included, and a value too big for
// 64 bits is reported as out of range, not as a non-number.
std::int64_t Number(std::string_view word, std::int64_t min, std::int64_t max)
{
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    const auto [rest, error] = std::from_chars(word.data(), end, value);
    if (error == std::errc::result_out_of_range) throw ScriptError("number out of range: " + std::string(word));
    if (error != std::errc() || rest != end) throw ScriptError("not a number: " + Quoted(word));
    if (value < min || value > max) {
        throw ScriptError("number out of range: " + std::string(word) + " (from " + std::to_string(min) + " to " +
                          std::to_string(max) + ")");
    }
    return value;
}

// The range is checked in 64 bits before the cast, so a huge number in the script cannot wrap
// round into a valid coordinate.
int Coordinate(std::string_view word)
{
    return static_cast<int>(Number(word, -Player::Reach, Player::Reach));
}

TMouseButton ButtonArg(std::string_view word)
{
    if (const auto button = ButtonNamed(word)) return *button;
    throw ScriptError("unknown mouse button " + Quoted(word) + " (left, right or middle)");
}

} // namespace

// Each row holds the word that is matched exactly, the usage text quoted when the arguments are
// wrong, and the handler. The usage text is not parsed: each handler checks its own word count, so
// the two must be changed together.
const Player::Command Player::Commands[] = {
    {"start", "start", &Player::Start},
    {"call", "call NAME", &Player::Call},
    {"press", "press BUTTON X Y", &Player::Press},
    {"move", "move X Y", &Player::Move},
    {"release", "release BUTTON X Y", &Player::Release},
    {"key", "key NAME [shift]", &Player::Key},
    {"click", "click ITEM", &Player::Click},
    {"drag", "drag ITEM TARGET", &Player::Drag},
    {"leftmove", "leftmove ITEM DX DY", &Player::LeftMove},
    {"wait", "wait MS", &Player::Wait},
    {"scroll", "scroll X Y", &Player::Scroll},
    {"resize", "resize W H", &Player::Resize},
    {"hide-resource", "hide-resource NAME", &Player::HideResource},
    {"timer-limit", "timer-limit N", &Player::TimerLimit},
    {"state", "state", &Player::State},
    {"item", "item ITEM", &Player::Item},
    {"pixel", "pixel ITEM X Y", &Player::Pixel},
    {"snapshot", "snapshot FILE", &Player::Snapshot},
    {"save", "save FILE", &Player::Save},
    {"load", "load FILE", &Player::Load},
    {"replay", "replay FILE", &Player::Replay},
    {"notebook", "notebook FILE", &Player::WriteNotebook},
    {"graph", "graph ITEM FILE", &Player::Graph},
};

Player::Player(Output& out) : out_(out), host_(out), names_(std::make_unique<ItemNames>())
{
    // The host is installed before any form exists, because starting the laboratory already asks
    // it for window and screen sizes.
    SetCurrentHost(&host_);
}

Player::~Player()
{
    // Closing the window destroys everything; what that prints is not part
    // of the script's story.
    out_.Muted = true;
    form_ = nullptr;
    // Compared before the reset, while application_ still holds its pointer. The global is cleared
    // only if it is this player's own, and only after the teardown, so code running during the
    // teardown still finds it set.
    const bool current = Application == application_.get();
    application_.reset();
    if (current) Application = nullptr;
    // The names go after the controls, so they can still be notified as each control is destroyed.
    // The host goes last, since the teardown may still play sounds or show messages.
    names_.reset();
    SetCurrentHost(nullptr);
}

// The words and the rest are views into the line, so a handler must copy what it wants to keep
// beyond the call.
void Player::Execute(std::string_view line, LineNumber number)
{
    line = Trim(line);
    if (line.empty() || line.front() == '#') return;
    Args args;
    args.Words = SplitWords(line);
    // The rest keeps its inner spaces, which lets a file name contain them: "snapshot my
    // bench.png" gives "my bench.png".
    args.Rest = Trim(line.substr(args.Words.front().size()));
    const auto command = std::find_if(std::begin(Commands), std::end(Commands),
                                      [&](const Command& c) { return args.Words.front() == c.Name; });
    if (command == std::end(Commands)) {
        out_.Error("unknown command " + Quoted(args.Words.front()), number);
        return;
    }
    // Set before the handler runs, because handlers take their usage text from it.
    current_ = command;
    try {
        (this->*command->Run)(args);
    } catch (const ScriptError& e) {
        // ScriptError must be caught before std::exception, its base, or a plain script mistake
        // would be reported as a failure of the laboratory.
        out_.Error(e.what(), number);
    } catch (const std::exception& e) {
        out_.Error(std::string("the laboratory failed: ") + e.what(), number);
    }
    // As a message loop would after handling input: bring the bench up to date.
    try {
        // Painting also follows a command that failed, since it may have changed the bench
        // halfway. It has its own try block, so one line can yield two errors.
        Paint();
    } catch (const std::exception& e) {
        out_.Error(std::string("painting the bench failed: ") + e.what(), number);
    }
}

namespace {

// The count includes the command word itself: "press BUTTON X Y" expects 4.
void ExpectWords(const std::vector<std::string_view>& words, std::size_t count, const char* usage)
{
    if (words.size() != count) throw ScriptError(std::string("expected: ") + usage);
}

} // namespace

// --- the program ----------------------------------------------------------

void Player::StartLab()
{
    application_ = std::make_unique<TApplication>();
    // The global is set before the form is created, so code run by Initialize and CreateForm can
    // already reach the application. CreateForm fills form_, which from then on marks the
    // laboratory as started.
    Application = application_.get();
    Application->Initialize();
    Application->Title = "Ορβεντίλα";
    Application->CreateForm(form_);
    // What a host does when it shows the window: the client size the form
    // asks for, the frame around it, centred on the screen.
    TForm& form = *form_;
    const int width = host_.OuterWidth(form.FormClientWidth);
    const int height = host_.OuterHeight(form.FormClientHeight);
    // Half of what the window leaves free goes to each side: a window 640 wide on a screen 1024
    // wide starts at 192. A window larger than the screen gets a negative position.
    const int left = (host_.GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (host_.GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    form.SetBounds(left, top, width, height);
    form.Realign();
    form.DoShow();
    NameNewItems();
}

// Starts the laboratory on first use, so a script may omit "start". The "created" lines of the
// first items then come before the output of the command that caused it.
TSolubilityForm& Player::Form()
{
    if (form_ == nullptr) StartLab();
    return *form_;
}

// A cleaning can put a new bench in place of the old one, so callers ask for it again instead of
// keeping the reference across events.
TScrollBox& Player::Bench()
{
    TSolubilityForm& form = Form();
    if (form.ScrollBox == nullptr) throw ScriptError("the laboratory has no bench");
    return *form.ScrollBox;
}

TControl& Player::ItemArg(std::string_view word)
{
    TScrollBox& bench = Bench();
    TControl* control = names_->Find(std::string(word));
    // A name alone is not enough: the control must also be a direct child of the present bench.
    if (control == nullptr || control->Parent() != &bench) {
        throw ScriptError("no item " + Quoted(word) + " on the bench");
    }
    return *control;
}

// Must run after anything that may have made items, or they stay without a name and scripts cannot
// address them. The waste bin takes the name "bin" without a "created" line.
void Player::NameNewItems()
{
    if (form_ == nullptr || form_->ScrollBox == nullptr) return;
    names_->NameNewChildren(*form_->ScrollBox, [this](TControl* item) {
        out_.Line(JsonObject().String("created", *names_->NameOf(item)).String("class", item->ClassName()).Text());
    });
}

void Player::Paint()
{
    if (form_ != nullptr && form_->ScrollBox != nullptr) form_->ScrollBox->Update();
}

void Player::Start(const Args& args)
{
    ExpectWords(args.Words, 1, current_->Usage);
    // This also refuses a "start" that follows a command which already started the laboratory by
    // itself.
    if (form_ != nullptr) throw ScriptError("the laboratory has already started");
    StartLab();
}

void Player::Call(const Args& args)
{
    ExpectWords(args.Words, 2, current_->Usage);
    const TSolubilityForm::TOperation operation = TSolubilityForm::OperationNamed(args.Words[1]);
    if (operation == nullptr) throw ScriptError("unknown operation " + Quoted(args.Words[1]));
    TSolubilityForm& form = Form();
    try {
        (form.*operation)(&form);
    } catch (...) {
        NameNewItems(); // what was made before the failure is on the bench all the same
        throw;
    }
    NameNewItems();
}

// --- the mouse and the keyboard -------------------------------------------

void Player::Down(TMouseButton button, TPoint at)
{
    if ((held_ & ButtonBit(button)) != 0) {
        throw ScriptError("the " + std::string(ButtonWord(button)) + " button is already down");
    }
    // The bit is set before the event goes out, so the mask the bench receives already includes
    // the pressed button. If the bench throws, the button still counts as held and the script can
    // release it.
    held_ |= ButtonBit(button);
    Bench().MouseDown(button, held_, at.X, at.Y);
}

void Player::Up(TMouseButton button, TPoint at)
{
    if ((held_ & ButtonBit(button)) == 0) {
        throw ScriptError("the " + std::string(ButtonWord(button)) + " button is not down");
    }
    // Cleared before the event, the reverse of Down: the mask sent with a release no longer
    // contains the released button.
    held_ &= ~ButtonBit(button);
    Bench().MouseUp(button, held_, at.X, at.Y);
}

// Small steps, as a hand moves the mouse.
void Player::Glide(TPoint from, TPoint to)
{
    // Taken in 64 bits, so neither the differences nor the products dx * i below can overflow an
    // int.
    const std::int64_t dx = std::int64_t{to.X} - from.X;
    const std::int64_t dy = std::int64_t{to.Y} - from.Y;
    const std::int64_t distance = std::max(std::abs(dx), std::abs(dy));
    // Rounds up along the longer axis: with a step of 10, a distance of 25 takes (25 + 9) / 10 = 3
    // moves. There is at least one move even when both points are equal, and above the upper limit
    // the moves get longer instead of more numerous.
    const std::int64_t steps = std::clamp<std::int64_t>((distance + GlideStep - 1) / GlideStep, 1, MostGlideSteps);
    // Starts at 1 because the press already happened at the start point. Multiplying before
    // dividing makes the last move land exactly on the target: dx = 10 in 3 steps gives 3, 6 and
    // 10.
    for (std::int64_t i = 1; i <= steps; ++i) {
        Bench().MouseMove(held_, static_cast<int>(from.X + dx * i / steps), static_cast<int>(from.Y + dy * i / steps));
    }
}

void Player::RequireMouseFree() const
{
    // The hand commands press and release by themselves, and a button left down by "press" would
    // mix into their events.
    if (held_ != 0) throw ScriptError("a mouse button is held down; release it first");
}

// Where the hand takes hold of an item: its centre, which must show the item
// itself, or the press would reach another one.
TPoint Player::Grip(const TControl& item)
{
    const TPoint at = Centre(item);
    const TControl* shown = Bench().ControlAt(at.X, at.Y);
    if (shown != &item) {
        std::string why = *names_->NameOf(&item);
        why += " does not show at its centre";
        // Empty when nothing is found at that point or when what lies there has no name; the
        // message then gives no reason beyond the first sentence.
        const auto other = shown != nullptr ? names_->NameOf(shown) : std::nullopt;
        if (!item.Visible()) why += ": it is hidden";
        else if (other) why.append(": ").append(*other).append(" lies over it");
        throw ScriptError(why);
    }
    return at;
}

TPoint Player::Centre(const TControl& control)
{
    return Offset({control.Left(), control.Top()}, control.Width() / 2, control.Height() / 2);
}

TPoint Player::Offset(TPoint at, std::int64_t dx, std::int64_t dy)
{
    // Summed in 64 bits and checked against the reach before the cast back to int.
    const std::int64_t x = at.X + dx;
    const std::int64_t y = at.Y + dy;
    if (std::abs(x) > Reach || std::abs(y) > Reach) {
        throw ScriptError("the point (" + std::to_string(x) + ", " + std::to_string(y) + ") is out of reach");
    }
    return {static_cast<int>(x), static_cast<int>(y)};
}

void Player::Press(const Args& args)
{
    ExpectWords(args.Words, 4, current_->Usage);
    const TMouseButton button = ButtonArg(args.Words[1]);
    // The button stays down across script lines until "release". The braces fix the order of
    // evaluation, so a bad X is reported before a bad Y.
    Down(button, {Coordinate(args.Words[2]), Coordinate(args.Words[3])});
}

void Player::Move(const Args& args)
{
    ExpectWords(args.Words, 3, current_->Usage);
    const TPoint at{Coordinate(args.Words[1]), Coordinate(args.Words[2])};
    // One single event at the given point, with the held buttons in its mask; no path is drawn as
    // Glide does.
    Bench().MouseMove(held_, at.X, at.Y);
}

void Player::Release(const Args& args)
{
    ExpectWords(args.Words, 4, current_->Usage);
    const TMouseButton button = ButtonArg(args.Words[1]);
    Up(button, {Coordinate(args.Words[2]), Coordinate(args.Words[3])});
}

void Player::Key(const Args& args)
{
    if (args.Words.size() != 2 && !(args.Words.size() == 3 && args.Words[2] == "shift"))
        throw ScriptError(std::string("expected: ") + current_->Usage);
    const auto key = KeyNamed(args.Words[1]);
    if (!key) throw ScriptError("unknown key " + Quoted(args.Words[1]) + " (" + KeyWordList() + ")");
    // Starts the laboratory if needed and refuses the key when there is no bench for it to act on.
    Bench();
    Form().KeyDown(*key, args.Words.size() == 3 ? ssShift : 0);
}

void Player::Click(const Args& args)
{
    ExpectWords(args.Words, 2, current_->Usage);
    const TPoint at = Grip(ItemArg(args.Words[1]));
    RequireMouseFree();
    Down(mbLeft, at);
    Up(mbLeft, at);
}

void Player::Drag(const Args& args)
{
    // Four words mean a target given as a point X Y, three words a target item.
    if (args.Words.size() != 3 && args.Words.size() != 4) {
        throw ScriptError(std::string("expected: ") + current_->Usage);
    }
    const TPoint from = Grip(ItemArg(args.Words[1]));
    // A target item is taken at its centre even when another item covers it; only the item being
    // gripped has to show.
    const TPoint to = args.Words.size() == 4 ? TPoint{Coordinate(args.Words[2]), Coordinate(args.Words[3])}
                                             : Centre(ItemArg(args.Words[2]));
    // A drag starts only past the threshold: to a point close by, the hand
    // goes out of the threshold first and comes back.
    const int far = TScrollBox::DefaultDragThreshold + GlideStep;
    // With far = 14, a target 6 pixels to the right is close: the hand first goes 14 to the right
    // and then back to 6. Both axes must be near, since a long way on either one passes the
    // threshold by itself.
    const bool close = std::abs(to.X - from.X) < far && std::abs(to.Y - from.Y) < far;
    const TPoint at = close ? Offset(from, far, 0) : from;
    // Everything that can refuse the arguments comes before the press, so a faulty line does not
    // leave a button held.
    RequireMouseFree();
    Down(mbRight, from);
    if (close) Glide(from, at);
    Glide(at, to);
    Up(mbRight, to);
}

void Player::LeftMove(const Args& args)
{
    ExpectWords(args.Words, 4, current_->Usage);
    const std::int64_t dx = Number(args.Words[2], -Reach, Reach);
    const std::int64_t dy = Number(args.Words[3], -Reach, Reach);
    const TPoint from = Grip(ItemArg(args.Words[1]));
    // The offset counts from the centre where the item is gripped, not from its corner.
    const TPoint to = Offset(from, dx, dy);
    RequireMouseFree();
    Down(mbLeft, from);
    Glide(from, to);
    Up(mbLeft, to);
}

// --- time, view and the world around --------------------------------------

void Player::Wait(const Args& args)
{
    ExpectWords(args.Words, 2, current_->Usage);
    const std::int64_t ms = Number(args.Words[1], 0, LongestWait);
    // Starts the laboratory first, so that its timers exist when the clock advances.
    Form();
    TTimerService::Instance().Advance(ms, [this] { Paint(); });
}

void Player::Scroll(const Args& args)
{
    ExpectWords(args.Words, 3, current_->Usage);
    const int x = Coordinate(args.Words[1]);
    const int y = Coordinate(args.Words[2]);
    Bench().ScrollTo(x, y);
}

void Player::Resize(const Args& args)
{
    ExpectWords(args.Words, 3, current_->Usage);
    const auto width = static_cast<int>(Number(args.Words[1], 0, LargestBench));
    const auto height = static_cast<int>(Number(args.Words[2], 0, LargestBench));
    SizeBench(width, height);
}

// The window grows or shrinks around the bench; the form's layout gives the
// bench its size, and a bench made later by a cleaning gets the same.
void Player::SizeBench(int width, int height)
{
    TSolubilityForm& form = Form();
    const int panel = form.ScrollBoxPanel != nullptr ? form.ScrollBoxPanel->Width() : 0;
    // The bench gets what the panel leaves: with a panel 200 wide, a bench of 600 by 400 needs a
    // client area of 800 by 400. Both fields are set before SetBounds, which derives the outer
    // size from them, and Realign then lays out the bench.
    form.FormClientWidth = panel + width;
    form.FormClientHeight = height;
    form.SetBounds(form.Left(), form.Top(), host_.OuterWidth(form.FormClientWidth),
                   host_.OuterHeight(form.FormClientHeight));
    form.Realign();
}

void Player::HideResource(const Args& args)
{
    ExpectWords(args.Words, 2, current_->Usage);
    const std::string name(args.Words[1]);
    const auto names = TResourceRegistry::Instance().Names();
    // An unknown name is an error, so a typing mistake does not pass unnoticed. The laboratory is
    // not started here, so a picture can be hidden before the form is made.
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        throw ScriptError("no picture named " + Quoted(name));
    }
    TResourceRegistry::Instance().Hide(name);
}

void Player::TimerLimit(const Args& args)
{
    ExpectWords(args.Words, 2, current_->Usage);
    TTimerService::Instance().SetLimit(static_cast<int>(Number(args.Words[1], 0, MostTimers)));
}

// --- looking ----------------------------------------------------------------

void Player::State(const Args& args)
{
    ExpectWords(args.Words, 1, current_->Usage);
    const std::vector<TControl*> controls = Bench().ControlList();
    std::string items = "[";
    for (const TControl* control : controls) {
        // A size above 1 means that something already follows the opening bracket, so a comma is
        // due.
        if (items.size() > 1) items += ',';
        items += ItemJson(*control, *names_);
    }
    items += ']';
    std::string messages = "[";
    // The list is read and not emptied, so messages reported by one "state" appear again in the
    // next.
    for (const std::string& message : host_.Messages) {
        if (messages.size() > 1) messages += ',';
        messages += JsonString(message);
    }
    messages += ']';
    JsonObject state;
    state.Raw("items", items);
    if (host_.CurrentSound.empty()) state.Null("sound");
    else state.String("sound", host_.CurrentSound);
    state.Raw("messages", messages);
    // The keyboard's focus and pick-up, once it has any.
    const TBenchKeys& keys = Form().BenchKeys;
    if (keys.Focused() != nullptr || keys.PickedUp() != nullptr) {
        // Gives finished JSON, either a quoted name or null, which is why the results go in
        // through Raw. Null stands both for no control and for one without a name.
        const auto id = [this](const TControl* c) {
            const auto name = c != nullptr ? names_->NameOf(c) : std::nullopt;
            return name ? JsonString(*name) : std::string("null");
        };
        std::string targets = "[";
        for (const TControl* c : keys.Targets()) {
            if (targets.size() > 1) targets += ',';
            targets += id(c);
        }
        targets += ']';
        state.Raw("keyboard", JsonObject()
                                  .Raw("focus", id(keys.Focused()))
                                  .Raw("picked", id(keys.PickedUp()))
                                  .Raw("target", id(keys.Target()))
                                  .Raw("targets", targets)
                                  .Text());
    }
    out_.Line(JsonObject().Raw("state", state.Text()).Text());
}

void Player::Item(const Args& args)
{
    ExpectWords(args.Words, 2, current_->Usage);
    out_.Line(JsonObject().Raw("item", ItemJson(ItemArg(args.Words[1]), *names_)).Text());
}

void Player::Pixel(const Args& args)
{
    ExpectWords(args.Words, 4, current_->Usage);
    const std::int64_t dx = Number(args.Words[2], -Reach, Reach);
    const std::int64_t dy = Number(args.Words[3], -Reach, Reach);
    const TControl& item = ItemArg(args.Words[1]);
    // Counted from the item's top left corner. The point may lie outside the item, and the colour
    // is the one the bench shows there, even if another item covers it.
    const TPoint at = Offset({item.Left(), item.Top()}, dx, dy);
    TScrollBox& bench = Bench();
    // The picture must be brought up to date before its size and pixels are read, or changes since
    // the last paint would be missed.
    bench.Update();
    const TBitmap& image = bench.Image();
    if (at.X < 0 || at.Y < 0 || at.X >= image.Width() || at.Y >= image.Height()) {
        throw ScriptError("the point (" + std::to_string(at.X) + ", " + std::to_string(at.Y) +
                          ") is not on the visible bench");
    }
    out_.Line(JsonObject().Raw("pixel", JsonColour(image.Pixel(at.X, at.Y))).Text());
}

void Player::Snapshot(const Args& args)
{
    // Only a minimum is checked, because a file name with spaces splits into several words.
    if (args.Words.size() < 2) throw ScriptError(std::string("expected: ") + current_->Usage);
    const std::string path(args.Rest);
    // The system would cut the name at the NUL and write somewhere else.
    if (path.find('\0') != std::string::npos) throw ScriptError("the file name holds a NUL byte");
    TScrollBox& bench = Bench();
    bench.Update();
    const TBitmap& image = bench.Image();
    if (image.Empty()) throw ScriptError("the bench has no visible area to picture");
    // Encoded in full before the file is touched, so a failure here leaves an existing file as it
    // was.
    const std::string png = EncodePng(image.Width(), image.Height(), image.Pixels());
    // Whatever becomes of the file, what the script printed so far is out.
    out_.Flush();
    const std::string why = WriteRegularFile(path, png);
    if (!why.empty()) throw ScriptError("cannot write " + Quoted(path) + ": " + why);
}

// The bench as a bench file, its items numbered by their script names.
void Player::Save(const Args& args)
{
    const std::string path = FileArg(args);
    // Each item is stored under its script number, which Load hands back to Adopt.
    const std::string text = document::SaveBench(Form(), {}, [this](const TControl& c) { return names_->IdOf(c); });
    out_.Flush();
    const std::string why = WriteRegularFile(path, text);
    if (!why.empty()) throw ScriptError("cannot write " + Quoted(path) + ": " + why);
}

// A bench file's text, to put in place of the bench.
std::string Player::ReadBenchFile(const std::string& path)
{
    // The bench is about to be replaced, and a button held on the old one would have no matching
    // press on the new one.
    RequireMouseFree();
    Form();
    std::string text;
    const std::string why = ReadRegularFile(path, document::LargestFile, text);
    if (!why.empty()) throw ScriptError("cannot read " + Quoted(path) + ": " + why);
    return text;
}

// A bench file in place of the bench; the items keep the names they had
// there. A file that cannot be read, or is not a good bench file, leaves
// the bench as it was.
void Player::Load(const Args& args)
{
    const std::string path = FileArg(args);
    const std::string text = ReadBenchFile(path);
    const auto result = document::LoadBench(Form(), text);
    if (const auto* error = std::get_if<document::TLoadError>(&result))
        throw ScriptError("cannot load " + Quoted(path) + ": " + error->Detail);
    const auto& loaded = std::get<document::TLoaded>(result);
    // The stored numbers are adopted before the remaining items are named, or every item would get
    // a fresh one. Items saved as 3 and 7 come back as "#3" and "#7", and the next new one is "#8"
    // unless a higher number was already given.
    for (const auto& [id, control] : loaded.Items) names_->Adopt(control, id);
    NameNewItems();
    Paint();
    JsonObject line;
    line.String("loaded", path).Number("items", static_cast<long long>(loaded.Items.size()));
    if (!loaded.Card.Empty()) line.String("title", loaded.Card.Title).String("instruction", loaded.Card.Instruction);
    out_.Line(line.Text());
}

// A bench file's recording played from its first bench to its end, as the
// pupil's actions happened, on the virtual clock.
void Player::Replay(const Args& args)
{
    const std::string path = FileArg(args);
    const auto recording = document::RecordingOf(ReadBenchFile(path));
    if (const auto* error = std::get_if<document::TLoadError>(&recording))
        throw ScriptError("cannot replay " + Quoted(path) + ": " + error->Detail);
    // Three outcomes are possible: an error for a bad file, an empty optional for a good file
    // without a recording, and the recording itself.
    const auto& found = std::get<std::optional<document::TRecording>>(recording);
    if (!found) throw ScriptError(Quoted(path) + " holds no recording");
    // Sized first: the first bench is laid out at the size the recording saw.
    auto begun =
        document::TReplay::Begin(Form(), *found, [this](int width, int height) { SizeBench(width, height); });
    if (const auto* error = std::get_if<document::TLoadError>(&begun))
        throw ScriptError("cannot replay " + Quoted(path) + ": " + error->Detail);
    // The replay is owned by begun, so this reference holds until the function returns.
    document::TReplay& replay = *std::get<std::unique_ptr<document::TReplay>>(begun);
    NameNewItems();
    // The first callback only paints; the second also names items, so those made during the replay
    // get their "created" lines before the final "replayed" line.
    replay.PlayToEnd([this] { Paint(); },
                     [this] {
                         NameNewItems();
                         Paint();
                     });
    out_.Line(JsonObject().String("replayed", path).Number("ms", static_cast<long long>(replay.Length())).Text());
}

// The notebook as CSV (FILE ends in .csv) or as a printable page (.html).
void Player::WriteNotebook(const Args& args)
{
    const std::string path = FileArg(args);
    TSolubilityForm& form = Form();
    std::string text;
    // The ending is compared exactly, so ".CSV" is refused.
    if (path.ends_with(".csv")) {
        text = document::NotebookCsv(form.Notebook.Lines());
    } else if (path.ends_with(".html")) {
        TScrollBox& bench = Bench();
        // The page includes the picture of the bench, which therefore has to be current.
        bench.Update();
        text = document::NotebookHtml(form.Notebook, bench.Image());
    } else {
        throw ScriptError("the notebook's file name must end in .csv or .html");
    }
    out_.Flush();
    const std::string why = WriteRegularFile(path, text);
    if (!why.empty()) throw ScriptError("cannot write " + Quoted(path) + ": " + why);
}

// A tube's graph as PNG.
void Player::Graph(const Args& args)
{
    if (args.Words.size() < 3) throw ScriptError(std::string("expected: ") + current_->Usage);
    const TControl& item = ItemArg(args.Words[1]);
    // The rest begins with the item word, so cutting off its length leaves the file name, spaces
    // included: "#3 my tube.png" becomes "my tube.png".
    std::string path(Trim(args.Rest.substr(args.Words[1].size())));
    if (path.find('\0') != std::string::npos) throw ScriptError("the file name holds a NUL byte");
    const TSolubilityForm& form = Form();
    // The notebook files its samples under the form's short names, not the script names, so the
    // item is translated first.
    const std::vector<TTubeSample>& samples = form.Notebook.SamplesOf(form.ShortNames.NameOf(item));
    if (samples.empty()) throw ScriptError(Quoted(args.Words[1]) + " has no graph (only tubes have)");
    const std::string png = document::TubeGraphPng(samples, form.Notebook.Clock(), GraphWidth, GraphHeight);
    out_.Flush();
    const std::string why = WriteRegularFile(path, png);
    if (!why.empty()) throw ScriptError("cannot write " + Quoted(path) + ": " + why);
}

// Takes everything after the command word as one name. Quotation marks are not removed; they would
// become part of the name.
std::string Player::FileArg(const Args& args) const
{
    if (args.Words.size() < 2) throw ScriptError(std::string("expected: ") + current_->Usage);
    std::string path(args.Rest);
    // The system would cut the name at the NUL and use another file.
    if (path.find('\0') != std::string::npos) throw ScriptError("the file name holds a NUL byte");
    return path;
}

} // namespace labsim
