/*
 * Inflates raw DEFLATE data with libdeflate, using one decompressor per thread so that concurrent
 * extractions do not share one. InflateExact expects a known output size, while InflateRaw retries
 * with a growing buffer up to a maximum. On any failure out is left empty.
 */
#include "extract/inflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

namespace Corvan::Search {
namespace {

struct Free {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Created on a thread's first use and freed when the thread ends.
libdeflate_decompressor* ThreadDecompressor() {
  // An allocation failure leaves a null pointer here, which both callers report as Damaged.
  thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
  return decompressor.get();
}

}  // namespace

InflateStatus InflateExact(Bytes compressed, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  libdeflate_decompressor* d = ThreadDecompressor();
  if (!d) return InflateStatus::Damaged;
  out.resize(size);
  size_t produced = 0;
  libdeflate_result r =
      libdeflate_deflate_decompress(d, compressed.data(), compressed.size(), out.data(), size, &produced);
  // The output must be exactly size bytes: a stream that inflates to more or fewer bytes is
  // Damaged.
  if (r != LIBDEFLATE_SUCCESS || produced != size) {
    out.clear();
    return InflateStatus::Damaged;
  }
  return InflateStatus::Ok;
}

InflateStatus InflateRaw(Bytes compressed, size_t maximum, std::vector<uint8_t>& out) {
  out.clear();
  libdeflate_decompressor* d = ThreadDecompressor();
  if (!d) return InflateStatus::Damaged;
  // The first capacity is 4 times the input, at least 64 KiB and at most maximum: 10,000 bytes
  // start at 65,536, and 100,000 bytes start at 400,000.
  size_t capacity = std::min(std::max(compressed.size() * 4, size_t(65536)), maximum);
  for (;;) {
    out.resize(capacity);
    size_t produced = 0;
    libdeflate_result r = libdeflate_deflate_decompress_ex(d, compressed.data(), compressed.size(), out.data(),
                                                           capacity, nullptr, &produced);
    if (r == LIBDEFLATE_SUCCESS) {
      out.resize(produced);
      return InflateStatus::Ok;
    }
    // Any error other than lack of space means corrupt data, and a larger buffer would not help.
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    if (capacity == maximum) {
      out.clear();
      return InflateStatus::TooLarge;
    }
    // Doubling jumps straight to maximum once past half, so the last attempt is exactly at the
    // limit. With 1 MiB and a start of 400,000, the attempts are 800,000 and then 1,048,576, and
    // if that is still too small the result is TooLarge.
    capacity = capacity > maximum / 2 ? maximum : capacity * 2;
  }
  out.clear();
  return InflateStatus::Damaged;
}

}  // namespace Corvan::Search
