// SPDX-License-Identifier: Apache-2.0
// The utility package's start-up: its one option and the leveled logger's switch to standard
// error. Call after the leveled logger's options exist and before the command line is parsed.
#pragma once

#include "zefra/base/flag/flag.h"
#include "zefra/base/time/duration.h"

namespace zefra::util {

// Registers -log_flush_frequency (default 5s) and sets "logtostderr" to "true" through `set`,
// ignoring the outcome. Returns the option's storage (logFlushFreq), which nothing reads.
time::Duration& init_logs(flag::Set& set);

}  // namespace zefra::util
