// SPDX-License-Identifier: MIT
#include "console/archive/entry_stream.h"

#include <algorithm>
#include <cstring>

#include "console/pc/text_end.h"

namespace kib {
namespace {

// What a refill decompresses at most, and what the open reads ahead at most: art files are
// nearly all smaller, so their trailers (and whether they want iCE colours) are known as soon
// as they are open.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kReadAtOpen = 1024 * 1024;

}  // namespace

EntryStream::EntryStream(std::unique_ptr<PackReader> reader,
                         std::optional<std::uint64_t> declared_size)
    : reader_(std::move(reader)),
      declared_size_(declared_size),
      buffer_(kReadAtOpen + kSauceMaxTrailerSize) {
  fill_buffer(buffer_.size());
}

bool EntryStream::refill() {
  if (ended_ || failed_ || text_ended_) return next_ < visible_end_;
  std::memmove(buffer_.data(), buffer_.data() + next_, filled_ - next_);
  base_ += next_;
  filled_ -= next_;
  visible_end_ -= next_;
  next_ = 0;
  fill_buffer(std::min(buffer_.size(), filled_ + kChunk));
  return next_ < visible_end_;
}

// Decompresses until the buffer holds `up_to` bytes or the entry ends.
void EntryStream::fill_buffer(std::size_t up_to) {
  while (filled_ < up_to && !ended_ && !failed_) {
    const std::ptrdiff_t got = reader_->read_data(buffer_.data() + filled_, up_to - filled_);
    if (got < 0) {
      failed_ = true;
      visible_end_ = filled_;
      break;
    }
    if (got == 0) {
      ended_ = true;
      find_end();
      break;
    }
    filled_ += static_cast<std::size_t>(got);
  }
  if (!ended_ && !failed_) visible_end_ = std::max(visible_end_, held_back_from());
  end_text_at_ctrl_z();
}

// A Ctrl-Z among the bytes made ready ends the entry's text there; nothing after it is read.
void EntryStream::end_text_at_ctrl_z() {
  if (past_text_end_) return;
  const std::size_t shown = bytes_before_text_end({buffer_.data() + next_, visible_end_ - next_});
  if (next_ + shown == visible_end_) return;
  visible_end_ = next_ + shown;
  text_ended_ = true;
}

// The bytes after a Ctrl-Z become ready as every other byte would have.
void EntryStream::read_past_text_end() {
  past_text_end_ = true;
  if (!text_ended_) return;
  text_ended_ = false;
  if (ended_) {
    find_end();
  } else if (failed_) {
    visible_end_ = filled_;
  } else {
    visible_end_ = std::max(visible_end_, held_back_from());
  }
}

// Where the bytes that may still belong to a trailer begin, as an index into the buffer.
// With the size known, those are the entry's last kSauceMaxTrailerSize bytes, though never
// more than that many bytes are held back, whatever the header claimed.
std::size_t EntryStream::held_back_from() const {
  const std::uint64_t frontier = base_ + filled_;
  std::uint64_t from = frontier > kSauceMaxTrailerSize ? frontier - kSauceMaxTrailerSize : 0;
  if (declared_size_ && *declared_size_ > kSauceMaxTrailerSize) {
    from = std::max(from, std::min(frontier, *declared_size_ - kSauceMaxTrailerSize));
  }
  return from > base_ ? static_cast<std::size_t>(from - base_) : 0;
}

// The entry has ended: its visible part ends where its trailer begins.
void EntryStream::find_end() {
  const std::uint64_t size = base_ + filled_;
  std::uint64_t end = size;
  if (auto trailer = find_sauce_trailer({buffer_.data(), filled_}, size)) {
    end = trailer->start;
    sauce_ = std::move(trailer->info);
  }
  const std::uint64_t visible = std::clamp<std::uint64_t>(end, base_ + next_, size);
  visible_end_ = static_cast<std::size_t>(visible - base_);
}

std::unique_ptr<PackReader> EntryStream::give_back_reader() {
  if (failed_) return nullptr;
  return std::move(reader_);
}

}  // namespace kib
