#pragma once
// The readers of the record store besides the core's own sort job: whatever computes
// from the stored records (the charges, and what comes next) registers with the
// Tariff_Core, which tells every one of them before the records go.

class Store_Reader {
 public:
  Store_Reader() = default;
  Store_Reader(const Store_Reader&) = delete;
  Store_Reader& operator=(const Store_Reader&) = delete;

  // The records are about to be freed: when this returns, no thread of the reader
  // reads them and it keeps no reference into them. Called on the core's thread.
  virtual void Store_Freeing() = 0;

 protected:
  ~Store_Reader() = default;
};
