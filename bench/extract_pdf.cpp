// Throughput of the PDF reader on documents made by the test-side PDF writer: MB/s
// of produced text (text_MB/s, UTF-16 bytes) and pages/s on one core (CPU time), and
// for a file of about 100 MB the growth of resident memory while ExtractText reads it
// from disk (extract_peak_MB; the file's own bytes included).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "base/utf.h"
#include "extract/extract.h"
#include "peak_sampler.h"
#include "testing/pdf_writer.h"

namespace {

using namespace Corvan;
using namespace Corvan::Search;
using namespace Corvan::Testing;

constexpr int kLinesPerPage = 45;

std::u16string Line(std::mt19937& rng, bool korean) {
  static const char16_t* latin[] = {u"The quarterly report shows ", u"revenue of 1,234,567 won. ",
                                    u"Performance improved by 12.5 percent. ", u"Please review the attached file. ",
                                    u"The meeting was held on Monday. "};
  static const char16_t* hangul[] = {u"대한민국 헌법 제1조에 따라 ",     u"모든 국민은 법 앞에 평등하다. ",
                                     u"서울특별시 종로구 세종대로 209 ", u"계약서 검토 결과를 보고합니다. ",
                                     u"회의록 작성자: 김철수, 이영희 ",  u"첨부 파일을 확인해 주시기 바랍니다. "};
  std::u16string line;
  while (line.size() < (korean ? 40u : 80u)) {
    line += korean ? hangul[rng() % std::size(hangul)] : latin[rng() % std::size(latin)];
  }
  return line;
}

// A line as a TJ array the way office programs write it: pieces of a few glyphs with
// small kerning numbers between them.
std::string ShowLine(const std::u16string& line, const std::map<char16_t, int>* codes) {
  std::string tj = "[";
  for (size_t i = 0; i < line.size(); i += 7) {
    std::u16string_view piece = std::u16string_view(line).substr(i, 7);
    std::string bytes;
    for (char16_t c : piece) {
      if (codes) {
        int code = codes->at(c);
        bytes += char(code >> 8);
        bytes += char(code & 0xFF);
      } else {
        bytes += char(c);
      }
    }
    tj += PdfHex(bytes) + " -12 ";
  }
  return tj + "] TJ";
}

// `pages` pages of text; Korean text uses an Identity-H font with a ToUnicode map.
std::vector<uint8_t> MakePdf(int pages, bool korean, bool compress) {
  std::mt19937 rng(7);
  auto text = std::vector<std::vector<std::u16string>>(size_t(pages));
  std::map<char16_t, int> codes;
  for (auto& page : text) {
    for (int i = 0; i < kLinesPerPage; ++i) {
      page.push_back(Line(rng, korean));
      for (char16_t c : page.back()) codes.emplace(c, int(codes.size()) + 1);
    }
  }
  PdfWriter w;
  int font;
  if (korean) {
    std::string chars;
    for (auto [c, code] : codes) {
      chars += PdfHex(std::string{char(code >> 8), char(code & 0xFF)}) + " " +
               PdfHexUtf16(Utf16ToUtf8(std::u16string(1, c))) + "\n";
    }
    int map = w.AddStream("",
                          "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange " +
                              std::to_string(codes.size()) + " beginbfchar\n" + chars + "endbfchar endcmap",
                          true);
    int cidFont = w.Add(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Batang /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 1000 /W [1 [250 500 600]] >>");
    font = w.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Batang /Encoding /Identity-H /DescendantFonts [" +
                 std::to_string(cidFont) + " 0 R] /ToUnicode " + std::to_string(map) + " 0 R >>");
  } else {
    font = w.Add(SimpleFontBody());
  }
  std::string resources = "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>";
  for (const auto& page : text) {
    std::string content = "BT /F1 10 Tf 14 TL 72 750 Td\n";
    for (const auto& line : page) content += ShowLine(line, korean ? &codes : nullptr) + " T*\n";
    w.AddPage(content + "ET", resources, {}, compress);
  }
  return w.Finish();
}

void Run(benchmark::State& state, const std::vector<uint8_t>& bytes, int pages) {
  ExtractLimits limits;
  size_t textUnits = 0;
  for (auto _ : state) {
    std::u16string text;
    TextSink sink(text, limits.maxTextUnits);
    ExtractContext context{limits, sink};
    DocKind kind = DocKind::Pdf;
    if (ExtractFromBytes(bytes, &kind, context) != ExtractOutcome::Read) state.SkipWithError("not read");
    textUnits = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["text_MB/s"] =
      benchmark::Counter(double(state.iterations()) * double(textUnits) * 2 / 1e6, benchmark::Counter::kIsRate);
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * pages, benchmark::Counter::kIsRate);
  state.counters["doc_MB"] = double(bytes.size()) / 1e6;
  state.counters["text_MB"] = double(textUnits) * 2 / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024;
}

void BM_PdfText200Pages(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MakePdf(200, false, true);
  Run(state, bytes, 200);
}
BENCHMARK(BM_PdfText200Pages)->Unit(benchmark::kMillisecond);

void BM_PdfKorean200Pages(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MakePdf(200, true, true);
  Run(state, bytes, 200);
}
BENCHMARK(BM_PdfKorean200Pages)->Unit(benchmark::kMillisecond);

// About 100 MB of uncompressed pages (as scanners' and some exporters' files are),
// written to a file first so that the measured growth is the reader's alone. The text
// limit stops it after some 2,000 pages.
void BM_PdfLarge(benchmark::State& state) {
  std::string path = (std::filesystem::temp_directory_path() / "corvan_bench_large.pdf").string();
  {
    std::vector<uint8_t> bytes = MakePdf(7500, false, false);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    state.counters["doc_MB"] = double(bytes.size()) / 1e6;
  }
  malloc_trim(0);
  double growth = 0;
  size_t textUnits = 0;
  for (auto _ : state) {
    Bench::PeakSampler peak;
    ExtractResult r = ExtractText(Utf8ToUtf16(path));
    peak.Stop();
    if (r.outcome != ExtractOutcome::Read) state.SkipWithError("not read");
    textUnits = r.text.size();
    growth = peak.GrowthMiB();
  }
  std::remove(path.c_str());
  state.counters["text_MB"] = double(textUnits) * 2 / 1e6;
  state.counters["extract_peak_MB"] = growth;
}
BENCHMARK(BM_PdfLarge)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
