#pragma once
#include <cstddef>

#include "qalo/gov/io/blob.h"

namespace qalo::gov::io {

// An object that can be written as a blob: `blob_size` bytes go to the
// writer in `to_blob`. `serial_id` as for readable.
class writable {
 public:
  virtual ~writable() = default;
  virtual std::size_t blob_size() const = 0;
  virtual void to_blob(blob_writer_t& writer) const = 0;
  virtual char serial_id() const { return 0; }
};

}  // namespace qalo::gov::io
