#include "invoice_home.h"

#include "invoice/invoice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace qalo::bench {

invoice_home::invoice_home(const std::string& template_path) {
  std::string pattern = (fs::temp_directory_path() / "qalo-bench-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    error_ = "cannot create a temporary directory";
    return;
  }
  root_ = buf.data();
  dir_ = root_ + "/invoice";
  std::error_code ec;
  fs::create_directory(dir_, ec);
  std::ofstream(dir_ + "/lastiid") << "0";
  fs::copy_file(template_path, dir_ + "/template.svg", ec);
  if (ec) {
    error_ = "cannot copy " + template_path + ": " + ec.message();
    return;
  }
  if (!bz::invoice::init(root_)) error_ = "init failed";
}

invoice_home::~invoice_home() {
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
}

}  // namespace qalo::bench
