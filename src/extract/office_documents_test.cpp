// Documents saved by a real office program (see testdata/README.md), checked line
// by line: what their producer writes must come out as the readers promise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf.h"
#include "extract/extract.h"
#include "platform/path.h"

namespace Corvan::Search {
namespace {

std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t lf; (lf = text.find(u'\n', start)) != text.npos; start = lf + 1) {
    lines.emplace_back(text.substr(start, lf - start));
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void ExpectLines(const char* file, DocKind kind, const std::vector<std::u16string>& expected) {
  std::u16string path =
      Platform::JoinPath(Utf8ToUtf16(CORVAN_EXTRACT_TESTDATA), Utf8ToUtf16(file), Platform::kHostPathStyle);
  ExtractResult r = ExtractText(path);
  ASSERT_EQ(r.outcome, ExtractOutcome::Read) << file;
  EXPECT_EQ(r.kind, kind);
  std::vector<std::u16string> lines = Lines(r.text);
  ASSERT_EQ(lines.size(), expected.size()) << file << ":\n" << Utf16ToUtf8(r.text);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << file << " line " << i + 1 << ": " << Utf16ToUtf8(lines[i]);
  }
  EXPECT_TRUE(r.text.ends_with(u'\n'));
}

TEST(OfficeDocuments, WriterDocx) {
  ExpectLines("writer.docx", DocKind::Docx,
              {
                  u"CorvanSearch 추출 시험 문서",
                  u"한국어 문단입니다. 日本語の段落です。 English paragraph with emoji 😀.",
                  u"왼쪽\t오른쪽",
                  u"첫 줄",
                  u"둘째 줄",
                  u"반쯤 굵은 글자와 <꺾쇠> & 기호",  // a word split over two runs stays whole
                  u"품목",
                  u"수량",
                  u"사과 りんご",
                  u"3",
                  u"각주가 있는 문장입니다.",
                  u"메모가 달린 문장입니다.",
                  u"마지막 문단 最後の段落",
                  u"머리글 ヘッダー header",
                  u"바닥글 フッター footer",
                  u"\t각주 내용 脚注",  // the footnote's own text begins after a tab
                  u"메모 コメント",
              });
}

TEST(OfficeDocuments, CalcXlsx) {
  ExpectLines("calc.xlsx", DocKind::Xlsx,
              {
                  u"데이터",
                  u"日本語シート",
                  u"Notes",
                  u"이름\t날짜\t금액\t우편번호",
                  u"김철수\t2024-01-01\t1234.5\t123-4567",  // the postal code through its 000\-0000 format
                  u"山田太郎\t2024-03-15 14:30\t0.1\t000-0012",
                  u"합계\t1234.6\t0.25",  // percentages are written as stored
                  u"두 줄",               // a cell of two paragraphs keeps its line break
                  u"텍스트\t1\t김철수 님\t😀 emoji",
                  u"日本語の文字列\t0.75",  // a time of day stays a number
                  u"B열만 있는 행",
              });
}

TEST(OfficeDocuments, ImpressPptx) {
  ExpectLines("impress.pptx", DocKind::Pptx,
              {
                  u"첫 번째 슬라이드 제목",
                  u"본문 첫 줄 本文",
                  u"둘째 줄\t탭 뒤",
                  u"줄바꿈 뒤",
                  u"二枚目のスライド",
                  u"항목",
                  u"값 😀",
                  u"Third slide & last",
                  u"발표자 메모 スピーカーノート",
              });
}

TEST(OfficeDocuments, WriterDoc) {
  ExpectLines("lo_korean.doc", DocKind::Doc,
              {
                  u"한글 문서 시험", u"첫 번째 문단입니다. Plain English words too.",
                  u"검색 엔진 링크 텍스트 뒤의 글.",          // the hyperlink's address is a field instruction
                  u"이름\t나이\t홍길동\t서른\t표 다음 문단",  // table rows run on to the next paragraph
                  u"탭\t다음, 줄", u"바꿈",
                  u"각주가 있는 문장입니다.",  // the note reference mark is dropped
                  u"마지막 문단 \u2014 \u201C따옴표\u201D 와 café",
                  u"\t각주 내용",  // footnote text follows the main text
              });
}

TEST(OfficeDocuments, CalcXls) {
  ExpectLines("lo_korean.xls", DocKind::Xls,
              {
                  u"데이터",
                  u"메모",
                  u"이름\t점수\t날짜",
                  u"김철수\t95\t2024-01-01",
                  u"이영희\t87.5\t2023-12-25",
                  u"김철수님\t-12.25",        // a formula's string result, then C4 (B4 is empty)
                  u"여러 줄 셀\t1234567890",  // a cell's line break becomes a space
                  u"두 번째 시트\t3.14",
              });
}

TEST(OfficeDocuments, ImpressPpt) {
  std::u16string path =
      Platform::JoinPath(Utf8ToUtf16(CORVAN_EXTRACT_TESTDATA), u"lo_korean.ppt", Platform::kHostPathStyle);
  ExtractResult r = ExtractText(path);
  ASSERT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.kind, DocKind::Ppt);
  // Every text atom is read in stored order: the masters' placeholder texts come
  // first, then the slides and their notes.
  std::vector<std::u16string> lines = Lines(r.text);
  EXPECT_EQ(lines.front(), u"Click to edit the title text format");
  const std::vector<std::u16string> slides = {
      u"발표 제목", u"부제목 텍스트", u"두 번째 슬라이드", u"첫째 항목", u"둘째 항목\t탭 뒤", u"발표자 노트입니다",
  };
  auto first = std::find(lines.begin(), lines.end(), slides[0]);
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(std::vector<std::u16string>(first, lines.end()), slides);
}

// PDFs exported by LibreOffice: their words, in order, must be the source's words.
// Line breaks follow the page layout, so only the words are compared.
std::vector<std::u16string> Words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : text) {
    if (c == u' ' || c == u'\n' || c == u'\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void ExpectWords(const char* file, std::u16string_view expected) {
  std::u16string path =
      Platform::JoinPath(Utf8ToUtf16(CORVAN_EXTRACT_TESTDATA), Utf8ToUtf16(file), Platform::kHostPathStyle);
  ExtractResult r = ExtractText(path);
  ASSERT_EQ(r.outcome, ExtractOutcome::Read) << file;
  EXPECT_EQ(r.kind, DocKind::Pdf);
  std::vector<std::u16string> got = Words(r.text), want = Words(expected);
  EXPECT_EQ(got.size(), want.size()) << file << ":\n" << Utf16ToUtf8(r.text);
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    ASSERT_EQ(got[i], want[i]) << file << " word " << i + 1 << ":\n" << Utf16ToUtf8(r.text);
  }
}

TEST(OfficeDocuments, WriterPdf) {
  ExpectWords("lo_pdf.pdf",
              u"PDF 추출 시험 문서 "
              u"첫 번째 문단입니다. Plain English words with café and naïve. "
              u"검색 엔진은 문서의 낱말을 찾습니다. "
              u"이름 나이 홍길동 서른 "
              u"탭 다음 줄 바꿈 "
              u"日本語の段落です。 "
              u"東京 大阪 ひらがな カタカナ "
              u"Second page: \u201Cquotes\u201D \u2014 dashes, 2025 numbers.");
}

TEST(OfficeDocuments, KoreanPdf) {
  ExpectWords("lo_korean.pdf",
              u"한글 문서 시험 "
              u"첫 번째 문단입니다. Plain English words too. "
              u"검색 엔진 링크 텍스트 뒤의 글. "
              u"이름 나이 홍길동 서른 표 다음 문단 "
              u"탭 다음, 줄 바꿈 "
              u"각주가 있는 문장1입니다. "  // the note's mark is a raised 1 in the line
              u"마지막 문단 \u2014 \u201C따옴표\u201D 와 café "
              u"1 각주 내용");
}

}  // namespace
}  // namespace Corvan::Search
