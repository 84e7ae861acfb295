// Reading piece files: decoding, the header and blocks, and every point line of the
// carried blocks, on one large generated file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <core/nc1/piece.h>
#include <core/nc1/point.h>
#include <core/nc1/reader.h>
#include <core/text/code_page.h>
#include <core/text/decode.h>

namespace {

// About 5 MB: a beam header, 100 000 hole lines over three faces, contours on each face,
// markings, and comment lines in between.
const std::string& largeNc1() {
    static const std::string text = [] {
        std::string s = "ST\r\n** generated\r\n  ORD-1\r\n  DWG-1\r\n  1\r\n  B1\r\n  S355J2\r\n  1\r\n"
                        "  HEB400\r\n  I\r\n  120000.00\r\n  400.00\r\n  300.00\r\n  24.00\r\n  13.50\r\n"
                        "  27.00\r\n  155.000\r\n  1.930\r\n  0.000\r\n  0.000\r\n  0.000\r\n  0.000\r\n"
                        "  Long beam\r\n\r\n\r\n\r\n";
        char line[128];
        const char faces[] = {'o', 'u', 'v'};
        for (int block = 0; block < 100; ++block) {
            s += "BO\r\n";
            for (int i = 0; i < 1000; ++i) {
                const double x = block * 1200.0 + i * 1.17;
                if (i % 50 == 0)
                    std::snprintf(line, sizeof line, "  %c   %9.2fs   %7.2f  22.00   0.00\r\n",
                                  faces[(block + i) % 3], x, 40.0 + i % 200);
                else
                    std::snprintf(line, sizeof line, "      %9.2fs   %7.2f  22.00   0.00\r\n", x,
                                  40.0 + i % 200);
                s += line;
                if (i % 250 == 0)
                    s += "** row\r\n";
            }
            s += "AK\r\n";
            for (int i = 0; i < 250; ++i) {
                std::snprintf(line, sizeof line, "  %c %10.2f%c %8.2f%c %8.2f\r\n", faces[i % 3],
                              block * 1200.0 + i * 4.8, i % 7 == 0 ? 'w' : ' ', 150.0 + i % 100,
                              i % 11 == 0 ? 't' : ' ', 0.0);
                s += line;
            }
            s += "SI\r\n";
            std::snprintf(line, sizeof line, "  v  %9.2fo  201.93  0.00  76  B1-%d\r\n", block * 1200.0 + 50,
                          block);
            s += line;
        }
        s += "EN\r\n";
        return s;
    }();
    return text;
}

void BM_DecodeBytes(benchmark::State& state) {
    const std::string& text = largeNc1();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::decodeBytes(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeBytes)->Unit(benchmark::kMillisecond);

// A file from an older exporter: the same text with accented letters in Windows-1252, the
// last one near the end, so the whole file is checked for UTF-8 before it is read whole again.
const std::string& legacyNc1() {
    static const std::string bytes = [] {
        std::string s = largeNc1();
        for (std::size_t at = 1000; at < s.size(); at += 50000)
            s[at] = '\xE8';
        s[s.size() - 10] = '\xE9';
        return s;
    }();
    return bytes;
}

void BM_DecodeLegacyBytes(benchmark::State& state) {
    const std::string& bytes = legacyNc1();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::decodeBytes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLegacyBytes)->Unit(benchmark::kMillisecond);

// Telling that file's code page from its words, as reading it into the list does once and the
// run's code page once more.
void BM_DetectCodePage(benchmark::State& state) {
    const std::string& bytes = legacyNc1();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::detectCodePage({bytes}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DetectCodePage)->Unit(benchmark::kMillisecond);

void BM_ParseNc1(benchmark::State& state) {
    const std::string& text = largeNc1();
    for (auto _ : state)
        benchmark::DoNotOptimize(korvane::parseNc1("long.nc1", text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNc1)->Unit(benchmark::kMillisecond);

// Every point line of the carried blocks; the figure counts the bytes of those lines.
void BM_ReadPoints(benchmark::State& state) {
    const korvane::Piece piece = korvane::parseNc1("long.nc1", largeNc1());
    std::size_t bytes = 0;
    std::size_t lines = 0;
    for (const auto& b : piece.blocks)
        if (korvane::isShiftTag(b.tag))
            for (const auto& l : b.lines) {
                bytes += l.size() + 2;
                ++lines;
            }
    for (auto _ : state) {
        for (const auto& b : piece.blocks)
            if (korvane::isShiftTag(b.tag))
                benchmark::DoNotOptimize(korvane::parseBlockPoints(b, "pièce N° 1 (B1), bloc BO"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}
BENCHMARK(BM_ReadPoints)->Unit(benchmark::kMillisecond);

// Writing every point back with its X moved along the bar, as the bar writer does.
void BM_FormatPoints(benchmark::State& state) {
    const korvane::Piece piece = korvane::parseNc1("long.nc1", largeNc1());
    std::vector<korvane::Point> points;
    std::size_t bytes = 0;
    for (const auto& b : piece.blocks)
        if (korvane::isShiftTag(b.tag))
            for (auto& p : korvane::parseBlockPoints(b, "ctx")) {
                p.x += 1012.7;
                bytes += p.raw->size() + 2;
                points.push_back(std::move(p));
            }
    for (auto _ : state)
        for (const auto& p : points)
            benchmark::DoNotOptimize(korvane::formatPoint(p));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_FormatPoints)->Unit(benchmark::kMillisecond);

// The whole reading of one file, as when it is dropped on the list and then merged.
void BM_ReadFileEndToEnd(benchmark::State& state) {
    const std::string& bytes = largeNc1();
    for (auto _ : state) {
        const korvane::Piece piece = korvane::parseNc1("long.nc1", korvane::decodeBytes(bytes));
        for (const auto& b : piece.blocks)
            if (korvane::isShiftTag(b.tag))
                benchmark::DoNotOptimize(korvane::parseBlockPoints(b, "ctx"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadFileEndToEnd)->Unit(benchmark::kMillisecond);

} // namespace
