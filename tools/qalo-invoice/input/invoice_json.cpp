#include "qalo-invoice/input/invoice_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

#include "qalo-invoice/cli/suggest.h"
#include "qalo-invoice/input/batch_file.h"
#include "qalo-invoice/input/input_limits.h"
#include "qalo-invoice/input/plain_text.h"

namespace qalo::invoice_tool {
namespace {

using json = nlohmann::ordered_json;

// Builds the document as nlohmann's own parser would, except that a number
// with a fraction or exponent is kept as the text it was written as, and a
// key given twice in an object, or a container deeper than max_json_depth,
// stops the parse (the former with its path), before it is built: each
// open container costs its path.
class exact_builder : public nlohmann::json_sax<json> {
 public:
  json root;
  std::string duplicate;  // the path of a key given twice
  bool too_deep = false;
  std::string error;      // the parser's own message

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return add(text); }
  bool string(string_t& value) override { return add(value); }
  bool binary(binary_t&) override { return false; }  // not in JSON text
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (stack_.back()->contains(name)) {
      duplicate = child_path(name);
      return false;
    }
    key_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 9:
    // syntax error ..." without the parser's own prefix.
    std::string what = failure.what();
    std::size_t at = what.find("line ");
    error = at == std::string::npos ? what : what.substr(at);
    return false;
  }

 private:
  std::vector<json*> stack_;  // the open containers, innermost last
  std::vector<std::string> paths_;
  std::string key_;

  std::string child_path(const std::string& name) const {
    const std::string& parent = paths_.back();
    return parent.empty() ? name : parent + "." + name;
  }
  json* put(json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    top[key_] = std::move(value);
    return &top[key_];
  }
  bool add(json value) {
    put(std::move(value));
    return true;
  }
  bool open(json container) {
    if (stack_.size() == max_json_depth) {
      too_deep = true;
      return false;
    }
    std::string path = stack_.empty()                ? ""
                       : stack_.back()->is_array() ? paths_.back() + "[" + std::to_string(stack_.back()->size()) + "]"
                                                   : child_path(key_);
    stack_.push_back(put(std::move(container)));
    paths_.push_back(std::move(path));
    return true;
  }
  bool close() {
    stack_.pop_back();
    paths_.pop_back();
    return true;
  }
};

std::vector<std::string_view> views(const std::vector<std::string>& names) {
  return std::vector<std::string_view>(names.begin(), names.end());
}

// The keys of a line (from 1; 0 for the invoice) whose problem is told
// already: a value of the wrong type, or the known key nearest to an
// unknown one, which may be it mistyped. "" for a line that is no object.
using told_keys = std::set<std::pair<std::size_t, std::string>>;

// The texts of one object's values under `known` keys; the others and
// values of the wrong type are problems at `line` (0 for the invoice),
// their keys `told`.
std::map<std::string, std::string> texts_of(const json& object, const std::vector<std::string>& known, std::size_t line,
                                            std::vector<line_problem>& problems, told_keys& told) {
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : object.items()) {
    if (line == 0 && key == "lines") continue;
    if (std::find(known.begin(), known.end(), key) == known.end()) {
      std::vector<std::string_view> names = views(known);
      if (line == 0) names.push_back("lines");
      const std::string meant = nearest(key, names);
      problems.push_back({line, key, reason::unknown_key(meant)});
      if (!meant.empty()) told.insert({line, meant});
    } else if (key == "zero_rated") {
      if (value.is_boolean()) {
        texts[key] = value.get<bool>() ? "true" : "false";
      } else {
        problems.push_back({line, key, reason::must_be("true or false")});
        told.insert({line, key});
      }
    } else if (value.is_string()) {
      texts[key] = value.get<std::string>();
    } else {
      problems.push_back({line, key, reason::must_be("a string or a number")});
      told.insert({line, key});
    }
  }
  return texts;
}

// Whether `problem` says no more than that keys are missing when one of
// them, or its whole line, is `told`: it would tell the same fault again,
// as made up.
bool told_already(const line_problem& problem, const told_keys& told) {
  if (problem.line > 0 && told.count({problem.line, ""})) return true;
  std::vector<std::string> keys;
  if (problem.reason == reason::missing()) keys = {problem.field};
  if (problem.reason == reason::vat_choice_missing()) keys = {"vat_rate", "zero_rated", "exempt"};
  if (problem.reason == reason::vat_amount_missing()) keys = {"total_vat", "vat_rate"};
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return told.count({problem.line, key}); });
}

}  // namespace

json_read read_invoice_json(std::string_view text) {
  json_read out;
  exact_builder builder;
  const std::string bytes(without_bom(text));
  if (!json::sax_parse(bytes, &builder)) {
    out.problems.push_back(builder.too_deep            ? line_problem{0, "", reason::too_deep()}
                           : builder.duplicate.empty() ? line_problem{0, "", reason::not_json(builder.error)}
                                                       : line_problem{0, builder.duplicate, reason::given_twice()});
    return out;
  }
  const json& top = builder.root;
  if (!top.is_object()) {
    out.problems.push_back({0, "", reason::must_be("an object")});
    return out;
  }
  out.object = true;
  out.has_lines = top.contains("lines");
  std::vector<std::string> known = invoice_keys();
  known.insert(known.end(), old_form_keys().begin(), old_form_keys().end());
  told_keys told;
  std::map<std::string, std::string> invoice_texts = texts_of(top, known, 0, out.problems, told);
  std::optional<std::vector<line_texts>> lines;
  if (auto found = top.find("lines"); found != top.end()) {
    if (!found->is_array()) {
      out.problems.push_back({0, "lines", reason::must_be("an array of objects")});
      return out;
    }
    lines.emplace();
    for (std::size_t i = 0; i < found->size(); ++i) {
      const json& item = (*found)[i];
      if (!item.is_object()) {
        out.problems.push_back({i + 1, "", reason::must_be("an object")});
        told.insert({i + 1, ""});
        lines->emplace_back();  // so that the others keep their numbers
      } else {
        lines->push_back(texts_of(item, line_keys(), i + 1, out.problems, told));
      }
    }
  }
  // "lines" mistyped leaves the old form's keys missing, as made up.
  if (told.count({0, "lines"})) {
    for (const std::string& key : old_form_keys()) told.insert({0, key});
  }
  // Built whatever was refused, so that what was given is known, and every
  // other fault told; but not again what is told already.
  std::vector<line_problem> built;
  out.request = build_request(invoice_texts, lines, built);
  for (const line_problem& problem : built) {
    if (!told_already(problem, told)) out.problems.push_back(problem);
  }
  for (const auto& [line, key] : told) {
    if (line == 0) out.request.told.insert(key);
  }
  return out;
}

json_lines_read read_invoice_json_lines(std::string_view file, std::string_view text) {
  json_lines_read out;
  const std::vector<std::string> lines = split_lines(without_bom(text));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (resume_text(lines[i]).empty()) continue;
    json_read one = read_invoice_json(lines[i]);
    const std::string where = std::string(file) + ":" + std::to_string(i + 1);
    for (const line_problem& problem : one.problems) out.problems.push_back(json_message(where, problem));
    if (one.problems.empty()) out.requests.push_back(std::move(one.request));
  }
  return out;
}

}  // namespace qalo::invoice_tool
