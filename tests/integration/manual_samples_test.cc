// SPDX-License-Identifier: Apache-2.0
// The sample output of the manual page and of the user's README is what the command prints.
// Every example block of the page's OUTPUT section, and every fenced block of the README, that
// starts with a "$ zefra ..." line is a sample: that command line is run, as written, against the
// scripted fake engine holding the images the texts describe, and its output must be the rest of
// the block, byte for byte (the JSON form without its last line feed, since it ends with the
// closing brace).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/child_process.h"
#include "tests/integration/fake_engine.h"

namespace zefra::testing {
namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

struct Sample {
  std::vector<std::string> args;  // after "zefra"
  std::string output;
  int line = 0;  // of the command line in the page

  bool json_form() const {
    for (const std::string& arg : args) {
      if (arg == "-json") return true;
    }
    return false;
  }
};

// The text a reader sees of one line of an example block, for the few escapes a sample uses.
// Anything else after a backslash is refused: the comparison would not be with what man shows.
bool unescape(const std::string& roff, std::string& text) {
  text.clear();
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\') {
      text += roff[i];
      continue;
    }
    std::string_view rest = std::string_view(roff).substr(i + 1);
    if (rest.starts_with("-")) {
      text += '-';
      i += 1;
    } else if (rest.starts_with("e")) {
      text += '\\';
      i += 1;
    } else if (rest.starts_with("&")) {
      i += 1;
    } else if (rest.starts_with("(dq")) {
      text += '"';
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> result;
  std::istringstream in(line);
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// The samples of the OUTPUT section, or a failure naming the line that could not be read.
::testing::AssertionResult read_samples(const std::string& path, std::vector<Sample>& samples) {
  std::ifstream page(path);
  if (!page) return ::testing::AssertionFailure() << "cannot read " << path;
  bool in_output = false, in_example = false, in_sample = false;
  int number = 0;
  for (std::string line; std::getline(page, line);) {
    ++number;
    if (line.starts_with(".SH")) {
      in_output = line == ".SH OUTPUT";
      continue;
    }
    if (!in_output) continue;
    if (line == ".EX") {
      in_example = true;
      continue;
    }
    if (line == ".EE") {
      in_example = in_sample = false;
      continue;
    }
    if (!in_example) continue;
    std::string text;
    if (!unescape(line, text)) {
      return ::testing::AssertionFailure() << path << ":" << number << ": an escape a sample "
                                           << "does not use: " << line;
    }
    if (!in_sample) {
      in_sample = text.starts_with("$ zefra ");
      if (in_sample) {
        std::vector<std::string> command = words(text);
        samples.push_back({{command.begin() + 2, command.end()}, "", number});
      }
      continue;
    }
    samples.back().output += text + "\n";
  }
  return ::testing::AssertionSuccess();
}

// The samples of a Markdown text: the fenced blocks that start with a "$ zefra" line.
::testing::AssertionResult read_markdown_samples(const std::string& path,
                                                 std::vector<Sample>& samples) {
  std::ifstream text(path);
  if (!text) return ::testing::AssertionFailure() << "cannot read " << path;
  bool in_block = false, in_sample = false;
  int number = 0;
  for (std::string line; std::getline(text, line);) {
    ++number;
    if (line.starts_with("```")) {
      in_block = !in_block;
      in_sample = false;
      continue;
    }
    if (!in_block) continue;
    if (!in_sample) {
      in_sample = line.starts_with("$ zefra ");
      if (in_sample) {
        std::vector<std::string> command = words(line);
        samples.push_back({{command.begin() + 2, command.end()}, "", number});
      }
      continue;
    }
    samples.back().output += line + "\n";
  }
  return ::testing::AssertionSuccess();
}

// The images the samples describe, by request target.
const std::map<std::string, std::string> kImages = {
    {"/images/user/web/json", R"({"Config":{"ExposedPorts":{"443/tcp":{},"80/tcp":{}}}})"},
    {"/images/redis:7/json", R"({"Config":{"ExposedPorts":{"6379/tcp":{}}}})"},
};

// Runs each sample's command line against a fake engine holding kImages.
void expect_samples_printed(const std::string& source, const std::vector<Sample>& samples) {
  const std::string zefra = env("ZEFRA_BINARY");
  ASSERT_FALSE(zefra.empty()) << "ZEFRA_BINARY names no zefra binary";
  static int engines = 0;
  auto fake = FakeEngine::on_unix(
      ::testing::TempDir() + "zefra-samples-" + std::to_string(::getpid()) + "-" +
          std::to_string(engines++) + ".sock",
      [](FakeConnection& c, const FakeRequest& request) {
        auto image = kImages.find(request.target);
        c.send(image == kImages.end() ? FakeEngine::response(404, R"({"message":"no such image"})")
                                      : FakeEngine::response(200, image->second));
        return true;
      });
  for (const Sample& sample : samples) {
    SCOPED_TRACE(source + ":" + std::to_string(sample.line));
    std::vector<std::string> argv = {zefra};
    argv.insert(argv.end(), sample.args.begin(), sample.args.end());
    ChildExit exit =
        run_child({argv, {"DOCKER_HOST=" + fake->endpoint(), "HTTP_PROXY", "http_proxy"}});
    ASSERT_EQ(exit.status, 0) << exit.err;
    EXPECT_EQ(exit.out + (sample.json_form() ? "\n" : ""), sample.output);
  }
}

TEST(ManualPage, SamplesAreWhatTheCommandPrints) {
  std::vector<Sample> samples;
  ASSERT_TRUE(read_samples(ZEFRA_MANUAL_PAGE, samples));
  bool json = false, yaml = false;
  for (const Sample& sample : samples) {
    json = json || sample.json_form();
    yaml = yaml || !sample.json_form();
  }
  EXPECT_TRUE(json && yaml) << "the OUTPUT section lacks a sample of each form";
  expect_samples_printed(ZEFRA_MANUAL_PAGE, samples);
}

TEST(UserReadme, SampleIsWhatTheCommandPrints) {
  std::vector<Sample> samples;
  ASSERT_TRUE(read_markdown_samples(ZEFRA_USER_README, samples));
  EXPECT_FALSE(samples.empty()) << ZEFRA_USER_README << " shows no sample";
  expect_samples_printed(ZEFRA_USER_README, samples);
}

}  // namespace
}  // namespace zefra::testing
