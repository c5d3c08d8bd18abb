// SPDX-License-Identifier: MIT
// What the command line's PLACEs make of the run: which file service the program sees, where
// it starts, and what is said on stderr before the terminal is touched.
//
//   no PLACE           the current directory, from the main menu
//   one directory      that directory's files, from the main menu
//   one pack           the pack's entries, from the main menu
//   one plain file     that file drawn at once, then its directory's list with the bar on it
//   one PACK/ENTRY     that entry drawn at once, then the pack's list with the bar on it (see
//                      console/archive/pack_path.h)
//   several PLACEs     exactly the plain files among them, in the order given; each other
//                      one (a PACK/ENTRY too) is named as not listed
//
// A PLACE that is missing, unreadable, a FIFO, socket or device, a pack with nothing that can
// be read, or an entry its pack does not hold, ends the run before it starts (with several,
// only when none is left). Every service is served through TranslatingFiles, so PCBoard and
// Avatar screens are drawn as the ANSI they mean.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/dosfile.h"
#include "shell/program.h"

namespace kib {

struct PlacePlan {
  std::unique_ptr<DosFiles> files;    // null: nothing to show, the run ends with exit code 1
  std::string directory;              // made the current directory first, when not empty
  std::string view_first;             // the DOS name of the file drawn at once, when not empty
  std::vector<std::string> messages;  // one line each, the names made printable
};

PlacePlan plan_places(const std::vector<std::string>& places);

// Makes the plan's directory the current one; false, with the reason, when that fails.
bool enter_planned_directory(const PlacePlan& plan, std::string& why);

// The run the plan asks for, on a console that serves the plan's files.
int run_planned(Program& program, const PlacePlan& plan);

}  // namespace kib
