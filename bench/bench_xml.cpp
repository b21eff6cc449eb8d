// The XML tree against pugixml on the same generated 20 MB document: parse
// and serialise throughput, and the peak memory a parse takes (allocated
// bytes, as the allocator hands them out, per byte of the file). Also a
// document a million levels deep.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "data/XmlDocument.h"

#ifdef VZ_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

constexpr size_t kDocumentBytes = size_t{20} << 20;
constexpr size_t kItemsPerGroup = 40;
constexpr size_t kDeepLevels = 1'000'000;

// Every allocation of the program is counted so a benchmark can read the
// peak of live bytes while it parses.
std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void Counted(void* p) {
    if (!p) return;
    size_t now = liveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

void* CountedAlloc(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    Counted(p);
    return p;
}

void CountedFree(void* p) {
    if (!p) return;
    liveBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void ResetPeak() { peakBytes.store(liveBytes.load()); }

// Many small elements with attributes and text, in groups, indented as a
// hand-written file would be.
const std::string& Document() {
    static const std::string doc = [] {
        std::string s = "<?xml version=\"1.0\"?>\r\n<catalog version=\"2\">\r\n";
        for (size_t item = 0; s.size() < kDocumentBytes; ++item) {
            if (item % kItemsPerGroup == 0) {
                if (item) s += "  </group>\r\n";
                s += "  <group name=\"g" + std::to_string(item / kItemsPerGroup) + "\">\r\n";
            }
            std::string n = std::to_string(item);
            s += "    <item id=\"" + n + "\" kind=\"book\" price=\"" + std::to_string(item % 97) +
                 ".50\">Title number " + n + "</item>\r\n";
        }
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);

void BM_SerialiseXml(benchmark::State& state) {
    vz::TXmlDocument tree;
    tree.ParseXml(Document());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = tree.XmlText();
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
        ResetPeak();
        size_t before = liveBytes.load();
        {
            std::string source = doc;
            vz::TXmlDocument tree;
            tree.ParseXml(source);
            benchmark::DoNotOptimize(tree.ChildCount());
        }
        perByte = static_cast<double>(peakBytes.load() - before) / static_cast<double>(doc.size());
    }
    state.counters["peak_bytes_per_file_byte"] = perByte;
}
BENCHMARK(BM_ParseXmlPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DeepXml(benchmark::State& state) {
    const std::string& doc = DeepDocument();
    for (auto _ : state) {
        vz::TXmlDocument tree;
        if (!tree.ParseXml(doc).empty()) state.SkipWithError("parse failed");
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
        tree.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
        bytes = out.text.size();
        benchmark::DoNotOptimize(out.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SerialisePugixml)->Unit(benchmark::kMillisecond);

void BM_ParsePugixmlPeakMemory(benchmark::State& state) {
    const std::string& doc = Document();
    pugi::set_memory_management_functions(CountedAlloc, CountedFree);
    double perByte = 0;
    for (auto _ : state) {
        ResetPeak();
        size_t before = liveBytes.load();
        {
            std::string source = doc;
            pugi::xml_document tree;
            tree.load_buffer(source.data(), source.size());
            benchmark::DoNotOptimize(tree.first_child());
        }
        perByte = static_cast<double>(peakBytes.load() - before) / static_cast<double>(doc.size());
    }
    state.counters["peak_bytes_per_file_byte"] = perByte;
}
BENCHMARK(BM_ParsePugixmlPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

#endif

}  // namespace

void* operator new(size_t n) {
    void* p = CountedAlloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
