/*
 * Stores what an invoice is rendered from under names made of its content hash, and accepts it
 * back only while the bytes still give that hash. store_snapshots() writes the profile's text and
 * the template; an entry's two tags later lead issued_source() to them through a store, or
 * snapshot_problem() to a verdict alone. In the directory, stored_snapshots() and
 * snapshot_problem() share one reader, so they judge a file alike. The snapshots have to be on
 * disk before a ledger line names them.
 */
#include "qalo-invoice/home/issued_snapshots.h"

#include <cctype>
#include <utility>

#include "qalo-invoice/cli/messages.h"
#include "qalo-invoice/home/issued_invoice.h"
#include "qalo-invoice/home/directory_store.h"
#include "qalo-invoice/input/content_hash.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {
namespace {

// Upper-case digits are refused. A tag that passes can go into a file name as it is: 16 characters
// of 0-9 and a-f, so no slash or dot.
bool is_hash(const std::string& text) {
  if (text.size() != 16) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// The bytes of the snapshot `path` named by `hex`, checked against it; "" or
// the reason.
std::string read_snapshot(const std::string& path, const std::string& hex, std::string& content) {
  result<std::string> read = read_whole_file(path);
  if (!read.ok()) return read.error();
  content = std::move(read).value();
  std::string actual = batch_hash(content);
  if (actual != hex) return path + " does not hold what it was issued with (its content hash is " + actual + ")";
  return "";
}

// Reads the snapshots named `profile_hex` and `template_hex` into `source`;
// "" or the reason.
std::string read_snapshot_files(const home_paths& paths, const std::string& profile_hex,
                                const std::string& template_hex, render_source* source,
                                std::map<std::string, std::string>* seen) {
  const std::string profile_path = profile_snapshot_path(paths, profile_hex);
  const std::string template_path = template_snapshot_path(paths, template_hex);
  for (const std::string* path : {&profile_path, &template_path}) {
    // `seen` maps a path to its verdict, "" for a good file. A file already judged good is skipped
    // without filling `source`, so a caller passes one or the other: stored_snapshots() a source,
    // snapshot_problem() a `seen`.
    if (seen != nullptr) {
      if (auto known = seen->find(*path); known != seen->end()) {
        if (!known->second.empty()) return known->second;
        continue;
      }
    }
    std::string content;
    std::string problem = read_snapshot(*path, path == &profile_path ? profile_hex : template_hex, content);
    // The profile is parsed even when just a verdict is wanted: a file with the right hash may
    // still be one the profile reader refuses.
    if (problem.empty() && path == &profile_path) {
      seller_profile profile;
      problem = parse_profile(content, *path, profile);
      if (source != nullptr) source->profile = profile;
    } else if (problem.empty() && source != nullptr) {
      source->template_svg = content;
    }
    // Bad verdicts are kept as well, so a hundred entries naming one damaged snapshot read it once
    // and all get the same reason.
    if (seen != nullptr) (*seen)[*path] = problem;
    if (!problem.empty()) return problem;
  }
  return "";
}

// What is wrong with the snapshot tags of `entry`, before either is read;
// "" when both name a content hash.
std::string tags_problem(const issued_invoice& entry) {
  for (const auto& [key, hex] : {std::pair<const char*, std::string>{"profile", entry.profile_hash},
                                 std::pair<const char*, std::string>{"template", entry.template_hash}}) {
    if (hex.empty()) return std::string("its ledger line names no ") + key + " snapshot";
    if (!is_hash(hex)) return std::string("its ledger line's ") + key + " tag " + quoted_value(hex) + " is not a content hash";
  }
  return "";
}

// Reads both snapshots of `entry` into `source`; "" or the reason, without
// the invoice's words.
std::string read_snapshots(const issued_invoice& entry, const home_paths& paths, render_source* source,
                           std::map<std::string, std::string>* seen) {
  if (std::string problem = tags_problem(entry); !problem.empty()) return problem;
  return read_snapshot_files(paths, entry.profile_hash, entry.template_hash, source, seen);
}

// The invoice number is added here and not in read_snapshot_files(), because a verdict kept in
// `seen` is shared by all the invoices that name the file.
std::string unreproducible(const issued_invoice& entry, const std::string& reason) {
  return "invoice " + std::to_string(entry.record.id) + ": the issued invoice cannot be reproduced: " + reason;
}

// One tag is enough. An entry with a single tag thus goes to the snapshots, where tags_problem()
// refuses it, instead of being rendered with today's files.
bool has_snapshot_tags(const issued_invoice& entry) {
  return !entry.profile_hash.empty() || !entry.template_hash.empty();
}

}  // namespace

std::string profile_snapshot_path(const home_paths& paths, const std::string& hex) {
  return paths.issued + "/profile-" + hex;
}

std::string template_snapshot_path(const home_paths& paths, const std::string& hex) {
  return paths.issued + "/template-" + hex + ".svg";
}

// The profile is hashed as format_profile() writes it, the text store_snapshots() stores, and not
// as the home's profile file spells it. Hashing anything else would make every stored profile fail
// its check on reading.
snapshot_hashes snapshot_hashes_of(const render_source& source) {
  snapshot_hashes hashes;
  hashes.profile = batch_hash(format_profile(source.profile));
  hashes.template_svg = batch_hash(source.template_svg);
  return hashes;
}

std::string store_snapshots(const home_paths& paths, const render_source& source) {
  const snapshot_hashes hashes = snapshot_hashes_of(source);
  const std::string profile_text = format_profile(source.profile);
  const std::pair<std::string, const std::string*> files[] = {
      {profile_snapshot_path(paths, hashes.profile), &profile_text},
      {template_snapshot_path(paths, hashes.template_svg), &source.template_svg},
  };
  if (std::string failure = make_directories(paths.issued); !failure.empty()) return failure;
  bool created = false;
  for (const auto& [path, content] : files) {
    // Any outcome but `created` means the name is taken, by an earlier run with the same content
    // or by something else; the comparison below tells which.
    result<create_outcome> made = create_file_once(path, *content);
    if (!made.ok()) return made.error();
    if (made.value() == create_outcome::created) {
      created = true;
      continue;
    }
    // Written once, never replaced: an issued invoice may already name it.
    result<std::string> there = read_whole_file(path);
    if (!there.ok()) return there.error();
    if (there.value() != *content) return path + " holds something else than its name says";
  }
  // The ledger line that names them is flushed, so their names must last
  // too: the directory, and the one holding it in case it is new.
  if (!created) return "";
  if (std::string failure = sync_directory(paths.issued); !failure.empty()) return failure;
  return sync_directory(paths.invoice);
}

result<render_source> stored_snapshots(const home_paths& paths, const std::string& profile_hex,
                                       const std::string& template_hex) {
  for (const std::string* hex : {&profile_hex, &template_hex}) {
    // Checked before a path is built from the name, as tags_problem() does for an entry's tags.
    if (!is_hash(*hex)) return failed{quoted_value(*hex) + " is not a content hash"};
  }
  render_source source;
  if (std::string problem = read_snapshot_files(paths, profile_hex, template_hex, &source, nullptr);
      !problem.empty()) {
    return failed{problem};
  }
  return source;
}

result<issued_from> issued_source(const issued_invoice& entry, const home_store& store, const home_paths& paths) {
  issued_from found;
  // A tagged entry has no way back to today's files: a missing or changed snapshot is a failure,
  // since rendering with another template would pass for the issued invoice.
  if (has_snapshot_tags(entry)) {
    if (std::string problem = tags_problem(entry); !problem.empty()) return failed{unreproducible(entry, problem)};
    result<render_source> stored = store.read_snapshots(entry.profile_hash, entry.template_hash);
    if (!stored.ok()) return failed{unreproducible(entry, stored.error())};
    found.source = std::move(stored).value();
    return found;
  }
  const std::string number = std::to_string(entry.record.id);
  result<seller_profile> profile = load_home_profile(paths.profile);
  if (!profile.ok()) return failed{"invoice " + number + ": " + profile.error()};
  found.source.profile = std::move(profile).value();
  result<std::string> template_svg = read_whole_file(paths.template_svg);
  if (!template_svg.ok()) return failed{"invoice " + number + ": " + template_svg.error()};
  found.source.template_svg = std::move(template_svg).value();
  found.warning = "invoice " + number +
                  ": its ledger line does not keep what it was issued with: rendered with today's seller profile "
                  "and template";
  return found;
}

result<issued_from> issued_source(const issued_invoice& entry, const home_paths& paths) {
  // The temporary store lives until the call has returned, and the result holds its profile and
  // template by value.
  return issued_source(entry, directory_store(paths), paths);
}

std::string snapshot_problem(const issued_invoice& entry, const home_paths& paths,
                             std::map<std::string, std::string>& seen) {
  if (!has_snapshot_tags(entry)) return "";
  // Without a source nothing is handed out, so a snapshot found good in `seen` may be skipped.
  std::string problem = read_snapshots(entry, paths, nullptr, &seen);
  return problem.empty() ? "" : unreproducible(entry, problem);
}

std::string template_change_note(const home_paths& paths, std::uint64_t number, const std::string& template_hash) {
  if (template_hash.empty()) return "";
  const std::string path = paths.template_svg;
  result<std::string> today = read_whole_file(path);
  // An unreadable template gives no note; home_problems() is what reports it.
  if (!today.ok() || batch_hash(today.value()) == template_hash) return "";
  return "template: " + path + " differs from the one invoice " + std::to_string(number) +
         " was issued with; invoices issued from now on use it, issued ones keep theirs";
}

}  // namespace qalo::invoice_tool
