// The XML tree against pugixml on the same generated 20 MB document: parse
// and serialise throughput, and the peak memory a parse takes (allocated
// bytes, as the allocator hands them out, per byte of the file). Also a
// document a million levels deep.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "data/XmlDocument.h"

#ifdef VZ_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

// The generator stops only once the text has reached this size, so the document ends a little past
// 20,971,520 bytes: at most one item line plus the closing tags.
constexpr size_t kDocumentBytes = size_t{20} << 20;
// Every 40th item closes the open group and starts the next. Item 0 opens g0 with nothing to
// close; item 40 closes g0 and opens g1.
constexpr size_t kItemsPerGroup = 40;
// Each level costs 3 bytes to open and 4 to close, so the deep document is 7,000,000 bytes.
constexpr size_t kDeepLevels = 1'000'000;

// While a peak is measured every allocation is counted (as the allocator
// hands it out); otherwise counting stays off so throughput is not skewed.
bool counting = false;
// Counted by malloc_usable_size, so these can exceed the bytes requested. PeakPerByte resets both
// before each measured run.
int64_t liveBytes = 0;
int64_t peakBytes = 0;

void* CountedAlloc(size_t n) {
    // A zero-byte request is raised to 1, so it still gets a distinct non-null pointer, as
    // operator new must return.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (counting && p) {
        liveBytes += static_cast<int64_t>(malloc_usable_size(p));
        peakBytes = std::max(peakBytes, liveBytes);
    }
    return p;
}

void CountedFree(void* p) {
    // Subtracts the usable size of the block being freed, the same figure CountedAlloc added for
    // it when counting was on at both ends.
    if (counting && p) liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

// Peak bytes above the start, per byte of the document, for one run of f.
template <typename F>
double PeakPerByte(size_t documentBytes, F&& f) {
    // The peak is measured from zero at this point, so it is the growth above whatever was live
    // before. Example: a 30 MB peak on a 20 MB document gives 1.5.
    liveBytes = peakBytes = 0;
    counting = true;
    // Whatever f allocates locally is destroyed before it returns, while counting is still on, so
    // those frees lower liveBytes without changing the peak.
    f();
    counting = false;
    return static_cast<double>(peakBytes) / static_cast<double>(documentBytes);
}

// Many small elements with attributes and text, in groups, indented as a
// hand-written file would be.
const std::string& Document() {
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\"?>\r\n<catalog version=\"2\">\r\n";
        // The size is checked before each item, not after, which is why the output overshoots
        // kDocumentBytes.
        for (size_t item = 0; s.size() < kDocumentBytes; ++item) {
            if (item % kItemsPerGroup == 0) {
                if (item) s += "  </group>\r\n";
                s += "  <group name=\"g" + std::to_string(item / kItemsPerGroup) + "\">\r\n";
            }
            std::string n = std::to_string(item);
            // Item 100 gives id="100", price="3.50" (100 % 97 = 3) and the text "Title number
            // 100".
            s += "    <item id=\"" + n + "\" kind=\"book\" price=\"" + std::to_string(item % 97) +
                 ".50\">Title number " + n + "</item>\r\n";
        }
        // Closes the last group, which always exists because item 0 opens g0.
        s += "  </group>\r\n</catalog>";
        return s;
    }();
    return doc;
}

const std::string& DeepDocument() {
    static const std::string doc = [] {
        std::string s;
        for (size_t i = 0; i < kDeepLevels; ++i) s += "<a>";
        for (size_t i = 0; i < kDeepLevels; ++i) s += "</a>";
        return s;
    }();
    return doc;
}

void BM_ParseXml(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        vz::TXmlDocument tree;
        std::string error = tree.ParseXml(doc);
        if (!error.empty()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.ChildCount());
    }
    // Throughput is counted in bytes of the input document.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);

void BM_SerialiseXml(benchmark::State& state) {
    vz::TXmlDocument tree;
    // The tree is parsed once outside the loop, so only XmlText is timed.
    tree.ParseXml(Document());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = tree.XmlText();
        // Keeps the length from the last pass; the same tree gives the same text every time.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerialiseXml)->Unit(benchmark::kMillisecond);

// Peak while loading: the file's bytes read into memory, then the tree.
void BM_ParseXmlPeakMemory(benchmark::State& state) {
    const std::string& doc = Document();
    double perByte = 0;
    for (auto _ : state) {
        perByte = PeakPerByte(doc.size(), [&] {
            // The copy is made inside the counted run, so the peak includes the file's bytes held
            // in memory next to the tree.
            std::string source = doc;
            vz::TXmlDocument tree;
            tree.ParseXml(source);
            benchmark::DoNotOptimize(tree.ChildCount());
        });
    }
    state.counters["peak_bytes_per_file_byte"] = perByte;
}
// The counter reports the last of the two runs.
BENCHMARK(BM_ParseXmlPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeepXml(benchmark::State& state) {
    const std::string& doc = DeepDocument();
    for (auto _ : state) {
        vz::TXmlDocument tree;
        if (!tree.ParseXml(doc).empty()) state.SkipWithError("parse failed");
        // Serialising the deep tree too means both directions must handle a million levels.
        std::string text = tree.XmlText();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_DeepXml)->Unit(benchmark::kMillisecond);

#ifdef VZ_HAVE_PUGIXML

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

void BM_ParsePugixml(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        pugi::xml_document tree;
        if (!tree.load_buffer(doc.data(), doc.size())) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(tree.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParsePugixml)->Unit(benchmark::kMillisecond);

void BM_SerialisePugixml(benchmark::State& state) {
    pugi::xml_document tree;
    tree.load_buffer(Document().data(), Document().size());
    size_t bytes = 0;
    for (auto _ : state) {
        StringWriter out;
        // Two-space indent and no declaration.
        tree.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
        bytes = out.text.size();
        benchmark::DoNotOptimize(out.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerialisePugixml)->Unit(benchmark::kMillisecond);

void BM_ParsePugixmlPeakMemory(benchmark::State& state) {
    const std::string& doc = Document();
    // pugixml allocates through these functions instead of operator new, so they are routed to the
    // same counters. The source copy still goes through operator new.
    pugi::set_memory_management_functions(CountedAlloc, CountedFree);
    double perByte = 0;
    for (auto _ : state) {
        perByte = PeakPerByte(doc.size(), [&] {
            std::string source = doc;
            pugi::xml_document tree;
            tree.load_buffer(source.data(), source.size());
            benchmark::DoNotOptimize(tree.first_child());
        });
    }
    state.counters["peak_bytes_per_file_byte"] = perByte;
}
BENCHMARK(BM_ParsePugixmlPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

#endif

}  // namespace

// Replaces the global allocator for the whole program, so every allocation through operator new is
// counted while counting is on. A null result becomes std::bad_alloc.
void* operator new(size_t n) {
    void* p = CountedAlloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
// The size argument is ignored; CountedFree looks up the usable size itself.
void operator delete(void* p, size_t) noexcept {
    CountedFree(p);
}
