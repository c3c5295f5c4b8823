#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plexa::authoring {

// A small deterministic random source (splitmix64). The sample store must come out
// byte for byte the same for the same seed on every machine and library version, which
// the standard distributions do not promise; every draw here is plain integer arithmetic.
class SampleStoreRandom {
public:
    explicit SampleStoreRandom(uint64_t seed)
        : state_(seed)
    {
    }

    // A separate stream for one purpose, so that adding draws to one part of the
    // generator does not shift the numbers every other part sees.
    SampleStoreRandom fork(uint64_t stream) const;

    uint64_t next();
    // 0 … bound-1; 0 when bound is 0.
    uint64_t below(uint64_t bound);
    // A value in [low, high).
    double uniform(double low, double high);
    // True with the given probability.
    bool chance(double probability);

    // Fisher–Yates with draws from this stream.
    template <typename T>
    void shuffle(std::vector<T>& items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[below(i)]);
    }

private:
    uint64_t state_;
};

} // namespace plexa::authoring
