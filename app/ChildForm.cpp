/*
 * Sets up a plain centred form which, if Embedded is set before Loaded and CreateParams run, fills
 * EmbedParent without a border instead.
 */
#include "app/ChildForm.h"

TChildForm::TChildForm(TComponent* AOwner) : TForm(AOwner)
{
    // The form's own resource; a descendant's constructor overrides it.
    Caption = "ChildForm";
    SetBounds(365, 153, 435, 300);
    Color = clBtnFace;
    Font.Name = "MS Sans Serif";
    Font.Height = -11;
    Position = poScreenCenter;
}

void TChildForm::Loaded()
{
    TForm::Loaded();
    if (!Embedded) return;
    Align = alClient;
    BorderStyle = bsNone;
    BorderIcons = 0;
    SetParent(EmbedParent);
    Position = poDefault;
}

void TChildForm::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // Added to the style the base has just filled in, so it has to follow that call.
    if (Embedded) Params.Style |= WS_CHILD;
}

void TChildForm::EmbeddedActivate()
{
    throw EAbstractError("Abstract Error");
}
