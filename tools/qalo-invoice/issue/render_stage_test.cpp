// One staging directory reused for invoice after invoice: each invoice
// rendered from its own template, nothing of a failure seen by the next,
// and the stage of a forked process its own.
#include "qalo-invoice/issue/render_stage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qalo-invoice/page/sample_views.h"
#include "tool_runner.h"

namespace qalo::invoice_tool {
namespace {

// Two templates of one length that differ in one letter, so that only
// their bytes tell them apart.
const std::string template_a =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><text>A <:ID:></text></svg>\n";
const std::string template_b =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><text>B <:ID:></text></svg>\n";

class RenderStage : public ::testing::Test {
 protected:
  testing::temp_dir dir;
  home_paths paths{dir.path()};

  static qalo::bz::invoice numbered(std::uint64_t id) {
    qalo::bz::invoice record = samples::sample_invoice();
    record.id = id;
    return record;
  }

  invoice_outcome render(render_stage& stage, std::uint64_t id, const std::string& template_svg,
                         render_mode mode = render_mode::svg_only) {
    return render_staged(numbered(id), std::vector<page_tokens>{page_tokens{}}, template_svg, einvoice_texts{}, paths,
                         mode, stage);
  }

  // The outbox's names, sorted; a stage shows as "STAGE".
  std::vector<std::string> outbox_names(const render_stage& stage) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(paths.outbox)) {
      names.push_back(entry.path() == stage.path() ? "STAGE" : entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RenderStage, EachInvoiceGetsItsOwnTemplate) {
  render_stage stage;
  struct step {
    std::uint64_t id;
    const std::string* template_svg;
    const char* text;
  };
  // Back to the first template after the second: a stage that kept the one
  // it wrote first, or knew templates by their length, would fail here.
  for (const step& s : {step{16671, &template_a, "A 16671"}, step{16672, &template_b, "B 16672"},
                        step{16673, &template_b, "B 16673"}, step{16674, &template_a, "A 16674"}}) {
    invoice_outcome out = render(stage, s.id, *s.template_svg);
    ASSERT_TRUE(out.ok) << out.library_lines << (out.problems.empty() ? "" : out.problems[0]);
    const std::string svg = testing::read_file(out.path).value_or("");
    EXPECT_NE(svg.find(s.text), std::string::npos) << out.path << ":\n" << svg;
  }
  EXPECT_EQ(outbox_names(stage),
            (std::vector<std::string>{"STAGE", "invoice__16671_2027-01-17.svg", "invoice__16672_2027-01-17.svg",
                                      "invoice__16673_2027-01-17.svg", "invoice__16674_2027-01-17.svg"}));
  // Reused, and emptied by each rendering: only its own template is left.
  std::vector<std::string> staged;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(stage.path())) {
    staged.push_back(entry.path().string().substr(stage.path().size()));
  }
  std::sort(staged.begin(), staged.end());
  EXPECT_EQ(staged, (std::vector<std::string>{"/outbox", "/template.svg"}));
  EXPECT_EQ(testing::read_file(stage.path() + "/template.svg").value_or(""), template_a);
}

TEST_F(RenderStage, FailureTakesTheStageWithIt) {
  render_stage stage;
  ASSERT_TRUE(render(stage, 16671, template_a).ok);
  const std::string first = stage.path();
  ASSERT_FALSE(first.empty());

  // The converter fails once the SVG is staged.
  testing::temp_dir bin;
  testing::write_converter(bin.path(), "#!/bin/sh\nexit 3\n");
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", (bin.path() + ":" + saved).c_str(), 1);
  invoice_outcome failed = render(stage, 16672, template_b, render_mode::pdf);
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(stage.path(), "");
  EXPECT_EQ(outbox_names(stage), std::vector<std::string>{"invoice__16671_2027-01-17.svg"});

  // The next invoice has a new stage, with its template written again.
  invoice_outcome next = render(stage, 16672, template_a);
  ASSERT_TRUE(next.ok) << next.library_lines << (next.problems.empty() ? "" : next.problems[0]);
  EXPECT_NE(stage.path(), first);
  EXPECT_NE(testing::read_file(next.path).value_or("").find("A 16672"), std::string::npos);
  EXPECT_EQ(outbox_names(stage), (std::vector<std::string>{"STAGE", "invoice__16671_2027-01-17.svg",
                                                           "invoice__16672_2027-01-17.svg"}));
}

TEST_F(RenderStage, RemovedWhenItGoes) {
  {
    render_stage stage;
    ASSERT_TRUE(render(stage, 16671, template_a).ok);
  }
  render_stage none;
  EXPECT_EQ(outbox_names(none), std::vector<std::string>{"invoice__16671_2027-01-17.svg"});
}

// A forked process renders in a stage of its own, and end_all() there
// removes that one, leaving its parent's in place.
TEST_F(RenderStage, ForkedProcessMakesItsOwn) {
  render_stage stage;
  ASSERT_TRUE(render(stage, 16671, template_a).ok);
  const std::string parents = stage.path();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    invoice_outcome out = render(stage, 16672, template_b);
    const bool own = out.ok && !stage.path().empty() && stage.path() != parents &&
                     std::filesystem::exists(stage.path() + "/template.svg");
    render_stage::end_all();
    ::_exit(own ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(stage.path(), parents);
  EXPECT_EQ(outbox_names(stage), (std::vector<std::string>{"STAGE", "invoice__16671_2027-01-17.svg",
                                                           "invoice__16672_2027-01-17.svg"}));
  EXPECT_EQ(testing::read_file(parents + "/template.svg").value_or(""), template_a);
}

}  // namespace
}  // namespace qalo::invoice_tool
