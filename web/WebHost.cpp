#include "web/WebHost.h"

#include "app/Describe.h"
#include "labsim/ItemJson.h"
#include "document/JsonWriter.h"
#include "platform/Timers.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <optional>

// What the page does for the host; page.js defines Module.page.
EM_JS(void, page_show_message, (const char* text), { Module.page.showMessage(UTF8ToString(text)); });
EM_JS(void, page_play_sound, (const char* name, int loop),
      { Module.page.playSound(name ? UTF8ToString(name) : null, !!loop); });
EM_JS(int, page_metric, (int which), { return Module.page.metric(which); });
EM_JS(void, page_menu_entry, (int index, const char* caption, const void* rgba, int width, int height),
      { Module.page.menuEntry(index, UTF8ToString(caption), rgba, width, height); });
EM_JS(void, page_open_menu, (int x, int y, int count), { Module.page.openMenu(x, y, count); });
EM_JS(void, page_files_menu, (), { Module.page.filesMenu(); });
EM_JS(void, page_add_control,
      (int id, int parent, const char* kind, const char* hint, const void* rgba, int width, int height),
      { Module.page.addControl(id, parent, UTF8ToString(kind), UTF8ToString(hint), rgba, width, height); });
EM_JS(void, page_place, (int id, int left, int top, int width, int height, int visible),
      { Module.page.place(id, left, top, width, height, !!visible); });
EM_JS(void, page_window, (const char* title, int clientWidth, int clientHeight),
      { Module.page.showWindow(UTF8ToString(title), clientWidth, clientHeight); });
EM_JS(void, page_report_geometry, (), { Module.page.reportGeometry(); });
EM_JS(void, page_bench,
      (int left, int top, int width, int height, int clientWidth, int clientHeight, int horzShown, int horzRange,
       int horzPos, int vertShown, int vertRange, int vertPos),
      {
          Module.page.bench(left, top, width, height, clientWidth, clientHeight, !!horzShown, horzRange, horzPos,
                            !!vertShown, vertRange, vertPos);
      });
EM_JS(void, page_draw, (const void* rgba, int x, int y, int width, int height, int imageWidth, int imageHeight),
      { Module.page.draw(rgba, x, y, width, height, imageWidth, imageHeight); });
EM_JS(void, page_cursor, (int shape), { Module.page.cursor(shape); });
EM_JS(void, page_keep, (const char* text), { Module.page.keep(UTF8ToString(text)); });
EM_JS(void, page_forget, (), { Module.page.keep(null); });
EM_JS(void, page_size_client, (int width, int height), { Module.page.sizeClient(width, height); });
EM_JS(void, page_touch_cue, (int shown, int x, int y), { Module.page.touchCue(!!shown, x, y); });

namespace {

// Page metrics, as page.js numbers them.
enum { MetricFrame, MetricCaption, MetricScrollBar, MetricScreenWidth, MetricScreenHeight };

// RGBA bytes in memory order are a TColor with its alpha byte set.
std::uint32_t Opaque(TColor c)
{
    return c | 0xFF000000u;
}

// A picture's pixels for the page, its transparent colour see-through.
std::vector<std::uint32_t> GlyphPixels(const TBitmap& bitmap)
{
    std::vector<std::uint32_t> out(bitmap.Pixels().size());
    const TColor clear = bitmap.TransparentColor();
    std::transform(bitmap.Pixels().begin(), bitmap.Pixels().end(), out.begin(),
                   [clear](TColor c) { return c == clear ? 0u : Opaque(c); });
    return out;
}

} // namespace

WebHost::WebHost() : start_(emscripten_get_now()), origin_(TTimerService::Instance().Now())
{
    TTimerService::Instance().OnScheduleChanged = [this] { Arm(); };
    TTimerService::Instance().RealNow = [this]() -> std::optional<std::int64_t> { return held_ ? std::nullopt : std::optional{Now()}; };
}

WebHost::~WebHost()
{
    TTimerService::Instance().OnScheduleChanged = nullptr;
    TTimerService::Instance().RealNow = nullptr;
    if (clock_ != 0) emscripten_clear_timeout(clock_);
    if (touchClock_ != 0) emscripten_clear_timeout(touchClock_);
    if (keepClock_ != 0) emscripten_clear_timeout(keepClock_);
    if (&CurrentHost() == this) SetCurrentHost(nullptr);
}

// The page's clock less the time the laboratory was paused.
std::int64_t WebHost::Now() const
{
    const double now = pausedAt_ >= 0 ? pausedAt_ : emscripten_get_now();
    return origin_ + static_cast<std::int64_t>(std::floor(now - start_ - paused_));
}

void WebHost::Pause(bool paused)
{
    if (paused == (pausedAt_ >= 0)) return;
    if (paused) {
        pausedAt_ = emscripten_get_now();
    } else {
        paused_ += emscripten_get_now() - pausedAt_;
        pausedAt_ = -1;
    }
    Arm();
}

// --- system services -------------------------------------------------------

// The page's dialog is modal to the user, but this call returns at once: a
// browser cannot wait inside a call. Nothing in the laboratory does more
// after a message than carry on, so only the order differs.
void WebHost::ShowMessage(const std::string& text)
{
    messages_.push_back(text);
    page_show_message(text.c_str());
}

void WebHost::PlaySound(const char* name, unsigned flags)
{
    sound_ = name != nullptr ? name : "";
    page_play_sound(name, (flags & SND_LOOP) != 0);
}

int WebHost::GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXFRAME:
    case SM_CYFRAME: return page_metric(MetricFrame);
    case SM_CYCAPTION: return page_metric(MetricCaption);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return page_metric(MetricScrollBar);
    case SM_CXSCREEN: return page_metric(MetricScreenWidth);
    case SM_CYSCREEN: return page_metric(MetricScreenHeight);
    default: return 0;
    }
}

void WebHost::Popup(TPopupMenu& menu, int x, int y)
{
    menu_ = &menu;
    const auto count = static_cast<int>(menu.Items.size());
    for (int i = 0; i < count; ++i) {
        const TMenuItem& item = *menu.Items[static_cast<std::size_t>(i)];
        const std::vector<std::uint32_t> rgba = GlyphPixels(item.Bitmap);
        page_menu_entry(i, item.Caption.c_str(), rgba.data(), item.Bitmap.Width(), item.Bitmap.Height());
    }
    page_open_menu(x, y, count);
}

// Builds the window in the page and shows it; the page's own event loop runs on.
void WebHost::Run(TForm& mainForm)
{
    form_ = &mainForm;
    lab_ = dynamic_cast<TSolubilityForm*>(&mainForm);
    if (lab_ != nullptr) lab_->OnFilesMenu = [] { page_files_menu(); };
    page_window(Application != nullptr ? Application->Title.c_str() : mainForm.Caption.c_str(),
                mainForm.FormClientWidth, mainForm.FormClientHeight);
    const auto add = [this](TControl* c, int parent, const char* kind, const TBitmap* glyph) {
        const int id = static_cast<int>(controls_.size());
        controls_.push_back(c);
        const std::vector<std::uint32_t> rgba = glyph != nullptr ? GlyphPixels(*glyph) : std::vector<std::uint32_t>();
        const bool hint = c->ShowHint() && !c->Hint().empty();
        page_add_control(id, parent, kind, hint ? c->Hint().c_str() : "", rgba.data(),
                         glyph != nullptr ? glyph->Width() : 0, glyph != nullptr ? glyph->Height() : 0);
        return id;
    };
    for (TControl* c : mainForm.ControlList()) {
        auto* panel = dynamic_cast<TPanel*>(c);
        if (panel == nullptr) continue;
        const int id = add(panel, -1, panel->BevelInner == bvRaised ? "panel raised" : "panel", nullptr);
        for (TControl* child : panel->ControlList()) {
            if (auto* button = dynamic_cast<TSpeedButton*>(child)) {
                // The two that open a menu say so to a screen reader.
                const bool popup = lab_ != nullptr && (button == lab_->SubstancesSB || button == lab_->FilesSB);
                add(button, id, popup ? "button flat popup" : button->Flat ? "button flat" : "button", &button->Glyph);
            }
            else if (auto* bevel = dynamic_cast<TBevel*>(child))
                add(bevel, id, bevel->Shape == bsTopLine ? "bevel top" : "bevel", nullptr);
        }
    }
    // The page lays the window out and tells its geometry (Geometry), as a
    // real window is placed before it is first shown.
    page_report_geometry();
    mainForm.DoShow();
    Invalidate();
    AfterInput();
}

void WebHost::Invalidate()
{
    repaintAll_ = true;
    ScheduleFrame();
}

// --- input -------------------------------------------------------------------

TScrollBox* WebHost::Bench() const
{
    if (form_ == nullptr) return nullptr;
    for (TControl* c : form_->ControlList())
        if (auto* bench = dynamic_cast<TScrollBox*>(c)) return bench;
    return nullptr;
}

// Every input may have made items and changed the bench.
void WebHost::AfterInput()
{
    if (TScrollBox* bench = Bench()) {
        names_.NameNewChildren(*bench, [](TControl*) {});
        if (!bench->OnChange) bench->OnChange = [this] { ScheduleFrame(); };
        // The drag cursors, as the page's cursor shapes: 1 drag, 2 no drop.
        const int shape = bench->Cursor() == crDrag ? 1 : bench->Cursor() == crNoDrop ? 2 : 0;
        if (shape != cursor_) page_cursor(cursor_ = shape);
    }
    ScheduleFrame();
    ScheduleKeep();
}

void WebHost::Mouse(int kind, int button, unsigned shift, int x, int y)
{
    if (held_) return; // a replay plays
    TScrollBox* bench = Bench();
    if (bench == nullptr || button < mbLeft || button > mbMiddle) return;
    const auto b = static_cast<TMouseButton>(button);
    Touched();
    switch (kind) {
    case 0: bench->MouseDown(b, shift, x, y); break;
    case 1: bench->MouseMove(shift, x, y); break;
    case 2: bench->MouseUp(b, shift, x, y); break;
    default: return;
    }
    AfterInput();
}

void WebHost::Touch(int kind, int x, int y)
{
    if (held_) return; // a replay plays
    const std::int64_t now = Now();
    switch (kind) {
    case 0: ApplyGesture(gesture_.Down(x, y, now)); break;
    case 1: ApplyGesture(gesture_.Move(x, y, now)); break;
    case 2: ApplyGesture(gesture_.Up(x, y, now)); break;
    case 3: ApplyGesture(gesture_.Cancel()); break;
    default: return;
    }
}

void WebHost::ApplyGesture(const std::vector<TTouchAction>& actions)
{
    Touched();
    if (TScrollBox* bench = Bench()) ApplyTouch(*bench, actions);
    const bool cue = gesture_.LongPressed();
    if (cue != cue_) {
        cue_ = cue;
        const TTouchAction* at = actions.empty() ? nullptr : &actions.front();
        page_touch_cue(cue, at != nullptr ? at->X : 0, at != nullptr ? at->Y : 0);
    }
    ArmTouch();
    AfterInput();
}

void WebHost::ArmTouch()
{
    if (touchClock_ != 0) emscripten_clear_timeout(touchClock_);
    touchClock_ = 0;
    const auto due = gesture_.Deadline();
    if (!due) return;
    touchClock_ = emscripten_set_timeout(
        [](void* self) {
            auto* host = static_cast<WebHost*>(self);
            host->touchClock_ = 0;
            host->ApplyGesture(host->gesture_.Tick(host->Now()));
        },
        static_cast<double>(std::max<std::int64_t>(0, *due - Now())), this);
}

void WebHost::KeyEscape()
{
    if (held_) return; // a replay plays
    Touched();
    if (lab_ != nullptr) lab_->KeyDown(TKey::Escape, 0);
    AfterInput();
}

bool WebHost::Key(int key, int shift)
{
    if (lab_ == nullptr || key < 0 || key > static_cast<int>(TKey::F1)) return false;
    Touched();
    const bool done = lab_->KeyDown(static_cast<TKey>(key), shift != 0 ? ssShift : 0);
    AfterInput();
    return done;
}

const std::string& WebHost::ItemsJson()
{
    result_ = "[";
    const TScrollBox* bench = Bench();
    if (bench != nullptr) {
        const TBenchKeys& keys = lab_->BenchKeys;
        const std::vector<TControl*>& targets = keys.Targets();
        for (const TControl* c : TBenchKeys::FocusOrder(*bench)) {
            if (result_.size() > 1) result_ += ',';
            result_ += document::JsonObject()
                           .String("name", lab_->ShortNames.NameOf(*c))
                           .String("description", DescribeItem(*c, lab_->ShortNames))
                           .Bool("focused", c == keys.Focused())
                           .Bool("picked", c == keys.PickedUp())
                           .Bool("accepts", std::find(targets.begin(), targets.end(), c) != targets.end())
                           .Bool("target", c == keys.Target())
                           .Number("x", c->Left())
                           .Number("y", c->Top())
                           .Number("w", c->Width())
                           .Number("h", c->Height())
                           .Text();
        }
    }
    result_ += ']';
    return result_;
}

void WebHost::ClickControl(int id)
{
    if (held_) return; // a replay plays
    if (id < 0 || id >= static_cast<int>(controls_.size())) return;
    TControl* control = controls_[static_cast<std::size_t>(id)];
    Touched();
    control->Click();
    if (lab_ != nullptr && control == lab_->CleanSB) Forget();
    AfterInput();
}

void WebHost::ChooseMenuEntry(int index)
{
    if (held_) return; // a replay plays
    if (menu_ == nullptr || index < 0 || index >= static_cast<int>(menu_->Items.size())) return;
    TMenuItem* item = menu_->Items[static_cast<std::size_t>(index)];
    Touched();
    if (!item->IsLine()) item->Click();
    AfterInput();
}

void WebHost::Scroll(int x, int y)
{
    Touched();
    if (TScrollBox* bench = Bench()) bench->ScrollTo(x, y);
    AfterInput();
}

void WebHost::Geometry(int left, int top, int width, int height, int clientWidth, int clientHeight)
{
    if (form_ == nullptr) return;
    form_->SetBounds(left, top, width, height);
    form_->FormClientWidth = clientWidth;
    form_->FormClientHeight = clientHeight;
    form_->Realign();
    PlaceControls();
    AfterInput();
}

void WebHost::SizeBench(int width, int height)
{
    const TScrollBox* bench = Bench();
    if (form_ == nullptr || bench == nullptr) return;
    // The page tells the new geometry back (Geometry) before it returns.
    page_size_client(form_->FormClientWidth + width - bench->Width(), form_->FormClientHeight + height - bench->Height());
}

void WebHost::PlaceControls()
{
    for (std::size_t id = 0; id < controls_.size(); ++id) {
        const TControl& c = *controls_[id];
        page_place(static_cast<int>(id), c.Left(), c.Top(), c.Width(), c.Height(), c.Visible());
    }
}

// --- looking -------------------------------------------------------------------

const std::string& WebHost::HintAt(int x, int y)
{
    result_.clear();
    const TScrollBox* bench = Bench();
    const TControl* c = bench != nullptr ? bench->ControlAt(x, y) : nullptr;
    if (c == nullptr || !c->ShowHint() || c->Hint().empty()) return result_;
    result_ = "{\"hint\":" + document::JsonString(c->Hint()) + ",\"rect\":[" + std::to_string(c->Left()) + "," +
              std::to_string(c->Top()) + "," + std::to_string(c->Width()) + "," + std::to_string(c->Height()) + "]}";
    return result_;
}

const std::string& WebHost::State()
{
    std::string items = "[";
    if (TScrollBox* bench = Bench()) {
        names_.NameNewChildren(*bench, [](TControl*) {});
        for (const TControl* control : bench->ControlList()) {
            if (items.size() > 1) items += ',';
            items += labsim::ItemJson(*control, names_);
        }
    }
    items += ']';
    std::string messages = "[";
    for (const std::string& message : messages_) {
        if (messages.size() > 1) messages += ',';
        messages += document::JsonString(message);
    }
    messages += ']';
    document::JsonObject state;
    state.Raw("items", items);
    if (sound_.empty()) state.Null("sound");
    else state.String("sound", sound_);
    state.Raw("messages", messages);
    result_ = state.Text();
    return result_;
}

// --- painting and time -----------------------------------------------------------

void WebHost::ScheduleFrame()
{
    if (frameQueued_) return;
    frameQueued_ = true;
    emscripten_request_animation_frame(
        [](double, void* self) {
            static_cast<WebHost*>(self)->Frame();
            return EM_FALSE;
        },
        this);
}

void WebHost::Frame()
{
    frameQueued_ = false;
    TScrollBox* bench = Bench();
    if (bench == nullptr) return;
    ++counters_.Frames;
    const int oldWidth = bench->Image().Width();
    const int oldHeight = bench->Image().Height();
    TRect changed = bench->Update();
    const TBitmap& image = bench->Image();
    const bool all = repaintAll_ || image.Width() != oldWidth || image.Height() != oldHeight;
    if (all) changed = Rect(0, 0, image.Width(), image.Height());
    repaintAll_ = false;
    // The page's layout only when it changed: restyling it costs the page a
    // style pass even when nothing moves.
    const std::array<int, 12> layout{bench->Left(),
                                     bench->Top(),
                                     bench->Width(),
                                     bench->Height(),
                                     bench->ClientAreaWidth(),
                                     bench->ClientAreaHeight(),
                                     bench->HorzScrollBarVisible(),
                                     bench->HorzScrollBar().Range,
                                     bench->HorzScrollBar().Position,
                                     bench->VertScrollBarVisible(),
                                     bench->VertScrollBar().Range,
                                     bench->VertScrollBar().Position};
    if (all || layout != layout_) {
        layout_ = layout;
        page_bench(layout[0], layout[1], layout[2], layout[3], layout[4], layout[5], layout[6], layout[7], layout[8],
                   layout[9], layout[10], layout[11]);
    }
    // A frame that changed no pixel draws nothing.
    if (all || !IntersectRect(changed, Rect(0, 0, image.Width(), image.Height())).IsEmpty()) SendBench(changed);
}

// The changed rectangle of the composed bench, as RGBA, in its place in a
// frame of the bench's size that the page keeps looking at (only that
// rectangle of the frame is new).
void WebHost::SendBench(const TRect& changed)
{
    const TBitmap& image = Bench()->Image();
    const TRect r = IntersectRect(changed, Rect(0, 0, image.Width(), image.Height()));
    if (r.IsEmpty()) {
        page_draw(nullptr, 0, 0, 0, 0, image.Width(), image.Height());
        return;
    }
    ++counters_.Draws;
    const auto width = static_cast<std::size_t>(image.Width());
    pixels_.resize(width * static_cast<std::size_t>(image.Height()));
    for (int y = r.Top; y < r.Bottom; ++y)
        std::transform(image.Row(y) + r.Left, image.Row(y) + r.Right,
                       pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(r.Left)),
                       Opaque);
    page_draw(pixels_.data(), r.Left, r.Top, r.Width(), r.Height(), image.Width(), image.Height());
}

// Let go, the clock goes on from where the replay left the service, any
// time paused before counted no more.
void WebHost::HoldClock(bool held)
{
    held_ = held;
    if (!held) {
        start_ = emscripten_get_now();
        origin_ = TTimerService::Instance().Now();
        paused_ = 0;
        if (pausedAt_ >= 0) pausedAt_ = start_;
    }
    Arm();
}

// One timeout for the whole timer service, at its next due tick. Late ticks
// coalesce in RunDue, so a hidden tab that wakes up rarely never replays
// the ticks it missed in a burst.
void WebHost::Arm()
{
    if (clock_ != 0) emscripten_clear_timeout(clock_);
    clock_ = 0;
    if (held_) return;
    const auto next = TTimerService::Instance().NextDue();
    if (!next || pausedAt_ >= 0) return;
    clock_ = emscripten_set_timeout([](void* self) { static_cast<WebHost*>(self)->Tick(); },
                                    static_cast<double>(std::max<std::int64_t>(0, *next - Now())), this);
}

// Only awake timers come due (an idle or sleeping one wakes nobody), and each
// of their ticks may change the bench: worth keeping. Its pictures reach the
// page through the bench's OnChange, so a tick that changed none draws nothing.
void WebHost::Tick()
{
    clock_ = 0;
    ++counters_.Wakeups;
    TTimerService::Instance().RunDue(Now());
    ScheduleKeep();
    Arm();
}

const std::string& WebHost::Counters()
{
    const std::optional<std::int64_t> due = TTimerService::Instance().NextDue();
    result_ = document::JsonObject()
                  .Number("wakeups", counters_.Wakeups)
                  .Number("frames", counters_.Frames)
                  .Number("draws", counters_.Draws)
                  .Number("saves", counters_.Saves)
                  .Number("timers", TTimerService::Instance().LiveCount())
                  .Bool("awake", due.has_value())
                  .Text();
    return result_;
}

// --- bench files and keeping -------------------------------------------------------

const std::string& WebHost::Save()
{
    result_.clear();
    TScrollBox* bench = Bench();
    if (lab_ == nullptr || bench == nullptr) return result_;
    names_.NameNewChildren(*bench, [](TControl*) {});
    // Numbered by the names the page's state shows, so an opened copy shows the same.
    result_ = document::SaveBench(*lab_, card_, [this](const TControl& c) { return names_.IdOf(c); });
    return result_;
}

char* WebHost::Input(std::size_t size)
{
    input_.assign(size, '\0');
    return input_.data();
}

const std::string& WebHost::Open(bool quiet)
{
    document::JsonObject answer;
    const auto loaded = lab_ != nullptr ? document::LoadBench(*lab_, input_)
                                        : document::TLoadError{"", "the laboratory is not open"};
    input_.clear();
    if (const auto* error = std::get_if<document::TLoadError>(&loaded)) {
        if (!quiet && !error->Message.empty()) ShowMessage(error->Message);
        answer.String("error", error->Message).String("detail", error->Detail);
    } else {
        const auto& bench = std::get<document::TLoaded>(loaded);
        for (const auto& [id, control] : bench.Items) names_.Adopt(control, id);
        card_ = bench.Card;
        recording_ = bench.Recording;
        if (recording_) answer.Bool("recording", true);
        // An opened bench is kept as it is.
        touched_ = true;
        kept_.clear();
        answer.String("title", card_.Title).String("instruction", card_.Instruction);
        AfterInput();
    }
    result_ = answer.Text();
    return result_;
}

// At most twice a second however busy the bench is, and only when it changed.
// A large bench takes long to write out: then less often, so that keeping
// takes at most a tenth of the page's time.
void WebHost::ScheduleKeep()
{
    if (keepClock_ != 0) return;
    const double interval = std::max(500.0, 10 * keepCost_);
    keepClock_ = emscripten_set_timeout(
        [](void* self) {
            auto* host = static_cast<WebHost*>(self);
            host->keepClock_ = 0;
            host->KeepNow();
        },
        interval, this);
}

// A fresh bench is nothing to keep: a kept one stays until the pupil changes
// something (a pupil whose link would not open still has last time's bench).
void WebHost::Touched()
{
    if (touched_) return;
    touched_ = true;
    kept_ = Save();
}

void WebHost::KeepNow()
{
    if (!touched_) return;
    const double started = emscripten_get_now();
    const std::string& text = Save();
    keepCost_ = emscripten_get_now() - started;
    ++counters_.Saves;
    if (text.empty() || text == kept_) return;
    kept_ = text;
    page_keep(kept_.c_str());
}

// A deliberate cleaning starts afresh: nothing kept, no card.
void WebHost::Forget()
{
    card_ = {};
    touched_ = false;
    page_forget();
}
