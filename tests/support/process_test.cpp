/*
 * Runs small shell scripts and checks what run_process and background_process report about them:
 * exit status, ending signal, captured output and a failure text. The first blocks and returns one
 * finished process_result, while a background_process is watched through finished() and
 * out_so_far() and gives its result once, through wait(). A failure to start is told apart from a
 * program that ran and ended badly.
 */
#include "qalo/test_support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

namespace qalo::test_support {
namespace {

std::vector<std::string> shell(const std::string& script) { return {"sh", "-c", script}; }

TEST(RunProcess, CollectsStatusAndBothStreams) {
  const struct {
    const char* script;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {"exit 0", 0, "", ""},
      {"printf 'a\\nb'; exit 3", 3, "a\nb", ""},
      {"printf oops >&2; printf fine; exit 255", 255, "fine", "oops"},
      {"cat", 0, "", ""},  // no input given: standard input is empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const process_result r = run_process(shell(c.script));
    EXPECT_EQ(r.failure, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(RunProcess, FeedsStandardInput) {
  process_options options;
  // The length 17 is given because the literal holds a NUL: 7 bytes up to the line end, 6 for "no
  // end", 1 NUL and 3 after it. Without it the string would stop at 13 bytes and the NUL would go
  // untested.
  options.input = std::string("line 1\nno end\0nul", 17);
  const process_result r = run_process({"cat"}, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, *options.input);
}

TEST(RunProcess, ChangesTheEnvironment) {
  ::setenv("QALO_SUPPORT_KEPT", "kept", 1);
  ::setenv("QALO_SUPPORT_DROP_ME", "inherited", 1);
  ::setenv("QALO_SUPPORT_SET", "inherited", 1);
  process_options options;
  options.env = {"QALO_SUPPORT_SET=new", "QALO_SUPPORT_ADDED=a=b"};
  options.drop_env_prefixes = {"QALO_SUPPORT_DROP"};
  // ${NAME-unset} tells a variable that is gone from one that is empty, and grep counts the
  // entries for QALO_SUPPORT_SET: 1 means the new value replaced the inherited one rather than
  // standing beside it.
  const process_result r = run_process(
      shell("echo \"$QALO_SUPPORT_KEPT|${QALO_SUPPORT_DROP_ME-unset}|$QALO_SUPPORT_SET|$QALO_SUPPORT_ADDED\";"
            " env | grep -c '^QALO_SUPPORT_SET='"),
      options);
  EXPECT_EQ(r.out, "kept|unset|new|a=b\n1\n");
  ::unsetenv("QALO_SUPPORT_KEPT");
  ::unsetenv("QALO_SUPPORT_DROP_ME");
  ::unsetenv("QALO_SUPPORT_SET");
}

TEST(RunProcess, ReportsTheEndingSignal) {
  const process_result r = run_process(shell("kill -TERM $$"));
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.signal, SIGTERM);
}

TEST(RunProcess, MissingProgramIsAFailureNotAStatus) {
  const process_result r = run_process({"qalo-no-such-program"});
  EXPECT_EQ(r.failure, "cannot start qalo-no-such-program: No such file or directory");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(run_process({}).failure, "no program to run");
}

TEST(BackgroundProcess, RunsUntilSignalledAndShowsItsOutputMeanwhile) {
  // exec puts sleep in the shell's place, so SIGTERM sent to p.pid() ends the sleep itself; as a
  // child of the shell it would live on and hold the output open.
  background_process p(shell("echo ready; exec sleep 600"));
  ASSERT_EQ(p.failure(), "");
  ASSERT_GT(p.pid(), 0);
  // It keeps running, so its first line shows before it ends.
  while (p.out_so_far().find('\n') == std::string::npos && !p.finished()) std::this_thread::yield();
  EXPECT_EQ(p.out_so_far(), "ready\n");
  EXPECT_FALSE(p.finished());
  p.send(SIGTERM);
  const process_result r = p.wait();
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(r.out, "ready\n");
  EXPECT_EQ(p.pid(), -1);
  EXPECT_EQ(p.wait().failure, "the process has been waited for already");
}

TEST(BackgroundProcess, FinishedWhenItEndsAndStillCollectable) {
  background_process p(shell("printf done; exit 7"));
  ASSERT_EQ(p.failure(), "");
  while (!p.finished()) std::this_thread::yield();
  EXPECT_EQ(p.out_so_far(), "done");
  const process_result r = p.wait();
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, "done");
  EXPECT_TRUE(p.finished());
}

TEST(BackgroundProcess, DestructorEndsAProcessStillRunning) {
  pid_t pid = -1;
  {
    background_process p(shell("exec sleep 600"));
    ASSERT_EQ(p.failure(), "");
    pid = p.pid();
    // Signal 0 sends nothing and only asks whether the pid exists.
    ASSERT_EQ(::kill(pid, 0), 0);
  }
  // Killed and reaped: no such process any more, not even a zombie.
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST(BackgroundProcess, FailureToStartIsKept) {
  background_process p({"qalo-no-such-program"});
  EXPECT_EQ(p.failure(), "cannot start qalo-no-such-program: No such file or directory");
  EXPECT_EQ(p.pid(), -1);
  EXPECT_EQ(p.wait().failure, p.failure());
}

}  // namespace
}  // namespace qalo::test_support
