// Marks the few functions a shared library exports; everything else is hidden.
#pragma once

#define TIDEWELL_EXPORT extern "C" __attribute__((visibility("default")))
