/*
 * Checks the little-endian readers and writers, the bounds of the checked loads, varint round
 * trips and rejection of malformed varints, and that LoadPrefixU64 reads exactly the first n
 * bytes. The reader test also shows that a failure sticks: later reads return 0 and Seek fails.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Corvan {
namespace {

TEST(Bytes, ReaderReadsLittleEndianAndStopsAtTheEnd) {
  std::vector<uint8_t> data = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xEF,
                               0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0xAA};
  ByteReader r(data);
  EXPECT_EQ(r.U8(), 0x01);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.U64(), 0x0123456789ABCDEFull);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.Remaining(), 1u);
  EXPECT_EQ(r.U16(), 0);  // one byte left: fails, and stays failed
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.U8(), 0);
  EXPECT_FALSE(r.Seek(0));
}

TEST(Bytes, CheckedLoadsRefuseOffsetsOutsideTheSpan) {
  std::vector<uint8_t> data(8, 0xFF);
  uint32_t v32;
  uint64_t v64;
  EXPECT_TRUE(ReadU32At(data, 4, v32));
  EXPECT_FALSE(ReadU32At(data, 5, v32));
  EXPECT_FALSE(ReadU32At(data, SIZE_MAX - 1, v32));  // offset + size would wrap
  EXPECT_TRUE(ReadU64At(data, 0, v64));
  EXPECT_FALSE(ReadU64At(data, 1, v64));
}

TEST(Bytes, VarintsRoundTripAndRejectMalformedInput) {
  for (uint64_t v : {0ull, 1ull, 127ull, 128ull, 300ull, 0xFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull}) {
    std::vector<uint8_t> buf;
    PutVarint(buf, v);
    EXPECT_EQ(buf.size(), VarintLength(v));
    const uint8_t* p = buf.data();
    uint64_t got = 0;
    ASSERT_TRUE(GetVarint64(&p, buf.data() + buf.size(), got));
    EXPECT_EQ(got, v);
    EXPECT_EQ(p, buf.data() + buf.size());
  }
  // 0x80 then 0x01 decodes as 0 + (1 << 7) = 128, the smallest two-byte varint.
  std::vector<uint8_t> v128 = {0x80, 0x01};
  const uint8_t* p = v128.data();
  uint32_t v32 = 0;
  ASSERT_TRUE(GetVarint32(&p, p + 2, v32));
  EXPECT_EQ(v32, 128u);

  struct Bad {
    std::vector<uint8_t> bytes;
  } bad[] = {{{0x80}}, {{0x80, 0x80, 0x80, 0x80, 0x80}}, {{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x01}}, {{}}};
  for (const auto& b : bad) {
    const uint8_t* q = b.bytes.data();
    EXPECT_FALSE(GetVarint32(&q, q + b.bytes.size(), v32));
    EXPECT_EQ(q, b.bytes.data());
  }
  // The largest 32-bit value: four groups of seven ones, then 0x0F for the top four bits, 28 + 4 =
  // 32.
  std::vector<uint8_t> max32 = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  p = max32.data();
  ASSERT_TRUE(GetVarint32(&p, p + 5, v32));
  EXPECT_EQ(v32, 0xFFFFFFFFu);
}

TEST(Bytes, WritersProduceLittleEndian) {
  std::vector<uint8_t> out;
  PutU16(out, 0x0102);
  PutU32(out, 0x03040506);
  PutU64(out, 0x0708090A0B0C0D0Eull);
  EXPECT_EQ(out, (std::vector<uint8_t>{2, 1, 6, 5, 4, 3, 0xE, 0xD, 0xC, 0xB, 0xA, 9, 8, 7}));
}

TEST(Bytes, PrefixLoadsTakeTheFirstBytesOfAnyLengthAndNoMore) {
  const std::string text = "\x01\x82\x03\x84\x05\x86\x07\x88\x09";
  // n from 0 to 9 reaches every branch of LoadPrefixU64: zero, the three-byte pick for 1-3, the
  // two overlapping 4-byte loads for 4-7, and the 8-byte load.
  for (size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    uint64_t expected = 0;
    // Built byte by byte with shifts, independent of the loads under test; for n = 9 only the
    // first 8 bytes count.
    for (size_t i = 0; i < std::min<size_t>(n, 8); ++i) expected |= uint64_t(uint8_t(text[i])) << (8 * i);
    // A copy of exactly n bytes, so a read past them shows under a memory checker.
    const std::unique_ptr<char[]> exact(new char[n]);
    std::memcpy(exact.get(), text.data(), n);
    EXPECT_EQ(LoadPrefixU64(exact.get(), n), expected);
  }
}

}  // namespace
}  // namespace Corvan
