#pragma once
#include <memory>

#include "qalo-invoice/issue/batch_run.h"
#include "qalo-invoice/issue/einvoice_for.h"
#include "qalo-invoice/issue/issuing.h"
#include "qalo-invoice/seller/profile.h"

namespace qalo::invoice_tool {

// The steps of a batch run on a started `session` (see batch_steps):
// earlier() looks a line up in the ledger as start() read it
// (earlier_place(); not with `again`, which issues every line anew), reads
// that entry again and tells whether its files are missing
// (files_missing()) and then the room they take (issuer::files_room());
// number() fills each line of the block (fill_invoice(),
// its clients of `clients`),
// refuses one, before it is numbered, when the e-invoice of `plan` could
// not carry it ("invoice not issued: REASON", after what the library
// refuses itself), and numbers the others together with
// issuer::number_all() beside the room held, each tagged with its batch,
// key, seq, line and,
// when it has them, vat_rate and buyer_country. A render job is the line's
// ledger entry as entry_line() writes it, and render() is issuer::render()
// of the entry read back from it ("ledger entry to render: REASON" when it
// cannot be). Everything named must outlive the steps.
batch_steps issuer_steps(issuer& session, const batch_input& input, const seller_profile& profile,
                         const client_book& clients, const einvoice_plan& plan, bool again);

}  // namespace qalo::invoice_tool
