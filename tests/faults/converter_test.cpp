// Converters that fail in the ways a real one can: each failure is reported
// by generate_pdf() as false with one line saying how the converter ended,
// and with the real converter back on PATH the next invoice renders.
#include <cctype>
#include <ostream>
#include <string>

#include "invoice/invoice.h"
#include "invoice/test_home.h"

namespace qalo::faults {
namespace {

using qalo::bz::invoice;
using qalo::bz::testing::complete_record;
using qalo::bz::testing::exists;
using qalo::bz::testing::quoted;
using qalo::bz::testing::read_file;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

struct bad_converter {
  const char* what;
  // Called as: rsvg-convert -f pdf -o PDF SVG
  const char* body;
  const char* line;     // the library's line on standard error
  bool leaves_svg;
};

const bad_converter converters[] = {
    {"crashes", "ulimit -c 0\nkill -SEGV $$\n", "rsvg-convert was killed by signal 11\n", true},
    {"writes garbage to the PDF path", "printf 'not a PDF\\001\\377' > \"$4\"\nexit 1\n",
     "rsvg-convert exited with status 1\n", true},
    {"removes its input", "rm -f -- \"$5\"\nexit 1\n", "rsvg-convert exited with status 1\n", false},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const bad_converter& c, std::ostream* os) { *os << c.what; }

bool is_pdf(const std::string& path) { return exists(path) && read_file(path).compare(0, 5, "%PDF-") == 0; }

class ConverterTrouble : public qalo::bz::testing::invoice_home, public ::testing::WithParamInterface<bad_converter> {};

TEST_P(ConverterTrouble, IsReportedAndTheNextInvoiceRenders) {
  init_home();
  use_default_template();
  const std::string outbox = inv() + "/outbox/";

  invoice failed = complete_record();
  ASSERT_EQ(failed.close(), "");
  const std::string svg = outbox + "invoice__16671_2021-03-31.svg";
  const std::string pdf = outbox + "invoice__16671_2021-03-31.pdf";

  put_on_path("rsvg-convert", GetParam().body);
  CaptureStderr();
  EXPECT_FALSE(failed.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), GetParam().line);
  EXPECT_EQ(exists(svg), GetParam().leaves_svg);
  EXPECT_FALSE(is_pdf(pdf));

  restore_path();
  invoice next = complete_record();
  ASSERT_EQ(next.close(), "");
  CaptureStderr();
  EXPECT_TRUE(next.generate_pdf());
  EXPECT_EQ(GetCapturedStderr(), "");
  const std::string next_pdf = outbox + "invoice__16672_2021-03-31.pdf";
  ASSERT_TRUE(is_pdf(next_pdf));
  int status = -1;
  const std::string text = qalo::bz::testing::run("pdftotext " + quoted(next_pdf) + " - 2>&1", &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("16672"), std::string::npos) << text;

  // The failed invoice itself renders again over what the converter left.
  EXPECT_TRUE(failed.generate_pdf());
  EXPECT_TRUE(is_pdf(pdf));
}

std::string case_name(const ::testing::TestParamInfo<bad_converter>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Converters, ConverterTrouble, ::testing::ValuesIn(converters), case_name);

}  // namespace
}  // namespace qalo::faults
