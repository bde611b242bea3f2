// Postings decoding: ids per second into a bitmap and into an id list, on the AVX2
// routine and on its scalar twin, for a dense list (consecutive ids) and a sparse
// one (65,536 ids with random gaps of 1 to 200, spread over about 6.6 million ids).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "base/cpu.h"
#include "index/postings.h"

namespace {

using namespace Corvan;

// The dense list holds 1 << 20 consecutive ids, 0 to 1,048,575; the sparse list holds 1 << 16 =
// 65,536 ids.
constexpr uint32_t kDenseIds = 1 << 20;
constexpr uint32_t kSparseIds = 1 << 16;
constexpr uint32_t kMaxGap = 200;

uint32_t IdCount(bool dense) { return dense ? kDenseIds : kSparseIds; }

const std::vector<uint8_t>& List(bool dense) {
  // Both lists are built once, on the first call. Each make call seeds its own generator with 3,
  // so the sparse list is the same in every run; the dense list never draws from the generator.
  static const auto make = [](bool d) {
    std::mt19937 rng(3);
    std::vector<uint32_t> ids(IdCount(d));
    uint32_t v = 0;
    for (auto& id : ids) {
      id = v;
      // Sparse gaps are 1 + rng() % 200, so 1 to 200 and never 0, which keeps ids strictly
      // increasing.
      v += d ? 1 : 1 + rng() % kMaxGap;
    }
    std::vector<uint8_t> bytes;
    Search::EncodePostings(ids, bytes);
    return bytes;
  };
  static const std::vector<uint8_t> denseList = make(true), sparseList = make(false);
  return dense ? denseList : sparseList;
}

void Label(benchmark::State& state, bool scalar, bool dense) {
  // The routine choice is set before timing. When the vector run is asked for on a CPU without
  // AVX2, the label shows that it actually ran scalar.
  ForceScalar(scalar);
  state.SetLabel(std::string(scalar ? "scalar" : (HasAvx2() ? "avx2" : "scalar (no avx2)")) +
                 (dense ? " dense" : " sparse"));
}

// Args: {0 scalar / 1 vector, 0 sparse / 1 dense}
void BM_DecodeIntoBitmap(benchmark::State& state) {
  const bool scalar = state.range(0) == 0, dense = state.range(1) == 1;
  Label(state, scalar, dense);
  const auto& list = List(dense);
  // Sized for the largest possible id. Dense needs 1,048,576 / 64 + 1 = 16,385 words; sparse needs
  // 65,536 × 200 / 64 + 1 = 204,801 words, since no sparse id reaches 65,536 × 200. The third
  // argument passes that capacity in bits.
  std::vector<uint64_t> words(size_t(IdCount(dense)) * (dense ? 1 : kMaxGap) / 64 + 1);
  for (auto _ : state) {
    Search::DecodePostings(list, words, words.size() * 64);
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * IdCount(dense));
  state.counters["bytes_per_id"] = double(list.size()) / IdCount(dense);
  // Reset so that a later benchmark that never calls Label, such as BM_Encode, does not run in
  // scalar mode.
  ForceScalar(false);
}
// ArgsProduct yields all four pairs. A first value of 1 selects the vector routine and 0 the
// scalar one; a second value of 1 selects dense and 0 sparse.
BENCHMARK(BM_DecodeIntoBitmap)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_DecodeIntoList(benchmark::State& state) {
  const bool scalar = state.range(0) == 0, dense = state.range(1) == 1;
  Label(state, scalar, dense);
  const auto& list = List(dense);
  std::vector<uint32_t> ids;
  // Room for every id is reserved before the loop, so growing the vector stays out of the first
  // timed iterations.
  ids.reserve(IdCount(dense));
  for (auto _ : state) {
    Search::DecodePostings(list, ids);
    benchmark::DoNotOptimize(ids.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * IdCount(dense));
  ForceScalar(false);
}
BENCHMARK(BM_DecodeIntoList)->ArgsProduct({{1, 0}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_Encode(benchmark::State& state) {
  std::vector<uint32_t> ids;
  std::vector<uint8_t> bytes;
  // The input is the dense list decoded back: 1,048,576 consecutive ids.
  Search::DecodePostings(List(true), ids);
  for (auto _ : state) {
    // Cleared each iteration so every encoding starts from an empty buffer.
    bytes.clear();
    Search::EncodePostings(ids, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids.size()));
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMicrosecond);

}  // namespace
