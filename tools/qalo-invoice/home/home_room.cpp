/*
 * Weighs the free bytes of the home's file system against what the next invoice needs plus what is
 * held for others, and words the shortfall. Nothing is reserved: the answer holds for the moment
 * of the call.
 */
#include "qalo-invoice/home/home_room.h"

#include <cerrno>

#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool {

std::string room_problem(const home_paths& paths, std::size_t bytes, unsigned long long files,
                         unsigned long long held, std::size_t held_invoices) {
  const std::string& directory = paths.invoice;
  result<disk_room> room = room_on_disk(directory);
  if (!room.ok()) return room.error();
  // The line may need a block of its own, and the new counter file one more.
  unsigned long long needed = bytes + 2 * room.value().block + files;
  unsigned long long free_bytes = room.value().available_bytes;
  // With 4096-byte blocks, a 300-byte line and 262144 bytes of files, `needed` is 270636, shown
  // rounded up as 265 KiB.
  if (free_bytes < needed + held) {
    std::string held_text;
    if (held_invoices != 0) {
      held_text = ", beside " + std::to_string((held + 1023) / 1024) + " KiB for " + std::to_string(held_invoices) +
                  " other invoice" + (held_invoices == 1 ? "" : "s") + " not yet rendered";
    }
    return file_error(directory, ENOSPC) + " (" + std::to_string(free_bytes / 1024) +
           " KiB free; an invoice and its files need " + std::to_string((needed + 1023) / 1024) + " KiB" + held_text +
           ")";
  }
  return "";
}

}  // namespace qalo::invoice_tool
