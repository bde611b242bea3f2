/*
 * Checks the text rules behind document terms and query tokens against worked examples: how
 * CollectTerms cuts text into words, CJK bigrams, joined digit groups and identifier parts, how
 * single units fold, how decomposed Hangul composes, how a query word becomes tokens, and how
 * loose matching tolerates spaces and separators. Two tests feed seeded random input to FoldText
 * and FindUnits and require the same result as their Scalar versions. Both sides of each term
 * comparison go through a sort, so the order in which terms are collected or listed does not
 * matter.
 */
#include "text/terms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/cpu.h"

namespace Corvan::Search {
namespace {

using Terms = std::vector<std::u16string>;

// Collects the terms of one text into a fresh TermSet and returns the set's sorted list, so
// results compare as plain vectors.
Terms TermsOf(std::u16string_view text) {
  TermSet set;
  CollectTerms(text, set);
  return set.Sorted();
}

// Sorts the expected terms, so each case may list them in whatever order reads best.
Terms Sorted(Terms t) {
  std::sort(t.begin(), t.end());
  return t;
}

// Each case gives the full set of terms a text must yield. A CJK run gives overlapping two-unit
// bigrams plus its last unit alone (대한민국 gives 대한, 한민, 민국, 국). Hangul split by one to four spaces,
// after folding, still gives the bigram across the gap, but five spaces or punctuation do not.
// Digit groups joined by a comma, full stop or hyphen also give their joined form, but only when
// every part is digits: 1.5 gives 15, while a1.2 and 12a,3 give no joined term.
TEST(CollectTerms, WorkedExamples) {
  struct Case {
    std::u16string_view text;
    Terms terms;
  } cases[] = {
      {u"대한민국", {u"대한", u"한민", u"민국", u"국"}},
      {u"대한 민국", {u"대한", u"한", u"민국", u"국", u"한민"}},             // bridging bigram
      {u"대한\u3000\u00A0민국", {u"대한", u"한", u"민국", u"국", u"한민"}},  // folded spaces bridge too
      {u"대한    민국", {u"대한", u"한", u"민국", u"국", u"한민"}},          // four spaces still bridge
      {u"대한     민국", {u"대한", u"한", u"민국", u"국"}},                  // five do not
      {u"대한, 민국", {u"대한", u"한", u"민국", u"국"}},                     // punctuation does not
      {u"東京タワー", {u"東京", u"京タ", u"タワ", u"ワー", u"ー"}},
      {u"가", {u"가"}},
      {u"1,234,567", {u"1", u"234", u"567", u"1234567"}},
      {u"2024-01-15", {u"2024", u"01", u"15", u"20240115"}},
      {u"a1.2", {u"a1", u"2"}},
      {u"12a,3", {u"12a", u"3"}},
      {u"1.5 2,5", {u"1", u"5", u"15", u"2", u"25"}},
      {u"v1.2.", {u"v1", u"2"}},
      {u"report.docx", {u"report", u"docx"}},
      {u"ＡＢＣ１ Émile", {u"abc1", u"émile"}},
      {u"a×b", {u"a", u"b"}},  // U+00D7 is not folded and not a word character
      {u"Hello, World!! \U0001F600 ok", {u"hello", u"world", u"ok"}},
      {u"МОСКВА", {u"москва"}},
      {u"漢字kanji混在", {u"漢字", u"字", u"kanji", u"混在", u"在"}},
      {u"", {}},
  };
  // A failing case prints its input, since the array alone does not tell which case failed.
  for (const auto& c : cases)
    EXPECT_EQ(TermsOf(c.text), Sorted(c.terms)) << testing::PrintToString(std::u16string(c.text));
}

// A 40-unit word keeps only its first 32 units. The number is 1 followed by fifteen ,000 groups,
// 46 digits once joined, and its joined term is cut the same way, to 1 and 31 zeros.
TEST(CollectTerms, LongWordsAndNumbersAreCutAt32Units) {
  std::u16string word(40, u'x');
  EXPECT_EQ(TermsOf(word), Terms{std::u16string(32, u'x')});
  std::u16string number = u"1";
  for (int i = 0; i < 15; ++i) number += u",000";
  Terms terms = TermsOf(number);
  EXPECT_NE(std::find(terms.begin(), terms.end(), u"1" + std::u16string(31, u'0')), terms.end());
}

// Prose is passed over quickly unless it holds an underscore or a capital after a
// letter; an identifier anywhere in a long text is still split.
TEST(CollectTerms, IdentifierPartsAreFoundAnywhereInALongText) {
  // On its own the prose holds no underscore and no capital right after a letter, so it gives no
  // identifier parts.
  const std::u16string prose = u"The report of 2024 was read by Kim and Lee, then filed. ";
  // The padded identifier goes in at every third offset up to the very end, so it lands between
  // words and also inside them.
  for (size_t at = 0; at <= prose.size(); at += 3) {
    for (std::u16string_view identifier : {u"parseXml", u"my_var"}) {
      std::u16string text = prose;
      text.insert(at, std::u16string(u" ") + std::u16string(identifier) + u" ");
      const Terms terms = TermsOf(text);
      // parseXml must give xml, from the split at its capital, and my_var must give var, from the
      // split at its underscore; neither part occurs in the prose.
      const std::u16string part = identifier == u"my_var" ? u"var" : u"xml";
      EXPECT_TRUE(std::find(terms.begin(), terms.end(), part) != terms.end()) << at << " " << part.size();
    }
  }
  // Doubled prose with no identifier must still give its ordinary words.
  const Terms plain = TermsOf(prose + prose);
  EXPECT_TRUE(std::find(plain.begin(), plain.end(), u"the") != plain.end());
}

// The whole word, folded, is always a term; parts come at underscores, where a capital follows a
// lower-case letter, or where a run of capitals ends before a lower-case letter (XMLHttpRequest
// gives xml, http, request). A word gives parts only when it splits into two or more, so _foo,
// foo_, ABC and Html5Parser stay whole, and one-letter parts such as those of a_b are not kept.
TEST(CollectTerms, IdentifierPartsComeWithTheWholeWord) {
  struct Case {
    std::u16string_view text;
    Terms terms;
  } cases[] = {
      {u"parseXMLDocument", {u"parsexmldocument", u"parse", u"xml", u"document"}},
      {u"my_var", {u"my_var", u"my", u"var"}},
      {u"a_b", {u"a_b"}},
      {u"ABC", {u"abc"}},
      {u"_foo", {u"_foo"}},
      {u"foo_", {u"foo_"}},
      {u"Html5Parser", {u"html5parser"}},
      {u"getFileName()", {u"getfilename", u"get", u"file", u"name"}},
      {u"XMLHttpRequest", {u"xmlhttprequest", u"xml", u"http", u"request"}},
      // An underscore that joins a word to Hangul, kana or ideographs splits it from
      // them, so the word is a term of its own.
      {u"부동산_report", {u"부동", u"동산", u"산", u"_report", u"report"}},
      {u"report_부동산", {u"report_", u"report", u"부동", u"동산", u"산"}},
      {u"東京_Tower2", {u"東京", u"京", u"_tower2", u"tower2"}},
      {u"세액_a", {u"세액", u"액", u"_a"}},
      {u"세액 _report", {u"세액", u"액", u"_report"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TermsOf(c.text), Sorted(c.terms)) << testing::PrintToString(std::u16string(c.text));
}

// FoldUnit maps one unit: ASCII and Latin-1 capitals to lower case except U+00D7, no-break and
// ideographic spaces to a plain space, full-width ASCII forms to ASCII with letters lowered, Greek
// and Cyrillic to lower case; ß, Hangul, U+FF5F and a lone surrogate pass unchanged.
TEST(Fold, Table) {
  struct Case {
    char16_t in, out;
  } cases[] = {
      {u'A', u'a'},           {u'Z', u'z'},           {u'a', u'a'},      {u'\u00C9', u'\u00E9'}, {u'\u00D7', u'\u00D7'},
      {u'\u00DE', u'\u00FE'}, {u'\u00DF', u'\u00DF'}, {u'\u00A0', u' '}, {u'\u2007', u' '},      {u'\u202F', u' '},
      {u'\u3000', u' '},      {u'Ａ', u'a'},          {u'Ｚ', u'z'},     {u'ａ', u'a'},          {u'１', u'1'},
      {u'！', u'!'},          {u'～', u'~'},          {u'｟', u'｟'},    {u'Σ', u'σ'},           {u'Ж', u'ж'},
      {u'한', u'한'},         {u'\xD800', u'\xD800'},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldUnit(c.in), c.out) << int(c.in);
}

TEST(Fold, VectorAndScalarPathsAgreeOnRandomInput) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2 here";
  // A fixed seed makes any failing round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::u16string text(rng() % 100, u'\0');  // some blocks of 16, some tails
    // Mostly ASCII, with units from around every range the fold table changes.
    static const std::pair<char16_t, char16_t> ranges[] = {{0x20, 0x7F},     {0x20, 0x7F},     {0x20, 0x7F},
                                                           {0x80, 0x600},    {0x2000, 0x2030}, {0x2FFF, 0x3001},
                                                           {0xAC00, 0xD7A3}, {0xFF00, 0xFF60}, {0x0000, 0xFFFF}};
    for (auto& u : text) {
      // Each unit first picks a range, then a value inside it; three of the nine ranges are ASCII,
      // so about a third of the picks are ASCII, and the last range may give any unit, surrogates
      // included.
      auto [lo, hi] = ranges[rng() % std::size(ranges)];
      // Adding one to hi - lo makes both ends reachable; for the full range that is 65536 values.
      u = char16_t(lo + rng() % (hi - lo + 1));
    }
    // Both copies start equal, and ASSERT_EQ ends the test at the first round that differs.
    std::u16string vec = text, sca = text;
    FoldText(vec);
    Scalar::FoldText(sca.data(), sca.size());
    ASSERT_EQ(vec, sca);
  }
}

// Conjoining Jamo sequences become precomposed syllables, syllables already composed stay, and a
// Latin letter with a combining accent is left alone.
TEST(ComposeHangul, ComposesOnlyWhenConjoiningJamoArePresent) {
  std::u16string decomposed = u"\u1112\u1161\u11AB\u1100\u116E\u11A8 문서";
  ComposeHangul(decomposed);
  EXPECT_EQ(decomposed, u"한국 문서");
  std::u16string other = u"e\u0301";  // no Jamo: left decomposed
  ComposeHangul(other);
  EXPECT_EQ(other, u"e\u0301");
  // Decomposed Hangul in a document matches a query typed with syllables.
  std::u16string text = u"\u1112\u1161\u11AB\u1100\u116E\u11A8\u110B\u1165";
  ComposeHangul(text);
  EXPECT_EQ(TermsOf(text), Sorted({u"한국", u"국어", u"어"}));
}

// Builds expected tokens from pairs of UTF-8 text and flag; in the cases below the flag is false
// only for CJK bigrams.
std::vector<QueryToken> Tokens(std::initializer_list<std::pair<std::string_view, bool>> list) {
  std::vector<QueryToken> out;
  for (auto [t, p] : list) out.push_back({std::string(t), p});
  return out;
}

// A CJK run of two or more units gives its bigrams, without the trailing single unit that document
// terms add (한국어 gives 국어 and 한국, no 어); other words and a lone CJK unit are kept whole.
// Separators split the word, duplicates are dropped, and text without word characters gives
// nothing.
TEST(QueryTokens, WorkedExamples) {
  struct Case {
    std::u16string_view word;
    std::vector<QueryToken> tokens;
  } cases[] = {
      {u"국", Tokens({{"국", true}})},
      {u"한국", Tokens({{"한국", false}})},
      {u"한국어", Tokens({{"국어", false}, {"한국", false}})},
      {u"report", Tokens({{"report", true}})},
      {u"1000", Tokens({{"1000", true}})},
      {u"e-mail", Tokens({{"e", true}, {"mail", true}})},
      {u"a.a", Tokens({{"a", true}})},  // duplicates removed
      {u"서울시청abc", Tokens({{"abc", true}, {"서울", false}, {"시청", false}, {"울시", false}})},
      {u"!!!", {}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    auto tokens = QueryTokens(c.word);
    EXPECT_EQ(tokens, c.tokens) << testing::PrintToString(std::u16string(c.word));
  }
  // Tokens sort by their UTF-8 bytes.
  std::u16string mixed = u"가 가나";
  auto tokens = QueryTokens(mixed);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].text, "가");
  EXPECT_EQ(tokens[1].text, "가나");
  // Query tokens are cut at 32 units, as document terms are.
  EXPECT_EQ(QueryTokens(std::u16string(40, u'x')), Tokens({{std::string(32, 'x'), true}}));
}

// Only the parts come back, sorted and never with the whole word, and a word that does not split
// gives nothing; a_bc keeps bc but drops the one-letter a.
TEST(IdentifierTokens, SplitsCamelAndSnakeCase) {
  EXPECT_EQ(IdentifierTokens(u"getFileName"), Tokens({{"file", true}, {"get", true}, {"name", true}}));
  EXPECT_EQ(IdentifierTokens(u"file_name"), Tokens({{"file", true}, {"name", true}}));
  EXPECT_EQ(IdentifierTokens(u"a_bc"), Tokens({{"bc", true}}));
  EXPECT_TRUE(IdentifierTokens(u"getfilename").empty());
  EXPECT_TRUE(IdentifierTokens(u"Report").empty());
  EXPECT_TRUE(IdentifierTokens(u"보고서").empty());
}

// Whitespace between two Hangul units goes, and so does a comma or full stop with a digit on each
// side. Spaces between Latin words, a separator followed by a space or not preceded by a digit, a
// doubled separator, a hyphen and a trailing space all stay.
TEST(Squeeze, Examples) {
  struct Case {
    std::u16string_view in, out;
  } cases[] = {
      {u"대한 민국", u"대한민국"}, {u"대한 \t 민국", u"대한민국"},   {u"1,000", u"1000"}, {u"1, 000", u"1, 000"},
      {u"foo bar", u"foo bar"},    {u"1.000.000", u"1000000"},       {u"1..0", u"1..0"},  {u" 1,0", u" 10"},
      {u"대한 ", u"대한 "},        {u"대한 - 민국", u"대한 - 민국"}, {u",1", u",1"},      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(SqueezeForMatch(c.in), c.out) << testing::PrintToString(std::u16string(c.in));
}

// Up to four spaces may stand between Hangul units on either side, and digit separators may differ
// or be missing on either side; the length counts the text's units, so 대한, four spaces and 민국 give
// 8. Latin spaces must match exactly, a space cannot split digit groups, an empty pattern finds
// nothing, and a candidate that fails lets the search go on to a later one.
TEST(FindLoose, Examples) {
  struct Case {
    std::u16string_view text, pattern;
    size_t from;
    std::optional<size_t> position;
    size_t length;
  } cases[] = {
      {u"대한 민국", u"대한민국", 0, 0, 5},
      {u"대한민국", u"대한 민국", 0, 0, 4},
      {u"우리 대한    민국", u"대한민국", 0, 3, 8},
      {u"대한     민국", u"대한민국", 0, std::nullopt, 0},  // five spaces are too many
      {u"1.000", u"1000", 0, 0, 5},
      {u"1-000", u"1,000", 0, 0, 5},
      {u"1000", u"1,000", 0, 0, 4},
      {u"1 000", u"1000", 0, std::nullopt, 0},
      {u"report", u"", 0, std::nullopt, 0},
      {u"서울과 시청", u"서울시청", 0, std::nullopt, 0},
      {u"서울 시청", u"서울시청", 0, 0, 5},
      {u"x report y report", u"report", 3, 11, 6},
      {u"foo  bar", u"foo bar", 0, std::nullopt, 0},      // Latin spaces must match exactly
      {u"abc 대한 abc 대한민국", u"대한민국", 0, 11, 4},  // a failed candidate moves on
      {u"ab", u"abc", 0, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    auto m = FindLoose(c.text, c.pattern, c.from);
    std::string label =
        testing::PrintToString(std::u16string(c.text)) + " / " + testing::PrintToString(std::u16string(c.pattern));
    // Presence is asserted first, so position and length are only read from a match that was
    // found.
    ASSERT_EQ(m.has_value(), c.position.has_value()) << label;
    if (m) {
      EXPECT_EQ(m->position, *c.position) << label;
      EXPECT_EQ(m->length, c.length) << label;
    }
  }
}

// Texts over a, b and c with patterns of one to four units give many partial and overlapping
// matches; `from` runs up to one past the end, so starts beyond the text are compared too.
TEST(FindUnits, VectorAndScalarPathsAgreeOnRandomInput) {
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::u16string text(rng() % 80, u'\0');
    for (auto& u : text) u = char16_t(u'a' + rng() % 3);
    std::u16string pattern(1 + rng() % 4, u'\0');
    for (auto& u : pattern) u = char16_t(u'a' + rng() % 3);
    size_t from = rng() % (text.size() + 2);
    ASSERT_EQ(FindUnits(text, pattern, from), Scalar::FindUnits(text, pattern, from))
        << testing::PrintToString(text) << " " << testing::PrintToString(pattern) << " " << from;
  }
  // Unlike FindLoose, an empty pattern is found at `from` itself.
  EXPECT_EQ(FindUnits(u"abc", u"", 1), 1u);
}

// Insert reports whether a term was new and refuses the empty string; a thousand more distinct
// terms bring the size to 1001, and Contains tells a term apart from its one-unit prefix.
TEST(TermSet, InsertsEachTermOnce) {
  TermSet set;
  EXPECT_TRUE(set.Insert(u"보고"));
  EXPECT_FALSE(set.Insert(u"보고"));
  EXPECT_FALSE(set.Insert(u""));
  for (int i = 0; i < 1000; ++i) set.Insert(u"t" + std::u16string(1, char16_t(0x4E00 + i)));
  EXPECT_EQ(set.size(), 1001u);
  EXPECT_TRUE(set.Contains(u"t\u4E01"));
  EXPECT_FALSE(set.Contains(u"t"));
  set.Clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.Contains(u"보고"));
}

// IsCjk covers the Jamo, kana, compatibility Jamo, ideograph and Hangul syllable ranges and the
// compatibility ideographs, several probed at an edge, and every CJK unit is also a word
// character. ASCII letters, digits, underscore, é and full-width A are word characters too;
// punctuation, spaces, a surrogate and U+00D7 are not.
TEST(CharClasses, CjkAndWordCharacters) {
  for (char16_t u : {u'\u1100', u'\u11FF', u'\u3041', u'\u30FF', u'\u3131', u'\u3400', u'\u4E00', u'\u9FFF', u'\uAC00',
                     u'\uD7A3', u'\uF900'}) {
    EXPECT_TRUE(IsCjk(u)) << int(u);
    EXPECT_TRUE(IsWordChar(u)) << int(u);
  }
  for (char16_t u : {u'\u3000', u'\u3001', u'\uD7A4', u'\uFF21', u'a'}) EXPECT_FALSE(IsCjk(u)) << int(u);
  for (char16_t u : {u'_', u'0', u'z', u'\u00E9', u'\uFF21'}) EXPECT_TRUE(IsWordChar(u)) << int(u);
  for (char16_t u : {u'-', u'.', u' ', u'\xD83D', u'\u00D7', u'\u3002'}) EXPECT_FALSE(IsWordChar(u)) << int(u);
}

}  // namespace
}  // namespace Corvan::Search
