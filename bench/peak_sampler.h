// The peak of this process's resident anonymous memory while a piece of work runs,
// sampled every millisecond by a thread of its own (Linux: /proc/self/status).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace Corvan::Bench {

// Resident anonymous memory of this process in bytes (Linux).
inline uint64_t AnonymousBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  uint64_t kb = 0;
  while (status >> key) {
    if (key == "RssAnon:") {
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

class PeakSampler {
 public:
  PeakSampler() : start_(AnonymousBytes()), peak_(start_) {
    thread_ = std::thread([this] {
      while (!stop_) {
        uint64_t now = AnonymousBytes();
        if (now > peak_) peak_ = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~PeakSampler() { Stop(); }
  void Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
  }
  double PeakMiB() const { return double(peak_) / (1 << 20); }
  double GrowthMiB() const { return double(peak_ - start_) / (1 << 20); }

 private:
  uint64_t start_;
  std::atomic<uint64_t> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace Corvan::Bench
