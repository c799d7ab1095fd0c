/*
 * Tests two checks made on a parsed command line: the wording of missing or surplus positional
 * arguments, and which options may not stand beside one that gives all values at once. Both work
 * on declarations built in memory, so no command runs and no file is read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qalo-invoice/cli/command.h"

namespace qalo::invoice_tool {
namespace {

using too_many = positional_args::too_many;

// An empty `named` leaves `name` as the wording of a missing argument: FILE gives "missing FILE",
// while NUMBER with "invoice NUMBER" gives "missing invoice NUMBER".
positional_args declared(std::string_view name, std::string_view named, std::size_t least, std::size_t most,
                         too_many extra) {
  positional_args arguments;
  arguments.name = name;
  arguments.named = named;
  arguments.least = least;
  arguments.most = most;
  arguments.extra = extra;
  return arguments;
}

// Each wording a declaration gives the arguments missing or past its most.
TEST(ArgumentProblems, WordedFromTheDeclaration) {
  const positional_args none = {};
  const positional_args file = declared("FILE", "", 1, 1, too_many::more_than_one);
  const positional_args number = declared("NUMBER", "invoice NUMBER", 1, 1, too_many::each_unexpected);
  // With SIZE_MAX as the most, no count of arguments can be too many, so three numbers give no
  // problem.
  const positional_args numbers = declared("NUMBER", "", 0, SIZE_MAX, too_many::first_unexpected);
  // The rows hold references, so the declarations have to be named variables that outlive the
  // table.
  const struct {
    const positional_args& arguments;
    std::vector<std::string> given;
    std::vector<std::string> problems;
  } cases[] = {
      {none, {}, {}},
      {none, {"a", "b"}, {"unexpected argument 'a'"}},
      {file, {}, {"missing FILE"}},
      {file, {"a"}, {}},
      {file, {"a", "b", "c"}, {"more than one FILE given"}},
      {number, {}, {"missing invoice NUMBER"}},
      {number, {"7", "x", "y\tz"}, {"unexpected argument 'x'", "unexpected argument 'y\\tz'"}},
      {numbers, {}, {}},
      {numbers, {"1", "2", "3"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(argument_problems(c.arguments, c.given), c.problems) << c.arguments.name << " of " << c.given.size();
  }
}

// An option that gives all the others' values at once excludes each given
// option not taken beside it, named once, in the order first given.
TEST(ExcludedBesideWhole, NamesEachExcludedOnceInOrder) {
  option_entry from;
  from.name = "from";
  option_entry home;
  home.name = "home";
  option_entry qty;
  qty.name = "qty";
  option_entry note;
  note.name = "note";
  const std::vector<option_entry> options = {beside_whole(from), beside_whole(home), qty, note};
  EXPECT_EQ(excluded_beside_whole(options, {"home", "from"}), std::vector<std::string>{});
  // The two marked options drop out, and the second "note" and "qty" add nothing: six given names
  // leave two.
  EXPECT_EQ(excluded_beside_whole(options, {"note", "from", "qty", "note", "home", "qty"}),
            (std::vector<std::string>{"note", "qty"}));
}

}  // namespace
}  // namespace qalo::invoice_tool
