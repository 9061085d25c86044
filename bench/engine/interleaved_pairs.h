// Measures a figure and its reference in interleaved pairs (reference, figure,
// figure, reference, ...) so that a burst of load on a shared machine hits
// both sides of a pair alike, and summarises the per-pair ratios. Measured
// apart, one side may run in a quiet moment and the other in a busy one, and
// their ratio then says more about the machine than about the code.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

namespace tidewell::bench {

// One timed run over its whole call. `fixedPause` is the part of it that is a
// deliberate wait rather than work (the engine's open pause; zero otherwise).
struct TimedRun {
  double seconds = 0;
  double fixedPause = 0;
};

// Median, least and greatest of a set of values.
struct Spread {
  double median = 0;
  double min = 0;
  double max = 0;
};

inline std::optional<Spread> SpreadOf(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return Spread{median, values.front(), values.back()};
}

inline double MegabytesPerSecond(double bytes, double seconds) { return bytes / 1e6 / seconds; }

struct PairedRates {
  std::vector<double> figure;      // MB/s over the whole call, less its fixed pause
  std::vector<double> reference;   // the same for the reference
  std::vector<double> ratio;       // figure / reference, per pair where both ran
  std::vector<double> wholeRatio;  // the same with the fixed pauses counted
  int failedFigure = 0;
  int failedReference = 0;
  int pairs = 0;
};

// Runs `pairs` pairs of `figure` and `reference` (each a callable returning
// std::optional<TimedRun>; nothing means the run failed), both moving `bytes`
// of payload. Even pairs run the reference first, odd pairs the figure.
template <typename Figure, typename Reference>
PairedRates MeasureInPairs(int pairs, double bytes, Figure figure, Reference reference) {
  PairedRates rates;
  rates.pairs = pairs;
  for (int pair = 0; pair < pairs; ++pair) {
    std::optional<TimedRun> ours;
    std::optional<TimedRun> theirs;
    if (pair % 2 == 0) {
      theirs = reference();
      ours = figure();
    } else {
      ours = figure();
      theirs = reference();
    }
    const bool oursValid = ours && ours->seconds > ours->fixedPause;
    const bool theirsValid = theirs && theirs->seconds > theirs->fixedPause;
    if (oursValid) {
      rates.figure.push_back(MegabytesPerSecond(bytes, ours->seconds - ours->fixedPause));
    } else {
      ++rates.failedFigure;
    }
    if (theirsValid) {
      rates.reference.push_back(MegabytesPerSecond(bytes, theirs->seconds - theirs->fixedPause));
    } else {
      ++rates.failedReference;
    }
    if (oursValid && theirsValid) {
      rates.ratio.push_back((theirs->seconds - theirs->fixedPause) / (ours->seconds - ours->fixedPause));
      rates.wholeRatio.push_back(theirs->seconds / ours->seconds);
    }
  }
  return rates;
}

}  // namespace tidewell::bench
