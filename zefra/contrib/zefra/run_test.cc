// SPDX-License-Identifier: Apache-2.0
#include "zefra/contrib/zefra/run.h"

#include <gtest/gtest.h>

#include <map>

#include "zefra/base/log/leveled_options.h"
#include "zefra/contrib/zefra/render.h"
#include "zefra/pkg/util/logs.h"

namespace zefra::cmd {
namespace {

// A test engine: a fixed table of images and their exposed ports; any other reference fails
// like a missing image. It records the references it was asked about.
class TableEngine final : public Engine {
 public:
  // The table is the engine's own, but `asked` is borrowed: the vector must outlive the engine,
  // which run destroys before it returns.
  explicit TableEngine(std::map<std::string, ExposedPorts> images, std::vector<std::string>* asked)
      : images_(std::move(images)), asked_(asked) {}
  Result<ExposedPorts> inspect(std::string_view reference) override {
    // Recorded before the lookup, so a reference that fails is listed too;
    // FirstFailingReferenceStopsTheLoop depends on it.
    asked_->emplace_back(reference);
    // The map's default comparison cannot look up a string_view, hence the temporary string.
    auto it = images_.find(std::string(reference));
    if (it == images_.end()) return Error{"no such image"};
    return it->second;
  }

 private:
  std::map<std::string, ExposedPorts> images_;
  std::vector<std::string>* asked_;
};

// One command line run against fake seams. A test may change `images` or `docker_host` before
// calling run, and reads `asked`, `connected_to` and `proxy_seen` afterwards. Nothing is reset
// between calls, so a second run on the same object would append to `asked`.
struct Command {
  // user/dns has two ports with the same number, user/plain has none, user/bad holds a key whose
  // port is no number, and redis:2.8 has a tag but no slash.
  std::map<std::string, ExposedPorts> images = {
      {"user/web", {"80/tcp"}},  {"user/dns", {"53/udp", "53/tcp"}}, {"user/plain", {}},
      {"user/bad", {"web/tcp"}}, {"redis:2.8", {"6379/tcp"}},
  };
  std::optional<std::string> docker_host = "unix:///var/run/docker.sock";
  std::vector<std::string> asked;
  std::string connected_to;
  std::optional<std::string> proxy_seen;  // HTTP_PROXY as the engine client would read it

  Outcome run(std::vector<std::string> args) {
    // A fresh set on each call keeps option values from leaking from one run into the next.
    flag::Set set;
    log::register_leveled_logger_options(set);
    util::init_logs(set);
    Options options = register_options(set);
    Environment env;
    // A null docker_host acts as an unset variable and an empty string as one set to nothing; run
    // must treat both alike. Names other than these two are unset.
    env.getenv = [this](std::string_view name) -> std::optional<std::string> {
      if (name == "DOCKER_HOST") return docker_host;
      if (name == "HTTP_PROXY") return "http://proxy.example:3128";
      return std::nullopt;
    };
    env.connect =
        [this](std::string_view endpoint,
               const http::EnvironmentLookup& environment) -> Result<std::unique_ptr<Engine>> {
      connected_to = std::string(endpoint);
      // Read through the lookup that run passes in, not through `env`, so the test notices if run
      // stops handing its environment down.
      proxy_seen = environment("HTTP_PROXY");
      if (endpoint == "bogus") return Error{"invalid endpoint"};
      // The engine gets a copy of `images` but a pointer to this object's `asked`, which is how
      // the record outlives the engine.
      return std::unique_ptr<Engine>(std::make_unique<TableEngine>(images, &asked));
    };
    env.render = render_manifest;
    // The qualification is needed: a bare run would find this member function instead.
    return cmd::run(set, options, "./zefra", args, env);
  }
};

// The options stand sorted by name, not in the order of registration: -id comes before -json
// although register_options adds it last.
const std::string kListing =
    "Usage of ./zefra:\n"
    "  -alsologtostderr=false: log to standard error as well as files\n"
    "  -id=\"\": set pod name\n"
    "  -json=false: generate json manifest\n"
    "  -log_backtrace_at=:0: when logging hits line file:N, emit a stack trace\n"
    "  -log_dir=\"\": If non-empty, write log files in this directory\n"
    "  -log_flush_frequency=5s: Maximum number of seconds between log flushes\n"
    "  -logtostderr=false: log to standard error instead of files\n"
    "  -stderrthreshold=0: logs at or above this threshold go to stderr\n"
    "  -v=0: log level for V logs\n"
    "  -vmodule=: comma-separated list of pattern=N settings for file-filtered logging\n"
    "  -yaml=false: generate yaml manifest\n";

// The full output for user/web. The manifest's absent volumes appear as null, and there is no
// newline after the last brace.
const std::string kWorkedJson = R"({
  "version": "v1beta1",
  "id": "web-pod",
  "volumes": null,
  "containers": [
    {
      "name": "web",
      "image": "user/web",
      "ports": [
        {
          "name": "web-tcp-80",
          "containerPort": 80,
          "protocol": "TCP"
        }
      ],
      "imagePullPolicy": ""
    }
  ],
  "restartPolicy": {
    "always": {}
  }
})";

// The same manifest as kWorkedJson. Here the absent volumes appear as an empty list, and the text
// ends with a newline.
const std::string kWorkedYaml =
    "version: v1beta1\n"
    "id: web-pod\n"
    "volumes: []\n"
    "containers:\n"
    "- name: web\n"
    "  image: user/web\n"
    "  ports:\n"
    "  - name: web-tcp-80\n"
    "    containerPort: 80\n"
    "    protocol: TCP\n"
    "  imagePullPolicy: \"\"\n"
    "restartPolicy:\n"
    "  always: {}\n";

// The whole option set as start-up registers it: the leveled logger, the utility package (which
// forces logtostderr), then the command's own options.
struct StartedSet {
  flag::Set set;
  StartedSet() {
    log::register_leveled_logger_options(set);
    util::init_logs(set);
    // The returned pointers are dropped because these tests reach the options by name through the
    // set.
    register_options(set);
  }
};

TEST(StartupOptions, FullListingOfAllElevenOptions) {
  StartedSet s;
  EXPECT_EQ(s.set.listing("./zefra"), kListing);
}

TEST(StartupOptions, ParsingWithEveryOption) {
  StartedSet s;
  // The arguments mix one and two dashes, and values given after "=" with values given as the next
  // argument. A value may itself hold "=": "-vmodule=a=1,b=2" must yield "a=1,b=2".
  const std::vector<std::string> args = {"-alsologtostderr",
                                         "-v=2",
                                         "--stderrthreshold",
                                         "warning",
                                         "-vmodule=a=1,b=2",
                                         "-log_backtrace_at=x.go:3",
                                         "-log_dir",
                                         "/tmp",
                                         "-yaml",
                                         "-id=pod",
                                         "user/web",
                                         "-json"};
  const flag::ParseResult r = s.set.parse(args);
  ASSERT_EQ(r.kind, flag::ParseResult::Kind::kOk) << r.error;
  // Parsing stops at the first argument that is no option. The -json after user/web is therefore
  // left as a reference, and the json option stays false below.
  EXPECT_EQ(r.args, (std::vector<std::string>{"user/web", "-json"}));
  // The level given by name is held as its number.
  EXPECT_EQ(s.set.lookup("stderrthreshold")->value->string(), "1");
  EXPECT_EQ(s.set.lookup("vmodule")->value->string(), "a=1,b=2");
  EXPECT_EQ(s.set.lookup("json")->value->string(), "false");
  EXPECT_EQ(s.set.lookup("yaml")->value->string(), "true");
}

TEST(Run, WorkedExampleInJson) {
  Command command;
  // No -id is given, so the pod takes the image's base name: "user/web" gives "web" and the id
  // "web-pod".
  Outcome outcome = command.run({"-json", "user/web"});
  EXPECT_EQ(outcome.status, 0) << outcome.fatal;
  EXPECT_EQ(outcome.standard_output, kWorkedJson);
  EXPECT_EQ(outcome.diagnostics, "");
  EXPECT_EQ(outcome.fatal, "");
  EXPECT_EQ(command.connected_to, "unix:///var/run/docker.sock");
  EXPECT_EQ(command.proxy_seen, "http://proxy.example:3128")
      << "the run's environment, handed down";
  EXPECT_EQ(command.asked, (std::vector<std::string>{"user/web"}));
}

TEST(Run, WorkedExampleInYaml) {
  Command command;
  // An option switched off explicitly does not count as a second format.
  Outcome outcome = command.run({"-json=false", "-yaml", "user/web"});
  EXPECT_EQ(outcome.status, 0) << outcome.fatal;
  EXPECT_EQ(outcome.standard_output, kWorkedYaml);
}

TEST(Run, SeveralImagesWithPodName) {
  Command command;
  // With two references -id is required; without it this line would end in the usage text.
  Outcome outcome = command.run({"--id=stack", "--json", "user/plain", "user/dns"});
  ASSERT_EQ(outcome.status, 0) << outcome.fatal;
  // Containers keep the order of the command line, while ports within one are sorted, so tcp comes
  // before udp for 53. The image without ports has no "ports" member at all.
  EXPECT_EQ(outcome.standard_output, R"({
  "version": "v1beta1",
  "id": "stack-pod",
  "volumes": null,
  "containers": [
    {
      "name": "plain",
      "image": "user/plain",
      "imagePullPolicy": ""
    },
    {
      "name": "dns",
      "image": "user/dns",
      "ports": [
        {
          "name": "dns-tcp-53",
          "containerPort": 53,
          "protocol": "TCP"
        },
        {
          "name": "dns-udp-53",
          "containerPort": 53,
          "protocol": "UDP"
        }
      ],
      "imagePullPolicy": ""
    }
  ],
  "restartPolicy": {
    "always": {}
  }
})");
  EXPECT_EQ(command.asked, (std::vector<std::string>{"user/plain", "user/dns"}));
}

TEST(Run, PodNameFromTheSingleReference) {
  Command command;
  // The reference has no slash, so all of it, tag included, becomes the pod name.
  Outcome outcome = command.run({"-json", "redis:2.8"});
  ASSERT_EQ(outcome.status, 0) << outcome.fatal;
  EXPECT_NE(outcome.standard_output.find(R"("id": "redis:2.8-pod")"), std::string::npos);

  Command empty_id;
  // An -id that is given but empty falls back to the reference, with the same bytes as if it were
  // missing.
  outcome = empty_id.run({"-id=", "-json", "user/web"});
  ASSERT_EQ(outcome.status, 0) << outcome.fatal;
  EXPECT_EQ(outcome.standard_output, kWorkedJson);
}

TEST(Run, HostileReferencesAreRenderedExactly) {
  Command command;
  // The base name holds three characters special to HTML, a tab, a byte that is not UTF-8 and the
  // three bytes of U+2028.
  std::string reference = "u/<a&b>\t\xff\xe2\x80\xa8";
  // The engine knows the image by its raw bytes, so the lookup succeeds only if run passes the
  // reference on unchanged.
  command.images[reference] = {};
  Outcome outcome = command.run({"-json", reference});
  ASSERT_EQ(outcome.status, 0) << outcome.fatal;
  EXPECT_NE(outcome.standard_output.find(R"("name": "\u003ca\u0026b\u003e\u0009\ufffd\u2028")"),
            std::string::npos)
      << outcome.standard_output;
}

// One failing command line and all that run must return for it. In the table, rows with status 1
// have a fatal message and no diagnostics, and rows with status 2 the reverse.
struct FailureRow {
  std::vector<std::string> args;
  std::optional<std::string> docker_host;
  int status;
  std::string fatal;        // the fatal log message, or empty
  std::string diagnostics;  // the exact standard error bytes besides the fatal line
};

TEST(Run, FailuresLeaveStandardOutputEmpty) {
  const std::string usage = "usage: zefra [-json|-yaml] -id=ID username/image1 ... username/imageN";
  const std::string host = "unix:///var/run/docker.sock";
  // Several rows fix which check wins. "web/" with the host "bogus" reports the connection,
  // because references are checked only after connecting. In "-json false" the word is an image
  // reference, since a boolean option takes a value only after "=". A request for help also ends
  // with status 2 and the bare listing.
  const FailureRow rows[] = {
      {{}, host, 1, usage, ""},
      {{"-json"}, host, 1, usage, ""},
      {{"-json", "user/web", "user/dns"}, host, 1, usage, ""},
      {{"user/web", "-json"}, host, 1, usage, ""},  // options end at the first reference
      {{"-json", "-yaml", "user/web"}, host, 1, usage, ""},
      {{"user/web"}, host, 1, usage, ""},
      {{"-json", "false"}, host, 1, "failed to inspect image \"false\": no such image", ""},
      {{"-json"}, std::nullopt, 1, usage, ""},  // usage comes before the environment
      {{"-json", "user/web"}, std::nullopt, 1, "DOCKER_HOST is not set", ""},
      {{"-json", "user/web"}, "", 1, "DOCKER_HOST is not set", ""},
      {{"-json", "user/web"}, "bogus", 1, R"(failed to connect to "bogus": invalid endpoint)", ""},
      {{"-json", "user/none"},
       host,
       1,
       R"(failed to inspect image "user/none": no such image)",
       ""},
      {{"-id=x", "-json", "user/web", "user/none"},
       host,
       1,
       R"(failed to inspect image "user/none": no such image)",
       ""},
      {{"-json", "user/bad"},
       host,
       1,
       R"(failed to parse port "web": strconv.ParseInt: parsing "web": invalid syntax)",
       ""},
      {{"-json", "web/"},
       host,
       1,
       R"(failed to inspect image "web/": reference has an empty, "." or ".." path segment)",
       ""},
      {{"-json", "web/"}, "bogus", 1, R"(failed to connect to "bogus": invalid endpoint)", ""},
      {{"-h"}, host, 2, "", kListing},
      {{"--help", "-json", "user/web"}, host, 2, "", kListing},
      {{"-id"}, host, 2, "", "flag needs an argument: -id\n" + kListing},
      {{"-v", "x"},
       host,
       2,
       "",
       "invalid value \"x\" for flag -v: strconv.ParseInt: parsing \"x\": invalid syntax\n" +
           kListing},
      {{"-json=yes", "user/web"},
       host,
       2,
       "",
       "invalid boolean value \"yes\" for  -json: strconv.ParseBool: parsing \"yes\": invalid "
       "syntax\n" +
           kListing},
      {{"-nope"}, host, 2, "", "flag provided but not defined: -nope\n" + kListing},
      {{"---json"}, host, 2, "", "bad flag syntax: ---json\n" + kListing},
  };
  for (const FailureRow& row : rows) {
    // A new object for each row keeps the host and the recorded requests of one row out of the
    // next.
    Command command;
    command.docker_host = row.docker_host;
    Outcome outcome = command.run(row.args);
    std::string where = ::testing::PrintToString(row.args);
    EXPECT_EQ(outcome.status, row.status) << where;
    EXPECT_EQ(outcome.standard_output, "") << where;
    EXPECT_EQ(outcome.fatal, row.fatal) << where;
    EXPECT_EQ(outcome.diagnostics, row.diagnostics) << where;
  }
}

// A renderer that fails names its format in the fatal line, and nothing reaches standard output.
TEST(Run, RenderFailureNamesTheFormat) {
  // The option that selects a format and the fatal message its failing renderer must lead to.
  struct Case {
    std::string option;
    std::string fatal;
  };
  const Case cases[] = {
      {"-json", "failed to render JSON container manifest: boom"},
      {"-yaml", "failed to render YAML container manifest: boom"},
  };
  for (const Case& c : cases) {
    flag::Set set;
    Options options = register_options(set);
    // Built by hand because Command always installs the real renderer, and this test needs one
    // that fails.
    Environment env;
    // The same text answers every name, which is enough to pass the DOCKER_HOST check; the connect
    // below ignores its endpoint.
    env.getenv = [](std::string_view) -> std::optional<std::string> { return "unix:///x.sock"; };
    std::vector<std::string> asked;
    env.connect = [&asked](std::string_view,
                           const http::EnvironmentLookup&) -> Result<std::unique_ptr<Engine>> {
      return std::unique_ptr<Engine>(std::make_unique<TableEngine>(
          std::map<std::string, ExposedPorts>{{"user/web", {"80/tcp"}}}, &asked));
    };
    std::string rendered_as;
    // Notes which format run handed over, then fails, so the text "boom" must come back behind the
    // format's title.
    env.render = [&rendered_as](const api::v1beta1::ContainerManifest&,
                                const OutputFormat& format) -> Result<std::string> {
      rendered_as = std::string(format.option);
      return Error{"boom"};
    };
    const std::vector<std::string> args = {c.option, "user/web"};
    Outcome outcome = cmd::run(set, options, "./zefra", args, env);
    EXPECT_EQ(outcome.status, 1) << c.option;
    EXPECT_EQ(outcome.standard_output, "") << c.option;
    EXPECT_EQ(outcome.fatal, c.fatal);
    // Shows that the selected option and the format passed to the renderer agree: "-json" must
    // arrive as "json".
    EXPECT_EQ("-" + rendered_as, c.option);
  }
}

TEST(Run, OptionsEndAtDoubleDash) {
  Command command;
  // This name starts with a dash, so without the "--" it would be read as an option.
  command.images["-odd/name"] = {"1/tcp"};
  Outcome outcome = command.run({"-json", "--", "-odd/name"});
  ASSERT_EQ(outcome.status, 0) << outcome.fatal;
  EXPECT_NE(outcome.standard_output.find(R"("image": "-odd/name")"), std::string::npos);
}

TEST(Run, FirstFailingReferenceStopsTheLoop) {
  Command command;
  // All three references are well formed, so the failure comes from the inspection loop and not
  // from the check before it.
  Outcome outcome = command.run({"-id=p", "-yaml", "user/web", "user/none", "user/dns"});
  EXPECT_EQ(outcome.status, 1);
  // user/none is listed because it was asked about before it failed; user/dns, which stands after
  // it, must be missing.
  EXPECT_EQ(command.asked, (std::vector<std::string>{"user/web", "user/none"}));
}

// A reference the engine would clean into another path is refused before the first request, even
// when it stands after references that are fine: the engine is asked about nothing.
TEST(Run, RefusedReferenceMeansNoRequestAtAll) {
  // A command line and the reference that the fatal message must name.
  struct Case {
    std::vector<std::string> args;
    std::string refused;
  };
  // Where two references are bad, as with "a//b" and "./x", the first one is named. An empty
  // argument counts as a reference and is refused too.
  const Case cases[] = {
      {{"-json", "--", "../../containers/xx"}, "../../containers/xx"},
      {{"-id=p", "-yaml", "user/web", "user/dns", "web/../web"}, "web/../web"},
      {{"-id=p", "-json", "user/web", "a//b", "./x"}, "a//b"},
      {{"-id=p", "-json", "user/web", ""}, ""},
  };
  for (const Case& c : cases) {
    Command command;
    Outcome outcome = command.run(c.args);
    std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, 1) << where;
    EXPECT_EQ(outcome.standard_output, "") << where;
    // The name is put between plain quotes, which matches the quoted form because no refused
    // reference here holds a character that needs escaping.
    EXPECT_EQ(outcome.fatal, "failed to inspect image \"" + c.refused +
                                 R"(": reference has an empty, "." or ".." path segment)")
        << where;
    // The connection has been made by then, but inspect must not have been called, not even for
    // the good references that stand first.
    EXPECT_EQ(command.asked, std::vector<std::string>{}) << where;
  }
}

}  // namespace
}  // namespace zefra::cmd
