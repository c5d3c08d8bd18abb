// SPDX-License-Identifier: MIT
// DOS file services that pass every call through to another service, and serve PCBoard and
// Avatar/0 screens as the ANSI text they mean, so that whatever reads the files sees ANSI
// only.
//
// Recognising. On open the file's format is recognised from its SAUCE record, its own name
// and, when those ask for a translation, its first bytes (a signature still decides first).
// A file that needs no translation is not read at open: its reads, read-aheads, handles and
// counts are the inner service's, byte for byte and read for read.
//
// Translating. A PCBoard or Avatar file is read from the inner service a chunk at a time, and
// each chunk's ANSI text is offered to the one-byte reads, so memory stays bounded however
// long the file. The inner service still ends the file at its SAUCE trailer or first Ctrl-Z.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "console/dosfile.h"
#include "formats/art_format.h"

namespace kib {

// The fields of a file's SAUCE record that name its format, or nullopt without a record.
std::optional<SauceValues> sauce_values_of(const SauceInfo* sauce);

// The format of the open file `handle` of `files`, whose first bytes are `start` (at least
// the first 16, or all of a shorter file).
ArtFormat format_of_open_file(const DosFiles& files, std::uint16_t handle,
                              std::span<const std::uint8_t> start);

class TranslatingFiles final : public DosFiles {
 public:
  // Serves the files of `inner`, which outlives this object.
  explicit TranslatingFiles(DosFiles& inner);
  // Serves the files of `inner`, and owns it.
  explicit TranslatingFiles(std::unique_ptr<DosFiles> inner);
  ~TranslatingFiles() override;
  TranslatingFiles(const TranslatingFiles&) = delete;
  TranslatingFiles& operator=(const TranslatingFiles&) = delete;

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  const SauceInfo* sauce_of(std::uint16_t handle) const override;
  std::string_view name_of(std::uint16_t handle) const override;
  void read_past_text_end(std::uint16_t handle) override;
  DosError close(std::uint16_t handle) override;

  TransferArea& transfer_area() override { return inner_.transfer_area(); }
  DosError find_first(const char* mask, std::uint16_t attribute) override {
    return inner_.find_first(mask, attribute);
  }
  DosError find_next() override { return inner_.find_next(); }

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override;

 private:
  class Translation;
  struct OpenFile;

  std::unique_ptr<Translation> translation_for(std::uint16_t handle);
  DosError read_passed_through(OpenFile& file, std::uint16_t handle, std::uint8_t* buffer,
                               std::uint16_t count, std::uint16_t& got);
  DosError read_translated(OpenFile& file, std::uint16_t handle, std::uint8_t* buffer,
                           std::uint16_t count, std::uint16_t& got);
  void mirror_inner_read_ahead(OpenFile& file, std::uint16_t handle);
  void settle_inner_read_ahead(OpenFile& file, std::uint16_t handle);

  std::unique_ptr<DosFiles> owned_;
  DosFiles& inner_;
  // Handles are the inner service's own.
  std::map<std::uint16_t, OpenFile> files_;
};

}  // namespace kib
