/*
 * Reads text from a binary PowerPoint stream of records, each with an 8-byte header holding a
 * version nibble, a 16-bit type and a 32-bit length. ReadPpt first refuses a file with an
 * EncryptedSummary entry. It then reads the "PowerPoint Document" stream within the part limit and
 * hands it to RecordWalker. The walker enters containers recursively, sends text atoms unit by
 * unit into the sink, and stops every level once it meets a crypt session record.
 */
#include "extract/ppt_reader.h"

#include <algorithm>
#include <vector>

namespace Corvan::Search {
namespace {

constexpr uint16_t kTextCharsAtom = 0x0FA0;
constexpr uint16_t kTextBytesAtom = 0x0FA8;
constexpr uint16_t kCryptSession10Container = 0x2F14;
constexpr uint16_t kContainerVersion = 0xF;
constexpr int kMaxDepth = 32;
constexpr size_t kHeaderSize = 8;

void PutTextUnit(char16_t u, TextSink& sink) {
  // 11 (vertical tab) and 13 (carriage return) break lines. Every other unit below 32 except tab
  // is dropped.
  if (u == 11 || u == 13) {
    sink.EndLine();
  } else if (u >= 32 || u == u'\t') {
    sink.AppendUnit(u);
  }
}

class RecordWalker {
 public:
  explicit RecordWalker(TextSink& sink) : sink_(sink) {}

  bool encrypted() const { return encrypted_; }

  // Lengths that run past the enclosing data are cut to it.
  void Walk(Bytes data, int depth) {
    size_t pos = 0;
    // encrypted_ is checked at every level, so one crypt record ends the whole walk, not just its
    // container.
    while (data.size() - pos >= kHeaderSize && !sink_.IsFull() && !encrypted_) {
      const uint8_t* h = data.data() + pos;
      uint16_t version = LoadU16(h) & 0xF;
      uint16_t type = LoadU16(h + 2);
      // Clamping keeps the payload inside `data`, and it also makes pos land exactly at the end,
      // so the loop cannot overrun.
      size_t length = std::min<size_t>(LoadU32(h + 4), data.size() - pos - kHeaderSize);
      Bytes payload = data.subspan(pos + kHeaderSize, length);
      if (type == kCryptSession10Container) {
        encrypted_ = true;
      } else if (version == kContainerVersion) {
        if (depth < kMaxDepth) Walk(payload, depth + 1);
      } else if (type == kTextCharsAtom) {
        // i + 1 < size skips a final odd byte.
        for (size_t i = 0; i + 1 < payload.size() && !sink_.IsFull(); i += 2) PutTextUnit(LoadU16(&payload[i]), sink_);
        sink_.EndLine();
      } else if (type == kTextBytesAtom) {
        for (size_t i = 0; i < payload.size() && !sink_.IsFull(); ++i) PutTextUnit(payload[i], sink_);
        sink_.EndLine();
      }
      pos += kHeaderSize + length;
    }
  }

 private:
  TextSink& sink_;
  bool encrypted_ = false;
};

}  // namespace

ExtractOutcome ReadPpt(const CompoundFile& file, ExtractContext& ctx) {
  if (file.Find(u"EncryptedSummary") >= 0) return ExtractOutcome::Encrypted;
  std::vector<uint8_t> stream;
  CfbReadResult r = file.ReadStream(u"PowerPoint Document", ctx.limits.maxPartBytes, stream);
  if (r == CfbReadResult::TooLarge) return ExtractOutcome::TooLarge;
  if (r != CfbReadResult::Ok) return ExtractOutcome::Damaged;
  RecordWalker walker(ctx.sink);
  walker.Walk(stream, 0);
  return walker.encrypted() ? ExtractOutcome::Encrypted : ExtractOutcome::Read;
}

}  // namespace Corvan::Search
