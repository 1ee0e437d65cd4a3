#pragma once

// One-time set-up of a fuzz target (registrations and the like), run before
// the first input by the libFuzzer executable and the replay program alike.
// A target that needs none leaves it out.
extern "C" void orvantaFuzzSetUp() __attribute__((weak));
