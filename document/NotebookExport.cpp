/*
 * Turns the notebook into bytes, as CSV, as one HTML page or as a single graph picture, and reads
 * CSV back into fields. ExportNotebook picks the format and takes lines, samples and clock from
 * the form's notebook. The small helpers each put one value into its target form, so quoting and
 * escaping happen at the moment text is appended. Pictures go through EncodePng, and for the page
 * also through Base64 into the img tag. Nothing is kept between calls.
 */
#include "document/NotebookExport.h"

#include "app/NotebookGraph.h"
#include "app/NotebookTexts.h"
#include "app/SolubilityForm.h"
#include "document/Png.h"

#include <cstdio>

namespace document {

namespace {

// Quotes only where a plain field would be misread: a"b,c becomes "a""b,c", while a plain word or
// an empty text passes unchanged.
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// snprintf takes its decimal separator from the C locale, so the point in the CSV depends on
// LC_NUMERIC being "C". Output is cut at 63 characters.
std::string Decimal(double value, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A kind without a table entry gives an empty column, so the row keeps its number of fields.
std::string_view KindColumn(TNoteKind kind)
{
    for (const auto& k : notebook_texts::Kinds)
        if (k.Kind == kind) return k.Column;
    return {};
}

// As KindColumn: a code that is not in the table leaves the substance field empty.
std::string_view SubstanceName(std::uint8_t code)
{
    for (const auto& s : notebook_texts::Substances)
        if (s.Code == code) return s.Nominative;
    return {};
}

// Used for element text and for the alt attribute, hence the double quote. An apostrophe passes
// through, so attributes filled from here must stand in double quotes.
std::string HtmlText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Three bytes make 24 bits, written as four digits of 6 bits. A short last group is filled with
// zero bits, and n bytes give n + 1 digits before the padding: the single byte 0x4D gives v =
// 0x4D0000, digits 19 and 16, so "TQ==".
std::string Base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The picture must not be empty, since EncodePng needs a positive width and height.
std::string PngImage(const TBitmap& picture, std::string_view alt)
{
    const std::string png = EncodePng(picture.Width(), picture.Height(), picture.Pixels());
    return "<img src=\"data:image/png;base64," + Base64(png) + "\" width=\"" + std::to_string(picture.Width()) +
           "\" height=\"" + std::to_string(picture.Height()) + "\" alt=\"" + HtmlText(alt) + "\">";
}

} // namespace

std::string NotebookCsv(const std::vector<TNoteLine>& lines)
{
    std::string out = "\xEF\xBB\xBF";
    const auto row = [&out](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) out += ',';
            out += CsvField(fields[i]);
        }
        out += "\r\n";
    };
    row(std::vector<std::string>(std::begin(notebook_texts::CsvHeading), std::end(notebook_texts::CsvHeading)));
    for (const TNoteLine& line : lines) {
        // Time is in milliseconds: 83400 gives "83.4" in the seconds column. An absent amount
        // leaves its field empty, while an amount of zero is written as "0.000". The order here
        // must match CsvHeading.
        row({ClockText(line.Time), Decimal(static_cast<double>(line.Time) / 1000, "%.1f"), line.Item,
             std::string(KindColumn(line.Kind)), line.Other, std::string(SubstanceName(line.Substance)),
             line.Amount ? Decimal(*line.Amount, "%.3f") : std::string(), line.Text});
    }
    return out;
}

std::string TubeGraphPng(const std::vector<TTubeSample>& samples, std::int64_t until, int width, int height)
{
    TBitmap graph;
    DrawTubeGraph(graph, samples, until, width, height);
    return EncodePng(graph.Width(), graph.Height(), graph.Pixels());
}

// The Page texts go into elements as they are and must already be valid markup; note lines and
// tube names come from the notebook and pass through HtmlText.
std::string NotebookHtml(const TNotebook& notebook, const TBitmap& bench)
{
    using namespace notebook_texts;
    std::string out = "<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    out += PageTitle;
    out += "</title>\n<style>\n"
           "body { font-family: sans-serif; margin: 2em; color: #000; background: #fff; }\n"
           "table { border-collapse: collapse; }\n"
           "td, th { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }\n"
           "td.time { font-variant-numeric: tabular-nums; white-space: nowrap; }\n"
           "figure { display: inline-block; margin: 0 1em 1em 0; break-inside: avoid; }\n"
           "img { image-rendering: pixelated; }\n"
           "@media print { body { margin: 0; } h2 { break-after: avoid; } }\n"
           "</style>\n</head>\n<body>\n<h1>";
    out += PageTitle;
    out += "</h1>\n<h2>";
    out += PageEvents;
    out += "</h2>\n<table>\n<thead><tr><th>";
    out += PageTime;
    out += "</th><th>";
    out += PageWhat;
    out += "</th></tr></thead>\n<tbody>\n";
    for (const TNoteLine& line : notebook.Lines())
        out += "<tr><td class=\"time\">" + ClockText(line.Time) + "</td><td>" + HtmlText(line.Text) + "</td></tr>\n";
    out += "</tbody>\n</table>\n";
    const std::vector<std::string> tubes = notebook.Tubes();
    if (!tubes.empty()) {
        out += "<h2>";
        out += PageGraphs;
        out += "</h2>\n";
        for (const std::string& tube : tubes) {
            TBitmap graph;
            // Each graph is drawn up to the notebook's clock, not to the tube's own last sample.
            DrawTubeGraph(graph, notebook.SamplesOf(tube), notebook.Clock());
            out += "<figure>" + PngImage(graph, tube) + "<figcaption>" + HtmlText(tube) + "</figcaption></figure>\n";
        }
    }
    if (!bench.Empty()) {
        out += "<h2>";
        out += PageBench;
        out += "</h2>\n<p>" + PngImage(bench, PageBench) + "</p>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string ExportNotebook(TNotebookExport what, TSolubilityForm& form, std::string_view tube)
{
    const TNotebook& book = form.Notebook;
    switch (what) {
    case TNotebookExport::Csv: return NotebookCsv(book.Lines());
    case TNotebookExport::Html:
        // Update comes before Image, so that the page shows the bench as it is now. This export
        // needs a ScrollBox; the other two use the notebook alone.
        form.ScrollBox->Update();
        return NotebookHtml(book, form.ScrollBox->Image());
    case TNotebookExport::Png: return TubeGraphPng(book.SamplesOf(tube), book.Clock(), GraphWidth, GraphHeight);
    }
    return {};
}

// Reads character by character with one state, inside or outside quotes. Commas and line ends
// count only outside: a,"b ""c""" gives the fields a and b "c". A blank line gives a record with
// one empty field.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool any = false; // something of the current record read
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one and both characters are consumed; a
            // single quote closes the quoted part.
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else quoted = false;
            continue;
        }
        any = true;
        if (c == '"') quoted = true;
        else if (c == ',') record.push_back(std::exchange(field, {}));
        else if (c == '\r' || c == '\n') {
            // CRLF counts as one line end, otherwise each row of an export would be followed by an
            // extra record. A lone CR or LF ends a record too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            record.push_back(std::exchange(field, {}));
            records.push_back(std::exchange(record, {}));
            any = false;
        } else field += c;
    }
    // Keeps a last record that has no line end: "a," gives a and an empty field. After a final
    // line end nothing has been read, so no empty record is added.
    if (any || quoted) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace document
