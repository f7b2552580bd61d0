/*
 * Puts forms, panels and menus on top of a host that does the real showing. A form lays out its
 * aligned children and fills in its window parameters, and events run whatever handler is set.
 * Popup menus and the application's run are passed straight to CurrentHost(). The global
 * Application is shared state: a TApplication claims it on construction and gives it up on
 * destruction.
 */
#include "platform/Forms.h"

#include "platform/Host.h"

#include <algorithm>

TApplication* Application = nullptr;

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {}

TForm::~TForm() = default;

void TForm::Realign()
{
    // free is the part not yet taken. With a 200 x 100 client area, an alTop child 20 high gets
    // 200 x 20 and leaves 200 x 80 below it. Children with the same alignment stack in ControlList
    // order.
    TRect free = Rect(0, 0, FormClientWidth, FormClientHeight);
    // The edges first, in the usual order, then what is left to the client.
    for (const TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TControl* c : ControlList()) {
            if (c->Align != align || !c->Visible()) continue;
            const int w = std::max(0, free.Width());
            const int h = std::max(0, free.Height());
            switch (align) {
            case alTop:
                c->SetBounds(free.Left, free.Top, w, c->Height());
                free.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(free.Left, free.Bottom - c->Height(), w, c->Height());
                free.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(free.Left, free.Top, c->Width(), h);
                free.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(free.Right - c->Width(), free.Top, c->Width(), h);
                free.Right -= c->Width();
                break;
            // free is not reduced here, so several alClient children overlap.
            case alClient: c->SetBounds(free.Left, free.Top, w, h); break;
            case alNone: break;
            }
        }
    }
}

void TForm::DoShow()
{
    if (const TNotifyEvent handler = OnShow) handler(this);
}

void TForm::CreateParams(TCreateParams& Params)
{
    Params.Caption = Caption;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner) {}

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

void TMenuItem::Click()
{
    if (const TNotifyEvent handler = OnClick) handler(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

void TPopupMenu::Popup(int X, int Y)
{
    CurrentHost().Popup(*this, X, Y);
}

TApplication::TApplication() : TComponent(nullptr)
{
    // The first instance stays the global one; a second leaves it alone.
    if (Application == nullptr) Application = this;
}

TApplication::~TApplication()
{
    if (Application == this) Application = nullptr;
}

void TApplication::Run()
{
    if (MainForm != nullptr) CurrentHost().Run(*MainForm);
}
