// Windowed controls that a host shows with real widgets: forms, panels,
// flat speed buttons, bevels, popup menus, and the application object.
#pragma once

#include "platform/Controls.h"
#include "platform/Keys.h"

#include <memory>
#include <string>
#include <vector>

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
};

struct TCreateParams {
    std::string Caption;
    unsigned Style = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    TWinControl* WndParent = nullptr;
};

// A top-level window (or an embedded one). Left/Top/Width/Height are the
// outer frame on the screen, kept up to date by the host.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    std::string Caption;
    TFont Font;
    TPosition Position = poDesigned;
    TFormBorderStyle BorderStyle = bsSizeable;
    TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
    int PixelsPerInch = 96;
    int TextHeight = 13;

    // Client area as the host reports it (outer size less frame and caption).
    int FormClientWidth = 0;
    int FormClientHeight = 0;
    // Lays out aligned children (alLeft, alClient, ...) in the client area.
    void Realign();

    TNotifyEvent OnShow;
    // The host calls this when the window is first shown.
    void DoShow();

    // End of form streaming: called once all form resources are read.
    virtual void Loaded() {}
    // Window creation parameters, asked by the host before it makes the window.
    virtual void CreateParams(TCreateParams& Params);
    // A key the host forwards (Keys.h); true when the form did something with it.
    virtual bool KeyDown(TKey, TShiftState) { return false; }
};

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    std::string Caption;
};

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    bool Flat = false;
    bool ParentShowHint = true;
    TBitmap Glyph;
};

class TBevel : public TControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape = bsBox;
};

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    std::string Caption; // "-" is a separator
    TBitmap Bitmap;      // 16 x 16, empty for none
    TNotifyEvent OnClick;
    bool IsLine() const { return Caption == "-"; }
    void Click();
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    std::vector<TMenuItem*> Items; // not owning: the items belong to the form
    // Screen coordinates; the host shows the menu there.
    void Popup(int X, int Y);
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    std::string Title;
    TForm* MainForm = nullptr;

    void Initialize() {}
    // Constructs the form (owned by the application), calls its Loaded, and
    // makes the first one the main form.
    template <class T>
    void CreateForm(T*& Reference)
    {
        Reference = new T(this);
        Reference->Loaded();
        if (MainForm == nullptr) MainForm = Reference;
    }
    // The host's message loop until the main form closes.
    void Run();
};

// The application object of this process (created by the program's main or
// by a test); null when there is none.
extern TApplication* Application;
