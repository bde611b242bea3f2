// Throughput of the binary document readers through the dispatcher, on documents
// made in memory by the test-side writers: MB/s of document bytes (bytes_per_second)
// and of produced text (text_MB/s, UTF-16 bytes), and the process's peak resident
// memory so far (run one benchmark per process to read it per format).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>

#include "extract/extract.h"
#include "testing/doc_writer.h"
#include "testing/hwp_writer.h"
#include "testing/ppt_writer.h"
#include "testing/xls_writer.h"

namespace {

using namespace Corvan;
using namespace Corvan::Search;
using namespace Corvan::Testing;

// Korean and English prose, one paragraph of about 40 to 120 units.
std::u16string Paragraph(std::mt19937& rng) {
  static const char16_t* pieces[] = {u"대한민국 헌법 제1조에 따라 ",         u"모든 국민은 법 앞에 평등하다. ",
                                     u"The quarterly report shows ",         u"revenue of 1,234,567 won. ",
                                     u"서울특별시 종로구 세종대로 209 ",     u"계약서 검토 결과를 보고합니다. ",
                                     u"회의록 작성자: 김철수, 이영희 ",      u"Performance improved by 12.5 percent. ",
                                     u"첨부 파일을 확인해 주시기 바랍니다. "};
  std::u16string p;
  // n runs from 2 to 6, so a paragraph is 2 to 6 pieces picked independently. The generator
  // advances once for n and once per piece, so the same seed always yields the same paragraphs.
  for (int n = 2 + int(rng() % 5); n > 0; --n) p += pieces[rng() % std::size(pieces)];
  return p;
}

// Sections of about 1 MiB of text, with a table every 20 paragraphs.
std::vector<uint8_t> MakeHwp(size_t textUnits) {
  // A fixed seed makes the document identical in every run, so throughputs stay comparable; each
  // Make function uses its own seed (1 to 4).
  std::mt19937 rng(1);
  HwpDocument doc;
  size_t units = 0;
  for (int s = 0; units < textUnits; ++s) {
    std::vector<uint8_t> records;
    // A section closes once it holds at least 1 << 20 (1,048,576) units or the total target is
    // met. With the target of 4 << 20 units this gives exactly four sections, Section0 to
    // Section3, each a little over 1 << 20 units because the last paragraph overshoots.
    for (size_t sectionUnits = 0; sectionUnits < (1u << 20) && units < textUnits;) {
      std::u16string p = Paragraph(rng);
      // About one paragraph in 20 goes through PutHwpTable together with three extra cell texts;
      // the others are plain paragraphs ended by a carriage return.
      if (rng() % 20 == 0) {
        PutHwpTable(records, 0, p, {u"구분", u"금액", u"비고"});
      } else {
        PutHwpParagraph(records, 0, p + u'\r');
      }
      // Only the paragraph's own units count towards the target, not the carriage return or the
      // table's extra cell texts, so the document holds somewhat more text than textUnits.
      sectionUnits += p.size();
      units += p.size();
    }
    std::string name = "Section" + std::to_string(s);
    doc.sections.push_back({std::u16string(name.begin(), name.end()), records});
  }
  return WriteHwp(doc);
}

std::vector<uint8_t> MakeDoc(size_t textUnits) {
  std::mt19937 rng(2);
  DocDocument doc;
  size_t units = 0;
  while (units < textUnits) {
    std::u16string text;
    // Each piece holds 50 paragraphs. The five with i equal to 0, 10, 20, 30 and 40 get a
    // hyperlink field appended, and the eight with i divisible by 7 (0, 7, ..., 49) end with the
    // cell sequence instead of a carriage return.
    for (int i = 0; i < 50; ++i) {
      text += Paragraph(rng);
      if (i % 10 == 0) text += u"\x13 HYPERLINK \"http://example.test/\" \x14링크\x15";
      text += i % 7 == 0 ? u"칸\x07칸\x07\x07" : u"\r";
    }
    // Units count everything in the piece, field text and markers included, so the loop stops
    // after the first piece that brings the total to at least textUnits.
    units += text.size();
    doc.pieces.push_back({text, false});
  }
  return WriteDoc(doc);
}

// 100,000 cells: 10,000 rows of shared strings, numbers, RK values and dates.
std::vector<uint8_t> MakeXls() {
  std::mt19937 rng(3);
  XlsWorkbook book;
  book.cellFormats = {0, 14, 0};
  // Each shared string is the first 20 to 39 units of a paragraph; substr keeps the whole
  // paragraph when it is shorter.
  for (int i = 0; i < 5000; ++i) book.sharedStrings.push_back(Paragraph(rng).substr(0, 20 + rng() % 20));
  book.sheets = {{u"데이터", {}}};
  std::vector<uint8_t>& cells = book.sheets[0].cells;
  // Each row gets ten cells: four labels in columns 0 to 3, numbers in columns 4 and 5, and four
  // RK values in columns 6 to 9, so 10,000 rows give 100,000 cells. The label index rng() % 5000
  // always falls within the 5,000 shared strings.
  for (uint16_t row = 0; row < 10000; ++row) {
    for (uint16_t col = 0; col < 4; ++col) PutLabelSst(cells, row, col, rng() % 5000);
    PutNumber(cells, row, 4, (rng() % 1000000) / 100.0);
    PutNumber(cells, row, 5, 45000 + rng() % 1000, 1);
    PutMulRk(cells, row, 6,
             {{0, (uint32_t(rng() % 100000) << 2) | 2},
              {0, 0x3FF00000},
              {2, 0x00000193},
              {0, (uint32_t(row) << 2) | 2}});
  }
  return WriteXls(book);
}

std::vector<uint8_t> MakePpt(int slides) {
  std::mt19937 rng(4);
  std::vector<uint8_t> stream;
  // Each slide is a slide container holding one container with three text entries: a title ending
  // in the digit s % 10, five paragraphs each ended by a carriage return, and an English note
  // written as bytes.
  for (int s = 0; s < slides; ++s) {
    std::u16string body;
    for (int i = 0; i < 5; ++i) body += Paragraph(rng) + u'\r';
    std::vector<uint8_t> slide =
        PptContainer(PptType::kSlide,
                     {PptContainer(0x0FF0, {PptTextChars(u"슬라이드 제목 " + std::u16string(1, u'0' + s % 10)),
                                            PptTextChars(body), PptTextBytes("Speaker notes in English")})});
    stream.insert(stream.end(), slide.begin(), slide.end());
  }
  // All slides are concatenated into one byte stream, which becomes the single child of the
  // document container.
  return WritePpt(PptContainer(PptType::kDocument, {stream}));
}

void Run(benchmark::State& state, const std::vector<uint8_t>& bytes, DocKind kind) {
  ExtractLimits limits;
  size_t textUnits = 0;
  for (auto _ : state) {
    // A fresh string, sink and context per iteration keep the output of earlier iterations from
    // accumulating.
    std::u16string text;
    TextSink sink(text, limits.maxTextUnits);
    ExtractContext context{limits, sink};
    // The kind is passed by pointer, so it is copied each iteration; the caller's value stays as
    // given for every iteration.
    DocKind k = kind;
    ExtractOutcome outcome = ExtractFromBytes(bytes, &k, context);
    // Any outcome other than Read marks the benchmark as failed, so bytes a reader rejects never
    // report a rate.
    if (outcome != ExtractOutcome::Read) state.SkipWithError("not read");
    textUnits = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  // Text is counted at two bytes per UTF-16 unit. With kIsRate the library divides the total by
  // the measured time: for example, 4,194,304 units over 10 iterations is about 83.9 MB before
  // that division.
  state.counters["text_MB/s"] =
      benchmark::Counter(double(state.iterations()) * double(textUnits) * 2 / 1e6, benchmark::Counter::kIsRate);
  state.counters["doc_MB"] = double(bytes.size()) / 1e6;
  state.counters["text_MB"] = double(textUnits) * 2 / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives mebibytes. It is the process's
  // peak so far, including every benchmark already run in the same process.
  state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024;
}

void BM_Hwp(benchmark::State& state) {
  // Built once on the first call and kept for later calls, so making the document never falls
  // inside the timed loop.
  static const std::vector<uint8_t> bytes = MakeHwp(4u << 20);
  Run(state, bytes, DocKind::Hwp);
}
BENCHMARK(BM_Hwp)->Unit(benchmark::kMillisecond);

void BM_Doc(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MakeDoc(4u << 20);
  Run(state, bytes, DocKind::Doc);
}
BENCHMARK(BM_Doc)->Unit(benchmark::kMillisecond);

void BM_Xls(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MakeXls();
  Run(state, bytes, DocKind::Xls);
}
BENCHMARK(BM_Xls)->Unit(benchmark::kMillisecond);

void BM_Ppt(benchmark::State& state) {
  static const std::vector<uint8_t> bytes = MakePpt(2000);
  Run(state, bytes, DocKind::Ppt);
}
BENCHMARK(BM_Ppt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
