/*
 * Sets up the home in the constructor, where a failed step stores its message and skips the rest,
 * so callers test error() first. The library's init comes last, once the counter and template are
 * in place.
 */
#include "invoice_home.h"

#include "invoice/invoice.h"
#include "qalo/test_support/files.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace qalo::bench {

invoice_home::invoice_home(const std::string& template_path) : root_("qalo-bench") {
  if (!root_.ok()) {
    error_ = root_.error();
    return;
  }
  dir_ = root_.path() + "/invoice";
  std::error_code ec;
  fs::create_directory(dir_, ec);
  if (ec || !test_support::write_file(dir_ + "/lastiid", "0")) {
    error_ = "cannot set up " + dir_;
    return;
  }
  fs::copy_file(template_path, dir_ + "/template.svg", ec);
  if (ec) {
    error_ = "cannot copy " + template_path + ": " + ec.message();
    return;
  }
  // init gets the parent of dir_, not dir_ itself.
  if (!bz::invoice::init(root_.path())) error_ = "init failed";
}

}  // namespace qalo::bench
