#include "web/WebNotebook.h"

#include "app/Announcer.h"
#include "app/NotebookGraph.h"
#include "app/SolubilityForm.h"
#include "document/NotebookExport.h"
#include "document/Replay.h"
#include "web/WebHost.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// What the page does for the notebook; notebook.js defines Module.notebook.
EM_JS(void, page_notebook_toggle, (), { Module.notebook.toggle(); });
// UTF8ToString copies the text into a JavaScript string during the call, so a temporary's c_str()
// is enough here.
EM_JS(void, page_notebook_line, (const char* text, int tubes), { Module.notebook.line(UTF8ToString(text), !!tubes); });
EM_JS(void, page_notebook_reset, (), { Module.notebook.reset(); });
EM_JS(void, page_announce, (const char* text), { Module.notebook.announce(UTF8ToString(text)); });

namespace {

struct TWebNotebook {
    WebHost* Host = nullptr;
    TAnnouncer Announcer;
    long Clock = 0; // the pending announcement's timeout, 0 for none
    std::unique_ptr<document::TReplay> Replay;
    std::string Result;
    std::vector<std::uint32_t> Pixels;
};
TWebNotebook book;

TNotebook* Notebook()
{
    TSolubilityForm* lab = book.Host != nullptr ? book.Host->Lab() : nullptr;
    return lab != nullptr ? &lab->Notebook : nullptr;
}

void ArmAnnouncement()
{
    // One timeout serves all waiting lines; those added meanwhile are left to it.
    if (book.Clock != 0) return;
    const auto now = static_cast<std::int64_t>(emscripten_get_now());
    // NextAt gives a time, not a delay: at 1500 with now at 1200 waits 300 ms, and a time already
    // past waits 0.
    const auto at = book.Announcer.NextAt(now);
    if (!at) return;
    // From the page's event loop: the lines of one moment are one announcement.
    book.Clock = emscripten_set_timeout(
        [](void*) {
            // Cleared first, or the ArmAnnouncement below would return at once and no later line
            // would be announced.
            book.Clock = 0;
            if (const auto said = book.Announcer.Due(static_cast<std::int64_t>(emscripten_get_now())))
                page_announce(said->c_str());
            ArmAnnouncement();
        },
        static_cast<double>(std::max<std::int64_t>(0, *at - now)), nullptr);
}

// The index counts in the order lab_notebook_tubes lists; one out of range gives an empty name.
std::string TubeAt(int index)
{
    const TNotebook* notebook = Notebook();
    if (notebook == nullptr) return {};
    const auto tubes = notebook->Tubes();
    return index >= 0 && index < static_cast<int>(tubes.size()) ? tubes[static_cast<std::size_t>(index)] : std::string();
}

} // namespace

void StartWebNotebook(WebHost& host)
{
    book.Host = &host;
    TSolubilityForm* lab = host.Lab();
    if (lab == nullptr) return;
    lab->OnNotebook = [] { page_notebook_toggle(); };
    // Waiting announcements are dropped with the old lines. A pending timeout still fires, and
    // works with whatever the announcer holds by then.
    lab->Notebook.OnReset = [] {
        book.Announcer.Clear();
        page_notebook_reset();
    };
    lab->Notebook.Subscribe([](const TNoteLine& line) {
        const bool tubes = line.Kind == TNoteKind::Made || line.Kind == TNoteKind::Opened;
        page_notebook_line(LineText(line).c_str(), tubes ? 1 : 0);
        // The panel gets each line as LineText formats it; the live region gets the bare text, and
        // only of the kinds Announced accepts.
        if (!Announced(line.Kind)) return;
        book.Announcer.Add(line.Text);
        ArmAnnouncement();
    });
}

extern "C" {

// The notebook's lines as the panel shows them, one a line.
EMSCRIPTEN_KEEPALIVE const char* lab_notebook_lines()
{
    book.Result.clear();
    if (const TNotebook* notebook = Notebook())
        for (const TNoteLine& line : notebook->Lines()) book.Result += LineText(line) + "\n";
    return book.Result.c_str();
}

// The tubes that have a graph, one a line.
EMSCRIPTEN_KEEPALIVE const char* lab_notebook_tubes()
{
    book.Result.clear();
    if (const TNotebook* notebook = Notebook())
        for (const std::string& tube : notebook->Tubes()) book.Result += tube + "\n";
    return book.Result.c_str();
}

// A tube's graph, width x height RGBA pixels (sizes below the graph's least are raised).
EMSCRIPTEN_KEEPALIVE const void* lab_graph(int tube, int width, int height)
{
    const TNotebook* notebook = Notebook();
    if (notebook == nullptr) return nullptr;
    TBitmap image;
    DrawTubeGraph(image, notebook->SamplesOf(TubeAt(tube)), notebook->Clock(), width, height);
    book.Pixels.resize(image.Pixels().size());
    // The top byte is alpha, last of the four in little-endian memory: 0x00332211 becomes
    // 0xFF332211, bytes 11 22 33 FF.
    std::transform(image.Pixels().begin(), image.Pixels().end(), book.Pixels.begin(),
                   [](TColor c) { return c | 0xFF000000u; });
    return book.Pixels.data();
}

EMSCRIPTEN_KEEPALIVE const char* lab_notebook_csv()
{
    const TNotebook* notebook = Notebook();
    book.Result = notebook != nullptr ? document::NotebookCsv(notebook->Lines()) : std::string();
    return book.Result.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lab_notebook_html()
{
    TSolubilityForm* lab = book.Host != nullptr ? book.Host->Lab() : nullptr;
    if (lab == nullptr) return "";
    // The bench is otherwise painted on animation frames, so it is brought up to date before its
    // image is exported.
    lab->ScrollBox->Update();
    book.Result = document::NotebookHtml(lab->Notebook, lab->ScrollBox->Image());
    return book.Result.c_str();
}

// A tube's graph as PNG bytes; lab_result_size tells how many.
EMSCRIPTEN_KEEPALIVE const char* lab_graph_png(int tube, int width, int height)
{
    const TNotebook* notebook = Notebook();
    book.Result = notebook != nullptr ? document::TubeGraphPng(notebook->SamplesOf(TubeAt(tube)), notebook->Clock(),
                                                               width, height)
                                      : std::string();
    return book.Result.data();
}

EMSCRIPTEN_KEEPALIVE int lab_result_size()
{
    // Counts bytes, not characters, of the shared buffer; ask before another call refills it.
    // Pixels from lab_graph are not counted.
    return static_cast<int>(book.Result.size());
}

// Begins replaying the recording of the file opened last: 1 when it plays.
EMSCRIPTEN_KEEPALIVE int lab_replay_start()
{
    WebHost* host = book.Host;
    if (host == nullptr || host->Lab() == nullptr || !host->Recording()) return 0;
    book.Replay.reset();
    // The window takes the recorded size before the first bench is made.
    auto begun = document::TReplay::Begin(*host->Lab(), *host->Recording(),
                                          [host](int width, int height) { host->SizeBench(width, height); });
    if (auto* error = std::get_if<document::TLoadError>(&begun)) {
        host->ShowMessage(error->Message);
        return 0;
    }
    book.Replay = std::move(std::get<std::unique_ptr<document::TReplay>>(begun));
    host->HoldClock(true);
    host->Changed();
    return 1;
}

// Plays ms more of the replay; 1 while it goes on, 0 once it is over.
EMSCRIPTEN_KEEPALIVE int lab_replay_play(int ms)
{
    if (!book.Replay) return 0;
    // A negative ms counts as 0.
    book.Replay->Play(std::max(0, ms), {}, [] { book.Host->Changed(); });
    book.Host->Changed();
    if (!book.Replay->Finished()) return 1;
    book.Replay.reset();
    book.Host->HoldClock(false);
    return 0;
}

EMSCRIPTEN_KEEPALIVE void lab_replay_stop()
{
    // After a replay has played out this does nothing, as lab_replay_play has already released the
    // clock.
    if (!book.Replay) return;
    book.Replay.reset();
    book.Host->HoldClock(false);
}

} // extern "C"
