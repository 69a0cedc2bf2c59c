// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/util/logs.h"

namespace zefra::util {

time::Duration& init_logs(flag::Set& set) {
  time::Duration& log_flush_freq = set.add_duration(
      "log_flush_frequency", 5 * time::kSecond, "Maximum number of seconds between log flushes");
  // Without the leveled logger's options there is nothing to switch; that is not an error here.
  static_cast<void>(set.set("logtostderr", "true"));
  return log_flush_freq;
}

}  // namespace zefra::util
