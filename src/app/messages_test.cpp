/*
 * Checks the message table and its helpers against fixed expectations. The table must have a text
 * in all three languages for every id with matching "%s" counts, and certain rows and ids are
 * pinned. Korean and Japanese must use one term per concept. The tests also cover language choice
 * from the variable and UI language id, the variable's length limit, placeholder filling and digit
 * grouping.
 */
#include "app/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/utf.h"

namespace Corvan::Search::App {
namespace {

// Walks ids as plain integers, converted to Str, so loops can run from 0 to kStrCount.
std::u16string_view TextOf(int id, Language language) { return Text(Str(id), language); }

int CountPlaceholders(std::u16string_view text) {
  int count = 0;
  // Resumes two characters past each match, so "%s%s" counts 2, as the table's compile-time
  // counter does.
  for (size_t at = text.find(u"%s"); at != std::u16string_view::npos; at = text.find(u"%s", at + 2)) ++count;
  return count;
}

TEST(MessagesTest, EveryRowHasTextsWithTheSamePlaceholders) {
  // Stops the test if the table has fewer rows than the pinned ids below rely on.
  ASSERT_GE(kStrCount, 111);
  for (int id = 0; id < kStrCount; ++id) {
    SCOPED_TRACE(id);
    int english = CountPlaceholders(TextOf(id, Language::English));
    for (Language language : {Language::Korean, Language::English, Language::Japanese}) {
      // An empty text in any language would show as a blank label, so each must be non-empty.
      EXPECT_FALSE(TextOf(id, language).empty());
      EXPECT_EQ(CountPlaceholders(TextOf(id, language)), english);
    }
  }
}

// The product name is the same in all three languages. The singular and plural English rows share
// one Korean and one Japanese text.
TEST(MessagesTest, RowsGivenInAllThreeLanguagesAreExact) {
  struct Row {
    Str id;
    std::u16string_view ko, en, ja;
  };
  const Row rows[] = {
      {Str::AppName, u"CorvanSearch", u"CorvanSearch", u"CorvanSearch"},
      {Str::FileFound, u"찾은 파일 %s개", u"%s file found", u"見つかったファイル: %s 件"},
      {Str::FilesFound, u"찾은 파일 %s개", u"%s files found", u"見つかったファイル: %s 件"},
      {Str::TrayOpenSearch, u"검색 창 열기", u"Open search", u"検索を開く"},
      {Str::TrayPause, u"색인 일시 중지", u"Pause indexing", u"インデックス作成の一時停止"},
      {Str::TrayResume, u"색인 다시 시작", u"Resume indexing", u"インデックス作成の再開"},
      {Str::TrayRescan, u"모든 파일 다시 확인", u"Check all files again", u"すべてのファイルを再確認"},
      {Str::TraySettings, u"설정", u"Settings", u"設定"},
      {Str::TrayExit, u"종료", u"Exit", u"終了"},
      {Str::StartNoWindow, u"화면을 그릴 수 없어 CorvanSearch를 시작하지 못했습니다.",
       u"CorvanSearch could not start because it cannot draw its window.",
       u"ウィンドウを描画できないため、CorvanSearch を起動できませんでした。"},
      {Str::StartNoIndex, u"색인 폴더를 열 수 없어 CorvanSearch를 시작하지 못했습니다.",
       u"CorvanSearch could not start because it cannot open its index folder.",
       u"インデックス フォルダーを開けないため、CorvanSearch を起動できませんでした。"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Text(row.id, Language::Korean), row.ko);
    EXPECT_EQ(Text(row.id, Language::English), row.en);
    EXPECT_EQ(Text(row.id, Language::Japanese), row.ja);
  }
}

// Pins numeric ids: rows 62, 68 and 110 keep their English texts, and the PDF rows come after 110,
// with KindPdf at exactly 111.
TEST(MessagesTest, RowsKeepTheirIdsAndPdfRowsFollowThem) {
  EXPECT_EQ(TextOf(62, Language::English), u"Index size: %s MB (%s)");
  EXPECT_EQ(TextOf(68, Language::English), u"The content of PDF files is not searched yet. They are found by name.");
  EXPECT_EQ(TextOf(110, Language::English).substr(0, 19), u"Files in Windows, P");
  EXPECT_EQ(int(Str::KindPdf), 111);
  EXPECT_EQ(Text(Str::KindPdf, Language::English), std::u16string_view(u"PDF"));
  EXPECT_GT(int(Str::PdfSearched), 110);
  EXPECT_GT(int(Str::PreviewPdfNoText), 110);
}

// One term per concept: a row whose English names the index, a document, a file,
// a folder or a search uses the same word for it in Korean and Japanese.
TEST(MessagesTest, KoreanAndJapaneseKeepOneTermPerConcept) {
  struct Term {
    const char* english;
    std::u16string_view ko, ja;
  };
  const Term terms[] = {
      {"index", u"색인", u"インデックス"}, {"document", u"문서", u"ドキュメント"}, {"file", u"파일", u"ファイル"},
      {"folder", u"폴더", u"フォルダー"},  {"search", u"검색", u"検索"},           {"setting", u"설정", u"設定"},
      {"extension", u"확장명", u"拡張子"}, {"pause", u"일시 중지", u"一時停止"},
  };
  const std::u16string_view forbiddenKo[] = {u"인덱스", u"도큐먼트", u"확장자"};
  // The short Japanese form is caught only when followed by a space, を or の, so the required long
  // form is never matched by these.
  const std::u16string_view forbiddenJa[] = {u"索引", u"文書", u"フォルダ ", u"フォルダを", u"フォルダの"};
  // For each row, every concept named in the English text must appear with its chosen word in both
  // translations. The barred alternatives must not appear anywhere.
  for (int id = 0; id < kStrCount; ++id) {
    SCOPED_TRACE(id);
    std::string english = Utf16ToUtf8(TextOf(id, Language::English));
    // Lowercases byte by byte, so only ASCII letters change, enough for the English terms matched
    // here.
    for (char& c : english) c = char(std::tolower(uint8_t(c)));
    // Names of the product and of Windows folders are not the words in question.
    for (std::string name : {"corvansearch", "program files"}) {
      for (size_t at; (at = english.find(name)) != std::string::npos;) english.erase(at, name.size());
    }
    std::u16string_view ko = TextOf(id, Language::Korean), ja = TextOf(id, Language::Japanese);
    for (const Term& term : terms) {
      // Matching is by substring, so "files" and "indexing" also require the translation of "file"
      // and "index".
      if (english.find(term.english) == std::string::npos) continue;
      EXPECT_NE(ko.find(term.ko), std::u16string_view::npos) << term.english;
      EXPECT_NE(ja.find(term.ja), std::u16string_view::npos) << term.english;
    }
    for (auto word : forbiddenKo) EXPECT_EQ(ko.find(word), std::u16string_view::npos);
    for (auto word : forbiddenJa) EXPECT_EQ(ja.find(word), std::u16string_view::npos);
  }
}

TEST(MessagesTest, LanguageFollowsTheVariableThenTheUserInterface) {
  using V = std::optional<std::u16string>;
  struct Case {
    V variable;
    uint16_t langId;
    Language expected;
  };
  // A variable that is set always decides, even when empty or "KO", which give English. The UI id
  // is consulted only when the variable is unset. The last case adds a sublanguage bit that the
  // mask drops.
  const Case cases[] = {
      {V(u"ko"), 0x0409, Language::Korean},       {V(u"ja"), 0x0412, Language::Japanese},
      {V(u"KO"), 0x0412, Language::English},      {V(u"en"), 0x0412, Language::English},
      {V(u""), 0x0412, Language::English},        {std::nullopt, 0x0412, Language::Korean},
      {std::nullopt, 0x0411, Language::Japanese}, {std::nullopt, 0x0804, Language::English},
      {std::nullopt, 0x0409, Language::English},  {std::nullopt, 0x0412 | (1 << 10), Language::Korean},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLanguage(c.variable, c.langId), c.expected)
        << (c.variable ? Utf16ToUtf8(*c.variable) : "unset") << " " << c.langId;
  }
}

// Passing null removes the variable. The Windows call treats a null value that way, and POSIX
// needs unsetenv.
void SetVariable(const char* value) {
#ifdef _WIN32
  SetEnvironmentVariableA("CORVAN_SEARCH_LANG", value);
#else
  if (value) {
    setenv("CORVAN_SEARCH_LANG", value, 1);
  } else {
    unsetenv("CORVAN_SEARCH_LANG");
  }
#endif
}

// The test calls ReadLanguageVariable directly, so the process language cached by CurrentLanguage
// is not involved. The variable ends up removed.
TEST(MessagesTest, VariableTooLongForItsBufferReadsAsPresentButEmpty) {
  SetVariable("ja");
  EXPECT_EQ(ReadLanguageVariable(), std::u16string(u"ja"));
  SetVariable("ja-JP-x");
  // Seven characters still fit the 8-character buffer with its terminator; "japanese" has eight
  // and reads as present but empty.
  EXPECT_EQ(ReadLanguageVariable(), std::u16string(u"ja-JP-x"));
  SetVariable("japanese");
  EXPECT_EQ(ReadLanguageVariable(), std::u16string());
  SetVariable(nullptr);
  EXPECT_EQ(ReadLanguageVariable(), std::nullopt);
}

TEST(MessagesTest, FormatFillsPlaceholdersLeftToRight) {
  // The English text is "Index size: %s MB (%s)", so the two arguments fill it left to right.
  EXPECT_EQ(Format(Str::SettingsIndexSize, {u"12", u"C:"}), u"Index size: 12 MB (C:)");
  // A placeholder without an argument stays as written.
  EXPECT_EQ(FormatText(Text(Str::SettingsIndexSize, Language::English), std::vector<std::u16string_view>{u"12"}),
            u"Index size: 12 MB (%s)");
  struct Case {
    std::u16string_view text;
    std::vector<std::u16string_view> args;
    std::u16string_view expected;
  };
  // "%%" is not an escape: both characters are copied. An argument that is itself "%s" is inserted
  // as is and not rescanned.
  const Case cases[] = {
      {u"100%% done %s", {u"x"}, u"100%% done x"},
      {u"%s and %s", {u"%s", u"b"}, u"%s and b"},  // arguments are not interpreted
      {u"%s", {u"a", u"b"}, u"a"},
      {u"ends with %", {u"a"}, u"ends with %"},
      {u"%d %s", {u"a"}, u"%d a"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.text, c.args), c.expected);
}

TEST(MessagesTest, GroupDigitsInsertsCommasEveryThreeDigitsFromTheRight) {
  EXPECT_EQ(GroupDigits(0), u"0");
  EXPECT_EQ(GroupDigits(999), u"999");
  EXPECT_EQ(GroupDigits(1000), u"1,000");
  EXPECT_EQ(GroupDigits(1234567), u"1,234,567");
  // The largest uint64_t shows grouping holds for all twenty digits.
  EXPECT_EQ(GroupDigits(std::numeric_limits<uint64_t>::max()), u"18,446,744,073,709,551,615");
}

}  // namespace
}  // namespace Corvan::Search::App
