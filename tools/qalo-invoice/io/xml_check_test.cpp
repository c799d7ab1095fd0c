#include "qalo-invoice/io/xml_check.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qalo::invoice_tool {
namespace {

struct xml_example {
  std::string text;
  std::string problem;  // xml_problem()'s answer, byte for byte
};

// The parser's own findings, as a parse that builds the tree gives them:
// the check builds none, which must change neither a verdict nor a message.
const std::vector<xml_example>& xml_examples() {
  static const std::vector<xml_example> examples = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"><text>a</text></svg>", ""},
      {"<svg>\n<text>a</svg>", "not well-formed XML (line 2: Premature end of data in tag svg line 1)"},
      {"<svg><text>a</text>", "not well-formed XML (line 1: Premature end of data in tag svg line 1)"},
      // Entities of the internal subset are known without a tree.
      {"<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]>\n<svg xmlns=\"&ns;\"><text>&ns;</text></svg>", ""},
      {"<svg>\n\n&undeclared;</svg>", "not well-formed XML (line 3: Entity 'undeclared' not defined)"},
      {"<svg a=\"1\" a=\"2\"/>", "not well-formed XML (line 1: Attribute a redefined)"},
      {"<p:svg/>", ""},  // an unbound prefix breaks namespaces, not well-formedness
      {"<svg/><svg/>", "not well-formed XML (line 1: Extra content at the end of the document)"},
      {"", "not well-formed XML (line 1: Document is empty)"},
      {"<svg>&#0;</svg>", "not well-formed XML (line 1: xmlParseCharRef: invalid xmlChar value 0)"},
      {"<svg><![CDATA[x]]><!-- c --><?pi x?></svg>", ""},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>\xff</svg>",
       "not well-formed XML (line 2: Input is not proper UTF-8, indicate encoding !\nBytes: 0xFF 0x3C 0x2F 0x73)"},
  };
  return examples;
}

TEST(XmlProblem, TellsTheParsersFirstComplaintWithoutBuildingATree) {
  // Twice over, in turns: a parser kept from one document to the next must
  // carry nothing of the one before (an error, an entity, a state).
  for (int round = 0; round < 2; ++round) {
    for (const xml_example& e : xml_examples()) EXPECT_EQ(xml_problem(e.text), e.problem) << e.text;
  }
}

TEST(XmlProblem, GivesTheSameAnswersOnManyThreadsAtOnce) {
  prepare_xml_threads();
  std::vector<std::vector<std::string>> answers(8);
  std::vector<std::thread> threads;
  for (std::vector<std::string>& mine : answers) {
    threads.emplace_back([&mine] {
      for (int round = 0; round < 50; ++round) {
        for (const xml_example& e : xml_examples()) mine.push_back(xml_problem(e.text));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<std::string>& mine : answers) {
    ASSERT_EQ(mine.size(), 50 * xml_examples().size());
    for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], xml_examples()[i % xml_examples().size()].problem);
  }
}

}  // namespace
}  // namespace qalo::invoice_tool
