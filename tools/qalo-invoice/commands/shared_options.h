#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qalo-invoice/cli/command.h"
#include "qalo-invoice/commands/command_context.h"
#include "qalo-invoice/input/einvoice_syntax.h"
#include "qalo-invoice/input/plain_text.h"
#include "qalo-invoice/issue/einvoice_for.h"

namespace qalo::invoice_tool {

// Reads an --einvoice value; the reason when it is none of the choices.
std::string read_einvoice_syntax(const std::string& value, std::optional<einvoice_syntax>& syntax);

// --einvoice S, shared by the commands that issue: its help is `before`,
// the choices spelled "a, b or c", then `after`.
template <class Args>
option_entry einvoice_option(std::optional<einvoice_syntax> Args::*field, std::string_view before,
                             std::string_view after) {
  const std::string help = std::string(before) + spelled_choices(einvoice_choices) + std::string(after);
  option_entry option = option_of("einvoice", "S", help, to_field(field, std::function(read_einvoice_syntax)));
  option.choices = einvoice_choices;
  return option;
}

// Binds an option of free text to `field`: one line that
// plain_text_problem() passes with at most `max_characters` characters,
// as every text the tool keeps; otherwise "--NAME: REASON".
template <class Args>
option_setter plain_text_field(std::string Args::*field, std::size_t max_characters) {
  return to_field(field, std::function([max_characters](const std::string& value, std::string& text) {
                    std::string why = plain_text_problem(value, max_characters);
                    if (why.empty()) text = value;
                    return why;
                  }));
}

// --home HOME, shared by every command that works on a home.
option_entry home_option_entry();

// Reads a -j value: a whole number of 1 or more; the problem, naming the
// option by its letter, when it is not.
std::string read_jobs_value(const std::string& value, std::size_t& jobs);

// -j N (--jobs N), shared by the commands that work on several invoices at
// once; refused whole, as read_jobs_value() says.
template <class Args>
option_entry jobs_option(std::size_t Args::*field, std::string help) {
  auto set = [field](command_args& args, std::string_view, const std::string& value) {
    return read_jobs_value(value, static_cast<Args&>(args).*field);
  };
  option_entry option = option_of("jobs", "N", std::move(help), set);
  option.letter = 'j';
  return option;
}

// --svg-only, shared by the commands that issue.
template <class Args>
option_entry svg_only_option(bool Args::*field, std::string help) {
  return option_of("svg-only", "", std::move(help), to_field(field));
}

// How a command whose arguments `Args` hold --svg-only (`svg_only`) and
// --einvoice (`syntax`) issues (command_needs::issuer): the e-invoice
// given, else the profile's.
template <class Args>
issue_settings given_issuing(const command_context& context) {
  const Args& args = context.args<Args>();
  return issuing_as(args.svg_only, effective_syntax(args.syntax, &context.profile()));
}

}  // namespace qalo::invoice_tool
