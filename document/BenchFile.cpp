/*
 * Turns the bench of a form into JSON text and builds a bench again from such text. Saving gathers
 * ids for the controls first, then writes their properties, fields, sounds and pixels, and after
 * them the notebook and its recording. Loading parses and checks the document, then hands
 * ReplaceBench two steps: one makes the items and fills in plain fields, links and pixels, in that
 * order, and the other starts timers and sounds in their saved order. Both directions meet an
 * item's fields through a TFieldVisitor, so the field name is the key in the file. A bad file is
 * reported by throwing TFault, which the loading functions turn into a TLoadError.
 */
#include "document/BenchFile.h"

#include "app/WasteBox.h"
#include "document/JsonReader.h"
#include "document/JsonWriter.h"
#include "document/KeptTexts.h"
#include "document/Texts.h"
#include "items/Inspect.h"
#include "items/LabItem.h"
#include "items/Matter.h"
#include "platform/Timers.h"
#include "tools/Paper.h"
#include "tube/Tube.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace document {

namespace {

// Coordinates, home positions and grab points stay within this reach.
constexpr long long Reach = 1'000'000;
// No quantity of the laboratory comes near this.
constexpr long double LargestQuantity = 1'000'000;
// Counted in bytes of the stored string, not in letters, so a text with many non-ASCII letters
// reaches the limit sooner.
constexpr std::size_t LongestText = 1000;

// Puts the detail in place of the first "%s" only. A pattern without one comes back unchanged and
// the detail is dropped from the message, which is why TLoadError gets the detail separately as
// well. The pattern is never given to a printf function, so percent signs in the detail do no
// harm.
std::string Format(const char* pattern, const std::string& detail)
{
    std::string out = pattern;
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, detail);
    return out;
}

// ---- Pixels as text (written by document/KeptTexts.h) ----

struct TRuns {
    int Width = 0;
    int Height = 0;
    // Row by row from the top left, Width * Height entries once decoding has succeeded. An entry
    // without a value is a pixel that was never drawn, which is not the same as a white one.
    std::vector<std::optional<TColor>> Pixels;
};

// Takes the text only if all of it is one number in the given base. from_chars skips no blanks and
// takes no plus sign or "0x" prefix, and the check on end refuses leftovers: "12" gives 12, while
// "12 ", "1.5" and "1e3" give nothing. A value too large for long long gives nothing too.
std::optional<long long> WholeNumber(std::string_view text, int base = 10)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Reads "<width>x<height>:" followed by runs parted by commas, each a colour of six hex digits or
// "-" for undrawn, with "*count" when it repeats. "2x2:FF0000*3,-" gives n = 4, three pixels of
// FF0000 and one undrawn. Anything malformed gives nothing rather than a partial picture.
std::optional<TRuns> DecodeRuns(std::string_view text)
{
    const auto colon = text.find(':');
    const auto cross = text.find('x');
    // The cross has to come before the colon. Otherwise colon - cross - 1 below would wrap around,
    // as both are unsigned.
    if (colon == std::string_view::npos || cross == std::string_view::npos || cross > colon) return std::nullopt;
    const auto w = WholeNumber(text.substr(0, cross));
    const auto h = WholeNumber(text.substr(cross + 1, colon - cross - 1));
    // The limit on each side keeps n at 4096 * 4096 = 16,777,216 or less, so the reserve below
    // cannot be driven to a huge size by a short header.
    if (!w || !h || *w < 0 || *h < 0 || *w > 4096 || *h > 4096) return std::nullopt;
    TRuns runs{static_cast<int>(*w), static_cast<int>(*h), {}};
    const std::size_t n = static_cast<std::size_t>(*w) * static_cast<std::size_t>(*h);
    runs.Pixels.reserve(n);
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty()) {
        // Without a comma the position is npos, and substr(0, npos) takes the whole rest as the
        // last run. The same holds for the star below: without one, the whole run is the colour
        // and the count stays 1.
        const auto comma = rest.find(',');
        const std::string_view run = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const auto star = run.find('*');
        const std::string_view colourText = run.substr(0, star);
        long long count = 1;
        if (star != std::string_view::npos) {
            const auto c = WholeNumber(run.substr(star + 1));
            if (!c || *c < 1) return std::nullopt;
            count = *c;
        }
        // Compared with the room that is left, before anything is inserted. Pixels never holds
        // more than n, so the subtraction cannot wrap: with n = 4 and 3 pixels read, a count of 2
        // is refused because only 1 fits.
        if (static_cast<std::size_t>(count) > n - runs.Pixels.size()) return std::nullopt;
        std::optional<TColor> colour;
        if (colourText != "-") {
            const auto c = WholeNumber(colourText, 16);
            if (colourText.size() != 6 || !c) return std::nullopt;
            colour = static_cast<TColor>(*c);
        }
        runs.Pixels.insert(runs.Pixels.end(), static_cast<std::size_t>(count), colour);
    }
    // Too many pixels were refused in the loop, so this catches runs that end too early. Callers
    // may rely on exactly Width * Height entries and index them without a further check.
    if (runs.Pixels.size() != n) return std::nullopt;
    return runs;
}

// Kept from one save to the next of the same thread.
TPictureTexts& PictureTexts()
{
    thread_local TPictureTexts texts;
    return texts;
}

TSampleTexts& SampleTexts()
{
    thread_local TSampleTexts texts;
    return texts;
}

// The control's address is the key under which its text is kept. Width, height, pixels and drawn
// flags come from one copy, so they belong to the same state of the surface.
const std::string& SurfaceText(const TGraphicControl& control)
{
    const TGraphicControl::TSurfaceCopy copy = control.CopySurface();
    return PictureTexts().Text(&control, copy.Width, copy.Height, copy.Pixels.data(), copy.Drawn.data());
}

const std::string& BitmapText(const TBitmap& bitmap)
{
    // No drawn flags are passed, as a bitmap has none. ReadPixels keeps to the same rule and
    // refuses a buffer with an undrawn pixel.
    return PictureTexts().Text(&bitmap, bitmap.Width(), bitmap.Height(), bitmap.Pixels().data(), nullptr);
}

// ---- Writing ----

class FieldWriter : public TFieldVisitor {
public:
    // Keeps a reference to the map and no copy, so the map has to outlive the writer. It must also
    // hold the ids of all the items already, since a link may point to one that is written later.
    FieldWriter(const std::map<const TControl*, int>& ids) : ids_(ids) {}

    void Field(const char* name, bool& value) override { fields_.Bool(name, value); }
    void Field(const char* name, int& value) override { fields_.Number(name, value); }
    void Field(const char* name, std::uint8_t& value) override { fields_.Number(name, value); }
    void Field(const char* name, Extended& value) override { fields_.Raw(name, JsonExtended(value)); }
    void Field(const char* name, TMatterial& value) override
    {
        // These four members are what FieldReader asks for, and it refuses any other. A member
        // added here has to be added there too, or the saved file will not load.
        fields_.Raw(name, JsonObject()
                              .Number("Code", value.Code)
                              .Number("Phase", value.Phase)
                              .Raw("Color", JsonColour(value.Color))
                              .String("Name", value.Name)
                              .Text());
    }
    // Follows from other fields: not written.
    void Shown(const char*, bool) override {}
    void Link(const char* name, TControl* target, const std::function<bool(TControl*)>&) override
    {
        // A link to nothing and a link to a control outside the id map both end as null. The file
        // therefore never names an id that it does not contain.
        const auto it = target == nullptr ? ids_.end() : ids_.find(target);
        if (it == ids_.end()) fields_.Null(name);
        else fields_.Number(name, it->second);
    }
    void Timer(const char* name, TTimer*& timer, const std::function<void()>&) override
    {
        if (timer == nullptr) {
            fields_.Null(name);
            return;
        }
        // Besides the time to the next tick, the timer's place in the service is kept. Timers that
        // are due at the same moment fire in the order they were made, and the loader makes them
        // again by this number.
        fields_.Raw(name, JsonObject()
                              .Number("dueIn", timer->DueIn())
                              .Bool("idle", timer->Idle())
                              .Number("order", TTimerService::Instance().IndexOf(timer))
                              .Text());
    }

    std::string Text() const { return fields_.Text(); }

private:
    const std::map<const TControl*, int>& ids_;
    JsonObject fields_;
};

// Builds each list as text that starts with "[", so a size above 1 means that an element is
// already there and a separator is due. The result has the members that ReadNotebook looks for.
std::string NotebookJson(const TNotebook::TSaved& saved)
{
    std::string lines = "[";
    for (const TNoteLine& line : saved.Lines) {
        if (lines.size() > 1) lines += ",\n";
        JsonObject record;
        record.Number("time", line.Time).String("kind", KindWord(line.Kind)).String("item", line.Item);
        // The other item, the substance and the amount are left out when they are empty, 0 or
        // unset. The reader then leaves the line's defaults in place, so leaving them out loses
        // nothing.
        if (!line.Other.empty()) record.String("other", line.Other);
        if (line.Substance != 0) record.Number("substance", line.Substance);
        if (line.Amount) record.Raw("amount", RealText(*line.Amount));
        lines += record.String("text", line.Text).Text();
    }
    lines += "]";
    std::string samples = "[";
    for (const std::string& tube : saved.TubeOrder) {
        if (samples.size() > 1) samples += ",\n";
        // Samples are written in the order of TubeOrder and not of the map. Every name in
        // TubeOrder needs an entry in Samples, as at() throws std::out_of_range otherwise;
        // ReadNotebook adds to both together.
        const std::string& points = SampleTexts().Points(tube, saved.Samples.at(tube));
        samples += JsonObject().String("tube", tube).Raw("points", points).Text();
    }
    samples += "]";
    SampleTexts().Sweep();
    std::string pours = "[";
    for (const auto& [item, from] : saved.PourFrom) {
        if (pours.size() > 1) pours += ",";
        pours += JsonObject().String("item", item).Raw("from", RealText(from)).Text();
    }
    pours += "]";
    std::string dissolving = "[";
    for (const std::string& item : saved.Dissolving) {
        if (dissolving.size() > 1) dissolving += ",";
        dissolving += JsonString(item);
    }
    dissolving += "]";
    return JsonObject()
        .Number("clock", saved.Clock)
        .Raw("lines", lines)
        .Raw("samples", samples)
        .Raw("pours", pours)
        .Raw("dissolving", dissolving)
        .Text();
}

// Whether a script holds anything the pupil did (not only the start and waits).
bool HasActions(std::string_view script)
{
    // Cuts off one line per round and looks at its first word. "start" followed by "wait 50" gives
    // false, and a further line with a word not listed below gives true at once. Blank lines and
    // lines beginning with # do not count.
    while (!script.empty()) {
        const auto end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
        const std::string_view word = line.substr(0, line.find(' '));
        // The test for an empty word comes first, because word[0] on an empty view is undefined.
        if (!word.empty() && word != "start" && word != "wait" && word != "resize" && word != "scroll" && word[0] != '#')
            return true;
    }
    return false;
}

// Writes the whole document. SaveBench asks for it with the notebook; LoadBench asks without it,
// because that text becomes the start of a recording and is itself stored inside a later file's
// "recording". The ids callback may be empty, and the items are then numbered from 1 in the order
// of the bench's control list.
std::string BenchText(const TSolubilityForm& form, const TCard& card, const TItemIds& ids, bool withNotebook)
{
    const TScrollBox& bench = *form.ScrollBox;
    const std::vector<TControl*>& children = bench.ControlList();
    std::map<const TControl*, int> idOf;
    // All ids are settled before the first item is written. With two children and no callback they
    // get 1 and 2, and the first can then link to the second.
    for (std::size_t i = 0; i < children.size(); ++i)
        idOf[children[i]] = ids ? ids(*children[i]) : static_cast<int>(i) + 1;

    std::string items = "[";
    for (const TControl* c : children) {
        JsonObject item;
        item.Number("id", idOf[c])
            .String("class", c->ClassName())
            .Number("Left", c->Left())
            .Number("Top", c->Top())
            .Number("Width", c->Width())
            .Number("Height", c->Height())
            .Bool("Visible", c->Visible())
            .String("Hint", c->Hint())
            .Bool("ShowHint", c->ShowHint());
        // Written only for items that have a short name already. Asking the others for a number
        // would put one in the file that the pupil has never seen.
        if (!form.ShortNames.NameOf(*c).empty()) item.Number("short", form.ShortNames.NumberOf(*c));
        if (const auto* inspectable = dynamic_cast<const TInspectable*>(c)) {
            // A new writer for each item, as it collects the fields of one object. Controls that
            // are not TInspectable get no "fields" member at all.
            FieldWriter fields(idOf);
            inspectable->InspectFields(fields);
            item.Raw("fields", fields.Text());
        }
        // The order number is kept with the file name so that loading can start the sounds in the
        // same sequence.
        if (const auto sound = PourSoundOf(c))
            item.Raw("sound", JsonObject().String("file", sound->File).Number("order", sound->Order).Text());
        // A control whose paint is still due has nothing to keep: it paints
        // after loading as it would have.
        if (const auto* graphic = dynamic_cast<const TGraphicControl*>(c); graphic != nullptr && !graphic->NeedsPaint())
            item.Raw("surface", SurfaceText(*graphic));
        // The buffer is stored apart from the surface, since a vessel has both and ReadPixels
        // restores them independently.
        if (const auto* vessel = dynamic_cast<const TLabVessel*>(c); vessel != nullptr && vessel->Buffer)
            item.Raw("buffer", BitmapText(*vessel->Buffer));
        if (items.size() > 1) items += ",\n";
        items += item.Text();
    }
    items += "]";
    // Runs after the last surface and buffer of this save have been turned into text, and after
    // those texts were copied into items.
    PictureTexts().Sweep();

    JsonObject doc;
    doc.String("format", FormatName).Number("version", FormatVersion);
    if (!card.Empty()) doc.Raw("card", JsonObject().String("title", card.Title).String("instruction", card.Instruction).Text());
    // Of these members the loader uses only the scroll position. The size of the bench is not
    // applied when the file is opened.
    doc.Raw("bench", JsonObject()
                         .Number("width", bench.Width())
                         .Number("height", bench.Height())
                         .Number("scrollX", bench.HorzScrollBar().Position)
                         .Number("scrollY", bench.VertScrollBar().Position)
                         .Text());
    doc.Raw("items", items);
    if (withNotebook) {
        const TNotebook::TSaved saved = form.Notebook.Save();
        doc.Raw("notebook", NotebookJson(saved));
        JsonObject recording;
        // An empty start is written as null, and ReadNotebook takes null and a missing member
        // alike as empty.
        if (saved.Start.empty()) recording.Null("start");
        else recording.String("start", saved.Start);
        doc.Raw("recording", recording.String("script", saved.Script).Text());
    }
    return doc.Text() + "\n";
}

} // namespace

std::string SaveBench(const TSolubilityForm& form, const TCard& card, const TItemIds& ids)
{
    return BenchText(form, card, ids, true);
}

namespace {

// ---- Reading ----

// Thrown inside the loader with what to tell the pupil.
struct TFault {
    // A pattern from texts, with "%s" where Detail belongs. Only the pointer is kept, so it has to
    // point to text that outlives the throw, as a constant does.
    const char* Message;
    std::string Detail;
};

// Never returns, which lets callers write a check on one line and use the value on the next
// without an else. Member relies on this when it dereferences v.
[[noreturn]] void Fault(const char* message, std::string detail)
{
    throw TFault{message, std::move(detail)};
}

// Tells two faults apart: a missing member means a damaged file, a member of another kind means a
// bad value. The reference returned points into the document and lasts only as long as that does.
const JsonValue& Member(const JsonValue& object, std::string_view key, JsonValue::Kind kind, const std::string& where)
{
    const JsonValue* v = object.Find(key);
    if (v == nullptr) Fault(texts::Damaged, where + ": no \"" + std::string(key) + "\"");
    if (!v->Is(kind)) Fault(texts::BadValue, where + ": \"" + std::string(key) + "\" of the wrong kind");
    return *v;
}

// Both limits are included. The digits are read from the number's own text, so nothing is rounded
// on the way, and "2.0" or "1e3" is refused even though its value is whole.
long long Whole(const JsonValue& v, long long least, long long most, const std::string& what)
{
    if (!v.Is(JsonValue::Kind::Number)) Fault(texts::BadValue, what + " is not a number");
    const auto n = WholeNumber(v.Text());
    if (!n || *n < least || *n > most) Fault(texts::BadValue, what + " out of range: " + v.Text());
    return *n;
}

// Absent and wrong are different here: a missing key gives nothing and the caller picks the
// default, while a key that is present but out of range still raises the fault.
std::optional<long long> OptionalWhole(const JsonValue& object, std::string_view key, long long least, long long most,
                                       const std::string& where)
{
    const JsonValue* v = object.Find(key);
    if (v == nullptr) return std::nullopt;
    return Whole(*v, least, most, where + "." + std::string(key));
}

std::string Text(const JsonValue& v, const std::string& what)
{
    if (!v.Is(JsonValue::Kind::String)) Fault(texts::BadValue, what + " is not a text");
    if (v.Text().size() > LongestText) Fault(texts::BadValue, what + " is too long");
    return v.Text();
}

Extended Quantity(const JsonValue& v, const std::string& what)
{
    if (!v.Is(JsonValue::Kind::Number)) Fault(texts::BadValue, what + " is not a number");
    const Extended q = ExtendedFromText(v.Text().c_str());
    // Written as a negated range so that a NaN is refused as well: every comparison with NaN is
    // false, and the plain form q < 0 || q > LargestQuantity would let it through.
    if (!(q >= 0 && q <= LargestQuantity)) Fault(texts::BadValue, what + " out of range: " + v.Text());
    return q;
}

// A timer as the file gives it, made once the old bench and its timers are
// gone (a limit on timers counts the live ones).
struct TTimerRecord {
    // The address of the item's own timer pointer. The item must still exist when the record is
    // used, which is after the first step of ReplaceBench has ended.
    TTimer** Slot;
    std::function<void()> Make;
    // Empty when the file only says that the timer runs. The timer then keeps the timing it got
    // when Make created it.
    std::optional<long long> DueIn;
    bool Idle;
    long long Order;
};

// Writes an item's fields from its "fields" object: plain fields and timers
// first, links once every item exists.
class FieldReader : public TFieldVisitor {
public:
    // Both passes visit the same fields and differ in which calls act: Plain fills in values and
    // queues timers, Links sets links and nothing else. The split is needed because an item may
    // link to one that stands later in the file.
    enum class Pass { Plain, Links };

    // The fields object, the item map and the timer list are held by reference. The map is still
    // growing during the Plain pass and is complete when the Links pass looks up ids in it.
    FieldReader(const JsonValue& fields, const std::string& where, Pass pass, const std::map<int, TControl*>& items,
                std::vector<TTimerRecord>& timers)
        : fields_(fields), where_(where), pass_(pass), items_(items), timers_(timers)
    {
    }

    // A field that the file leaves out keeps the value its item was made with. This holds for the
    // other plain kinds below too, so a short hand-made file needs to name only what differs.
    void Field(const char* name, bool& value) override
    {
        if (const JsonValue* v = Plain(name)) {
            if (!v->Is(JsonValue::Kind::Bool)) Fault(texts::BadValue, What(name) + " is not true or false");
            value = v->Boolean();
        }
    }
    void Field(const char* name, int& value) override
    {
        if (const JsonValue* v = Plain(name)) value = static_cast<int>(Whole(*v, -Reach, Reach, What(name)));
    }
    void Field(const char* name, std::uint8_t& value) override
    {
        // Checked against 0 to 255 before the cast, as 256 would otherwise turn into 0 without
        // notice.
        if (const JsonValue* v = Plain(name)) value = static_cast<std::uint8_t>(Whole(*v, 0, 255, What(name)));
    }
    void Field(const char* name, Extended& value) override
    {
        if (const JsonValue* v = Plain(name)) value = Quantity(*v, What(name));
    }
    void Field(const char* name, TMatterial& value) override
    {
        const JsonValue* v = Plain(name);
        if (v == nullptr) return;
        if (!v->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, What(name) + " is not an object");
        const std::string where = What(name);
        // Filled on the side and assigned at the end, so a fault in one member never leaves the
        // item with half of a new substance. All four members are required; there are no defaults
        // here.
        TMatterial m;
        m.Code = static_cast<std::uint8_t>(Whole(Member(*v, "Code", JsonValue::Kind::Number, where), 0, 255, where + ".Code"));
        m.Phase = static_cast<std::uint8_t>(Whole(Member(*v, "Phase", JsonValue::Kind::Number, where), 0, 255, where + ".Phase"));
        const std::string colour = Text(Member(*v, "Color", JsonValue::Kind::String, where), where + ".Color");
        // Wants "0x" and six more characters that parse as hex. "0x00FF00" has 8 characters, and
        // its last six give 65280. The prefix is cut off because from_chars does not take it.
        const auto c = colour.size() == 8 && colour.starts_with("0x") ? WholeNumber(std::string_view(colour).substr(2), 16)
                                                                     : std::nullopt;
        if (!c) Fault(texts::BadValue, where + ".Color is not a colour: " + colour);
        m.Color = static_cast<TColor>(*c);
        m.Name = Text(Member(*v, "Name", JsonValue::Kind::String, where), where + ".Name");
        for (const auto& [key, unused] : v->Members())
            if (key != "Code" && key != "Phase" && key != "Color" && key != "Name")
                Fault(texts::BadValue, where + ": unknown \"" + key + "\"");
        value = m;
    }
    // The value follows from other fields and is not read, but its name is marked as known.
    // Without that, CheckKnown would refuse a file that carries it.
    void Shown(const char* name, bool) override { known_.insert(name); }
    void Link(const char* name, TControl*, const std::function<bool(TControl*)>& set) override
    {
        known_.insert(name);
        const JsonValue* v = fields_.Find(name);
        // A link that is missing from the file is left as the item was made, while an explicit
        // null goes on to set and clears it.
        if (pass_ != Pass::Links || v == nullptr) return;
        TControl* target = nullptr;
        if (!v->Is(JsonValue::Kind::Null)) {
            const long long id = Whole(*v, 0, std::numeric_limits<int>::max(), What(name));
            const auto it = items_.find(static_cast<int>(id));
            if (it == items_.end()) Fault(texts::BadLink, What(name) + " names item " + v->Text() + ", which is not there");
            target = it->second;
        }
        // The item itself decides through set whether the target is of a kind it can hold. The
        // reader knows only the id, so a false here is the one sign of a link to the wrong kind of
        // item.
        if (!set(target)) Fault(texts::BadLink, What(name) + " names an item of the wrong kind");
    }
    // Takes four forms: missing or null for no timer, false for the same, true for one that just
    // runs, and an object with the saved timing. Nothing is created here; the request is queued
    // for the second step.
    void Timer(const char* name, TTimer*& timer, const std::function<void()>& make) override
    {
        const JsonValue* v = Plain(name);
        if (v == nullptr || v->Is(JsonValue::Kind::Null)) return;
        if (v->Is(JsonValue::Kind::Bool)) {
            // A hand-made card may just say that the timer runs.
            if (v->Boolean()) Make(timer, make, std::nullopt, false, 0);
            return;
        }
        if (!v->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, What(name) + " is not a timer");
        const std::string where = What(name);
        // An idle timer's next tick may lie long past: its beat is what counts.
        const long long dueIn = Whole(Member(*v, "dueIn", JsonValue::Kind::Number, where), -1'000'000'000'000, 3'600'000,
                                      where + ".dueIn");
        const JsonValue& idle = Member(*v, "idle", JsonValue::Kind::Bool, where);
        const long long order = Whole(Member(*v, "order", JsonValue::Kind::Number, where), 0, 1'000'000, where + ".order");
        // Every timer of the laboratory ticks at least this often.
        if (dueIn > 1000) Fault(texts::BadValue, where + ".dueIn after more than a tick");
        Make(timer, make, dueIn, idle.Boolean(), order);
    }

    // Every key of the object must be a field of the class.
    void CheckKnown() const
    {
        // Works from the names gathered while the item was visited, so it must come after
        // VisitFields. Called before that, it would refuse every key. This is how a misspelt field
        // name is noticed instead of being dropped.
        for (const auto& [key, unused] : fields_.Members())
            if (!known_.contains(key)) Fault(texts::BadValue, where_ + ": unknown field \"" + key + "\"");
    }

private:
    // Notes the name in either pass but hands out the value only in the Plain pass. In the Links
    // pass the plain fields therefore look absent and stay as they are.
    const JsonValue* Plain(const char* name)
    {
        known_.insert(name);
        return pass_ == Pass::Plain ? fields_.Find(name) : nullptr;
    }
    std::string What(const char* name) const { return where_ + "." + name; }

    void Make(TTimer*& timer, const std::function<void()>& make, std::optional<long long> dueIn, bool idle, long long order)
    {
        // A timer the item already has is left alone, and nothing is queued for it. Making another
        // would overwrite the pointer.
        if (timer != nullptr) return;
        // Without a due time there is no saved order, so the place in the queue stands in: the
        // third record queued gets 2. Hand-made timers thus start in the order of the file.
        timers_.push_back({&timer, make, dueIn, idle, dueIn ? order : static_cast<long long>(timers_.size())});
    }

    const JsonValue& fields_;
    std::string where_;
    Pass pass_;
    const std::map<int, TControl*>& items_;
    std::vector<TTimerRecord>& timers_;
    // The field names the class has asked about so far, whether or not the file has them.
    std::set<std::string> known_;
};

// Returns the matching constant and not the text from the file. TSoundRecord keeps a bare pointer,
// and the text it was compared with is gone before the sound starts. A name that is neither of the
// two gives null.
const char* SoundFile(const std::string& name)
{
    for (const char* file : {PourSolidSound, PourLiquidSound})
        if (name == file) return file;
    return nullptr;
}

struct TSoundRecord {
    // The control's address, used as the key under which the sound is started.
    const void* Owner;
    const char* File;
    long long Order;
};

// Checks the document's frame: format, version, card, bench and the list.
void CheckFrame(const JsonValue& doc)
{
    // The format is checked before anything else, so that some other JSON file is called no bench
    // file instead of a damaged one.
    if (!doc.Is(JsonValue::Kind::Object)) Fault(texts::NotABenchFile, "not a JSON object");
    const JsonValue* format = doc.Find("format");
    if (format == nullptr || !format->Is(JsonValue::Kind::String) || format->Text() != FormatName)
        Fault(texts::NotABenchFile, "no \"format\": \"" + std::string(FormatName) + "\"");
    const long long version = Whole(Member(doc, "version", JsonValue::Kind::Number, "file"), 0, 1'000'000, "version");
    // Comes before the check for unknown members. A file of a later version may well hold members
    // unknown here, and the pupil should hear that it is too new, not that it is damaged.
    if (version > FormatVersion) Fault(texts::TooNew, "version " + std::to_string(version));
    if (version < 1) Fault(texts::Damaged, "version " + std::to_string(version));
    // The notebook and the recording count as known only from version 2 on; in a version 1 file
    // they are refused like any other stray member.
    for (const auto& [key, unused] : doc.Members())
        if (key != "format" && key != "version" && key != "card" && key != "bench" && key != "items" &&
            !(version >= 2 && (key == "notebook" || key == "recording")))
            Fault(texts::Damaged, "unknown \"" + key + "\"");
    // From here on "items" is known to be an array of at most MostItems elements. LoadBench relies
    // on that and uses the result of Find without testing it.
    const JsonValue& items = Member(doc, "items", JsonValue::Kind::Array, "file");
    if (items.Items().size() > MostItems) Fault(texts::TooLarge, std::to_string(items.Items().size()) + " items");
}

// Texts of the notebook and the recording may be long: a lesson's script.
constexpr std::size_t LongestScript = LargestFile;
constexpr std::size_t MostLines = 200'000;

// Differs from Quantity in that negative values are allowed, down to -LargestQuantity. strtod
// turns an overflow such as 1e999 into infinity, which isfinite refuses, and end shows whether the
// whole text was used.
double Real(const JsonValue& v, const std::string& what)
{
    if (!v.Is(JsonValue::Kind::Number)) Fault(texts::BadValue, what + " is not a number");
    char* end = nullptr;
    const double value = std::strtod(v.Text().c_str(), &end);
    if (end == v.Text().c_str() || *end != '\0' || !std::isfinite(value) || std::abs(value) > LargestQuantity)
        Fault(texts::BadValue, what + " out of range: " + v.Text());
    return value;
}

std::string LongText(const JsonValue& v, const std::string& what)
{
    if (!v.Is(JsonValue::Kind::String)) Fault(texts::BadValue, what + " is not a text");
    if (v.Text().size() > LongestScript) Fault(texts::BadValue, what + " is too long");
    return v.Text();
}

// The notebook and the recording of a version 2 file; nothing for a file without them.
std::optional<TNotebook::TSaved> ReadNotebook(const JsonValue& doc)
{
    const JsonValue* book = doc.Find("notebook");
    const JsonValue* recording = doc.Find("recording");
    // Either part alone is enough for a result. The part that is missing keeps the defaults of
    // TSaved.
    if (book == nullptr && recording == nullptr) return std::nullopt;
    TNotebook::TSaved saved;
    if (book != nullptr) {
        if (!book->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, "notebook is not an object");
        // Read before the lines and samples, because it is the upper limit for their times: with a
        // clock of 500, a line at 501 is refused.
        saved.Clock = Whole(Member(*book, "clock", JsonValue::Kind::Number, "notebook"), 0, 1'000'000'000'000, "notebook.clock");
        const auto& lines = Member(*book, "lines", JsonValue::Kind::Array, "notebook").Items();
        if (lines.size() > MostLines) Fault(texts::TooLarge, std::to_string(lines.size()) + " notebook lines");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string where = "notebook line " + std::to_string(i + 1);
            const JsonValue& record = lines[i];
            if (!record.Is(JsonValue::Kind::Object)) Fault(texts::BadValue, where + " is not an object");
            TNoteLine line;
            line.Time = Whole(Member(record, "time", JsonValue::Kind::Number, where), 0, saved.Clock, where + ".time");
            const auto kind = KindFromWord(Text(Member(record, "kind", JsonValue::Kind::String, where), where + ".kind"));
            if (!kind) Fault(texts::BadValue, where + ": an unknown kind");
            line.Kind = *kind;
            line.Item = Text(Member(record, "item", JsonValue::Kind::String, where), where + ".item");
            if (const JsonValue* v = record.Find("other")) line.Other = Text(*v, where + ".other");
            // The writer leaves a substance of 0 out, so a 0 given in the file and a missing
            // member lead to the same line.
            if (const auto v = OptionalWhole(record, "substance", 0, 7, where)) line.Substance = static_cast<std::uint8_t>(*v);
            if (const JsonValue* v = record.Find("amount")) line.Amount = Real(*v, where + ".amount");
            line.Text = Text(Member(record, "text", JsonValue::Kind::String, where), where + ".text");
            saved.Lines.push_back(std::move(line));
        }
        for (const JsonValue& tube : Member(*book, "samples", JsonValue::Kind::Array, "notebook").Items()) {
            if (!tube.Is(JsonValue::Kind::Object)) Fault(texts::BadValue, "notebook.samples holds a non-object");
            const std::string name = Text(Member(tube, "tube", JsonValue::Kind::String, "notebook.samples"), "notebook.samples.tube");
            const auto& points = Member(tube, "points", JsonValue::Kind::Array, "notebook.samples").Items();
            // The test for a repeated tube has to stand before the next statement, where
            // operator[] creates the entry. After it, contains would be true for every name.
            if (points.size() > TNotebook::MostSamples + 1 || saved.Samples.contains(name))
                Fault(texts::BadValue, "notebook.samples of " + name);
            std::vector<TTubeSample>& samples = saved.Samples[name];
            // Added together with the entry in Samples, once per tube. NotebookJson looks up each
            // name of this list in the map and needs the two to match.
            saved.TubeOrder.push_back(name);
            for (const JsonValue& p : points) {
                if (!p.Is(JsonValue::Kind::Array) || p.Items().size() != 4) Fault(texts::BadValue, "notebook.samples of " + name);
                // Each point is an array of four: a time no later than the clock, then three
                // values in the order in which they are stored.
                samples.push_back({Whole(p.Items()[0], 0, saved.Clock, "a sample's time"), Real(p.Items()[1], "a sample"),
                                   Real(p.Items()[2], "a sample"), Real(p.Items()[3], "a sample")});
            }
        }
        for (const JsonValue& pour : Member(*book, "pours", JsonValue::Kind::Array, "notebook").Items()) {
            if (!pour.Is(JsonValue::Kind::Object)) Fault(texts::BadValue, "notebook.pours holds a non-object");
            saved.PourFrom[Text(Member(pour, "item", JsonValue::Kind::String, "notebook.pours"), "notebook.pours.item")] =
                Real(Member(pour, "from", JsonValue::Kind::Number, "notebook.pours"), "notebook.pours.from");
        }
        for (const JsonValue& item : Member(*book, "dissolving", JsonValue::Kind::Array, "notebook").Items())
            saved.Dissolving.push_back(Text(item, "notebook.dissolving"));
        // The file may list the names in any order; the notebook is given them sorted.
        std::sort(saved.Dissolving.begin(), saved.Dissolving.end());
    }
    if (recording != nullptr) {
        if (!recording->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, "recording is not an object");
        const JsonValue* start = recording->Find("start");
        if (start != nullptr && !start->Is(JsonValue::Kind::Null)) saved.Start = LongText(*start, "recording.start");
        saved.Script = LongText(Member(*recording, "script", JsonValue::Kind::String, "recording"), "recording.script");
    }
    return saved;
}

// Every part of a card is optional. A file without one gives an empty card, and BenchText writes
// no "card" for that.
TCard ReadCard(const JsonValue& doc)
{
    TCard card;
    if (const JsonValue* c = doc.Find("card")) {
        if (!c->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, "card is not an object");
        if (const JsonValue* t = c->Find("title")) card.Title = Text(*t, "card.title");
        if (const JsonValue* t = c->Find("instruction")) card.Instruction = Text(*t, "card.instruction");
    }
    return card;
}

// The control's own properties; its size follows from its picture.
void ReadControl(const JsonValue& record, TControl& control, const std::string& where)
{
    // Properties missing from the record keep what the new control has. Position is set in one
    // call with the present width and height, so the sizes in the file have no effect.
    const auto left = OptionalWhole(record, "Left", -Reach, Reach, where);
    const auto top = OptionalWhole(record, "Top", -Reach, Reach, where);
    control.SetBounds(left ? static_cast<int>(*left) : control.Left(), top ? static_cast<int>(*top) : control.Top(),
                      control.Width(), control.Height());
    if (const JsonValue* v = record.Find("Visible")) {
        if (!v->Is(JsonValue::Kind::Bool)) Fault(texts::BadValue, where + ".Visible is not true or false");
        control.SetVisible(v->Boolean());
    }
    if (const JsonValue* v = record.Find("Hint")) control.SetHint(Text(*v, where + ".Hint"));
    if (const JsonValue* v = record.Find("ShowHint")) {
        if (!v->Is(JsonValue::Kind::Bool)) Fault(texts::BadValue, where + ".ShowHint is not true or false");
        control.SetShowHint(v->Boolean());
    }
}

// The picture exactly as it was, where the file has it.
void ReadPixels(const JsonValue& record, TControl& control, const std::string& where)
{
    if (const JsonValue* v = record.Find("buffer")) {
        auto* vessel = dynamic_cast<TLabVessel*>(&control);
        // A value that is not a string is passed on as text that cannot be decoded, so that it
        // ends in the same fault as a malformed picture.
        const auto runs = DecodeRuns(v->Is(JsonValue::Kind::String) ? v->Text() : std::string());
        // The order of the tests matters: each pointer and optional is tested before it is used
        // further on. Undrawn pixels are refused here, which is what allows the loop below to
        // dereference every entry.
        if (vessel == nullptr || !vessel->Buffer || !runs || runs->Width != vessel->Buffer->Width() ||
            runs->Height != vessel->Buffer->Height() ||
            std::find(runs->Pixels.begin(), runs->Pixels.end(), std::nullopt) != runs->Pixels.end())
            Fault(texts::BadValue, where + ".buffer does not fit the item");
        // The runs are stored row after row, so the pixel at x = 3, y = 2 of a picture 10 wide is
        // entry 2 * 10 + 3 = 23.
        for (int y = 0; y < runs->Height; ++y)
            for (int x = 0; x < runs->Width; ++x)
                vessel->Buffer->SetPixel(x, y, *runs->Pixels[static_cast<std::size_t>(y) * runs->Width + x]);
    }
    if (const JsonValue* v = record.Find("surface")) {
        auto* graphic = dynamic_cast<TGraphicControl*>(&control);
        const std::string text = v->Is(JsonValue::Kind::String) ? v->Text() : std::string();
        const auto runs = DecodeRuns(text);
        TGraphicControl::TSurfaceCopy copy;
        if (runs) {
            copy.Width = runs->Width;
            copy.Height = runs->Height;
            for (const auto& p : runs->Pixels) {
                // The white is only a filler that keeps Pixels and Drawn the same length; the 0 in
                // Drawn is what marks the pixel as undrawn.
                copy.Pixels.push_back(p.value_or(clWhite));
                copy.Drawn.push_back(p ? 1 : 0);
            }
        }
        // RestoreSurface is reached only for a graphic control with decoded runs, and its own
        // refusal counts as a fault too.
        if (graphic == nullptr || !runs || !graphic->RestoreSurface(copy))
            Fault(texts::BadValue, where + ".surface does not fit the item");
    }
}

// Two items work together only when each names the other; a strip stands in
// a tube that names it, whatever else the tube does.
void CheckLinksReturned(const std::vector<std::pair<int, TControl*>>& items)
{
    for (const auto& [id, control] : items) {
        const std::string where = "item " + std::to_string(id);
        const auto* item = dynamic_cast<const TLabItem*>(control);
        if (item == nullptr) continue;
        if (const TLabItem* partner = item->Partner) {
            const auto* tube = dynamic_cast<const TTube*>(partner);
            // A strip names its tube as Partner, but the tube names the strip as Paper and may
            // have another Partner. Strip 4 with Partner 7 passes when tube 7 has Paper 4 and
            // Partner 2. Item 2 must then name 7 in turn.
            if (partner->Partner.get() != item && !(tube != nullptr && tube->Paper.get() == item))
                Fault(texts::BadLink, where + ": its Partner does not name it back");
        }
        // The same bond seen from the tube: the strip it holds must have this very tube as its
        // Partner, or the two would disagree about where the strip is.
        if (const auto* tube = dynamic_cast<const TTube*>(item); tube != nullptr && tube->Paper != nullptr)
            if (tube->Paper->Partner.get() != tube) Fault(texts::BadLink, where + ": its Paper does not name it back");
    }
}

} // namespace

namespace {

// The file's document, its frame checked.
JsonValue ParseBenchFile(std::string_view text)
{
    // Measured before parsing, so an oversized file costs no parsing time or memory.
    if (text.size() > LargestFile) Fault(texts::TooLarge, std::to_string(text.size()) + " bytes");
    // Some editors put a UTF-8 byte order mark in front of a text. It is not part of the JSON and
    // would make the parser fail on its first character.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto [parsed, error] = ParseJson(text);
    if (!parsed) {
        // Recognises this error by its exact wording. If the message changes in the parser, it has
        // to change here as well, or such files are reported as damaged instead of as not being
        // text.
        const bool utf8 = error.What == "text that is not UTF-8";
        Fault(utf8 ? texts::NotText : texts::Damaged, "line " + std::to_string(error.Line) + ": " + error.What);
    }
    CheckFrame(*parsed);
    // Moved explicitly, since returning a part of the parser's result would otherwise copy the
    // whole document.
    return std::move(*parsed);
}

} // namespace

// Looks into a file for its recording without touching any bench. The frame, notebook and
// recording are checked, but the single items are not, so a file accepted here can still fail in
// LoadBench. No recording and a script without actions both give an empty optional, which is not
// an error.
std::variant<std::optional<TRecording>, TLoadError> RecordingOf(std::string_view text)
{
    try {
        const std::optional<TNotebook::TSaved> saved = ReadNotebook(ParseBenchFile(text));
        if (!saved || !HasActions(saved->Script)) return std::optional<TRecording>{};
        return std::optional<TRecording>{TRecording{saved->Start, saved->Script}};
    } catch (const TFault& fault) {
        return TLoadError{Format(fault.Message, fault.Detail), fault.Detail};
    }
}

// Whatever can be checked without items is checked before ReplaceBench is called; faults in single
// items are thrown from inside its first step and pass out through it to the catch below. Only
// TFault is caught, so other exceptions reach the caller.
std::variant<TLoaded, TLoadError> LoadBench(TSolubilityForm& form, std::string_view text)
{
    try {
        // Has to live until the function ends: the records and the field readers refer into it and
        // copy nothing.
        const JsonValue doc = ParseBenchFile(text);
        TLoaded loaded{ReadCard(doc), {}, std::nullopt};
        // Read this early so that a faulty notebook is refused before the bench is replaced. It is
        // applied only at the very end.
        std::optional<TNotebook::TSaved> notebook = ReadNotebook(doc);
        std::vector<std::pair<TControl*, int>> shortNumbers;
        const JsonValue* benchRecord = doc.Find("bench");
        long long scrollX = 0;
        long long scrollY = 0;
        if (benchRecord != nullptr) {
            if (!benchRecord->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, "bench is not an object");
            scrollX = OptionalWhole(*benchRecord, "scrollX", 0, Reach, "bench").value_or(0);
            scrollY = OptionalWhole(*benchRecord, "scrollY", 0, Reach, "bench").value_or(0);
        }
        const std::vector<JsonValue>& records = doc.Find("items")->Items();

        // Declared outside the two steps because the first fills these lists and the second works
        // them off.
        std::vector<TSoundRecord> sounds;
        std::vector<TTimerRecord> timers;
        form.ReplaceBench(
            [&](TScrollBox& bench) {
                bench.SetScrollPosition(static_cast<int>(scrollX), static_cast<int>(scrollY));
                std::map<int, TControl*> items;
                int bins = 0;
                for (std::size_t i = 0; i < records.size(); ++i) {
                    const JsonValue& record = records[i];
                    const std::string where = "item " + std::to_string(i + 1);
                    if (!record.Is(JsonValue::Kind::Object)) Fault(texts::Damaged, where + " is not an object");
                    const int id = static_cast<int>(
                        Whole(Member(record, "id", JsonValue::Kind::Number, where), 0, std::numeric_limits<int>::max(), where + ".id"));
                    // Ids need not be in sequence, but each may occur once. A repeated one would
                    // replace the earlier item in the map and send links to the wrong control.
                    if (items.contains(id)) Fault(texts::Damaged, where + ": id " + std::to_string(id) + " twice");
                    const std::string className = Text(Member(record, "class", JsonValue::Kind::String, where), where + ".class");
                    for (const auto& [key, unused] : record.Members()) {
                        static const std::set<std::string> keys{"id", "class", "Left", "Top", "Width", "Height", "Visible",
                                                                "Hint", "ShowHint", "fields", "sound", "surface", "buffer",
                                                                "short"};
                        if (!keys.contains(key)) Fault(texts::BadValue, where + ": unknown \"" + key + "\"");
                    }
                    TControl* control = TSolubilityForm::MakeItem(className, bench);
                    if (control == nullptr) Fault(texts::UnknownItem, className);
                    // The counter goes up only for waste bins, as the second condition is not
                    // evaluated for other items. The first makes it 1 and passes; a second makes
                    // it 2 and is refused. A bench without one is accepted.
                    if (dynamic_cast<TWastesBox*>(control) != nullptr && ++bins > 1) Fault(texts::Damaged, "two waste bins");
                    items[id] = control;
                    // Added once for every record, so loaded.Items[i] belongs to records[i]. The
                    // loops further down depend on this shared index.
                    loaded.Items.emplace_back(id, control);
                    ReadControl(record, *control, where);
                    // Only noted here. The numbers are adopted in the second step, before other
                    // items are given names.
                    if (const auto n = OptionalWhole(record, "short", 0, std::numeric_limits<int>::max(), where))
                        shortNumbers.emplace_back(control, static_cast<int>(*n));
                    auto* inspectable = dynamic_cast<TInspectable*>(control);
                    if (const JsonValue* fields = record.Find("fields"); fields != nullptr && inspectable != nullptr) {
                        if (!fields->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, where + ".fields is not an object");
                        FieldReader reader(*fields, where, FieldReader::Pass::Plain, items, timers);
                        inspectable->VisitFields(reader);
                        reader.CheckKnown();
                        // Asked after the plain fields are written, because it judges them
                        // together, and before links exist, so it cannot depend on those.
                        if (const char* problem = inspectable->FieldsProblem()) Fault(texts::BadValue, where + ": " + problem);
                    }
                    if (const JsonValue* sound = record.Find("sound")) {
                        if (!sound->Is(JsonValue::Kind::Object)) Fault(texts::BadValue, where + ".sound is not an object");
                        const char* file = SoundFile(Text(Member(*sound, "file", JsonValue::Kind::String, where), where + ".sound.file"));
                        if (file == nullptr) Fault(texts::BadValue, where + ".sound.file is not a pouring sound");
                        sounds.push_back({control, file, Whole(Member(*sound, "order", JsonValue::Kind::Number, where), 0,
                                                              1'000'000, where + ".sound.order")});
                    }
                }
                // A second round over the same records, now that every id has its control. The
                // first item can name the fifth only from here on.
                for (std::size_t i = 0; i < records.size(); ++i) {
                    const JsonValue* fields = records[i].Find("fields");
                    auto* inspectable = dynamic_cast<TInspectable*>(loaded.Items[i].second);
                    if (fields == nullptr || inspectable == nullptr) continue;
                    FieldReader reader(*fields, "item " + std::to_string(i + 1), FieldReader::Pass::Links, items, timers);
                    inspectable->VisitFields(reader);
                }
                // Needs all links to be set, since an item's partner may have got its own link
                // last.
                CheckLinksReturned(loaded.Items);
                // Runs after the links and before the pixels. FieldsLoaded may load a picture, as
                // TReagentContainer does, and the stored pixels have to go in after that to have
                // the last word.
                for (const auto& [id, control] : loaded.Items) {
                    if (auto* inspectable = dynamic_cast<TInspectable*>(control)) inspectable->FieldsLoaded();
                    // No hand holds anything in a bench just opened (a file
                    // saved in the middle of a move says otherwise).
                    if (auto* movable = dynamic_cast<TLabControl*>(control)) movable->Moving = false;
                }
                for (std::size_t i = 0; i < records.size(); ++i)
                    ReadPixels(records[i], *loaded.Items[i].second, "item " + std::to_string(i + 1));
                // Success is the only way to get here, as every failure leaves by an exception.
                return true;
            },
            [&] {
                // Simultaneous ticks fire in the order the timers were made.
                std::stable_sort(timers.begin(), timers.end(),
                                 [](const TTimerRecord& a, const TTimerRecord& b) { return a.Order < b.Order; });
                // Made one after another in sorted order. With orders 5, 2, 5 the 2 comes first,
                // and the two fives keep the order of the file because the sort is stable.
                for (const TTimerRecord& t : timers) {
                    t.Make();
                    // Without it ("No more Timers") the item goes on as it would.
                    if (*t.Slot != nullptr && t.DueIn) (*t.Slot)->Resume(*t.DueIn, t.Idle);
                }
                // Sorted by their saved number for the same reason as the timers: the sequence in
                // which they start is part of what was saved.
                std::stable_sort(sounds.begin(), sounds.end(),
                                 [](const TSoundRecord& a, const TSoundRecord& b) { return a.Order < b.Order; });
                for (const TSoundRecord& s : sounds) StartPourSound(s.Owner, s.File);
                // The names the items had, before the others are named.
                for (const auto& [control, number] : shortNumbers) form.ShortNames.Adopt(*control, number);
            });
        // A recording from now on starts at this bench; a notebook in the
        // file goes on where it was, its recording with it.
        form.Notebook.SetScriptStart(BenchText(form, {}, {}, false));
        if (notebook) {
            // Start and Script are copied here, before the next line moves the notebook away. The
            // other way round they would be read from a moved-from object.
            if (HasActions(notebook->Script)) loaded.Recording = TRecording{notebook->Start, notebook->Script};
            form.Notebook.Restore(std::move(*notebook));
        }
        return loaded;
    } catch (const TFault& fault) {
        // The detail is given twice, once inside the message for the pupil and once by itself, as
        // some patterns may have no place for it.
        return TLoadError{Format(fault.Message, fault.Detail), fault.Detail};
    }
}

} // namespace document
