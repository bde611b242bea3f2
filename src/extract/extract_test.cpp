// The dispatcher: kinds corrected by content, limits, and how files are read.
#include "extract/extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "base/utf.h"
#include "platform/mem_env.h"
#include "platform/path.h"
#include "testing/office_parts.h"
#include "testing/temp_folder.h"

namespace Corvan::Search {
namespace {

using namespace Testing;
using Platform::IoStatus;

// A buffer that starts with eight bytes the dispatcher takes as a compound file, zero-filled to
// 4096 bytes. The whole buffer switches the kind to Doc and is Damaged in the reader, while a
// 511-byte cut stays NotReadable with the kind the name gave.
std::string CompoundHeader() {
  std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  bytes.resize(4096, '\0');
  return bytes;
}

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The name's kind only picks a family; the bytes pick the member within it. A Doc name on DOCX
// bytes reads as Docx, but an XLSX package under a Docx name still goes to the word reader and is
// Damaged. Text and None names never switch to a package.
TEST(ExtractFromBytes, ContainerDecidesTheKindWithinTheFamily) {
  std::string docx = Str(DocxPackage(WordParagraphs({"word text"})));
  std::string xlsx = Str(Package({{"xl/workbook.xml", WorkbookXml({"Sheet1"})}}));
  std::string hwpx = Str(HwpxPackage({HwpxSection(HwpxParagraphs({"한글 문서"}))}));
  std::string pptx = Str(Package({{"ppt/slides/slide1.xml", SlideXml({"slide"})}}));
  // nameKind goes in as the kind the name would give; kind is what ExtractFromBytes must leave
  // behind.
  struct Case {
    DocKind nameKind;
    std::string bytes;
    ExtractOutcome outcome;
    DocKind kind;
    std::u16string text;
  } cases[] = {
      {DocKind::Docx, docx, ExtractOutcome::Read, DocKind::Docx, u"word text\n"},
      {DocKind::Doc, docx, ExtractOutcome::Read, DocKind::Docx, u"word text\n"},
      {DocKind::Xls, xlsx, ExtractOutcome::Read, DocKind::Xlsx, u"Sheet1\n"},
      {DocKind::Hwp, hwpx, ExtractOutcome::Read, DocKind::Hwpx, u"한글 문서\n"},
      {DocKind::Ppt, pptx, ExtractOutcome::Read, DocKind::Pptx, u"slide\n"},
      {DocKind::Docx, xlsx, ExtractOutcome::Damaged, DocKind::Docx, u""},  // the family's reader runs
      {DocKind::Docx, CompoundHeader(), ExtractOutcome::Damaged, DocKind::Doc, u""},
      {DocKind::Docx, CompoundHeader().substr(0, 511), ExtractOutcome::NotReadable, DocKind::Docx, u""},
      {DocKind::Docx, "", ExtractOutcome::Read, DocKind::Docx, u""},
      {DocKind::Docx, "abc", ExtractOutcome::NotReadable, DocKind::Docx, u""},
      {DocKind::Xlsx, "<html><table><tr><td>1</td></tr></table></html>", ExtractOutcome::NotReadable, DocKind::Xlsx,
       u""},
      {DocKind::Docx, "PK\x03\x04 not really an archive", ExtractOutcome::Damaged, DocKind::Docx, u""},
      {DocKind::Text, "plain", ExtractOutcome::Read, DocKind::Text, u"plain"},
      {DocKind::Text, docx, ExtractOutcome::NotReadable, DocKind::Text, u""},
      {DocKind::None, docx, ExtractOutcome::NotReadable, DocKind::None, u""},
  };
  for (const auto& c : cases) {
    std::u16string text;
    // Each case gets a fresh sink whose limit is far above any text here, so no case is cut.
    TextSink sink(text, 1 << 20);
    ExtractLimits limits;
    ExtractContext context{limits, sink};
    // The kind is passed by pointer because the call may correct it.
    DocKind kind = c.nameKind;
    EXPECT_EQ(ExtractFromBytes(AsBytes(c.bytes), &kind, context), c.outcome)
        << int(c.nameKind) << " " << c.bytes.size();
    EXPECT_EQ(kind, c.kind) << int(c.nameKind) << " " << c.bytes.size();
    if (c.outcome == ExtractOutcome::Read) {
      EXPECT_EQ(text, c.text);
    }
  }
}

// An Env whose one file has a given size and content made up on demand, recording
// how it is read. Everything else goes to an empty in-memory Env.
Platform::Env& EmptyEnv() {
  // One empty in-memory Env is shared by every SyntheticEnv and built on first use. Whatever
  // SyntheticEnv does not override reaches it and finds nothing.
  static Platform::MemEnv env;
  return env;
}

// Only OpenFile is overridden. Tests set the public fields before calling ExtractText and inspect
// the counters afterwards.
class SyntheticEnv : public Platform::EnvWrapper {
 public:
  SyntheticEnv() : EnvWrapper(EmptyEnv()) {}

  uint64_t size = 0;
  std::function<uint8_t(uint64_t)> byteAt = [](uint64_t) { return uint8_t('a'); };
  uint64_t shortAt = UINT64_MAX;  // reads from here return nothing
  uint64_t failAt = UINT64_MAX;   // a read reaching here fails
  IoStatus openStatus = IoStatus::Ok;
  // bytesRead sums the bytes actually returned, largestRead is the largest request, firstRead is
  // the size of a request made while nothing had been read yet, and opens counts OpenFile calls.
  uint64_t bytesRead = 0, largestRead = 0, firstRead = 0, opens = 0;

  // Fails the test if the dispatcher asks for anything but sequential, read-only access that lets
  // others share the file.
  IoStatus OpenFile(std::u16string_view, const Platform::OpenOptions& options,
                    std::unique_ptr<Platform::File>* file) override {
    ++opens;
    EXPECT_EQ(options.access, Platform::Access::Read);
    EXPECT_TRUE(options.sequential);
    EXPECT_EQ(options.share, Platform::Share::All);
    if (openStatus != IoStatus::Ok) return openStatus;
    *file = std::make_unique<SyntheticFile>(*this);
    return IoStatus::Ok;
  }

 private:
  struct SyntheticFile : Platform::File {
    explicit SyntheticFile(SyntheticEnv& env) : env(env) {}
    // The file reads as size bytes from byteAt, clipped at shortAt. For example, with size 100000
    // and shortAt 70000, a read of 65536 at offset 65536 gets end = min(131072, 100000, 70000) =
    // 70000 and returns 4464 bytes; a read at 70000 then returns 0.
    IoStatus Read(uint64_t offset, void* buffer, size_t n, size_t* got) override {
      if (env.bytesRead == 0) env.firstRead = n;
      env.largestRead = std::max<uint64_t>(env.largestRead, n);
      // This is checked before anything is copied: a read fails whenever its requested end passes
      // failAt, even if it starts before failAt.
      if (offset + n > env.failAt) return IoStatus::IoError;
      uint64_t end = std::min({offset + n, env.size, std::max(offset, env.shortAt)});
      for (uint64_t i = offset; i < end; ++i) static_cast<uint8_t*>(buffer)[i - offset] = env.byteAt(i);
      *got = size_t(end - offset);
      env.bytesRead += *got;
      return IoStatus::Ok;
    }
    IoStatus Write(uint64_t, const void*, size_t) override { return IoStatus::IoError; }
    IoStatus Sync() override { return IoStatus::IoError; }
    // Always returns the configured size, even when shortAt makes reads stop sooner.
    IoStatus GetSize(uint64_t* size) override {
      *size = env.size;
      return IoStatus::Ok;
    }
    IoStatus Truncate(uint64_t) override { return IoStatus::IoError; }
    SyntheticEnv& env;
  };
};

TEST(ExtractText, NamesWithoutAKindAreNeverOpened) {
  SyntheticEnv env;
  ExtractResult r = ExtractText(u"/docs/photo.png", {}, env);
  EXPECT_EQ(r.outcome, ExtractOutcome::NotReadable);
  EXPECT_EQ(r.kind, DocKind::None);
  // The kind comes from the name alone, so an unknown extension is rejected before the Env is
  // asked to open anything.
  EXPECT_EQ(env.opens, 0u);
}

TEST(ExtractText, OpenAndReadFailures) {
  for (IoStatus s : {IoStatus::NotFound, IoStatus::SharingViolation, IoStatus::AccessDenied}) {
    SyntheticEnv env;
    env.openStatus = s;
    ExtractResult r = ExtractText(u"/docs/report.docx", {}, env);
    EXPECT_EQ(r.outcome, ExtractOutcome::OpenFailed);
    EXPECT_EQ(r.kind, DocKind::Docx);
  }
  // With failAt 500, any read reaching past byte 500 fails, and a failed read is also reported as
  // OpenFailed.
  SyntheticEnv env;
  env.size = 1000;
  env.failAt = 500;
  EXPECT_EQ(ExtractText(u"/docs/notes.txt", {}, env).outcome, ExtractOutcome::OpenFailed);
}

TEST(ExtractText, OversizedDocumentsAreNotRead) {
  SyntheticEnv env;
  // 600 MiB exceeds the default 512 MiB maxFileBytes, so the size alone refuses the document and
  // nothing is read.
  env.size = 600ull << 20;
  EXPECT_EQ(ExtractText(u"/docs/huge.docx", {}, env).outcome, ExtractOutcome::TooLarge);
  EXPECT_EQ(env.bytesRead, 0u);
}

// Text files over the size limit are read in part rather than refused: 32 MiB of bytes, starting
// with a small read and never asking for more than 64 MiB at once.
TEST(ExtractText, LargeTextFilesAreCutAt32MiB) {
  SyntheticEnv env;
  env.size = 600ull << 20;
  // Each 64-byte line holds 63 letters ending in LF, so every byte is printable text.
  env.byteAt = [](uint64_t i) { return uint8_t(i % 64 == 63 ? '\n' : 'a' + i % 26); };
  ExtractResult r = ExtractText(u"/docs/huge.log", {}, env);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(env.bytesRead, 32u << 20);
  EXPECT_LE(env.firstRead, 65536u);
  EXPECT_LE(env.largestRead, 64u << 20);
  EXPECT_EQ(r.text.size(), 8u << 20);  // the text limit is reached first
}

TEST(ExtractText, BinaryTextFilesCostOneSmallRead) {
  SyntheticEnv env;
  env.size = 600ull << 20;
  // Every seventh byte is NUL. The first 65536-byte read is enough to judge the file binary, so
  // nothing more is read.
  env.byteAt = [](uint64_t i) { return uint8_t(i % 7 == 0 ? 0 : 'x'); };
  EXPECT_EQ(ExtractText(u"/docs/disguised.txt", {}, env).outcome, ExtractOutcome::NotReadable);
  EXPECT_EQ(env.bytesRead, 65536u);
}

TEST(ExtractText, AFileThatEndsEarlyKeepsWhatWasRead) {
  SyntheticEnv env;
  env.size = 100000;
  // Reads return nothing from byte 70000 on, while GetSize still reports 100000. The zero-length
  // read ends the file, and the 70000 'a's already read are kept.
  env.shortAt = 70000;
  ExtractResult r = ExtractText(u"/docs/short.txt", {}, env);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, std::u16string(70000, u'a'));
}

TEST(ExtractText, DocumentTextStopsAtTheLimitAndStaysRead) {
  TempFolder folder;
  std::string paragraph(1000, 'w');
  std::string body;
  // 9000 paragraphs of 1000 units each come to 9,000,000 units before line ends, above the
  // 8,388,608-unit text limit.
  for (int i = 0; i < 9000; ++i) body += WordParagraphs({paragraph});
  std::vector<uint8_t> docx = DocxPackage(body);
  std::u16string path = folder.Join(u"long.docx");
  ASSERT_EQ(Platform::ReplaceFileContents(*Platform::Env::Default(), path, docx), IoStatus::Ok);
  ExtractResult r = ExtractText(path);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text.size(), 8388608u);
}

TEST(ExtractText, RealFilesIncludingLongPaths) {
  TempFolder folder;
  std::u16string deep = folder.Path();
  Platform::Env& env = *Platform::Env::Default();
  // Nests folders with non-ASCII names until the path is at least 300 units long, past the classic
  // 260-character Windows path limit.
  while (deep.size() < 300) {
    deep = Platform::JoinPath(deep, u"폴더-folder-フォルダ-0123456789", Platform::kHostPathStyle);
    ASSERT_EQ(env.CreateFolder(deep), IoStatus::Ok);
  }
  std::u16string docx = Platform::JoinPath(deep, u"보고서.docx", Platform::kHostPathStyle);
  ASSERT_EQ(Platform::ReplaceFileContents(env, docx, DocxPackage(WordParagraphs({"긴 경로 long path"}))), IoStatus::Ok);
  ExtractResult r = ExtractText(docx);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.kind, DocKind::Docx);
  EXPECT_EQ(r.text, u"긴 경로 long path\n");

  std::u16string text = folder.Join(u"notes.md");
  ASSERT_EQ(Platform::ReplaceFileContents(env, text, AsBytes("# 제목\r\n본문")), IoStatus::Ok);
  EXPECT_EQ(ExtractText(text).text, u"# 제목\n본문");
  EXPECT_EQ(ExtractText(folder.Join(u"missing.xlsx")).outcome, ExtractOutcome::OpenFailed);

  std::u16string empty = folder.Join(u"empty.pptx");
  // An empty file is Read with empty text, like the empty-bytes case in the dispatcher test.
  ASSERT_EQ(Platform::ReplaceFileContents(env, empty, {}), IoStatus::Ok);
  ExtractResult e = ExtractText(empty);
  EXPECT_EQ(e.outcome, ExtractOutcome::Read);
  EXPECT_EQ(e.text, u"");

#ifdef _WIN32
  // A file another program holds without read sharing cannot be read now.
  std::unique_ptr<Platform::File> lock;
  // Opens the file read-write with no sharing. lock holds the handle to the end of the test, so
  // the extraction's shared read open fails.
  Platform::OpenOptions exclusive{Platform::Access::ReadWrite, Platform::Disposition::OpenExisting,
                                  Platform::Share::None, false};
  ASSERT_EQ(env.OpenFile(docx, exclusive, &lock), IoStatus::Ok);
  EXPECT_EQ(ExtractText(docx).outcome, ExtractOutcome::OpenFailed);
#endif
}

}  // namespace
}  // namespace Corvan::Search
