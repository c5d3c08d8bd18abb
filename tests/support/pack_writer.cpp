// SPDX-License-Identifier: MIT
#include "support/pack_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kib::test {
namespace {

// Writes archive files for tests through libarchive. write_pack fixes the format, filters and
// encryption before it opens the output, then writes a header and any data for each member, and
// closes the archive last. Failed calls become exceptions, and the two deleters release the
// handles on every way out.
struct WriterFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// Result codes fall as the trouble grows: ARCHIVE_OK and ARCHIVE_WARN pass, ARCHIVE_FAILED and
// ARCHIVE_FATAL throw.
void check(archive* a, int result) {
  if (result < ARCHIVE_WARN) throw std::runtime_error(archive_error_string(a));
}

void set_format(archive* a, PackFormat format) {
  switch (format) {
    case PackFormat::kZip:
      check(a, archive_write_set_format_zip(a));
      break;
    case PackFormat::kTarGz:
      // The tar kinds need two calls, as the format only lays out the members and a filter
      // compresses the whole stream.
      check(a, archive_write_set_format_pax_restricted(a));
      check(a, archive_write_add_filter_gzip(a));
      break;
    case PackFormat::kTarXz:
      check(a, archive_write_set_format_pax_restricted(a));
      check(a, archive_write_add_filter_xz(a));
      break;
    case PackFormat::kTarBz2:
      check(a, archive_write_set_format_pax_restricted(a));
      check(a, archive_write_add_filter_bzip2(a));
      break;
    case PackFormat::kSevenZip:
      check(a, archive_write_set_format_7zip(a));
      break;
    case PackFormat::kIso9660:
      check(a, archive_write_set_format_iso9660(a));
      break;
  }
}

}  // namespace

std::string pack_format_name(PackFormat format) {
  switch (format) {
    case PackFormat::kZip:
      return "Zip";
    case PackFormat::kTarGz:
      return "TarGz";
    case PackFormat::kTarXz:
      return "TarXz";
    case PackFormat::kSevenZip:
      return "SevenZip";
    case PackFormat::kIso9660:
      return "Iso9660";
    case PackFormat::kTarBz2:
      return "TarBz2";
  }
  // Reached only by a value outside the enumerators.
  return "Unknown";
}

void write_pack(const std::string& file, PackFormat format, const std::vector<PackMember>& members,
                const char* compression) {
  std::unique_ptr<archive, WriterFree> writer(archive_write_new());
  archive* a = writer.get();
  set_format(a, format);
  // The format must be set first, because the option is handed to the modules already in place;
  // the null module name offers it to each of them.
  if (compression != nullptr)
    check(a, archive_write_set_option(a, nullptr, "compression", compression));
  const bool encrypted = std::any_of(members.begin(), members.end(),
                                     [](const PackMember& member) { return member.encrypted; });
  const bool aes = std::any_of(members.begin(), members.end(),
                               [](const PackMember& member) { return member.aes; });
  // Encryption is set once for the whole ZIP: one encrypted member turns it on, and one aes member
  // selects AES for it. An aes flag with no encrypted member changes nothing.
  if (format == PackFormat::kZip && encrypted) {
    check(a, archive_write_set_format_option(a, "zip", "encryption", aes ? "aes256" : "zipcrypt"));
    check(a, archive_write_set_passphrase(a, "secret"));
  }
  check(a, archive_write_open_filename(a, file.c_str()));
  for (const PackMember& member : members) {
    if (format == PackFormat::kZip) {
      // The ZIP writer applies this to the entries that follow, so it has to come before the
      // member's header.
      check(a, member.stored ? archive_write_zip_set_compression_store(a)
                             : archive_write_zip_set_compression_deflate(a));
    }
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    // ZIP marks a name as UTF-8 only when it is given as such; the other writers take the
    // bytes as they are.
    if (format == PackFormat::kZip) {
      archive_entry_set_pathname_utf8(entry.get(), member.path.c_str());
    } else {
      archive_entry_set_pathname(entry.get(), member.path.c_str());
    }
    archive_entry_set_filetype(entry.get(), member.directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), member.directory ? 0755 : 0644);
    // A claimed size replaces the real length in the entry, and the sparse entry marks only the
    // real bytes as data. With 3 bytes of content and a claim of 5000, bytes 3 to 4999 are a hole.
    if (member.claimed_size != 0) {
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.claimed_size));
      archive_entry_sparse_add_entry(entry.get(), 0,
                                     static_cast<la_int64_t>(member.content.size()));
    } else if (!member.unsized) {
      // An unsized member skips this, so its entry carries no size when the header is written.
      archive_entry_set_size(entry.get(),
                             member.directory ? 0 : static_cast<la_int64_t>(member.content.size()));
    }
    // A constant time keeps the entries independent of the clock.
    archive_entry_set_mtime(entry.get(), 1'000'000'000, 0);
    check(a, archive_write_header(a, entry.get()));
    if (!member.directory && !member.content.empty()) {
      // This call returns a byte count or a negative code, so the test is on the sign and even a
      // warning throws.
      if (archive_write_data(a, member.content.data(), member.content.size()) < 0) {
        throw std::runtime_error(archive_error_string(a));
      }
    }
  }
  // Closing writes the end of the archive, such as the ZIP directory. It is called by hand because
  // the deleter drops the result and would hide a failure.
  check(a, archive_write_close(a));
}

}  // namespace kib::test
