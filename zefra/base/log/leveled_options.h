// SPDX-License-Identifier: Apache-2.0
// The leveled logger's command-line options. Nothing in this program logs through the leveled
// logger, so its settings are only registered, parsed, validated and listed; there are no log
// files and no flushing.
#pragma once

#include "zefra/base/flag/flag.h"

namespace zefra::log {

// Registers -log_dir, -logtostderr, -alsologtostderr, -v, -stderrthreshold, -vmodule and
// -log_backtrace_at on `set`, then raises -stderrthreshold to ERROR (2) while the listing keeps
// showing the registered default 0.
void register_leveled_logger_options(flag::Set& set);

}  // namespace zefra::log
