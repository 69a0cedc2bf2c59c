// SPDX-License-Identifier: Apache-2.0
// The standard logger's fatal line: "YYYY/MM/DD HH:MM:SS message\n" in local time. Writing the
// line is this unit's job; ending the process is the command's.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace zefra::log {

// The line for `message` stamped with the current local time. A message that already ends in a
// line feed gets no second one. The message often carries text an engine or the network chose (an
// error body), so the line is made safe for a terminal (append_terminal_line): every other line
// feed is written \n, a carriage return \r, other control bytes but tab, DEL and bytes that are
// not valid UTF-8 \xNN (lower-case hex), and the C1 controls U+0080 to U+009F \u00NN. One
// failure is one line. Backslashes and all other text are kept as they are.
std::string fatal_line(std::string_view message);

// The same with a given broken-down local time.
std::string fatal_line(std::string_view message, const std::tm& local_time);

// Writes fatal_line(message) to standard error, whole.
void write_fatal_line(std::string_view message);

}  // namespace zefra::log
