#pragma once
#include "qalo/gov/io/blob.h"

namespace qalo::gov::io {

// An object that can be restored from a blob. `serial_id` tells which kind of
// object a blob holds; 0 unless a subclass says otherwise.
class readable {
 public:
  virtual ~readable() = default;
  // Returns nullptr on success, otherwise a fixed error text.
  virtual const char* from_blob(blob_reader_t& reader) = 0;
  virtual char serial_id() const { return 0; }
};

}  // namespace qalo::gov::io
