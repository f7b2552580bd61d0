// The one door from the platform to the outside world. The Qt program, the
// headless test host and labsim each provide one.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

class TPopupMenu;
class TForm;

class Host {
public:
    virtual ~Host() = default;

    // Modal: returns when the user has dismissed the box. Timers keep ticking
    // meanwhile in a real host.
    virtual void ShowMessage(const std::string& text) = 0;
    // name null: stop whatever plays. Otherwise the bare file name, looked up
    // in the working directory; one sound at a time. A missing file is silence.
    virtual void PlaySound(const char* name, unsigned flags) = 0;
    virtual int GetSystemMetrics(int index) = 0;
    // Shows the menu at a screen point; a chosen entry's Click runs before or
    // after this returns, as the host likes. Dismissing does nothing.
    virtual void Popup(TPopupMenu& menu, int x, int y) = 0;
    // The application's message loop until the main form closes.
    virtual void Run(TForm& mainForm) = 0;
    // The bench or a form changed in a way the host may need to show
    // (content, size, scroll range, a new bench after cleaning).
    virtual void Invalidate() {}
};

// The current host. Never null: a silent headless host stands in until one is set.
Host& CurrentHost();
void SetCurrentHost(Host* host); // null restores the stand-in

// The system services, as the laboratory calls them.
void ShowMessage(const std::string& text);
bool PlaySound(const char* name, int module, unsigned flags);
int GetSystemMetrics(int index);

// Records everything; used by tests and labsim.
class HeadlessHost : public Host {
public:
    struct SoundCall {
        std::string Name; // empty for a stop
        bool Stop = false;
        unsigned Flags = 0;
    };
    struct PopupCall {
        TPopupMenu* Menu = nullptr;
        int X = 0;
        int Y = 0;
    };

    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void PlaySound(const char* name, unsigned flags) override;
    int GetSystemMetrics(int index) override;
    void Popup(TPopupMenu& menu, int x, int y) override { Popups.push_back({&menu, x, y}); }
    void Run(TForm&) override {}

    // The sound playing now: empty when none.
    std::string CurrentSound;
    std::vector<std::string> Messages;
    std::vector<SoundCall> Sounds;
    std::vector<PopupCall> Popups;
};
