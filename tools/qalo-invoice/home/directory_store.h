#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qalo-invoice/home/home_paths.h"
#include "qalo-invoice/home/store.h"

namespace qalo::invoice_tool {

// The home as the files of HOME/invoice (home_paths.h), in the formats
// every version reads: the counter lastiid, the ledger's lines, the
// payments file's lines, the client file and the snapshots of
// HOME/invoice/issued. Each operation is the home/ function that the tool's
// commands use, so what it writes is what they write byte for byte.
//
// Its own part of the contract (store.h): a place's offset is the byte at
// which the entry's line starts; append_entries() writes its block in one
// write, after a line end when the last line lost its own, and flushes it
// (its steps: "tail repaired", "block written"); a kill during that write
// leaves a prefix of the block, whose whole lines read as entries and whose
// last line, cut off without its line end, is the torn tail. It holds no
// state of the home between calls, so any number of them, in any number of
// processes, may be open on one home.
class directory_store : public home_store {
 public:
  explicit directory_store(home_paths paths);

  std::string name_of(store_part part) const override;
  result<std::unique_ptr<store_lock>> lock(lock_mode mode, const lock_wait& wait) override;
  result<std::unique_ptr<store_lock>> try_lock(lock_mode mode) override;
  result<std::uint64_t> read_counter() const override;
  std::string set_counter(std::uint64_t value) override;
  result<appended_block> append_entries(const std::vector<issued_invoice>& entries) override;
  std::string cut_entries(const appended_block& block) override;
  result<ledger_summary> read_entries(const entry_visitor& on_entry) const override;
  result<ledger_index> index_entries() const override;
  result<issued_invoice> entry_at(const ledger_place& place) const override;
  result<std::optional<unterminated_line>> torn_tail() const override;
  std::string repair_tail(const unterminated_line& tail) override;
  std::string end_last_entry() override;
  result<payments_summary> read_payments(const payment_visitor& on_payment,
                                         const payment_visitor& on_refund) const override;
  std::string read_events(const payments_summary& summary, const event_visitor& on_event) const override;
  result<std::uint64_t> next_event_id(const payments_summary& summary) const override;
  std::string append_payment(const payments_summary& summary, const payment_event& event) override;
  std::string close_torn_payment() override;
  result<client_book> load_clients() const override;
  std::string write_clients(const client_book& book) override;
  std::string store_snapshots(const render_source& source) override;
  result<render_source> read_snapshots(const std::string& profile_hash,
                                       const std::string& template_hash) const override;
  void on_step(std::function<void(std::string_view step)> hook) override;

  const home_paths& paths() const { return paths_; }

 private:
  void step(std::string_view name) const;

  home_paths paths_;
  std::function<void(std::string_view step)> on_step_;
};

// Makes the files of a new directory home at `paths` that are not there
// yet, each created once (create_file_once()), in the order init tells of
// them: the counter at 0 (plain digits without a line end, as the library
// writes it), template.svg holding `template_svg` and an empty ledger.
// `on_file` is told each path and whether it was created (false: kept as it
// was). "" or why the first that could not be made was not.
std::string make_home_files(const home_paths& paths, std::string_view template_svg,
                            const std::function<void(const std::string& path, bool created)>& on_file);

}  // namespace qalo::invoice_tool
