// Extraction throughput: MB/s of document bytes (bytes_per_second) and of produced
// text (text_MB/s, UTF-16 bytes; text_Munits/s, UTF-16 units) for each XML-form
// reader and for plain text, and the peak memory of reading a 200 MB text file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>

#include "base/utf.h"
#include "extract/extract.h"
#include "extract/text_decode.h"
#include "platform/env.h"
#include "platform/text.h"
#include "testing/office_parts.h"

namespace {

using namespace Corvan;
using namespace Corvan::Search;
using namespace Corvan::Testing;

// A sentence of random words: half Korean (Hangul syllables), a third English
// (Latin letters), the rest Japanese (kana and kanji), so documents compress about
// as well as real ones rather than a hundredfold.
std::string Sentence(std::mt19937& rng) {
  // The words are built as UTF-16 and converted at the end, so each Hangul syllable and kanji
  // becomes three UTF-8 bytes and each Latin letter one.
  std::u16string s;
  int words = 6 + int(rng() % 8);
  for (int w = 0; w < words; ++w) {
    // script 0-2 of 6 picks Hangul, 3-4 Latin and 5 kana or kanji; a word has 2 to 6 letters.
    int script = int(rng() % 6), letters = 2 + int(rng() % 5);
    for (int i = 0; i < letters; ++i) {
      if (script < 3) s.push_back(char16_t(0xAC00 + rng() % 11172));
      else if (script < 5) s.push_back(char16_t('a' + rng() % 26));
      else s.push_back(char16_t(rng() % 2 ? 0x3041 + rng() % 86 : 0x4E00 + rng() % 3000));
    }
    // Words are joined by spaces and the last one ends with a period; the space after it keeps the
    // next Sentence from running into this one.
    s.push_back(w + 1 < words ? u' ' : u'.');
  }
  s.push_back(u' ');
  return Utf16ToUtf8(s);
}

// Paragraphs as a word processor writes them: properties, several runs with their own
// properties, an occasional tab and field.
std::string DocxBody(size_t paragraphs) {
  std::mt19937 rng(1);
  std::string body;
  // Every paragraph carries the same properties, so a reader pays for skipping them as often as it
  // reads text.
  for (size_t i = 0; i < paragraphs; ++i) {
    body += "<w:p w:rsidR=\"00A1B2C3\"><w:pPr><w:pStyle w:val=\"BodyText\"/><w:spacing w:after=\"120\"/></w:pPr>";
    // Each paragraph has three runs of two sentences, six sentences in all.
    for (int run = 0; run < 3; ++run) {
      body +=
          "<w:r><w:rPr><w:rFonts w:ascii=\"Malgun Gothic\" w:eastAsia=\"Malgun Gothic\"/><w:sz w:val=\"22\"/></w:rPr>"
          "<w:t xml:space=\"preserve\">" +
          Sentence(rng) + Sentence(rng) + "</w:t></w:r>";
    }
    // Only paragraphs 0, 10, 20, … get this run, 300 of 3000; the escaped text makes the reader
    // decode entities.
    if (i % 10 == 0) body += "<w:r><w:tab/><w:t>" + XmlEscape("Q&A <section>") + "</w:t></w:r>";
    body += "</w:p>";
  }
  return body;
}

void ReportRates(benchmark::State& state, size_t documentBytes, size_t textUnits) {
  // The label divides by 1024, so 5,000,000 document bytes show as 4882 KiB.
  state.SetLabel(std::to_string(documentBytes / 1024) + " KiB in, " + std::to_string(textUnits / 1024) +
                 " Ki units out");
  // This is what Google Benchmark reports as bytes_per_second.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(documentBytes));
  // kIsIterationInvariantRate multiplies the value by the iteration count and divides by the
  // elapsed time; 1,000,000 units give 2.0 per iteration, so 10 iterations in 1 s read as 20 MB/s.
  state.counters["text_MB/s"] =
      benchmark::Counter(double(textUnits) * 2 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["text_Munits/s"] =
      benchmark::Counter(double(textUnits) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void RunDocument(benchmark::State& state, const std::vector<uint8_t>& bytes, DocKind kind) {
  size_t units = 0;
  // Sink, limits and context are built inside the loop, so no output or state carries over from
  // one iteration to the next.
  for (auto _ : state) {
    std::u16string text;
    TextSink sink(text, 8388608);
    ExtractLimits limits;
    ExtractContext context{limits, sink};
    // ExtractFromBytes takes the kind by pointer, so each iteration hands it a fresh copy of kind.
    DocKind k = kind;
    if (ExtractFromBytes(bytes, &k, context) != ExtractOutcome::Read) state.SkipWithError("not read");
    // Only the last iteration's count reaches ReportRates; every iteration reads the same bytes.
    units = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  ReportRates(state, bytes.size(), units);
}

void BM_Docx(benchmark::State& state) {
  // A function-local static, so the package is built once, outside the timed loop, and shared by
  // every repetition.
  static const std::vector<uint8_t> docx = DocxPackage(DocxBody(3000));
  RunDocument(state, docx, DocKind::Docx);
}
BENCHMARK(BM_Docx)->Unit(benchmark::kMillisecond);

void BM_Pptx(benchmark::State& state) {
  static const std::vector<uint8_t> pptx = [] {
    std::mt19937 rng(2);
    // Alongside the presentation part come 200 slides of eight sentences each.
    std::vector<Part> parts = {{"ppt/presentation.xml", "<p:presentation/>"}};
    for (int slide = 1; slide <= 200; ++slide) {
      std::vector<std::string> lines;
      for (int i = 0; i < 8; ++i) lines.push_back(Sentence(rng));
      parts.push_back({"ppt/slides/slide" + std::to_string(slide) + ".xml",
                       SlideXml(std::vector<std::string_view>(lines.begin(), lines.end()))});
    }
    return Package(parts);
  }();
  RunDocument(state, pptx, DocKind::Pptx);
}
BENCHMARK(BM_Pptx)->Unit(benchmark::kMillisecond);

void BM_Hwpx(benchmark::State& state) {
  static const std::vector<uint8_t> hwpx = [] {
    std::mt19937 rng(3);
    std::vector<std::string> sections;
    // Four sections of 1500 paragraphs, each paragraph two sentences.
    for (int s = 0; s < 4; ++s) {
      std::vector<std::string> paragraphs;
      for (int i = 0; i < 1500; ++i) paragraphs.push_back(Sentence(rng) + Sentence(rng));
      sections.push_back(
          HwpxSection(HwpxParagraphs(std::vector<std::string_view>(paragraphs.begin(), paragraphs.end()))));
    }
    return HwpxPackage(sections);
  }();
  RunDocument(state, hwpx, DocKind::Hwpx);
}
BENCHMARK(BM_Hwpx)->Unit(benchmark::kMillisecond);

// 100,000 cells in rows of ten: dates, date-times, whole numbers and fractions.
void BM_Xlsx(benchmark::State& state) {
  static const std::vector<uint8_t> xlsx = [] {
    std::mt19937 rng(4);
    std::string rows;
    // 10,000 rows of ten cells give the 100,000 cells.
    for (int r = 1; r <= 10000; ++r) {
      rows += "<row r=\"" + std::to_string(r) + "\" spans=\"1:10\">";
      for (int c = 0; c < 10; ++c) {
        // Columns A to J: c stays below 10, so one letter always suffices.
        std::string ref = std::string(1, char('A' + c)) + std::to_string(r);
        // Columns 0, 4 and 8 take case 0, columns 1, 5 and 9 case 1, columns 2 and 6 whole
        // numbers, and columns 3 and 7 fractions.
        switch (c % 4) {
          case 0:
            rows += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(40000 + rng() % 10000) + "</v></c>";
            break;
          // Leading zeros are not padded: rng() % 1000 == 5 yields 45292.5, not 45292.005.
          case 1: rows += "<c r=\"" + ref + "\" s=\"2\"><v>45292." + std::to_string(rng() % 1000) + "</v></c>"; break;
          case 2: rows += "<c r=\"" + ref + "\"><v>" + std::to_string(rng() % 1000000) + "</v></c>"; break;
          default: rows += "<c r=\"" + ref + "\"><v>" + std::to_string(rng() % 100000) + ".25</v></c>";
        }
      }
      rows += "</row>";
    }
    return Package({{"xl/workbook.xml", WorkbookXml({"Data"})},
                    {"xl/styles.xml", StylesXml({}, {0, 14, 22})},
                    {"xl/worksheets/sheet1.xml", WorksheetXml(rows)}});
  }();
  RunDocument(state, xlsx, DocKind::Xlsx);
}
BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond);

// Plain text of about 16 MB: lines of prose.
std::string ProseText(size_t bytes) {
  std::mt19937 rng(5);
  std::string text;
  while (text.size() < bytes) text += Sentence(rng) + (rng() % 4 == 0 ? "\r\n" : "");
  return text;
}

void RunText(benchmark::State& state, const std::string& bytes) {
  size_t units = 0;
  for (auto _ : state) {
    std::u16string text;
    TextSink sink(text, 8388608);
    ExtractLimits limits;
    ExtractContext context{limits, sink};
    DecodeText(AsBytes(bytes), context);
    units = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  ReportRates(state, bytes.size(), units);
}

void BM_TextUtf8(benchmark::State& state) {
  // 16u << 20 is 16 MiB; ProseText may overshoot by up to one sentence.
  static const std::string text = ProseText(16u << 20);
  RunText(state, text);
}
BENCHMARK(BM_TextUtf8)->Unit(benchmark::kMillisecond);

void BM_TextUtf8Ascii(benchmark::State& state) {
  // Pure ASCII, to compare against the mixed scripts of BM_TextUtf8 at the same size.
  static const std::string text = [] {
    std::string t;
    while (t.size() < (16u << 20)) t += "Please review the attached draft before the meeting on Friday.\n";
    return t;
  }();
  RunText(state, text);
}
BENCHMARK(BM_TextUtf8Ascii)->Unit(benchmark::kMillisecond);

void BM_TextUtf16(benchmark::State& state) {
  static const std::string text = [] {
    // 8 MiB of UTF-8 prose; every unit then becomes two bytes.
    std::u16string wide = Utf8ToUtf16(ProseText(8u << 20));
    // FF FE is the byte order mark of UTF-16 little-endian.
    std::string bytes = "\xFF\xFE";
    // Low byte first: the unit 0xAC00 becomes the bytes 0x00, 0xAC.
    for (char16_t u : wide) bytes += {char(u & 0xFF), char(u >> 8)};
    return bytes;
  }();
  RunText(state, text);
}
BENCHMARK(BM_TextUtf16)->Unit(benchmark::kMillisecond);

// Korean text in CP949, decoded as DecodeText does once UTF-8 has failed.
void BM_TextCp949(benchmark::State& state) {
  static const std::string text = [] {
    std::string korean;
    while (korean.size() < (16u << 20))
      korean +=
          "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE\xB8\xA6 \xC0\xD0\xBD\xC0\xB4\xCF\xB4\xD9. Text 123\r\n";
    return korean;
  }();
  size_t units = 0;
  for (auto _ : state) {
    std::u16string decoded;
    TextSink sink(decoded, 8388608);
    // DecodeMultiByte is called directly with the Korean code page, so no encoding detection is
    // timed.
    DecodeMultiByte(Platform::kCodePageKorean, AsBytes(text), sink);
    units = decoded.size();
  }
  ReportRates(state, text.size(), units);
}
BENCHMARK(BM_TextCp949)->Unit(benchmark::kMillisecond);

// ExtractText on a 200 MB text file: only the first 32 MiB are read, so memory stays
// bounded. peak_RSS_MB is the process's peak after the call, baseline_RSS_MB before
// the first call (run this benchmark alone to see its own peak).
void BM_TextFile200MB(benchmark::State& state) {
  Platform::Env& env = *Platform::Env::Default();
  // P_tmpdir is the temporary directory macro from <stdio.h>.
  std::u16string path = Utf8ToUtf16(std::string(P_tmpdir) + "/corvan-bench-200mb.txt");
  {
    // The file is written from one block of about 1 MiB, repeated.
    std::string block = ProseText(1u << 20);
    std::unique_ptr<Platform::File> file;
    Platform::OpenOptions create{Platform::Access::Write, Platform::Disposition::CreateAlways, Platform::Share::All,
                                 false};
    if (env.OpenFile(path, create, &file) != Platform::IoStatus::Ok) return state.SkipWithError("cannot create");
    // Offsets advance by the block size, so roughly 200 writes fill 200 MiB.
    for (uint64_t offset = 0; offset < (200u << 20); offset += block.size())
      file->Write(offset, block.data(), block.size());
  }
  rusage before;
  // ru_maxrss is the process's lifetime peak in kilobytes on Linux, hence the division by 1024
  // below to get MiB.
  getrusage(RUSAGE_SELF, &before);
  size_t units = 0;
  for (auto _ : state) {
    // ExtractText opens and reads the file itself, so each of the three iterations includes file
    // I/O.
    ExtractResult r = ExtractText(path);
    units = r.text.size();
  }
  rusage after;
  getrusage(RUSAGE_SELF, &after);
  // The file is removed only after the loop; the early return on a failed create leaves nothing
  // behind.
  env.RemoveFile(path);
  state.counters["baseline_RSS_MB"] = double(before.ru_maxrss) / 1024;
  state.counters["peak_RSS_MB"] = double(after.ru_maxrss) / 1024;
  state.counters["text_Munits"] = double(units) / 1e6;
}
// Iterations(3) caps the runs, since each one reads a large file.
BENCHMARK(BM_TextFile200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// BENCHMARK_MAIN defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
