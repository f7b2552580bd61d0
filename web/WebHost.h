// The browser host: the page around the laboratory. The page's script
// (page.js) shows what this host tells it (the window's controls, the bench
// image, the menu, message boxes, sound) and hands it the user's input.
#pragma once

#include "document/BenchFile.h"
#include "labsim/ItemNames.h"
#include "platform/Forms.h"
#include "platform/Host.h"
#include "platform/Touch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WebHost : public Host {
public:
    WebHost();
    ~WebHost() override;

    void ShowMessage(const std::string& text) override;
    void PlaySound(const char* name, unsigned flags) override;
    int GetSystemMetrics(int index) override;
    void Popup(TPopupMenu& menu, int x, int y) override;
    void Run(TForm& mainForm) override;
    void Invalidate() override;

    // Input from the page, bench coordinates. kind: 0 down, 1 move, 2 up.
    void Mouse(int kind, int button, unsigned shift, int x, int y);
    // kind: 0 down, 1 move, 2 up, 3 cancel.
    void Touch(int kind, int x, int y);
    void KeyEscape();
    // A key of platform/Keys.h by its number; shift: 1 when Shift is held.
    // False when the laboratory did nothing with it: a Tab past the bench's
    // last item (or Shift+Tab before its first), which the page lets move
    // its own focus on.
    bool Key(int key, int shift);
    void ClickControl(int id);
    void ChooseMenuEntry(int index);
    void Scroll(int x, int y);
    // The window's outer frame in page coordinates and its client size.
    void Geometry(int left, int top, int width, int height, int clientWidth, int clientHeight);

    // The hint of the control under a bench point, as {"hint":..,"rect":[l,t,w,h]}, or "".
    const std::string& HintAt(int x, int y);
    // The bench's items in the keyboard's focus order, for the page's list
    // that screen readers read: [{"name","description","focused","picked",
    // "accepts","target","x","y","w","h"}], bench client pixels; target: the
    // item chosen to take the one picked up.
    const std::string& ItemsJson();
    // Every control on the bench and what the host was asked, as labsim prints its state.
    const std::string& State();

    // The bench as a bench file, the card it was opened with included.
    const std::string& Save();
    // Room for size bytes of a bench file that Open then reads.
    char* Input(std::size_t size);
    // The input in place of the bench: {"error":message} (the bench as it was;
    // shown to the pupil unless quiet) or {"title":..,"instruction":..}.
    const std::string& Open(bool quiet);
    // Writes the bench to the page's store now if it changed since last time.
    void KeepNow();

    // A paused laboratory's time stands still and its timers wait (a hidden page).
    void Pause(bool paused);

    // Paints the bench now if a frame is due (the page's animation frame).
    void Frame();
    // The timer service's time on the page's clock, in ms.
    std::int64_t Now() const;
    // What the host has done since the page opened, for tests and
    // measurements: {"wakeups","frames","draws","saves","timers","awake"}.
    const std::string& Counters();
    // While held the page's clock drives no timer and the pupil's input is
    // ignored (a replay drives the bench); let go, the clock goes on from
    // the service's time.
    void HoldClock(bool held);
    TSolubilityForm* Lab() const { return lab_; }
    // The recording of the file opened last, if it held one.
    const std::optional<document::TRecording>& Recording() const { return recording_; }
    // After the bench changed by other hands than the pupil's (a replay).
    void Changed() { AfterInput(); }
    // The window sized around a bench of width x height (a replay's recorded
    // bench), as the pupil would drag its corner; the page keeps it on the
    // screen, and its layout gives the bench its size at once.
    void SizeBench(int width, int height);

private:
    TScrollBox* Bench() const;
    void AfterInput();
    void ScheduleFrame();
    void Arm();
    void Tick();
    void ArmTouch();
    void TouchTick();
    void ApplyGesture(const std::vector<TTouchAction>& actions);
    void PlaceControls();
    void SendBench(const TRect& changed);
    void ScheduleKeep();
    void Touched();
    void Forget();

    TSolubilityForm* lab_ = nullptr;
    document::TCard card_;  // of the bench file opened last; saved with the bench
    std::string input_;
    std::string kept_;      // the bench as the page's store holds it
    bool touched_ = false;  // by the pupil since the bench was fresh: worth keeping
    long keepClock_ = 0;    // the pending keep, 0 for none
    double keepCost_ = 0;   // ms the last keep took to write the bench out

    TForm* form_ = nullptr;
    TPopupMenu* menu_ = nullptr;
    std::vector<TControl*> controls_; // windowed controls the page shows, by id
    labsim::ItemNames names_;
    TTouchGesture gesture_;
    bool cue_ = false;
    int cursor_ = 0;
    bool frameQueued_ = false;
    bool repaintAll_ = true;
    long clock_ = 0;      // the pending timeout of the timer service, 0 for none
    long touchClock_ = 0; // the pending long-press timeout, 0 for none
    double start_ = 0;
    double paused_ = 0;    // ms the laboratory was paused before the pause that goes on
    double pausedAt_ = -1; // when the pause that goes on began, or -1
    std::int64_t origin_ = 0;
    std::string sound_;
    std::vector<std::string> messages_;
    std::vector<std::uint32_t> pixels_;
    std::array<int, 12> layout_{}; // the bench's layout as the page last heard it
    struct {
        long long Wakeups = 0; // timer service clock timeouts
        long long Frames = 0;  // animation frames that looked at the bench
        long long Draws = 0;   // frames that sent pixels
        long long Saves = 0;   // benches written out to compare with the kept one
    } counters_;
    std::string result_;
    std::optional<document::TRecording> recording_;
    bool held_ = false;
};
