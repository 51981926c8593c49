// Quick mode, for the test suite: `--quick` on the command line (or
// KVARLOP_BENCH_QUICK=1 in the environment) runs every benchmark of a
// program once, as briefly as it can, so that one that crashes or no longer
// runs fails the suite. Nothing is compared with a bound: the figures of a
// quick run mean nothing.
#pragma once

namespace benchsupport {

// Takes `--quick` out of the command line; true in quick mode (the flag or
// the environment). Later calls of Quick() give the same answer.
bool TakeQuickFlag(int* argc, char** argv);
bool Quick();

// `full` iterations, or one in quick mode.
inline int Iterations(int full)
{
    return Quick() ? 1 : full;
}

// Google Benchmark's Initialize, given in quick mode a minimum time short
// enough that each benchmark runs an iteration or few, once. Takes the
// quick flag first.
void InitializeBenchmarks(int* argc, char** argv);

} // namespace benchsupport
