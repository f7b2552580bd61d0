// The lab notebook written out: CSV for spreadsheets, a printable HTML page
// with the graphs and the bench, and a tube's graph as PNG.
//
// CSV: UTF-8 with a byte order mark (Excel takes the Greek as UTF-8 only
// with it; LibreOffice and scripts read it either way), comma-separated,
// CRLF line ends, fields quoted as RFC 4180 says (a field with a comma, a
// quote or a line end is quoted, its quotes doubled). Columns: χρόνος
// (mm:ss), δευτερόλεπτα (decimal point), αντικείμενο, συμβάν, άλλο
// αντικείμενο, ουσία, ml (decimal point, empty when none), κείμενο (the
// line as the notebook shows it, decimal comma).
#pragma once

#include "app/Notebook.h"
#include "platform/Graphics.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TSolubilityForm;

namespace document {

std::string NotebookCsv(const std::vector<TNoteLine>& lines);

// A tube's graph (app/NotebookGraph.h) as PNG bytes.
std::string TubeGraphPng(const std::vector<TTubeSample>& samples, std::int64_t until, int width, int height);

// The printable page: every line, each tube's graph and the bench as it is
// (bench: the composed bench image; an empty bitmap leaves the picture out).
// Pictures are embedded as PNG data: the page is one file.
std::string NotebookHtml(const TNotebook& notebook, const TBitmap& bench);

// The three exports a host offers, as bytes: the lines as CSV, the
// printable page with the bench as it is now, or the named tube's graph as a
// GraphWidth x GraphHeight PNG.
enum class TNotebookExport { Csv, Html, Png };
std::string ExportNotebook(TNotebookExport what, TSolubilityForm& form, std::string_view tube);

// RFC 4180 records of CSV text (a leading byte order mark skipped); for
// tests and for hosts that read an export back.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text);

} // namespace document
