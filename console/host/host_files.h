// DOS file services over the host's file system: read only, regular files only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/dosfile.h"

namespace kib {

class HostFiles : public DosFiles {
 public:
  HostFiles();
  ~HostFiles() override;
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  DosError close(std::uint16_t handle) override;

  TransferArea& transfer_area() override { return transfer_area_; }
  DosError find_first(const char* mask, std::uint16_t attribute) override;
  DosError find_next() override;

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override;

 private:
  struct OpenFile;
  OpenFile* file_for(std::uint16_t handle);
  static DosError read_through(OpenFile& file, std::uint8_t* buffer, std::uint16_t count,
                               std::uint16_t& got);

  std::vector<std::unique_ptr<OpenFile>> files_;
  TransferArea transfer_area_;
};

}  // namespace kib
