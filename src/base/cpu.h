// Processor feature test for the vector paths.
#pragma once

namespace Corvan {

// True when the processor reports OSXSAVE, AVX and AVX2 and the operating system has
// enabled the YMM state. Tested once per process; the answer is cached.
bool HasAvx2();

// Forces the scalar twins of every vector routine (for tests and benchmarks that
// compare both paths). Returns the previous setting.
bool ForceScalar(bool scalar);

// HasAvx2() and not forced scalar: what the vector routines consult.
bool UseAvx2();

}  // namespace Corvan
