// The mixinfo program as a user runs it: streams, exit statuses, failures.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "json_check.h"
#include "test_mix_writer.h"

extern char** environ;

namespace {

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MixinfoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "mixinfo_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& path : made_) std::remove(path.c_str());
    rmdir(dir_.c_str());
  }

  std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    made_.push_back(path);
    return path;
  }

  ProgramRun run(const std::vector<std::string>& args, const char* stdout_path = nullptr) {
    const std::string out_path = dir_ + "/stdout", err_path = dir_ + "/stderr";
    made_.push_back(out_path);
    made_.push_back(err_path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path ? stdout_path : out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = {const_cast<char*>(MIXINFO_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    ProgramRun result;
    const int spawned = posix_spawn(&pid, MIXINFO_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return result;
    int wait_status;
    EXPECT_EQ(waitpid(pid, &wait_status, 0), pid);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    result.out = stdout_path ? "" : slurp(out_path);
    result.err = slurp(err_path);
    return result;
  }

  std::string dir_;
  std::vector<std::string> made_;
};

TEST_F(MixinfoProgram, SoundFileReportsAndExitsZero) {
  const ProgramRun r = run({file("GOOD.MIX", write_test_mix(stereo_example()))});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("sound mode:     0x83 (code 11: 15780 Hz stereo)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status:         valid\n"), std::string::npos);
}

TEST_F(MixinfoProgram, DamagedFileListsEachBrokenRuleOnStandardError) {
  std::vector<std::uint8_t> bytes = write_test_mix(stereo_example());
  bytes[0] = 'm';
  bytes.push_back(0);
  const ProgramRun r = run({file("BAD.MIX", bytes)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("status:         damaged, 2 broken rules\n"), std::string::npos) << r.out;
  const std::vector<std::string> lines = lines_of(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[0].rfind("mixinfo: bad magic: ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("mixinfo: file is 14337 bytes, 1 more than", 0), 0u);
}

TEST_F(MixinfoProgram, JsonFormKeepsStandardErrorQuiet) {
  std::vector<std::uint8_t> bytes = write_test_mix(stereo_example());
  bytes.pop_back();
  const ProgramRun r = run({"--json", file("SHORT.MIX", bytes)});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  JsonValue json;
  std::string error;
  ASSERT_TRUE(parse_json(r.out, json, error)) << error;
  EXPECT_FALSE(json.members.at("valid").boolean);
  EXPECT_EQ(json.members.at("errors").items.size(), 1u);
}

TEST_F(MixinfoProgram, FailuresAreOneLine) {
  const std::string missing = dir_ + "/NONE.MIX";
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{missing}, "mixinfo: " + missing + ": cannot open: No such file or directory"},
      {{"--json", missing}, "mixinfo: " + missing + ": cannot open: No such file or directory"},
      {{dir_}, "mixinfo: " + dir_ + ": cannot read: Is a directory"},
      {{}, "mixinfo: no file given"},
      {{"A.MIX", "B.MIX"}, "mixinfo: more than one file given"},
      {{"--jsn", "A.MIX"}, "mixinfo: unknown option \"--jsn\""},
      {{"-\x1b", "A.MIX"}, "mixinfo: unknown option \"-\\x1B\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    const ProgramRun r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.first_line);
    // A usage error adds the usage line; nothing else ever follows.
    const bool usage = c.first_line.find(": cannot ") == std::string::npos;
    ASSERT_EQ(lines.size(), usage ? 2u : 1u) << r.err;
    if (usage) {
      EXPECT_EQ(lines[1], "usage: mixinfo [--json] FILE.MIX");
    }
  }
}

TEST_F(MixinfoProgram, DoubleDashEndsOptions) {
  file("-odd.MIX", write_test_mix(stereo_example()));
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  const ProgramRun r = run({"--", "-odd.MIX"});
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(MixinfoProgram, HelpAndVersionExitZero) {
  const ProgramRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: mixinfo [--json] FILE.MIX\n", 0), 0u);
  const ProgramRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("mixinfo (tammix) ") + MIXINFO_EXPECTED_VERSION + "\n");
}

TEST_F(MixinfoProgram, AReportThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const ProgramRun r = run({file("GOOD.MIX", write_test_mix(stereo_example()))}, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mixinfo: cannot write the report: No space left on device\n");
}

}  // namespace
