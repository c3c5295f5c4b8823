#include "SampleStoreRandom.h"

namespace plexa::authoring {

SampleStoreRandom SampleStoreRandom::fork(uint64_t stream) const
{
    SampleStoreRandom mixer(state_ ^ (stream * 0xd1b54a32d192ed03ull));
    return SampleStoreRandom(mixer.next());
}

uint64_t SampleStoreRandom::next()
{
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t SampleStoreRandom::below(uint64_t bound)
{
    // The modulo bias is far below anything visible for the small bounds used here.
    return bound == 0 ? 0 : next() % bound;
}

double SampleStoreRandom::uniform(double low, double high)
{
    // 53 random bits make an exact double in [0, 1).
    const double unit = double(next() >> 11) * 0x1.0p-53;
    return low + (high - low) * unit;
}

bool SampleStoreRandom::chance(double probability)
{
    return uniform(0, 1) < probability;
}

} // namespace plexa::authoring
