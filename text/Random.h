#pragma once

// The program's pseudo-random generator: small, per thread, cheap to reseed.
namespace vorlane {

// Reseeds this thread's generator from a fast clock read.
void seedRandomFromClock();
// A value from low to high, both included (low must not be above high).
int randomInRange(int low, int high);
// Seeds this thread's generator with a fixed value (tests and benchmarks).
void seedRandom(unsigned long long seed);

}  // namespace vorlane
