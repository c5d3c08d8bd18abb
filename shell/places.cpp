// SPDX-License-Identifier: MIT
#include "shell/places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "console/archive/archive_files.h"
#include "console/archive/pack_path.h"
#include "console/host/chosen_files.h"
#include "console/host/directory_listing.h"
#include "console/host/host_files.h"
#include "console/host/unique_fd.h"
#include "console/pc/printable_text.h"
#include "console/translate/translating_files.h"
#include "shell/shell.h"

namespace kib {
namespace {

// Works out from the places named which files a run is served, where it starts and what is said
// beforehand. plan_places takes a separate path for none, one or several places, and each path
// fills a PlacePlan; one without files carries at least one message that says why. The caller then
// uses enter_planned_directory before run_planned, because the name to view first may belong to
// the planned directory.
enum class PlaceKind { kPlainFile, kDirectory, kPack, kUnusable };

struct Place {
  PlaceKind kind = PlaceKind::kUnusable;
  std::string why;  // for kUnusable
};

// Looks at a place without opening anything that could block: only a regular file is opened
// (as a pack, which also tells a plain file), and a directory must be readable.
Place look_at(const std::string& path) {
  // stat follows symbolic links, so a link is judged by what it points to.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {PlaceKind::kUnusable, std::strerror(errno)};
  if (S_ISDIR(st.st_mode)) {
    // Opened only to learn whether the directory can be read; the descriptor is not passed on.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return {PlaceKind::kUnusable, std::strerror(errno)};
    return {PlaceKind::kDirectory, {}};
  }
  const PackReader::Opened opened = PackReader::open(path);
  switch (opened.verdict) {
    case PackVerdict::kPack:
      return {PlaceKind::kPack, {}};
    case PackVerdict::kNotAPack:
      return {PlaceKind::kPlainFile, {}};
    case PackVerdict::kUnopenable:
      break;
  }
  return {PlaceKind::kUnusable, opened.why};
}

// Only the path is made printable. The reason is added as it stands, so a caller must not put a
// raw file name in it.
std::string said(const std::string& path, const std::string& why) {
  return printable_text(path) + ": " + why;
}

struct SplitPath {
  std::string directory;  // "." when the path has none
  std::string base;
};

// "art/a.ans" gives "art" and "a.ans", and "a.ans" gives "." and "a.ans". "/a.ans" needs the case
// for slash 0: the part before the slash is empty there, and an empty path cannot be opened.
SplitPath split_path(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The file drawn at once, then listed in its own directory.
PlacePlan plan_for_file(const std::string& path) {
  PlacePlan plan;
  const SplitPath split = split_path(path);
  const UniqueFd directory(::open(split.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::shared_ptr<const DirectoryListing> listing =
      directory.valid() ? DirectoryListing::read(directory.get()) : nullptr;
  // The run asks for files by DOS name, so the host name is looked up in the listing of its
  // directory. An unreadable directory and a name that is not listed both end as a null entry.
  const ListedEntry* entry = listing ? listing->with_host_name(split.base) : nullptr;
  if (entry == nullptr) {
    plan.messages.push_back(said(path, "its directory cannot be read"));
    return plan;
  }
  plan.files = std::make_unique<HostFiles>();
  plan.directory = split.directory;
  plan.view_first = entry->dos_name;
  return plan;
}

// The entry drawn at once, then the pack's list with the bar on it.
PlacePlan plan_for_entry(const std::string& path, const PackPath& in_pack) {
  PlacePlan plan;
  ArchiveFiles::Opened opened = ArchiveFiles::open_pack(in_pack.pack);
  // On failure the verdict separates a file that is no pack, which gets a message of its own, from
  // one that gave a reason in opened.why.
  if (!opened.files) {
    plan.messages.push_back(said(path, opened.verdict == PackVerdict::kNotAPack
                                           ? "not a pack, so it holds no entries"
                                           : opened.why));
    return plan;
  }
  const PackEntry* entry = opened.files->entry_named(in_pack.entry);
  if (entry == nullptr) {
    plan.messages.push_back(said(path, "no such entry in the pack"));
    return plan;
  }
  plan.view_first = entry->dos_name;
  plan.files = std::move(opened.files);
  return plan;
}

PlacePlan plan_for_one(const std::string& path) {
  // Asked before look_at, because stat fails on a path that leads through a pack file and the
  // place would count as unusable.
  if (const std::optional<PackPath> in_pack = pack_path_of(path)) {
    return plan_for_entry(path, *in_pack);
  }
  PlacePlan plan;
  const Place place = look_at(path);
  switch (place.kind) {
    case PlaceKind::kPlainFile:
      return plan_for_file(path);
    case PlaceKind::kDirectory:
      plan.files = std::make_unique<HostFiles>();
      plan.directory = path;
      return plan;
    case PlaceKind::kPack: {
      ArchiveFiles::Opened opened = ArchiveFiles::open_pack(path);
      // look_at opened the pack only to judge it. This is a second opening, which can fail even
      // though the first did not.
      if (opened.files) {
        plan.files = std::move(opened.files);
      } else {
        plan.messages.push_back(said(path, opened.why));
      }
      return plan;
    }
    case PlaceKind::kUnusable:
      break;
  }
  plan.messages.push_back(said(path, place.why));
  return plan;
}

std::string not_listed(const std::string& path, const Place& place) {
  switch (place.kind) {
    case PlaceKind::kDirectory:
      return said(path, "not listed: a directory");
    case PlaceKind::kPack:
      return said(path, "not listed: an archive");
    default:
      // An entry of a pack reaches this case as unusable, since stat cannot follow its path; this
      // test gives it a clearer message than the system's error.
      if (pack_path_of(path)) return said(path, "not listed: an entry of a pack");
      return said(path, "not listed: " + place.why);
  }
}

// A place that cannot be listed adds a message but does not stop the run while at least one plain
// file is left.
PlacePlan plan_for_several(const std::vector<std::string>& places) {
  PlacePlan plan;
  std::vector<std::string> plain_files;
  for (const std::string& path : places) {
    const Place place = look_at(path);
    if (place.kind == PlaceKind::kPlainFile) {
      plain_files.push_back(path);
    } else {
      plan.messages.push_back(not_listed(path, place));
    }
  }
  if (plain_files.empty()) {
    plan.messages.push_back("none of the places named is a file that can be listed");
  } else {
    // No directory is planned here, so relative paths keep their meaning from where the program
    // was started.
    plan.files = std::make_unique<ChosenFiles>(std::move(plain_files));
  }
  return plan;
}

PlacePlan plan_for_places(const std::vector<std::string>& places) {
  if (places.empty()) {
    PlacePlan plan;
    plan.files = std::make_unique<HostFiles>();
    return plan;
  }
  return places.size() == 1 ? plan_for_one(places.front()) : plan_for_several(places);
}

}  // namespace

// Whichever service the places choose, PCBoard and Avatar screens reach the viewer as ANSI.
PlacePlan plan_places(const std::vector<std::string>& places) {
  PlacePlan plan = plan_for_places(places);
  // A null service must stay null: wrapped, it would pass the caller's test for a plan with
  // nothing to show.
  if (plan.files) plan.files = std::make_unique<TranslatingFiles>(std::move(plan.files));
  return plan;
}

// An empty directory means staying where the program is and counts as success.
bool enter_planned_directory(const PlacePlan& plan, std::string& why) {
  if (plan.directory.empty() || ::chdir(plan.directory.c_str()) == 0) return true;
  why = printable_text(plan.directory) + ": " + std::strerror(errno);
  return false;
}

int run_planned(Program& program, const PlacePlan& plan) {
  return plan.view_first.empty() ? run_program(program)
                                 : run_program_viewing(program, plan.view_first);
}

}  // namespace kib
