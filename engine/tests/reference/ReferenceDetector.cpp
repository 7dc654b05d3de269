// Life cycle of the reference detector and its locked audio operations; the
// set-up and the changes while it runs are the shared DetectorSetup's.
#include "reference/ReferenceDetector.h"

namespace reviv::test {

ReferenceDetector::ReferenceDetector() {
    resetFilters();
}

void ReferenceDetector::processSample(float x) {
    std::lock_guard lock(mutex_);
    processSampleUnlocked(x);
}

void ReferenceDetector::processSamples(const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    for (std::size_t s = 0; s < count; ++s) processSampleUnlocked(samples[s]);
}

void ReferenceDetector::fitHarmonics() {
    std::lock_guard lock(mutex_);
    fitHarmonicsUnlocked();
}

void ReferenceDetector::decideNotes() {
    std::lock_guard lock(mutex_);
    decideNotesUnlocked();
    applyProposedTune();
}

}  // namespace reviv::test
