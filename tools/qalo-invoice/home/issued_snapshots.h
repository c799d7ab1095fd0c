#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/ledger.h"
#include "qalo-invoice/io/result.h"
#include "qalo-invoice/seller/profile.h"

// What an invoice was issued with, kept so that it renders the same ever
// after: the seller profile and the template's bytes, stored once per
// content in HOME/invoice/issued/ as profile-<hex> (in the profile file's
// own format) and template-<hex>.svg, <hex> being batch_hash() of the
// stored bytes. A ledger entry names its snapshots with the tags
// profile=<hex> and template=<hex>.
namespace qalo::invoice_tool {

// What an invoice is rendered from.
struct render_source {
  seller_profile profile;
  std::string template_svg;  // the template's bytes
};

// HOME/invoice/issued/profile-<hex> and HOME/invoice/issued/template-<hex>.svg.
std::string profile_snapshot_path(const home_paths& paths, const std::string& hex);
std::string template_snapshot_path(const home_paths& paths, const std::string& hex);

// The content hashes that name the snapshots of a run.
struct snapshot_hashes {
  std::string profile;       // of format_profile()
  std::string template_svg;  // of the template's bytes
};

// The snapshot hashes of `source`, as an entry's profile_hash and
// template_hash name them. Computed only; nothing is written.
snapshot_hashes snapshot_hashes_of(const render_source& source);

// Stores both snapshots of `source` in the home (making HOME/invoice/issued
// when missing) with create_file_once(): whole or not at all, flushed, and
// their directory flushed after a new one. A
// snapshot already there must hold the same bytes; otherwise nothing is
// counted on it: "PATH holds something else than its name says". "" or
// the reason.
std::string store_snapshots(const home_paths& paths, const render_source& source);

// The profile and template stored as the snapshots named `profile_hex` and
// `template_hex`, each read back to its hash and the profile read with the
// profile reader. Fails with the reason, as issued_source() gives it after
// "cannot be reproduced: ", or "'HEX' is not a content hash".
result<render_source> stored_snapshots(const home_paths& paths, const std::string& profile_hex,
                                       const std::string& template_hex);

// What an issued entry is rendered from.
struct issued_from {
  render_source source;
  std::string warning;  // one line, without "qalo-invoice: "; "" normally
};

class home_store;

// The profile and template `entry` was issued with, read from the snapshots
// its tags name in `store` (read_snapshots()); each must exist, read back to its hash and (the profile)
// read with the profile reader, else it fails with "invoice N: the issued
// invoice cannot be reproduced: REASON" (one line, without "qalo-invoice: "). An entry with neither tag (issued
// before snapshots were kept) gets today's profile (load_home_profile())
// and HOME/invoice/template.svg of `paths`, the user's files and not the
// store's, with the warning "invoice N: its ledger
// line does not keep what it was issued with: rendered with today's seller
// profile and template".
result<issued_from> issued_source(const issued_invoice& entry, const home_store& store, const home_paths& paths);
// issued_source() of the directory home at `paths` (directory_store.h).
result<issued_from> issued_source(const issued_invoice& entry, const home_paths& paths);

// The reason issued_source() would refuse `entry`, or "" (also for entries
// without snapshot tags). `seen` keeps the verdict per snapshot file across
// calls, so that a home's many entries read each snapshot once.
std::string snapshot_problem(const issued_invoice& entry, const home_paths& paths,
                             std::map<std::string, std::string>& seen);

// A line for `check` when the home's template.svg is not the template the
// ledger's latest invoice naming one, `number`, was issued with (its tag
// `template_hash`): "template: PATH differs from the one invoice N was
// issued with; invoices issued from now on use it, issued ones keep
// theirs". "" otherwise, also when `template_hash` is "" (no invoice names
// a template) or template.svg cannot be read.
std::string template_change_note(const home_paths& paths, std::uint64_t number, const std::string& template_hash);

}  // namespace qalo::invoice_tool
