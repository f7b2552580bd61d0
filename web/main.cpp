// The laboratory in a web page: the browser host, the application object and
// the lab window, and the entry points the page's script calls.
#include "app/SolubilityForm.h"
#include "platform/Forms.h"
#include "web/WebHost.h"
#include "web/WebNotebook.h"

#include <emscripten.h>

#include <algorithm>

namespace {

WebHost* host = nullptr;

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void lab_mouse(int kind, int button, unsigned shift, int x, int y)
{
    host->Mouse(kind, button, shift, x, y);
}

EMSCRIPTEN_KEEPALIVE void lab_touch(int kind, int x, int y)
{
    host->Touch(kind, x, y);
}

EMSCRIPTEN_KEEPALIVE void lab_key_escape()
{
    host->KeyEscape();
}

// key: a number of platform/Keys.h (Tab 0 ... F1 9); shift: 1 with Shift.
// 1 when the laboratory did something with it (0: a Tab past the bench's
// items, for the page's own focus to move on).
EMSCRIPTEN_KEEPALIVE int lab_key(int key, int shift)
{
    return host->Key(key, shift) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* lab_items_json()
{
    return host->ItemsJson().c_str();
}

EMSCRIPTEN_KEEPALIVE void lab_click(int id)
{
    host->ClickControl(id);
}

EMSCRIPTEN_KEEPALIVE void lab_menu_choose(int index)
{
    host->ChooseMenuEntry(index);
}

EMSCRIPTEN_KEEPALIVE void lab_scroll(int x, int y)
{
    host->Scroll(x, y);
}

EMSCRIPTEN_KEEPALIVE void lab_geometry(int left, int top, int width, int height, int clientWidth, int clientHeight)
{
    host->Geometry(left, top, width, height, clientWidth, clientHeight);
}

EMSCRIPTEN_KEEPALIVE void lab_repaint()
{
    host->Invalidate();
}

EMSCRIPTEN_KEEPALIVE void lab_pause(int paused)
{
    host->Pause(paused != 0);
}

EMSCRIPTEN_KEEPALIVE const char* lab_hint_at(int x, int y)
{
    return host->HintAt(x, y).c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lab_state()
{
    return host->State().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lab_save()
{
    return host->Save().c_str();
}

EMSCRIPTEN_KEEPALIVE char* lab_input(int size)
{
    return host->Input(static_cast<std::size_t>(std::max(size, 0)));
}

EMSCRIPTEN_KEEPALIVE const char* lab_open(int quiet)
{
    return host->Open(quiet != 0).c_str();
}

EMSCRIPTEN_KEEPALIVE void lab_keep_now()
{
    host->KeepNow();
}

EMSCRIPTEN_KEEPALIVE const char* lab_counters()
{
    return host->Counters().c_str();
}

EMSCRIPTEN_KEEPALIVE int lab_largest_file()
{
    return static_cast<int>(document::LargestFile);
}

} // extern "C"

int main()
{
    // The page lives as long as its tab: nothing is torn down after Run.
    host = new WebHost;
    SetCurrentHost(host);
    Application = new TApplication;

    TSolubilityForm* SolubilityForm = nullptr;
    Application->Initialize();
    Application->Title = "Ορβεντίλα";
    Application->CreateForm(SolubilityForm);
    Application->Run();
    StartWebNotebook(*host);
    return 0;
}
