// HTML scanner throughput on a generated 1 MB page of paragraphs, links,
// pictures and comments, in ordinary lines and as one long line.
#include <benchmark/benchmark.h>

#include <string>

#include "data/HTMLParser.h"

namespace {

// One mebibyte, 1,048,576 bytes. The loop stops once the page reaches this size, so the page
// overshoots it by up to one block plus the closing tags.
constexpr size_t kPageBytes = size_t{1} << 20;

// Built once on first use and shared by both benchmarks, so generating the page stays out of their
// timing.
const std::string& Page() {
    static const std::string page = [] {
        std::string s =
            "<html><head><title>Benchmark page</title>\n"
            "<meta name=\"description\" content=\"A generated page\">\n</head><body>\n";
        for (size_t i = 0; s.size() < kPageBytes; ++i) {
            // The block number makes every paragraph, link and picture name differ.
            std::string n = std::to_string(i);
            s += "<p class=\"text\">Paragraph " + n +
                 " with some ordinary words, <b>bold</b> and <i>italic</i> text.</p>\n"
                 "<a href=\"http://example.org/pages/page" +
                 n + ".htm\">page " + n +
                 "</a> "
                 "<a href=\"files/archive" +
                 n +
                 ".zip\">archive</a> "
                 "<img src=\"images/pic" +
                 n +
                 ".gif\" width=\"32\" height=\"32\">\n"
                 "<!-- note " +
                 n + " -->\n";
        }
        s += "</body></html>\n";
        return s;
    }();
    return page;
}

void Scan(benchmark::State& state, const std::string& text) {
    vz::THTMLParser parser;
    // The text is set once, and each iteration runs Execute over all of it again, so bytes
    // processed count the whole text per iteration.
    parser.SetText(text);
    for (auto _ : state) {
        parser.Execute();
        benchmark::DoNotOptimize(parser.Parsed().Hyperlinks.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_HtmlScanPage(benchmark::State& state) {
    Scan(state, Page());
}
BENCHMARK(BM_HtmlScanPage)->Unit(benchmark::kMillisecond);

void BM_HtmlScanOneLine(benchmark::State& state) {
    std::string line = Page();
    // Turning newlines into spaces keeps the length, so both byte rates cover the same count.
    for (char& c : line)
        if (c == '\n') c = ' ';
    Scan(state, line);
}
BENCHMARK(BM_HtmlScanOneLine)->Unit(benchmark::kMillisecond);

}  // namespace
