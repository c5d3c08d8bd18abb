// SPDX-License-Identifier: MIT
// Linked into kibrender when libarchive comes from its static archive: the two tables through
// which libarchive's ZIP reader reaches its cipher library (AES and HMAC-SHA1, for entries
// encrypted with WinZip's AES), each entry refusing. Being defined here, they keep the linker
// from taking libarchive's own tables and with them the cipher library (nettle), whose static
// initialiser probes the processor with cpuid at every start of the program.
//
// The reader consults a table only after the program gave it a passphrase, and the pack
// service gives none: an encrypted entry is refused for want of one, with the tables unread.

// If the reader ever did call an entry, it would get -1, failure, whatever it asked: each entry
// of the reader's tables returns an int that the reader checks, or nothing.

namespace kibrender {

// Room for more entries than the reader's own tables have (7 and 4).
struct RefusingTable {
  int (*entries[16])();
};

namespace {

int refuse() {
  return -1;
}

constexpr RefusingTable refusing_table() {
  RefusingTable table{};
  for (auto& entry : table.entries) entry = refuse;
  return table;
}

}  // namespace

}  // namespace kibrender

// The names the reader refers to, as libarchive's own tables are named.
extern "C" {
extern const kibrender::RefusingTable __archive_cryptor;
extern const kibrender::RefusingTable __archive_hmac;
constinit const kibrender::RefusingTable __archive_cryptor = kibrender::refusing_table();
constinit const kibrender::RefusingTable __archive_hmac = kibrender::refusing_table();
}
