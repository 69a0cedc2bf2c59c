// SPDX-License-Identifier: Apache-2.0
// One measurement of the large-list benchmark per process, so that the peak resident size is the
// work's own:
//   list_driver write PODS json|yaml FILE   writes the dense pod list as v1beta1 text
//   list_driver decode FILE                 Decode
//   list_driver both FILE                   Decode, then EncodeToVersion("v1beta1")
//   list_driver both-release FILE           the same, the text released after Decode, as a
//                                           program that passes a list on has no more use for it
//   list_driver json-reader FILE            the JSON reader filling the v1beta1 records (reference)
//   list_driver encode PODS                 EncodeToVersion("v1beta1") of the list built in memory
// A measurement prints one line: op, input bytes, user and system CPU seconds of the work, peak
// resident kilobytes of the process, minor page faults during the work, and the kilobytes the
// work must hold at once: the most it holds in the heap once a step is done, the text read and
// the results (for decode + encode: the text, the decoded list and the written text; for encode:
// the list built before and the written text).
// With HUGE_PAGES=off in the environment the process gets no huge pages, whatever it advises.
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/lists/heap_in_use.h"
#include "bench/lists/pod_list_fixture.h"
#include "zefra/base/json/json.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace {

using zefra::runtime::Object;
namespace api = zefra::api;
using zefra::bench::heap_in_use;

[[noreturn]] void die(const std::string& message) {
  std::cerr << "list_driver: " << message << '\n';
  std::exit(1);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  std::string text;
  in.seekg(0, std::ios::end);
  text.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// What the process held in its heap before it read anything.
const std::size_t heap_at_start = heap_in_use();

// Runs the work, which calls `held()` wherever it holds what it must hold at once, and prints its
// CPU time, the process's peak resident size, the minor faults and the most bytes held at those
// points (the text read counted from the start).
template <class Work>
void measure(const char* op, std::size_t bytes, Work&& work) {
  std::size_t held = 0;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  work([&] { held = std::max(held, heap_in_use() - heap_at_start); });
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  std::printf("%s %zu %.3f %.3f %ld %ld %zu\n", op, bytes,
              seconds(after.ru_utime) - seconds(before.ru_utime),
              seconds(after.ru_stime) - seconds(before.ru_stime), after.ru_maxrss,
              after.ru_minflt - before.ru_minflt, held / 1024);
}

template <class T>
T value_or_die(zefra::Result<T> result, const char* what) {
  if (!result.ok()) die(std::string(what) + ": " + result.error().message);
  return std::move(*result);
}

void write_fixture(int pods, const std::string& format, const std::string& path) {
  auto list = std::make_shared<api::PodList>(zefra::bench::dense_pod_list(pods));
  std::string text =
      value_or_die(api::Scheme().EncodeToVersion(Object::of(list), "v1beta1"), "encode");
  if (format == "yaml") {
    auto document = value_or_die(zefra::yaml::parse_dynamic(text), "parse");
    text = value_or_die(zefra::yaml::marshal_dynamic(document), "yaml");
  } else if (format != "json") {
    die("format is json or yaml");
  }
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string op = argc > 1 ? argv[1] : "";
  // The huge-page advice measured by its absence: the kernel then gives this process none.
  if (const char* advice = std::getenv("HUGE_PAGES"); advice && std::string(advice) == "off") {
    if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) die("cannot switch huge pages off");
  }
  api::v1beta1::Register();
  if (op == "write" && argc == 5) {
    write_fixture(std::atoi(argv[2]), argv[3], argv[4]);
  } else if (op == "encode" && argc == 3) {
    auto list = std::make_shared<api::PodList>(zefra::bench::dense_pod_list(std::atoi(argv[2])));
    std::size_t written = 0;
    measure("encode", 0, [&](auto held) {
      std::string out =
          value_or_die(api::Scheme().EncodeToVersion(Object::of(list), "v1beta1"), "encode");
      held();
      written = out.size();
    });
    std::printf("written %zu\n", written);
  } else if ((op == "decode" || op == "both" || op == "both-release" || op == "json-reader") &&
             argc == 3) {
    std::string text = read_file(argv[2]);
    const std::size_t bytes = text.size();
    measure(op.c_str(), bytes, [&](auto held) {
      if (op == "json-reader") {
        zefra::api::v1beta1::PodList list;
        if (auto read = zefra::json::unmarshal(text, list); !read.ok()) die(read.error().message);
        held();
        return;
      }
      Object obj = value_or_die(api::Scheme().Decode(text), "decode");
      held();
      if (op == "both-release") std::string().swap(text);
      if (op == "both" || op == "both-release") {
        std::string out = value_or_die(api::Scheme().EncodeToVersion(obj, "v1beta1"), "encode");
        if (out.empty()) die("nothing written");
        held();
      }
    });
  } else {
    die("usage: write PODS json|yaml FILE | decode FILE | both FILE | both-release FILE | "
        "json-reader FILE | encode PODS");
  }
  return 0;
}
