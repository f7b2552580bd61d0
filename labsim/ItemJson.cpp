/*
 * Builds the JSON object of one control by letting the control describe itself: a collector visits
 * its fields and turns each into a name and a finished piece of JSON text. ItemJson writes the
 * common properties first and these pieces after them. Links are printed as script names, so the
 * name table is handed through to the collector.
 */
#include "labsim/ItemJson.h"

#include "items/Inspect.h"
#include "items/Matter.h"
#include "document/JsonWriter.h"

#include <utility>
#include <vector>

namespace labsim {

using namespace document;

namespace {

// Collects the fields in the order the class lists them.
class FieldCollector : public TFieldVisitor {
public:
    explicit FieldCollector(const ItemNames& names) : names_(names) {}

    void Field(const char* name, bool& value) override { Shown(name, value); }
    void Field(const char* name, int& value) override { Add(name, std::to_string(value)); }
    void Field(const char* name, std::uint8_t& value) override { Add(name, std::to_string(value)); }
    void Field(const char* name, Extended& value) override { Add(name, JsonExtended(value)); }
    void Shown(const char* name, bool value) override { Add(name, value ? "true" : "false"); }
    void Field(const char* name, TMatterial& value) override
    {
        Add(name, JsonObject()
                      .Number("Code", static_cast<long long>(value.Code))
                      .Number("Phase", static_cast<long long>(value.Phase))
                      .Raw("Color", JsonColour(value.Color))
                      .String("Name", value.Name)
                      .Text());
    }
    // A link prints as null both when it is empty and when its target has no script name. The
    // callback is left alone, since printing changes nothing.
    void Link(const char* name, TControl* value, const std::function<bool(TControl*)>&) override
    {
        const auto target = value == nullptr ? std::nullopt : names_.NameOf(value);
        Add(name, target ? JsonString(*target) : "null");
    }
    // An owned timer shows whether it exists now.
    void Timer(const char* name, TTimer*& timer, const std::function<void()>&) override { Shown(name, timer != nullptr); }

    // The second half of each pair is JSON text already, strings quoted, so it must be written
    // with Raw and not String.
    std::vector<std::pair<std::string, std::string>> Fields;

private:
    void Add(const char* name, std::string json) { Fields.emplace_back(name, std::move(json)); }
    const ItemNames& names_;
};

} // namespace

std::string ItemJson(const TControl& control, const ItemNames& names)
{
    FieldCollector fields(names);
    // A control that is not inspectable adds no fields and still prints its common properties,
    // with a null Partner.
    if (const auto* inspectable = dynamic_cast<const TInspectable*>(&control)) inspectable->InspectFields(fields);

    JsonObject item;
    const auto name = names.NameOf(&control);
    if (name) item.String("id", *name);
    else item.Null("id");
    item.String("class", control.ClassName())
        .Number("Left", control.Left())
        .Number("Top", control.Top())
        .Number("Width", control.Width())
        .Number("Height", control.Height())
        .Bool("Visible", control.Visible())
        .String("Hint", control.Hint())
        .Bool("ShowHint", control.ShowHint());
    // Every item shows its partner here, also a class without one.
    std::string partner = "null";
    for (const auto& [key, json] : fields.Fields) {
        if (key == "Partner") partner = json;
    }
    item.Raw("Partner", partner);
    // Partner was written above; skipping it here keeps the key from appearing twice in the
    // object.
    for (const auto& [key, json] : fields.Fields) {
        if (key != "Partner") item.Raw(key, json);
    }
    return item.Text();
}

} // namespace labsim
