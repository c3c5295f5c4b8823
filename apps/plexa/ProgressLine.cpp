/*
 * Throttles BundleWriter progress to about 200 redraws per floor on one stderr line, rewritten in
 * place with a carriage return. finish adds the closing newline only if something was drawn.
 */
#include "ProgressLine.h"

#include <algorithm>
#include <cstdio>

namespace plexa::tool {

void ProgressLine::operator()(const authoring::BundleWriter::Progress& progress)
{
    // With 10000 tiles the step is 50; under 400 tiles the step is 1, so every tile is shown.
    const size_t step = std::max<size_t>(1, progress.tilesTotal / 200);
    if (progress.floor == lastFloor_ && progress.tilesWritten != progress.tilesTotal
        && progress.tilesWritten < lastShown_ + step)
        return;
    lastFloor_ = progress.floor;
    lastShown_ = progress.tilesWritten;
    std::fprintf(stderr, "\rfloor %d of %d, tiles %zu of %zu", progress.floor, progress.floors,
        progress.tilesWritten, progress.tilesTotal);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::finish() const
{
    if (shown_)
        std::fputc('\n', stderr);
}

} // namespace plexa::tool
