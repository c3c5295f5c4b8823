#pragma once

#include "Platform/UI/View.h"

namespace plexa::test {

// A view that counts the touches that reach it: the map under a control, say.
class TouchRecorder : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    void touchesEnded(const TouchSet&, const Event&) override { ++ended; }
    int began = 0;
    int ended = 0;
};

} // namespace plexa::test
