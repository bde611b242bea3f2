/*
 * Table-driven checks of number formatting: classification by format id and code, serial-to-date
 * conversion at calendar edges, digit patterns, and general rendering of doubles. A last test
 * checks that CellFormats keeps its entries in order and classifies each one once. Each failing
 * row prints its input.
 */
#include "extract/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvan::Search {
namespace {

// Traces of the rows: "0;\\-0" normalizes to "0" with no separator, and its backslash is outside
// the first section, so it is Plain. In "0\"d\"" the quoted d is removed, but the quote itself
// counts as a literal. "0_)" drops the ')', leaving "0". The last code loses [$-411] and its
// quoted text, leaving "gggemd": a d without an h, so Date.
TEST(NumberFormat, Classify) {
  struct Case {
    uint32_t id;
    std::u16string_view code;
    CellStyleKind kind;
  } cases[] = {
      {14, u"", CellStyleKind::Date},
      {31, u"", CellStyleKind::Date},      // East Asian built-in dates
      {57, u"0.00", CellStyleKind::Date},  // the built-in id wins over the code
      {22, u"", CellStyleKind::DateTime},
      {0, u"", CellStyleKind::Plain},
      {164, u"yyyy\\.mm\\.dd", CellStyleKind::Date},
      {164, u"YYYY-MM-DD HH:MM", CellStyleKind::DateTime},
      {164, u"mmm", CellStyleKind::Date},
      {164, u"h:mm", CellStyleKind::Plain},
      {164, u"General", CellStyleKind::Plain},
      {164, u"#,##0.00", CellStyleKind::Plain},
      {164, u"000-0000", CellStyleKind::DigitPattern},
      {164, u"(000) 000-0000", CellStyleKind::DigitPattern},
      {164, u"000\\-0000", CellStyleKind::DigitPattern},  // as office programs save 000-0000
      {164, u"0;\\-0", CellStyleKind::Plain},
      {164, u"00000", CellStyleKind::Plain},
      {164, u"\"No. \"00000", CellStyleKind::DigitPattern},  // quoted text makes it a pattern
      {164, u"0\"d\"", CellStyleKind::DigitPattern},         // a quoted d is no day
      {164, u"[Red]000-000;0", CellStyleKind::DigitPattern},
      {164, u"0_)", CellStyleKind::Plain},     // '_' hides the ')' after it
      {164, u"0;yyyy", CellStyleKind::Plain},  // only the first section counts
      {164, u"[$-411]ggge\"年\"m\"月\"d\"日\"", CellStyleKind::Date},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyNumberFormat(c.id, c.code), c.kind) << c.id << " " << std::string(c.code.begin(), c.code.end());
  }
}

// Serial 1 is 1899-12-31, so 60 and earlier fall a day before the spreadsheet's own dates. For
// 45292.99999: 0.99999 × 1440 + 0.5 = 1440.49, truncated to 1440 minutes. The hours become 24 − 24
// = 0, and the date stays 2024-01-01.
TEST(NumberFormat, SerialDates) {
  struct Case {
    double serial;
    bool withTime;
    std::u16string_view text;
  } cases[] = {
      {45292, false, u"2024-01-01"},
      {45292.5, true, u"2024-01-01 12:00"},
      {45292.99999, true, u"2024-01-01 00:00"},  // rounds to 24:00, which shows as 00
      {25569, false, u"1970-01-01"},
      {61, false, u"1900-03-01"},
      {60, false, u"1900-02-28"},  // no 29 February 1900: earlier serials land one day early
      {1, false, u"1899-12-31"},
      {2958465, false, u"9999-12-31"},
      {2958465.75, true, u"9999-12-31 18:00"},
      {36526.25, true, u"2000-01-01 06:00"},
      {0.5, false, u""},
      {2958466, false, u""},
      {-3, true, u""},
      {std::numeric_limits<double>::quiet_NaN(), false, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSerialDate(c.serial, c.withTime), c.text) << c.serial;
}

// "123456789" against seven placeholders leaves "12" unused, and it goes in front.
// "[Red]00-00;000" uses only "00-00": 123 fills 0,1 and 2,3 from the right. An empty digit string
// still prints the placeholder's '0'.
TEST(NumberFormat, DigitPatterns) {
  struct Case {
    std::u16string_view code, digits, text;
  } cases[] = {
      {u"000-0000", u"1234567", u"123-4567"},
      {u"000-0000", u"12", u"000-0012"},
      {u"000-0000", u"123456789", u"12345-6789"},
      {u"(000) 000-0000", u"2125551234", u"(212) 555-1234"},
      {u"000\\-0000", u"1234567", u"123-4567"},
      {u"\"No. \"000", u"7", u"No. 007"},
      {u"\\#00", u"5", u"#05"},
      {u"[Red]00-00;000", u"123", u"01-23"},
      {u"0", u"", u"0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyDigitPattern(c.code, c.digits), c.text);
}

// -0.0 is whole, so it prints through %lld as "0". 9007199254740994 is past 2^53, so it falls to
// the 15-significant-digit path and prints 9.00719925474099e+15.
TEST(NumberFormat, GeneralNumbers) {
  struct Case {
    double value;
    std::u16string_view text;
  } cases[] = {
      {1, u"1"},
      {0.1, u"0.1"},
      {1e20, u"1e+20"},
      {123456789012, u"123456789012"},
      {-42, u"-42"},
      {-0.0, u"0"},
      {3.14, u"3.14"},
      {999999999999999, u"999999999999999"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3, u"0.333333333333333"},
      {1.5e-7, u"1.5e-07"},
      // Whole numbers up to 2^53 are exact doubles: all their digits; fractions and
      // larger numbers keep 15 significant digits.
      {1e15, u"1000000000000000"},
      {1234567890123456, u"1234567890123456"},
      {9007199254740992, u"9007199254740992"},
      {-9007199254740992, u"-9007199254740992"},
      {9007199254740994, u"9.00719925474099e+15"},
      {12345678901234.56, u"12345678901234.6"},
      {1234567890123456.5, u"1.23456789012346e+15"},
      {std::numeric_limits<double>::infinity(), u""},
      {std::nan(""), u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneralNumber(c.value), c.text) << c.value;
}

// Format 0 is undefined, so it is classified with an empty code (Plain, code index 0). Redefining
// 164 after its cell format was added leaves cell 1's stored kind and code index alone. Id 14 is a
// built-in date without any definition.
TEST(NumberFormat, CellFormatsClassifyOnceInOrder) {
  CellFormats formats;
  formats.DefineFormat(164, u"000-0000");
  formats.DefineFormat(165, u"yyyy/mm/dd");
  formats.AddCellFormat(0);
  formats.AddCellFormat(164);
  formats.AddCellFormat(14);
  formats.DefineFormat(164, u"0.00");  // later definitions do not change classified cell formats
  formats.AddCellFormat(165);
  ASSERT_EQ(formats.size(), 4u);
  EXPECT_EQ(formats.KindAt(0), CellStyleKind::Plain);
  EXPECT_EQ(formats.KindAt(1), CellStyleKind::DigitPattern);
  EXPECT_EQ(formats.CodeAt(1), u"000-0000");
  EXPECT_EQ(formats.KindAt(2), CellStyleKind::Date);
  EXPECT_EQ(formats.KindAt(3), CellStyleKind::Date);
  EXPECT_EQ(formats.KindAt(99), CellStyleKind::Plain);
  EXPECT_EQ(formats.CodeAt(99), u"");
}

}  // namespace
}  // namespace Corvan::Search
