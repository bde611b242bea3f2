// Binary documents from real producers: a few files LibreOffice saved (their sources
// are beside them in testdata/), checked line by line, and every HWP, DOC, XLS and
// PPT file of the shared corpus, when it is present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "base/utf.h"
#include "extract/extract.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

using Platform::kHostPathStyle;

std::u16string TestData(std::u16string_view name) {
  return Platform::JoinPath(Utf8ToUtf16(CORVAN_EXTRACT_TESTDATA), name, kHostPathStyle);
}

std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  while (!text.empty()) {
    size_t end = text.find(u'\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
  }
  return lines;
}

TEST(RealFiles, WordDocumentSavedByLibreOffice) {
  ExtractResult r = ExtractText(TestData(u"lo_korean.doc"));
  ASSERT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.kind, DocKind::Doc);
  const std::vector<std::u16string> expected = {
      u"한글 문서 시험",
      u"첫 번째 문단입니다. Plain English words too.",
      u"검색 엔진 링크 텍스트 뒤의 글.",  // the hyperlink's address is a field instruction
      u"이름\t나이\t홍길동\t서른\t표 다음 문단",  // table rows run on to the next paragraph
      u"탭\t다음, 줄",
      u"바꿈",
      u"각주가 있는 문장입니다.",  // the note reference mark is dropped
      u"마지막 문단 \u2014 \u201C따옴표\u201D 와 café",
      u"\t각주 내용",  // footnote text follows the main text
  };
  EXPECT_EQ(Lines(r.text), expected);
}

TEST(RealFiles, WorkbookSavedByLibreOffice) {
  ExtractResult r = ExtractText(TestData(u"lo_korean.xls"));
  ASSERT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.kind, DocKind::Xls);
  const std::vector<std::u16string> expected = {
      u"데이터",
      u"메모",
      u"이름\t점수\t날짜",
      u"김철수\t95\t2024-01-01",
      u"이영희\t87.5\t2023-12-25",
      u"김철수님\t-12.25",  // a formula's string result, then C4 (B4 is empty)
      u"여러 줄 셀\t1234567890",
      u"두 번째 시트\t3.14",
  };
  EXPECT_EQ(Lines(r.text), expected);
}

TEST(RealFiles, PresentationSavedByLibreOffice) {
  ExtractResult r = ExtractText(TestData(u"lo_korean.ppt"));
  ASSERT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.kind, DocKind::Ppt);
  // The masters' placeholder texts come first; the slides and notes follow in order.
  std::vector<std::u16string> lines = Lines(r.text);
  const std::vector<std::u16string> slides = {
      u"발표 제목", u"부제목 텍스트", u"두 번째 슬라이드", u"첫째 항목", u"둘째 항목\t탭 뒤", u"발표자 노트입니다",
  };
  auto first = std::find(lines.begin(), lines.end(), slides[0]);
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(std::vector<std::u16string>(first, lines.end()), slides);
  EXPECT_EQ(lines.front(), u"Click to edit the title text format");
}

// Words as runs of letters and digits, lower-cased for comparison.
std::vector<std::u16string> Words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t u : text) {
    if (Platform::IsAlphaNumeric(u)) {
      word.push_back(Platform::SimpleLowerCase(u));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The share of the reference's words found in `text`. Producers put spaces in
// different places (Korean particles, numbers), so a word counts when it occurs
// anywhere in the text with spaces and punctuation removed.
double ShareOfWordsFound(std::u16string_view text, std::u16string_view reference) {
  std::u16string squeezed;
  for (const std::u16string& w : Words(text)) squeezed += w;
  std::vector<std::u16string> words = Words(reference);
  if (words.empty()) return 1;
  size_t found = 0;
  for (const std::u16string& w : words) found += squeezed.find(w) != squeezed.npos;
  return double(found) / double(words.size());
}

std::u16string CorpusDir() { return Utf8ToUtf16(CORVAN_CORPUS_DIR); }

bool ReadUtf8File(const std::u16string& path, std::u16string& text) {
  std::string bytes;
  if (Platform::ReadWholeFile(*Platform::Env::Default(), path, &bytes) != Platform::IoStatus::Ok) return false;
  text = Utf8ToUtf16(bytes);
  return true;
}

// Files of the corpus that are meant to fail, by name.
const std::map<std::u16string, ExtractOutcome> kExpectedFailures = {
    {u"fx_password-12345.hwp", ExtractOutcome::Encrypted},
    {u"bad_junk_42bytes_585068.hwp", ExtractOutcome::NotReadable},
    {u"rw_nts_08_000000000000575003.hwp", ExtractOutcome::Damaged},  // cut short inside its only section
    {u"poi_spreadsheet_testEXCEL_95.xls", ExtractOutcome::NotReadable},
};

TEST(RealFiles, EveryBinaryDocumentOfTheCorpus) {
  Platform::Env& env = *Platform::Env::Default();
  int filesSeen = 0;
  for (const char16_t* format : {u"hwp", u"doc", u"xls", u"ppt"}) {
    std::u16string folder = Platform::JoinPath(CorpusDir(), format, kHostPathStyle);
    std::vector<std::u16string> names;
    env.ListFolder(folder, [&](const Platform::DirEntry& e) {
      if (e.name.size() > 4 && e.name.substr(e.name.size() - 4) == u"." + std::u16string(format)) {
        names.push_back(e.name);
      }
      return true;
    });
    int read = 0, previewsMatched = 0, previews = 0;
    for (const std::u16string& name : names) {
      ++filesSeen;
      std::u16string path = Platform::JoinPath(folder, name, kHostPathStyle);
      ExtractResult r = ExtractText(path);
      auto failure = kExpectedFailures.find(name);
      ExtractOutcome expected = failure == kExpectedFailures.end() ? ExtractOutcome::Read : failure->second;
      EXPECT_EQ(r.outcome, expected) << Utf16ToUtf8(name);
      read += r.outcome == ExtractOutcome::Read;
      // The preview HWP stores of its own beginning must be found in the text.
      std::u16string preview;
      if (r.outcome == ExtractOutcome::Read && ReadUtf8File(path + u".prvtext.txt", preview)) {
        ++previews;
        double share = ShareOfWordsFound(r.text, preview);
        previewsMatched += share >= 0.9;
        EXPECT_GE(share, 0.9) << Utf16ToUtf8(name);
      }
    }
    std::printf("[corpus] %s: %zu files, %d read", Utf16ToUtf8(format).c_str(), names.size(), read);
    if (previews > 0) std::printf(", %d of %d previews found in the text", previewsMatched, previews);
    std::printf("\n");
  }
  if (filesSeen == 0) GTEST_SKIP() << "no corpus at " << CORVAN_CORPUS_DIR;
}

}  // namespace
}  // namespace Corvan::Search
